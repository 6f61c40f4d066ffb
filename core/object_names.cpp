#include "core/object_names.h"

namespace SrpEngine {

ObjectNameSlots::ObjectNameSlots(int capacity)
    : nameSlots_(static_cast<std::size_t>(capacity > 0 ? capacity : 1)) {
  slotIndexDic_.reserve(nameSlots_.size());
}

const std::string& ObjectNameSlots::GetObjectName(const Runtime::Object* obj) {
  static const std::string none;
  if (!obj) return none;
  auto it = slotIndexDic_.find(obj->GetInstanceID());
  if (it != slotIndexDic_.end()) return nameSlots_[static_cast<std::size_t>(it->second)];
  const int slot = curSlotIndex_;
  slotIndexDic_.emplace(obj->GetInstanceID(), slot);
  nameSlots_[static_cast<std::size_t>(slot)] = obj->name();
  if (++curSlotIndex_ >= capacity()) {
    slotIndexDic_.clear();
    curSlotIndex_ = 0;
  }
  return nameSlots_[static_cast<std::size_t>(slot)];
}

void ObjectNameSlots::SetObjectName(Runtime::Object* obj, const std::string& name) {
  if (!obj) return;
  auto it = slotIndexDic_.find(obj->GetInstanceID());
  if (it != slotIndexDic_.end()) nameSlots_[static_cast<std::size_t>(it->second)] = name;
  obj->SetName(name);
}

int ObjectNameSlots::SlotOf(const Runtime::Object* obj) const {
  if (!obj) return -1;
  auto it = slotIndexDic_.find(obj->GetInstanceID());
  return it == slotIndexDic_.end() ? -1 : it->second;
}

}  // namespace SrpEngine
