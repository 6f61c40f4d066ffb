// A bounded cache of object names, so per-frame users read a name without
// allocating. 1024 slots; when they are all taken the id map starts over
// (the slot texts stay until overwritten).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/singleton.h"
#include "runtime/object.h"

namespace SrpEngine {

class ObjectNames : public Singleton<ObjectNames> {
 public:
  static constexpr int MAX_SLOT_SIZE = 1024;

  // The cached name of the object; the first call for an object stores its
  // current name. The reference stays valid until the slot is reused. An
  // empty text for no object.
  const std::string& GetObjectName(const Runtime::Object* obj);
  // Renames the object and updates its cached name when it has one.
  void SetObjectName(Runtime::Object* obj, const std::string& name);

  int curSlotIndex() const { return curSlotIndex_; }
  // The slot of an object, or -1.
  int SlotOf(const Runtime::Object* obj) const;

 private:
  friend class Vantor::Singleton<ObjectNames>;
  ObjectNames() { slotIndexDic_.reserve(MAX_SLOT_SIZE); }

  std::unordered_map<Runtime::InstanceId, int> slotIndexDic_;
  std::array<std::string, MAX_SLOT_SIZE> nameSlots_;
  int curSlotIndex_ = 0;
};

}  // namespace SrpEngine
