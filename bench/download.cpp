// Bundle transfers on loopback: 15 bundles of 50 KiB to 20 MiB downloaded in
// parallel through the scheduler (md5 check, cache write, bundle open),
// against `curl --parallel --parallel-max 15` fetching the same files from
// the same server into files, measured in the same run. The scheduler cases
// report vs_curl = curl's transfer time / their time (aim: 0.9 or more).
//
// Normal priority goes through the per-frame write budget (3 MiB or 10 files
// a frame); High is written in the transfer's step. longest_frame_ms is the
// longest frame seen, for the hitches the downloads cause.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/download/webgl_asset_bundle_manifest.h"
#include "assets/download/webgl_bundle_cache.h"
#include "assets/download/webgl_load_cache.h"
#include "assets/download/webgl_load_utility.h"
#include "assets/download/webgl_loading_stack.h"
#include "assets/download/webgl_update_url.h"
#include "core/digest/md5_digest.h"
#include "core/srp_time.h"
#include "runtime/assets/bundle_file.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/http/http_client.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "testsupport/http_test_server.h"

namespace {

namespace fs = std::filesystem;
using namespace SrpEngine::WebGL;

constexpr int kBundles = 15;

struct Fixture {
  TestSupport::HttpTestServer server;
  fs::path root;
  std::vector<std::string> names;
  std::vector<std::string> paths;
  std::int64_t totalBytes = 0;
  double curlSeconds = 0;      // curl's transfers
  double curlWallSeconds = 0;  // the whole curl command, process start included

  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "bench_download_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    root = pattern;
    if (!server.Start()) std::abort();
    std::string manifest;
    for (int i = 0; i < kBundles; ++i) {
      // 50 KiB to 20 MiB, evenly spaced on a log scale.
      const double t = static_cast<double>(i) / (kBundles - 1);
      const auto size = static_cast<std::size_t>(50.0 * 1024 * std::pow(20.0 * 1024 / 50.0, t));
      Runtime::BundleFile::Contents contents;
      contents.bundleName = "bench/b" + std::to_string(i);
      Runtime::BundleFile::Entry entry;
      entry.name = "payload.bytes";
      entry.tag = "TextAsset";
      entry.data.resize(size);
      for (std::size_t k = 0; k < size; ++k) entry.data[k] = static_cast<std::uint8_t>((k * 131 + i) >> 3);
      contents.entries.push_back(std::move(entry));
      const auto bytes = Runtime::BundleFile::Encode(contents);
      const std::string md5 = Digest::ToHex(Digest::Md5Of(bytes), false);
      const std::string path = "/" + contents.bundleName + "_" + md5 + ".ab";
      server.SetContent(path, std::string(bytes.begin(), bytes.end()));
      manifest += contents.bundleName + " " + md5 + " " + std::to_string(bytes.size()) + " 1\n";
      names.push_back(contents.bundleName);
      paths.push_back(path);
      totalBytes += static_cast<std::int64_t>(bytes.size());
    }
    WebGLAssetBundleManifest::Clear();
    if (!WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt(manifest)) std::abort();
  }
  ~Fixture() {
    server.Stop();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

Fixture& F() {
  static Fixture fixture;
  return fixture;
}

// curl's process start (and its exit) is a fixed cost the scheduler never
// pays; curl reports each transfer's own time (-w), so the transfers alone
// are timed as the longest of them (the 15 start together). The scheduler's
// vs_curl compares with that; vs_curl_wall with the whole command.
void BM_Curl(benchmark::State& state) {
  Fixture& f = F();
  const fs::path out = f.root / "curl";
  std::string command = "curl --silent --fail --parallel --parallel-max 15 -w '%{time_total}\\n'";
  for (int i = 0; i < kBundles; ++i) {
    command += " -o '" + (out / ("b" + std::to_string(i))).string() + "' '" + f.server.Url() +
               f.paths[static_cast<std::size_t>(i)] + "'";
  }
  double wallSeconds = 0, transferSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = ::popen(command.c_str(), "r");
    double longest = 0;
    int transfers = 0;
    for (double t = 0; pipe && std::fscanf(pipe, "%lf", &t) == 1; ++transfers) longest = std::max(longest, t);
    const int raw = pipe ? ::pclose(pipe) : -1;
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    transferSeconds += longest;
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0 || transfers != kBundles) state.SkipWithError("curl failed");
  }
  const auto n = static_cast<double>(state.iterations());
  f.curlSeconds = transferSeconds / n;
  f.curlWallSeconds = wallSeconds / n;
  state.SetBytesProcessed(f.totalBytes * state.iterations());
  state.counters["transfers_ms"] = f.curlSeconds * 1000;
  state.counters["start_ms"] = (f.curlWallSeconds - f.curlSeconds) * 1000;
}
BENCHMARK(BM_Curl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Scheduler(benchmark::State& state) {
  Fixture& f = F();
  const auto priority = static_cast<LoadPriority>(state.range(0));
  Runtime::Debug::SetFilter(Runtime::LogFilter::ErrorsOnly);
  Runtime::RealClock clock;
  Runtime::Engine engine(clock);
  engine.AddBeforeFrameHook([] {
    SrpEngine::Modules::SRPTime::Update();
    // The client's order: the bundle cache in its loading block, then the
    // loading stack in the boot loader's step.
    WebGLBundleCache::Update();
    WebGLLoadingStack::Update();
  });
  engine.Start();
  const fs::path cache = f.root / "cache";
  Runtime::Paths::SetPersistentDataPath(cache);
  WebGLUpdateUrl::Init(f.server.Url(), "", nullptr);

  double seconds = 0;
  double longestFrame = 0;
  int failed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(cache, ec);
    WebGLLoadCache::Initialize();
    WebGLBundleCache::Initialize();
    WebGLLoadUtility::Initialize("");
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    int done = 0;
    for (const std::string& name : f.names) {
      WebGLLoadUtility::DownloadAssetBundle(
          name,
          [&done, &failed, name](Runtime::AssetBundle* bundle, LoadResult result) {
            ++done;
            if (result != LoadResult::Succ || !bundle) ++failed;
            WebGLBundleCache::ReleaseAssetBundle(name);
          },
          priority);
    }
    while (done < kBundles) {
      Runtime::HttpClient::Main().Wait(1);
      const auto frameStart = std::chrono::steady_clock::now();
      engine.RunFrame();
      longestFrame = std::max(
          longestFrame, std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count());
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    WebGLLoadUtility::Clear();
    WebGLBundleCache::OnGameStop();
    state.ResumeTiming();
  }
  if (failed > 0) state.SkipWithError("a download failed");
  const double mean = seconds / static_cast<double>(state.iterations());
  state.SetBytesProcessed(f.totalBytes * state.iterations());
  if (f.curlSeconds > 0) state.counters["vs_curl"] = f.curlSeconds / mean;
  if (f.curlWallSeconds > 0) state.counters["vs_curl_wall"] = f.curlWallSeconds / mean;
  // The longest frame (receiving, checking, writing and opening all run in frames).
  state.counters["longest_frame_ms"] = longestFrame * 1000;
}
BENCHMARK(BM_Scheduler)
    ->ArgName("priority")
    ->Arg(static_cast<int>(LoadPriority::Normal))
    ->Arg(static_cast<int>(LoadPriority::High))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
