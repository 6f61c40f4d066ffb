// A development panel that records which bundles are downloaded at which
// main-role level and writes them as the Lua chunk "config_predownload.lua"
// (a list of {bundle=..., level=...} tables), the raw material of the
// background download lists. Nothing in the system draws the panel; a
// development build calls DrawCollectPanel from its immediate-mode GUI pass.
// Main thread only; static state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "assets/pools/string_keys.h"

namespace SrpEngine::WebGL {

// What the panel needs of the engine's immediate-mode GUI.
class IDownloadCollectGui {
 public:
  enum class Anchor : std::int32_t { UpperLeft = 0, MiddleCenter = 4 };
  struct Style {
    std::int32_t fontSize = 0;
    Anchor alignment = Anchor::UpperLeft;
    std::int32_t padding[4] = {0, 0, 0, 0};  // left, right, top, bottom
    bool bold = false;
  };
  virtual ~IDownloadCollectGui() = default;
  virtual float screenWidth() = 0;
  // Copies of the skin's styles.
  virtual Style skinLabelStyle() = 0;
  virtual Style skinButtonStyle() = 0;
  virtual void BeginArea(float x, float y, float width, float height) = 0;
  virtual void EndArea() = 0;
  virtual void BeginHorizontal() = 0;
  virtual void EndHorizontal() = 0;
  // True when clicked in this pass.
  virtual bool Button(std::string_view text, const Style& style) = 0;
  virtual void Label(std::string_view text, const Style& style) = 0;
};

class WebGLDownloadCollect {
 public:
  struct DownloadItem {
    std::string bundleName;
    std::int32_t roleLevel = 0;
  };

  // The panel's text styles, built for one GUI scale.
  class WebGLCollectGUIStyle {
   public:
    using Style = IDownloadCollectGui::Style;
    // Nothing when built for `scale` already; otherwise the label style at
    // 16 x scale (upper left) and the button style at 20 x scale (centred),
    // both bold without padding.
    static void TryInitializeGUIStyle(float scale, IDownloadCollectGui& gui);
    static const Style& ContentStyle() { return contentStyle_; }
    static const Style& ButtonTextStyle() { return buttonTextStyle_; }
    // Never built.
    static const Style& FoldButtonTextStyle() { return foldButtonTextStyle_; }
    static float guiScaleSize() { return guiScaleSize_; }
    static void Reset();

   private:
    static inline Style contentStyle_;
    static inline Style buttonTextStyle_;
    static inline Style foldButtonTextStyle_;
    static inline float guiScaleSize_ = 0.0f;
  };

  static inline bool isCollecting = false;
  static inline float guiScaleSize = 1.0f;
  // Manifest bytes of the recorded bundles (64-bit: it only grows).
  static inline std::int64_t totalSize = 0;
  static inline std::string savePath;

  // One pass of the panel: the Start/Stop button (stopping saves the file),
  // the count and size, the path; while collecting, the scheduler reports
  // every completed download here.
  static void DrawCollectPanel(IDownloadCollectGui& gui);
  // Records the first report of each bundle.
  static void OnCollectDownload(const std::string& bundleName, std::int32_t level, std::int32_t size);
  // Writes the records, lowest level first, to savePath (under the
  // persistent data folder when the panel has not set it). False when the
  // file could not be written.
  static bool SaveFile();
  // The file's text for the records: names escaped by Lua's string rules.
  static std::string BuildFileText();
  // A Lua string literal, in double quotes, that reads back as `text`.
  static std::string QuoteLuaString(std::string_view text);

  static int Count();
  // Forgets the records and stops collecting (tests; a fresh process).
  static void Reset();

 private:
  static std::string DefaultSavePath();
};

}  // namespace SrpEngine::WebGL
