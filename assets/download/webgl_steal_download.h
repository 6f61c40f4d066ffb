// The level-driven background download: from role level 2 on it fetches,
// one entry (with its dependencies) at a time, the bundles of
// "stealdownloadsetting.asset" whose level lies within a small window above
// the role's level, each kept in the bundle cache for a while after it
// arrives. The boot loader initialises it and steps it in every loading
// step; the novice-phase event starts it. Main thread only; static state.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "assets/download/webgl_steal_download_setting.h"

namespace SrpEngine::WebGL {

class WebGLStealDownload {
 public:
  using ABItem = WebGLStealDownloadSetting::ABItem;

  static inline bool isInitialized = false;
  // The enabled entries sorted by level; none before Initialize and after the run.
  static inline std::optional<std::vector<ABItem>> abList;
  static inline bool isStealDownloading = false;
  // Next entry to fetch.
  static inline std::int32_t stealDownloadIndex = -1;
  // End of the current level window (for the debug overlay).
  static inline std::int32_t targetDownloadIndex = -1;
  // Manifest bytes of the entries requested so far (64-bit: it only grows).
  static inline std::int64_t stealDownloadSize = 0;
  static inline std::int32_t calcRoleLevel = 0;
  // Frame time from which the next entry may start; 0 while one downloads.
  static inline float nextDownloadTime = 0.0f;
  static inline std::int32_t loadNextLevelCount = 2;

  // Takes the setting's enabled entries, sorted by level.
  static void Initialize(const WebGLStealDownloadSetting& setting);
  // Every field back to its start value; completions still on their way are ignored.
  static void Clear();
  // Starts a run at the first entry at or above the role level (asset-bundle
  // mode only, not while one runs, not when every entry lies below the level).
  static void StartStealXinshou();
  // Recomputes the window end after a level change while a run is on.
  static void OnRoleLevelChange();
  // Starts the next entries of the window until one needs a download.
  static void Update();

  // Levels above the role's that the window reaches, and the seconds each
  // arrival is kept, for a role level.
  static std::int32_t WindowFor(std::int32_t roleLevel);
  static float CacheTimeFor(std::int32_t roleLevel);

 private:
  static void OnEntryDone(std::uint32_t run);
  static inline std::uint32_t run_ = 0;
};

}  // namespace SrpEngine::WebGL
