/*
 * Moves the name and widget pairs into a hash map on first use, and answers lookups and additions
 * from that map.
 */
#include "runtime/ui/ui_name_table.h"

#include <stdexcept>

namespace Vantor {

UINameTable::UINameTable(const UINameTable& other) : MonoBehaviour(other), binds(other.binds) {
  if (!other.built_) return;
  // The copy's own lookup stays unbuilt, so its first use builds it from these pairs.
  for (const auto& [name, widget] : other.lookup_) binds.push_back({name, widget});
}

const std::unordered_map<std::string, Runtime::Ref<Runtime::GameObject>>& UINameTable::Lookup() {
  if (!built_) {
    built_ = true;
    for (BindPair& pair : binds) {
      if (!lookup_.emplace(pair.Name, pair.Widget).second) {
        throw std::logic_error("An item with the same key has already been added. Key: " + pair.Name);
      }
    }
    binds.clear();
  }
  return lookup_;
}

Runtime::GameObject* UINameTable::Find(std::string_view name) {
  const auto& lookup = Lookup();
  auto it = lookup.find(std::string(name));
  return it == lookup.end() ? nullptr : it->second.Get();
}

bool UINameTable::Add(std::string name, Runtime::GameObject* widget) {
  // Building first lets a name still waiting in the pairs count as bound.
  Lookup();
  return lookup_.emplace(std::move(name), Runtime::Ref<Runtime::GameObject>(widget)).second;
}

}  // namespace Vantor
