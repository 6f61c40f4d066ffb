// Text warm-up: lays the settings bundle's texts out in the default UI font
// at their sizes, shortest first, in time slices spread over frames, so the
// font holds their characters before any label shows them. Main thread
// only; all state is static. Times: the module engine's frame time for the
// slice schedule, real time since start-up for the slice length.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/text_generator.h"

namespace Runtime {
class AssetBundle;
}

namespace SrpEngine::WebGL {

class TextWarmup {
 public:
  using Callback = std::function<void()>;

  struct WarmupItem {
    Runtime::TextGenerationSettings generationSetting;
    Runtime::Ref<Runtime::Font> font;
    std::string fontName;  // as read; the default font is used whatever it says
    std::string content;
  };

  static constexpr const char* kSettingName = "textwarmup.asset";
  // Longest real time a slice starts new texts in.
  static constexpr float kSliceSeconds = 0.2f;

  // Makes a text generator and a new list from the setting's texts in the
  // current default UI font, sorted by length (UTF-16 units), shortest first;
  // adds their lengths to totalCharCount. A missing bundle or setting leaves
  // the list empty with a log line.
  static void Initialize(Runtime::AssetBundle* bundle);
  // Starts time-sliced warm-up unless it runs or the list is empty: first
  // slice at frame time + delay, then every interval seconds.
  static void StartWarmup(float delay, float interval);
  // Stops slicing; the list stays.
  static void StopWarmup();
  static bool IsAllWamupComplete();
  // Restarts slicing at once with a 0.01 s interval and stores the callback,
  // which runs once when the list becomes empty (at once when it is empty).
  static void WamrupAll(Callback callback);
  // One slice when running and due: at least one text, then more until
  // kSliceSeconds of real time have passed or the list is empty.
  static void Update();
  // Back to the cleared state; totalCharCount is kept.
  static void Clear();
  // An error-level line "【<module-engine frame>】<info>".
  static void DebugLog(std::string_view info);

  // For inspection.
  static bool IsInitialized();
  static bool IsWarmuping();
  static int WaitCount();
  // The texts still to lay out, in order.
  static std::vector<std::string> WaitingContents();
  static std::int32_t TotalCharCount();
  // Null before Initialize and after Clear.
  static const Runtime::TextGenerator* textGenerator();
};

}  // namespace SrpEngine::WebGL
