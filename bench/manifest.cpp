// Manifest parsing: the loading layer's parser on a 50,000-line manifest
// (0-8 dependencies a line) against a bare std::string_view split of the
// same text, the floor any parser has to pay. Reports ns per line.
// `--check` fails when parsing the manifest again, or looking its bundles up,
// allocates.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "assets/download/webgl_asset_bundle_manifest.h"
#include "bench/counting_allocator.h"

namespace {

constexpr int kLines = 50000;

// The text is built on the first call and kept for the life of the program, so both benchmarks and
// the check read the same bytes, and views into it stay valid.
const std::string& Manifest() {
  static const std::string text = [] {
    std::string out;
    std::uint32_t state = 12345;
    auto next = [&state] {
      state = state * 1103515245u + 12345u;
      // The low bits of a generator that wraps at a power of two repeat after short cycles, so
      // they are dropped before the remainders below are taken.
      return state >> 8;
    };
    for (int i = 0; i < kLines; ++i) {
      out += "bundles/group" + std::to_string(i % 97) + "/item_" + std::to_string(i);
      out += " 0123456789abcdef0123456789abcdef ";
      out += std::to_string(1000 + next() % 5000000) + " " + std::to_string(1 + next() % 40);
      const int deps = static_cast<int>(next() % 9);
      // Group and item are drawn separately, while a listed name has group = item % 97 (item 100
      // is in group 3), so a dependency need not have a line of its own.
      for (int d = 0; d < deps; ++d)
        out += " bundles/group" + std::to_string(next() % 97) + "/item_" + std::to_string(next() % kLines);
      out += '\n';
    }
    return out;
  }();
  return text;
}

void BM_ManifestParse(benchmark::State& state) {
  const std::string& text = Manifest();
  for (auto _ : state) {
    // Clearing is part of the timed work; without it every parse after the first would meet the
    // names of the previous one.
    SrpEngine::WebGL::WebGLAssetBundleManifest::Clear();
    if (!SrpEngine::WebGL::WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt(text))
      state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(SrpEngine::WebGL::WebGLAssetBundleManifest::Count());
  }
  // Rate and invert together give seconds per line: one pass of 50,000 lines in 10 ms is 5,000,000
  // lines a second, inverted 2e-7, which the console shows as 200n.
  state.counters["ns_per_line"] =
      benchmark::Counter(static_cast<double>(kLines) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ManifestParse)->Unit(benchmark::kMillisecond);

// The floor: find every line and every blank, touch each field, nothing stored.
void BM_StringViewSplit(benchmark::State& state) {
  const std::string_view text = Manifest();
  for (auto _ : state) {
    std::size_t fields = 0, bytes = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t eol = text.find('\n', pos);
      // A last line without a newline ends at the end of the text; pos then lands one past the
      // size and the loop stops.
      if (eol == std::string_view::npos) eol = text.size();
      const std::string_view line = text.substr(pos, eol - pos);
      pos = eol + 1;
      std::size_t start = 0;
      // A line with n blanks yields n + 1 fields: two dependencies make five blanks and six
      // fields.
      for (;;) {
        const std::size_t blank = line.find(' ', start);
        const std::string_view field =
            line.substr(start, blank == std::string_view::npos ? line.npos : blank - start);
        ++fields;
        bytes += field.size();
        if (blank == std::string_view::npos) break;
        start = blank + 1;
      }
    }
    benchmark::DoNotOptimize(fields);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["ns_per_line"] =
      benchmark::Counter(static_cast<double>(kLines) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StringViewSplit)->Unit(benchmark::kMillisecond);

// After a first parse has sized the tables, a Clear and a parse of a manifest
// as large, and the lookups the loaders make, allocate nothing.
int CheckSteadyParsesAllocateNothing() {
  using SrpEngine::WebGL::WebGLAssetBundleManifest;
  // Fetched before the first count is read, so building the text is not charged to the first
  // parse.
  const std::string& text = Manifest();
  const long cold = Bench::Allocations();
  if (!WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt(text)) return 1;
  const long coldUsed = Bench::Allocations() - cold;

  const long parseBefore = Bench::Allocations();
  for (int round = 0; round < 3; ++round) {
    WebGLAssetBundleManifest::Clear();
    if (!WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt(text)) return 1;
  }
  const long used = Bench::Allocations() - parseBefore;

  std::size_t found = 0;
  for (int i = 0; i < kLines; i += 7) {
    const std::string name = "bundles/group" + std::to_string(i % 97) + "/item_" + std::to_string(i);
    // Marked after the name is built, since that string may allocate itself.
    const long mark = Bench::Allocations();
    found += WebGLAssetBundleManifest::IsExists(name) ? 1 : 0;
    found += WebGLAssetBundleManifest::GetABDepList(name).size();
    found += static_cast<std::size_t>(WebGLAssetBundleManifest::TryGetABSize(name) > 0);
    if (Bench::Allocations() != mark) {
      std::printf("the lookups of %s allocated\n", name.c_str());
      return 1;
    }
  }
  std::printf("allocations: first parse of %d lines %ld, three more parses %ld (bundles found: %zu)\n", kLines,
              coldUsed, used, found);
  WebGLAssetBundleManifest::Clear();
  // Requiring found > 0 keeps lookups that all miss from passing as allocation-free.
  return used == 0 && found > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Recognised only as the first argument and handled before the benchmark library starts; the
  // result becomes the exit status.
  if (argc > 1 && std::string_view(argv[1]) == "--check") return CheckSteadyParsesAllocateNothing();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
