// The in-game debug GUI's manager, a placeholder here: it never opens and
// reports no game speed. A lazily created singleton.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Runtime {
class Object;
}

class RuntimeGUIMgr {
 public:
  // Shared with the scripts, which reach it through the singleton accessor.
  static std::shared_ptr<RuntimeGUIMgr> Instance() {
    static const std::shared_ptr<RuntimeGUIMgr> instance = std::make_shared<RuntimeGUIMgr>();
    return instance;
  }
  bool IsGUIOpening() const { return false; }
  float GetGameSpeed() const { return -1.0f; }
  void Init() {}
  void TryOpenLuaProfiler() {}
  // The callback is never called.
  void ShowLoginWindow(std::function<void()>) {}
  void OnLoadObject(const std::string&, const std::string&, Runtime::Object*) {}
};
