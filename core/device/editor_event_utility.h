// Hooks for script-change notices of the authoring tool; they do nothing
// while the game runs.
#pragma once

#include <functional>

namespace SrpEngine {

class EditorEventUtility {
 public:
  static void ListenScriptChange(const std::function<void()>&) {}
  static void UnListenScriptChange(const std::function<void()>&) {}
};

}  // namespace SrpEngine
