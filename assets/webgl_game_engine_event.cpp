/*
 * Turns game events into stored role facts and calls on the download, warm-up and pool services.
 * Login and level events store their facts first and then start the work that depends on them.
 * Opening and closing the loading screen both go through SetBudgetLimits, which sets the pools'
 * flag and then calls the registered switches in order of registration.
 */
#include "assets/webgl_game_engine_event.h"

#include <memory>
#include <utility>
#include <vector>

#include "assets/shader_warmup.h"
#include "assets/text_warmup.h"
#include "assets/pools/webgl_asset_pools.h"
#include "assets/webgl_base_res.h"
#include "assets/download/webgl_bundle_cache.h"
#include "assets/download/webgl_load_utility.h"
#include "assets/download/webgl_steal_download.h"
#include "core/failure_text.h"

namespace SrpEngine::WebGL {
namespace {

// Handles start at 1 and only count up, so a removed handle is not given out again and 0 never
// names a switch.
struct Switches {
  int nextHandle = 1;
  std::vector<std::pair<int, WebGLGameEngineEvent::BudgetLimitSwitch>> list;
};

// Allocated once and never deleted, so switches can still be added or removed while other statics
// are being destroyed.
Switches& TheSwitches() {
  static auto* switches = new Switches();
  return *switches;
}

void SetBudgetLimits(bool useBudgetLimit) {
  WebGLAssetPools::isUseBudgetLimit = useBudgetLimit;
  // A copy: a switch may remove itself.
  const auto list = TheSwitches().list;
  // Because the loop runs over the copy, a switch removed by an earlier one in this pass is still
  // called once more.
  for (const auto& [handle, budgetSwitch] : list) {
    try {
      budgetSwitch(useBudgetLimit);
    } catch (...) {
      // One throwing switch is logged and the remaining ones still get the new mode.
      Core::LogCurrentFailure();
    }
  }
}

}  // namespace

void WebGLGameEngineEvent::OnReqRoleLogin(std::int32_t level, std::int32_t prof, std::int32_t sex,
                                          std::int32_t index) {
  roleLevel = level;
  roleProf = prof;
  roleSex = sex;
  roleIndex = index;
  if (level > 1) return;
  // The local shared_ptr keeps the base resources alive across both calls; when there are none
  // yet, the login only stores the facts.
  if (const std::shared_ptr<WebGLBaseRes> baseRes = WebGLBundleCache::baseRes) {
    baseRes->TryAddBornSceneDownload();
    baseRes->TryAddBornScenePreloadAsset(prof, sex);
  }
}

void WebGLGameEngineEvent::OnRoleChangeProf(std::int32_t prof, std::int32_t sex, std::int32_t index) {
  roleProf = prof;
  roleSex = sex;
  roleIndex = index;
}

void WebGLGameEngineEvent::OnRoleLevelUp(std::int32_t level) {
  roleLevel = level;
  // The call passes no level, so the new one has to be stored before it.
  WebGLStealDownload::OnRoleLevelChange();
}

void WebGLGameEngineEvent::OnRequireXinShouLuaBegin() {
  WebGLStealDownload::StartStealXinshou();
}

void WebGLGameEngineEvent::OnRequireGameLuaBegin() {
  if (const std::shared_ptr<WebGLBaseRes> baseRes = WebGLBundleCache::baseRes)
    baseRes->StartLoadEnterGameSceneRes();
}

void WebGLGameEngineEvent::OnOpenLoadingSceneView() {
  SetBudgetLimits(false);
  ShaderWarmup::StartWarmup(0.01f, 0.2f);
  TextWarmup::StartWarmup(0.03f, 0.3f);
}

void WebGLGameEngineEvent::OnCloseLoadingSceneView() {
  SetBudgetLimits(true);
  ShaderWarmup::StopWarmup();
  TextWarmup::StopWarmup();
}

void WebGLGameEngineEvent::SetIsInFullScreenView(bool value) {
  isInFullScreenView = value;
  WebGLLoadUtility::SetIsUseUIHighPriority(value);
}

int WebGLGameEngineEvent::AddBudgetLimitSwitch(BudgetLimitSwitch budgetSwitch) {
  Switches& s = TheSwitches();
  const int handle = s.nextHandle++;
  // An empty function still uses up a handle but is not listed, so SetBudgetLimits never calls an
  // empty target.
  if (budgetSwitch) s.list.emplace_back(handle, std::move(budgetSwitch));
  return handle;
}

void WebGLGameEngineEvent::RemoveBudgetLimitSwitch(int handle) {
  auto& list = TheSwitches().list;
  std::erase_if(list, [handle](const auto& entry) { return entry.first == handle; });
}

// Leaves the registered budget switches and the pools' budget flag as they are.
void WebGLGameEngineEvent::ResetRoleFacts() {
  roleLevel = 0;
  roleProf = 0;
  roleSex = 0;
  roleIndex = -1;
  isInFullScreenView = false;
}

}  // namespace SrpEngine::WebGL
