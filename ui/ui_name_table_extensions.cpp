/*
 * Copies a name table's entries into two static arrays that every call reuses, so the references
 * handed back show the latest table until the next call or clear.
 */
#include "ui/ui_name_table_extensions.h"

#include <algorithm>
#include <cstddef>

std::tuple<const std::vector<std::string>&, const std::vector<Runtime::Ref<Runtime::GameObject>>&, int>
UINameTableExtensions::GetLookupInfo(Vantor::UINameTable& table) {
  const auto& lookup = table.Lookup();
  const std::size_t entries = lookup.size();
  // The arrays only grow: a table of 70 entries takes both to 70 slots, and a later one of 10
  // leaves them there.
  if (s_LookupKeys.size() < entries || s_LookupKeys.empty()) {
    const std::size_t size = std::max<std::size_t>(DefaultGameObjectArrayCapacity, entries);
    s_LookupKeys.assign(size, std::string());
    s_LookupValues.assign(size, {});
  }
  std::size_t count = 0;
  for (const auto& [name, widget] : lookup) {
    s_LookupKeys[count] = name;
    s_LookupValues[count] = widget;
    ++count;
  }
  for (std::size_t i = count; i < s_LookupKeys.size(); ++i) {
    s_LookupKeys[i].clear();
    s_LookupValues[i].Reset();
  }
  return {s_LookupKeys, s_LookupValues, static_cast<int>(count)};
}

void UINameTableExtensions::ClearCachedLookupInfo() {
  for (std::string& key : s_LookupKeys) key.clear();
  for (auto& value : s_LookupValues) value.Reset();
}
