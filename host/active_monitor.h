// A monitor of scene objects that scripts switch on and off repeatedly: the
// records of each object's activations, and a report of the objects whose
// records show needless back-and-forth. Nothing in this system records or
// reports; the scripts' helpers may. Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "runtime/scene/game_object.h"

class ActiveMonitor {
 public:
  struct LogItem {
    bool isEnable = false;
    std::string reason;
    std::string trackback;
  };

  static void OnEnableObj(Runtime::GameObject*, const std::string&) {}
  static void OnDisableObj(Runtime::GameObject*, const std::string&) {}
  // Appends a record to the object's list; nothing for a missing object or
  // without a host.
  static void Record(Runtime::GameObject* gameobj, bool isEnable, const std::string& reason);
  // Reports every live object whose records go back and forth, then drops
  // every record.
  static void Statistics();
  // Records kept, per object.
  static int RecordCount(const Runtime::GameObject* gameobj);

 private:
  struct Target {
    Runtime::Ref<Runtime::GameObject> object;
    std::vector<LogItem> items;
  };
  static std::map<Runtime::InstanceId, Target>& monitorTargets();
};
