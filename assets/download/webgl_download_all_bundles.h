// Downloads every bundle of the manifest, one after another, each kept 5 s
// in the bundle cache after it arrives. The scripts start it through the
// host; the boot loader steps it while it is initialised and clears it.
// Main thread only; static state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace SrpEngine::WebGL {

class WebGLDownloadAllBundles {
 public:
  static constexpr float kCacheTime = 5.0f;

  static inline bool isInitialized = false;
  // Every bundle name of the manifest; none before Initialize.
  static inline std::optional<std::vector<std::string>> abNameList;
  static inline bool isDownloading = false;
  static inline std::int32_t downloadIndex = -1;
  // Manifest bytes requested so far (64-bit: it only grows).
  static inline std::int64_t downloadSize = 0;
  // Frame time from which the next bundle may start; 0 while one downloads.
  static inline float nextDownloadTime = 0.0f;

  static bool IsInitialized() { return isInitialized; }
  // Takes the manifest's names (an empty manifest logs an error) and starts.
  static void Initialize();
  // Starts at the first name (asset-bundle mode only, not while running, not with no names).
  static void StartDownload();
  // Every field back to its start value; completions still on their way are ignored.
  static void Clear();
  // Starts the next names until one needs a download.
  static void Update();

 private:
  static void OnBundleDone(std::uint32_t run);
  static inline std::uint32_t run_ = 0;
};

}  // namespace SrpEngine::WebGL
