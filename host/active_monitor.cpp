/*
 * Collects activation records in one process-wide table keyed by instance id and judges them in a
 * single pass. Record appends to an object's list; Statistics looks at the list's length and its
 * first and last entries, logs the joined tracebacks of the objects it finds at fault, and empties
 * the table, so a pass sees only what was recorded since the one before.
 */
#include "host/active_monitor.h"

#include "core/game_util.h"
#include "host/game_root.h"
#include "runtime/log.h"

std::map<Runtime::InstanceId, ActiveMonitor::Target>& ActiveMonitor::monitorTargets() {
  static std::map<Runtime::InstanceId, Target> targets;
  return targets;
}

void ActiveMonitor::Record(Runtime::GameObject* gameobj, bool isEnable, const std::string& reason) {
  GameRoot* host = GameRoot::Instance();
  if (!gameobj || !host) return;
  Target& target = monitorTargets()[gameobj->GetInstanceID()];
  // Set on the first record, and again if the reference has gone empty while the entry remained.
  if (!target.object.Get()) target.object.Reset(gameobj);
  target.items.push_back({isEnable, reason,
                          Runtime::Format("{0} {1}", isEnable ? "Enable" : "Disable", host->GetDebugTrackback())});
}

int ActiveMonitor::RecordCount(const Runtime::GameObject* gameobj) {
  if (!gameobj) return 0;
  auto it = monitorTargets().find(gameobj->GetInstanceID());
  return it == monitorTargets().end() ? 0 : static_cast<int>(it->second.items.size());
}

void ActiveMonitor::Statistics() {
  for (auto& [id, target] : monitorTargets()) {
    Runtime::GameObject* go = target.object.Get();
    const std::vector<LogItem>& items = target.items;
    const std::size_t count = items.size();
    if (!go || count < 2) continue;
    const LogItem& first = items.front();
    const LogItem& last = items.back();
    // These reasons are allowed a few switches: up to three records here, up to two for the UI
    // ones below.
    if (first.reason == "GameObjectAttach" && count < 4) continue;
    if ((first.reason == "UI3DModel" || first.reason == "UIEffect" || first.reason == "UIOverrideOrder") &&
        count < 3)
      continue;
    // Starting with on, both on-off and on-off-on are reported. Starting with off, off-on passes
    // and off-on-off is reported.
    const bool even = count % 2 == 0;
    const bool report = first.isEnable ? ((even && !last.isEnable) || (!even && last.isEnable))
                                       : (!even && !last.isEnable);
    if (!report) continue;
    if (GameRoot* host = GameRoot::Instance()) {
      host->AddLuaWarning("【Lua性能问题】对象来回激活, 代码质量差导致严重性能问题，马上修改！！(查看控制台日志)", 0);
    }
    std::string traces;
    for (std::size_t i = 0; i < count; ++i) {
      if (i) traces += '\n';
      traces += items[i].trackback;
    }
    Runtime::Debug::LogError(
        Runtime::Format("[{0}]激活和隐藏之间来回切换，影响性能！！！代码质量差！！！马上处理 ！！！次数：{1} ，路径:{2} \n {3}",
                        first.reason, count, GameUtil::GetGameObjectFullPath(go), traces));
  }
  monitorTargets().clear();
}
