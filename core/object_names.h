// Bounded caches of object names, so per-frame users read a name without
// allocating. One design, sized by its owner: when every slot is taken the
// id map starts over (the slot texts stay until overwritten).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/singleton.h"
#include "runtime/scene/object.h"

namespace SrpEngine {

// A fixed number of name slots handed out in turn.
class ObjectNameSlots {
 public:
  explicit ObjectNameSlots(int capacity);

  // The cached name of the object; the first call for an object stores its
  // current name in the next slot. The reference stays valid until the slot
  // is reused. An empty text for no object.
  const std::string& GetObjectName(const Runtime::Object* obj);
  // Renames the object and updates its cached name when it has one.
  void SetObjectName(Runtime::Object* obj, const std::string& name);

  int capacity() const { return static_cast<int>(nameSlots_.size()); }
  int curSlotIndex() const { return curSlotIndex_; }
  // The slot of an object, or -1.
  int SlotOf(const Runtime::Object* obj) const;

 private:
  std::unordered_map<Runtime::InstanceId, int> slotIndexDic_;
  std::vector<std::string> nameSlots_;
  int curSlotIndex_ = 0;
};

// The module engine's cache: 1024 slots.
class ObjectNames : public ObjectNameSlots, public Singleton<ObjectNames> {
 public:
  static constexpr int MAX_SLOT_SIZE = 1024;

 private:
  friend class Vantor::Singleton<ObjectNames>;
  ObjectNames() : ObjectNameSlots(MAX_SLOT_SIZE) {}
};

}  // namespace SrpEngine
