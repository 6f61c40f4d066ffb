// The scripts' game events: the role facts the loading layer reads (the role
// index picks cut-scene dependencies; the full-screen flag doubles the
// host's loading step), and the switches those events throw: background
// downloads, the loading-screen mode (budgets off, warm-ups on) and the
// full-screen view. Every operation is visible to the scripts under its
// name. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace SrpEngine::WebGL {

class WebGLGameEngineEvent {
 public:
  // Told whether the per-frame budgets apply (false while a loading screen is open).
  using BudgetLimitSwitch = std::function<void(bool useBudgetLimit)>;

  static inline std::int32_t roleLevel = 0;
  static inline std::int32_t roleProf = 0;
  static inline std::int32_t roleSex = 0;
  static inline std::int32_t roleIndex = -1;
  static inline bool isInFullScreenView = false;

  // Stores the four role facts; for a new role (level 1 or less) puts the
  // born-scene bundles in front of the background downloads and chooses the
  // born-scene preloads (once).
  static void OnReqRoleLogin(std::int32_t level, std::int32_t prof, std::int32_t sex, std::int32_t index);
  static void OnRoleChangeProf(std::int32_t prof, std::int32_t sex, std::int32_t index);
  static void OnRoleInfoAck(std::int32_t level) { roleLevel = level; }
  // Stores the level and moves the level-driven download's window.
  static void OnRoleLevelUp(std::int32_t level);
  // Starts the level-driven background download.
  static void OnRequireXinShouLuaBegin();
  // Switches the base resources' enter-scene fetching on.
  static void OnRequireGameLuaBegin();
  static void OnRequireGameLuaEnd() {}
  // Budgets off (the asset pools' and every registered switch), shader
  // warm-up at (0.01, 0.2) and text warm-up at (0.03, 0.3).
  static void OnOpenLoadingSceneView();
  // Budgets back on, both warm-ups stopped.
  static void OnCloseLoadingSceneView();
  // Stores the flag and gives it to the scheduler's UI high-priority switch.
  static void SetIsInFullScreenView(bool value);

  // The budgets a loading screen turns off belong to services above this
  // layer (the instance factory, the network client); each registers its
  // switch here. Returns a handle for RemoveBudgetLimitSwitch.
  static int AddBudgetLimitSwitch(BudgetLimitSwitch budgetSwitch);
  static void RemoveBudgetLimitSwitch(int handle);

  // Back to the start values (tests and a fresh process).
  static void ResetRoleFacts();
};

}  // namespace SrpEngine::WebGL
