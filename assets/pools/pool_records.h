// Helpers the request front ends share: their records come from the object
// pools and go back cleared, and the scripts' names come from the string ring.
#pragma once

#include <memory>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assets/pools/string_pool.h"
#include "core/object_pools.h"

namespace SrpEngine::WebGL {

template <class T>
T* TakeRecord() {
  return ObjectPools::Acquire<T>().release();
}
template <class T>
void GiveRecord(T* record) {
  if (record) ObjectPools::Release(std::unique_ptr<T>(record));
}

// Records kept by bundle, then asset name.
template <class Map>
auto FindNested(const Map& byBundle, std::string_view bundleName, std::string_view assetName) ->
    typename Map::mapped_type::mapped_type {
  auto bundle = byBundle.find(bundleName);
  if (bundle == byBundle.end()) return nullptr;
  auto it = bundle->second.find(assetName);
  return it == bundle->second.end() ? nullptr : it->second;
}
// Removes the entry when it is `item`; an emptied bundle goes too.
template <class Map, class Item>
void EraseNested(Map& byBundle, const std::string& bundleName, const std::string& assetName, Item* item) {
  auto bundle = byBundle.find(bundleName);
  if (bundle == byBundle.end()) return;
  auto it = bundle->second.find(assetName);
  if (it != bundle->second.end() && it->second == item) bundle->second.erase(it);
  if (bundle->second.empty()) byBundle.erase(bundle);
}
// Drops the first waiting request with this serial id.
template <class List>
void EraseFirstRequest(List& callbacks, std::uint64_t serialId) {
  for (auto info = callbacks.begin(); info != callbacks.end(); ++info) {
    if (info->serialId == serialId) {
      callbacks.erase(info);
      return;
    }
  }
}

// A map that keeps the nodes of erased entries for its next inserts, so
// that steady churn allocates nothing.
template <class Map>
class NodeReusingMap {
 public:
  using key_type = typename Map::key_type;
  using mapped_type = typename Map::mapped_type;

  // Adds or replaces the entry.
  void Set(const key_type& key, mapped_type value) {
    if (auto it = map_.find(key); it != map_.end()) {
      it->second = value;
      return;
    }
    if (spare_.empty()) {
      map_.emplace(key, value);
      return;
    }
    auto node = std::move(spare_.back());
    spare_.pop_back();
    node.key() = key;
    node.mapped() = value;
    map_.insert(std::move(node));
  }
  void Erase(typename Map::iterator it) { spare_.push_back(map_.extract(it)); }
  bool Erase(const key_type& key) {
    auto it = map_.find(key);
    if (it == map_.end()) return false;
    Erase(it);
    return true;
  }
  void clear() {
    while (!map_.empty()) Erase(map_.begin());
  }
  auto find(const key_type& key) { return map_.find(key); }
  auto find(const key_type& key) const { return map_.find(key); }
  bool contains(const key_type& key) const { return map_.contains(key); }
  auto begin() { return map_.begin(); }
  auto end() { return map_.end(); }
  auto begin() const { return map_.begin(); }
  auto end() const { return map_.end(); }
  std::size_t size() const { return map_.size(); }
  bool empty() const { return map_.empty(); }

 private:
  Map map_;
  std::vector<typename Map::node_type> spare_;
};

// The text of a string-ring slot, "" for a slot never filled.
inline std::string LuaSlotString(int id) {
  std::optional<std::string_view> text = StringPool::IdToLuaString(id);
  return text ? std::string(*text) : std::string();
}

}  // namespace SrpEngine::WebGL
