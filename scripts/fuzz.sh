#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one on a copy of its
# seed corpus, all at once, for FUZZ_SECONDS (30) each. A target is
# fuzz/<name>.cpp that has a seed folder fuzz/corpus/<name>/, or a file
# fuzz/<name>.seeds naming a build target and the folder under the build dir
# where that target writes its seeds (for binary seeds, which are made by the
# build rather than committed); the committed seeds are never written to. A
# file fuzz/<name>.flags holds more libFuzzer flags for that target, on one
# line (the input size limit, for instance). Fails on any crash, leak,
# sanitizer report or slow input; the failing input is kept under
# <build dir>/artifacts/<name>/.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build/fuzz}
seconds=${FUZZ_SECONDS:-30}
jobs=${JOBS:-$(nproc)}
cmake=${CMAKE:-cmake}

names=()
for src in fuzz/*.cpp; do
  name=$(basename "$src" .cpp)
  if [[ -d fuzz/corpus/$name || -f fuzz/$name.seeds ]]; then
    names+=("$name")
  else
    echo "fuzz: $name has no fuzz/corpus/$name/, not run" >&2
  fi
done
if ((${#names[@]} == 0)); then
  echo "fuzz: no fuzz target has a seed corpus" >&2
  exit 1
fi

# Only the fuzz targets, what they link and their seed targets are built.
# Every library carries the fuzzer's coverage instrumentation and the
# sanitizers; assertions stay on.
seed_targets=()
for name in "${names[@]}"; do
  if [[ -f fuzz/$name.seeds ]]; then
    read -r target _ <"fuzz/$name.seeds"
    seed_targets+=("$target")
  fi
done
"$cmake" -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DGAME_BENCH=OFF -DGAME_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
"$cmake" --build "$build_dir" -j "$jobs" --target "${names[@]}" "${seed_targets[@]}"

work=$(mktemp -d "${TMPDIR:-/tmp}/fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A slow input fails the run rather than holding it past its time.
timeout_s=25

pids=()
for name in "${names[@]}"; do
  mkdir -p "$work/$name" "$build_dir/artifacts/$name"
  [[ -d fuzz/corpus/$name ]] && cp -R "fuzz/corpus/$name/." "$work/$name/"
  if [[ -f fuzz/$name.seeds ]]; then
    read -r _ folder <"fuzz/$name.seeds"
    find "$build_dir/$folder" -type f -exec cp {} "$work/$name/" \;
  fi
  flags=()
  [[ -f fuzz/$name.flags ]] && read -r -a flags <"fuzz/$name.flags"
  "$build_dir/fuzz/$name" -max_total_time="$seconds" -timeout="$timeout_s" -print_final_stats=1 "${flags[@]}" \
    -artifact_prefix="$build_dir/artifacts/$name/" "$work/$name" >"$build_dir/$name.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!names[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build_dir/$name.log")
    echo "fuzz: $name passed, ${runs:-?} runs in ${seconds}s (log: $build_dir/$name.log)"
  else
    failed=1
    echo "fuzz: $name FAILED (log: $build_dir/$name.log, input under $build_dir/artifacts/$name/)" >&2
    tail -n 60 "$build_dir/$name.log" >&2
  fi
done
exit "$failed"
