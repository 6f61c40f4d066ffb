/*
 * Keeps one pool per record type in a map, created when the type is first looked up. Release
 * clears a record and queues it in the pool of its dynamic type, and Acquire takes from that same
 * pool. The state is allocated once and not deleted, so it stays usable while other statics are
 * destroyed.
 */
#include "core/object_pools.h"

namespace SrpEngine {

namespace {

struct PoolsState {
  std::unordered_map<std::type_index, std::unique_ptr<ObjectPools::ObjectPool>> objectPools;
  int maxPoolItemCount = 32;
};

PoolsState& State() {
  static PoolsState* const state = new PoolsState();
  return *state;
}

}  // namespace

ObjectPools::ObjectPool* ObjectPools::GetObjectPool(const std::type_info* type) {
  if (!type) {
    Runtime::Debug::LogError("[ObjectPools.GetObjectPool] Type is invalid.");
    return nullptr;
  }
  PoolsState& s = State();
  auto& slot = s.objectPools[std::type_index(*type)];
  if (!slot) slot = std::make_unique<ObjectPool>(*type, s.maxPoolItemCount);
  return slot.get();
}

const ObjectPools::ObjectPool* ObjectPools::FindObjectPool(const std::type_info& type) {
  auto& pools = State().objectPools;
  auto it = pools.find(std::type_index(type));
  return it == pools.end() ? nullptr : it->second.get();
}

void ObjectPools::Release(std::unique_ptr<IPoolItem> item) {
  if (!item) {
    Runtime::Debug::LogError("[ObjectPools.Release] Item is invalid.");
    return;
  }
  IPoolItem& record = *item;
  record.Clear();
  ObjectPool* pool = GetObjectPool(&typeid(record));
  // With a maximum of 32, a 33rd spare is not moved from and dies with `item` on return.
  if (pool && pool->Count() < pool->MaxPoolItemCount()) pool->objects_.push_back(std::move(item));
}

void ObjectPools::ClearAll() {
  // The spares die with this local, after the shared map is emptied, so a record destructor that
  // reaches the pools finds a fresh map.
  auto pools = std::move(State().objectPools);
  State().objectPools.clear();
}

int ObjectPools::DefaultMaxPoolItemCount() {
  return State().maxPoolItemCount;
}

}  // namespace SrpEngine
