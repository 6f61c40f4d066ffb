#!/usr/bin/env bash
# Runs COPIES (30) copies of one test binary at once, each with the same
# gtest filter, to catch tests that only fail on a loaded machine. Each copy
# runs in a scratch folder of its own; fails when any copy fails, printing
# that copy's output.
#   scripts/stress.sh <test binary> <gtest filter> [copies]
set -euo pipefail

if (($# < 2)); then
  echo "usage: $0 <test binary> <gtest filter> [copies]" >&2
  exit 2
fi
binary=$(realpath "$1")
filter=$2
copies=${3:-30}
if [[ ! -x $binary ]]; then
  echo "stress: $binary is not built" >&2
  exit 2
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
pids=()
for i in $(seq "$copies"); do
  mkdir "$out/$i"
  (cd "$out/$i" && exec "$binary" --gtest_filter="$filter" >output.txt 2>&1) &
  pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    failed=$((failed + 1))
    echo "stress: copy $((i + 1)) of $copies failed:" >&2
    cat "$out/$((i + 1))/output.txt" >&2
  fi
done
if ((failed > 0)); then
  echo "stress: $failed of $copies copies of $filter failed" >&2
  exit 1
fi
echo "stress: $copies copies of $filter passed"
