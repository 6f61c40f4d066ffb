// Helpers the request front ends share: their records come from the object
// pools and go back cleared, and the scripts' names come from the string ring.
#pragma once

#include <memory>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>

#include "assets/string_pool.h"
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

// The text of a string-ring slot, "" for a slot never filled.
inline std::string LuaSlotString(int id) {
  std::optional<std::string_view> text = StringPool::IdToLuaString(id);
  return text ? std::string(*text) : std::string();
}

}  // namespace SrpEngine::WebGL
