// bundle-fetch --update-url URL --manifest-version V --cache DIR [--timeout S]
//
// Fills a disk cache with every bundle of a manifest through the loading
// layer's scheduler, stepping frames and drawing a progress bar. Bundles
// already cached (and the manifest's own copy) come from the disk, so a
// second run sends no request. Exit status 0 when every bundle arrived.
// The manifest's copy is kept only when the manifest was read whole, so a
// copy damaged in transit is fetched again by the next run.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "assets/download/webgl_asset_bundle_manifest.h"
#include "assets/download/webgl_bundle_cache.h"
#include "assets/download/webgl_load_cache.h"
#include "assets/download/webgl_load_utility.h"
#include "assets/download/webgl_loading_stack.h"
#include "assets/download/webgl_update_url.h"
#include "core/srp_time.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/http/http_client.h"
#include "runtime/log.h"
#include "runtime/paths.h"

namespace {

using namespace SrpEngine::WebGL;

struct Progress {
  int total = 0;
  int done = 0;
  int failed = 0;
  std::int64_t bytes = 0;
};

void Draw(const Progress& p, bool last) {
  constexpr int kWidth = 30;
  const int filled = p.total > 0 ? p.done * kWidth / p.total : kWidth;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.resize(kWidth, '.');
  std::printf("\r[%s] %d/%d bundles, %.1f MiB", bar.c_str(), p.done, p.total,
              static_cast<double>(p.bytes) / 1048576.0);
  if (p.failed > 0) std::printf(", %d failed", p.failed);
  if (last) std::printf("\n");
  std::fflush(stdout);
}

bool IsMd5(std::string_view text) {
  return text.size() == 32 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

// The manifest parsed, names bundles, and every md5 is 32 hex digits: a text
// cut or garbled in transit fails one of these.
bool ReadWhole(const std::string& text) {
  if (!WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt(text)) return false;
  const auto names = WebGLAssetBundleManifest::GetAssetBundleNameList();
  if (names.empty()) return false;
  for (const std::string& name : names) {
    if (!IsMd5(WebGLAssetBundleManifest::Find(name)->md5)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string updateUrl, version, cache;
  double timeoutSeconds = 600;
  CLI::App app{"Downloads every bundle of a manifest into a disk cache."};
  app.add_option("--update-url", updateUrl,
                 "update server (the manifest is {url}/AssetBundle.txt_{version}.txt)")
      ->required();
  app.add_option("--manifest-version", version, "asset version of the manifest")->required();
  app.add_option("--cache", cache, "disk cache folder")->required();
  app.add_option("--timeout", timeoutSeconds, "give up after this many seconds");
  CLI11_PARSE(app, argc, argv);
  while (!updateUrl.empty() && updateUrl.back() == '/') updateUrl.pop_back();

  Runtime::Debug::SetFilter(Runtime::LogFilter::ErrorsOnly);
  Runtime::Paths::SetPersistentDataPath(cache);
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

  WebGLLoadCache::Initialize();
  WebGLBundleCache::Initialize();
  WebGLUpdateUrl::Init(updateUrl, "", nullptr);
  WebGLLoadUtility::Initialize("");

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  auto step = [&](auto&& done) {
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Runtime::HttpClient::Main().Wait(10);
      engine.RunFrame();
    }
    return true;
  };

  constexpr int kManifestTries = 3;
  const std::string manifestUrl = updateUrl + "/AssetBundle.txt_" + version + ".txt";
  std::optional<std::pair<bool, std::string>> manifest;
  WebGLLoadUtility::RequestGet(
      manifestUrl,
      [&](bool ok, const std::string& text) {
        manifest.emplace(ok, ok ? text : WebGLLoadUtility::LastGetError());
      },
      kManifestTries, 15, true);
  if (!step([&] { return manifest.has_value(); })) {
    std::cerr << "bundle-fetch: timed out fetching the manifest " << manifestUrl << "\n";
    return 1;
  }
  if (!manifest->first) {
    std::cerr << "bundle-fetch: the manifest could not be fetched from " << manifestUrl << " in "
              << kManifestTries << " tries: " << manifest->second << "\n";
    return 1;
  }
  if (!ReadWhole(manifest->second)) {
    WebGLLoadUtility::DeleteLocalCopy(manifestUrl);
    std::cerr << "bundle-fetch: the manifest from " << manifestUrl << " is damaged; its copy was deleted\n";
    return 1;
  }

  Progress progress;
  const auto names = WebGLAssetBundleManifest::GetAssetBundleNameList();
  progress.total = static_cast<int>(names.size());
  int alreadyCached = 0;
  for (const std::string& name : names) {
    std::string md5;
    std::int32_t size = 0;
    WebGLAssetBundleManifest::TryGetInfo(name, md5, size);
    std::error_code ec;
    const auto file = std::filesystem::path(cache) / WebGLLoadCache::CacheFileName(name, md5, ".ab", false);
    if (std::filesystem::is_regular_file(file, ec) &&
        std::filesystem::file_size(file, ec) == static_cast<std::uintmax_t>(size)) {
      ++alreadyCached;
    }
    WebGLLoadUtility::DownloadAssetBundle(
        name, [&progress, name, size](Runtime::AssetBundle* bundle, LoadResult result) {
          ++progress.done;
          if (result == LoadResult::Succ && bundle) {
            progress.bytes += size;
            // Only the file is wanted: give the reference back so the bundle closes.
            WebGLBundleCache::ReleaseAssetBundle(name);
          } else {
            ++progress.failed;
            std::fprintf(stderr, "\nbundle-fetch: %s failed (%s)\n", name.c_str(),
                         LoadResultName(result).c_str());
          }
        });
  }
  int drawn = -1;
  const bool finished = step([&] {
    if (progress.done != drawn) {
      drawn = progress.done;
      Draw(progress, false);
    }
    return progress.done == progress.total;
  });
  Draw(progress, true);
  std::printf("already cached: %d, transfers: %d, failed: %d\n", alreadyCached,
              WebGLLoadUtility::totaDownloadCount(), progress.failed);

  WebGLLoadUtility::Clear();
  WebGLLoadCache::Clear();
  WebGLBundleCache::OnGameStop();
  if (!finished) {
    std::cerr << "bundle-fetch: timed out\n";
    return 1;
  }
  return progress.failed == 0 ? 0 : 1;
}
