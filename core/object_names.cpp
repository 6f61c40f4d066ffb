#include "core/object_names.h"

namespace SrpEngine {

const std::string& ObjectNames::GetObjectName(const Runtime::Object* obj) {
  static const std::string none;
  if (!obj) return none;
  auto it = slotIndexDic_.find(obj->GetInstanceID());
  if (it != slotIndexDic_.end()) return nameSlots_[it->second];
  const int slot = curSlotIndex_;
  slotIndexDic_.emplace(obj->GetInstanceID(), slot);
  nameSlots_[slot] = obj->name();
  if (++curSlotIndex_ >= MAX_SLOT_SIZE) {
    slotIndexDic_.clear();
    curSlotIndex_ = 0;
  }
  return nameSlots_[slot];
}

void ObjectNames::SetObjectName(Runtime::Object* obj, const std::string& name) {
  if (!obj) return;
  auto it = slotIndexDic_.find(obj->GetInstanceID());
  if (it != slotIndexDic_.end()) nameSlots_[it->second] = name;
  obj->SetName(name);
}

int ObjectNames::SlotOf(const Runtime::Object* obj) const {
  if (!obj) return -1;
  auto it = slotIndexDic_.find(obj->GetInstanceID());
  return it == slotIndexDic_.end() ? -1 : it->second;
}

}  // namespace SrpEngine
