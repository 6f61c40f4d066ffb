#include "runtime/render/shader_property_ids.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace Runtime {
namespace {

// Ids start well away from 0 so that an unset id never matches a real one.
constexpr int kFirstId = 1000;

struct Table {
  std::mutex mutex;
  std::unordered_map<std::string, int> ids;
  std::deque<std::string> names;  // a deque, so names stay where they are
  int lookups = 0;
};

Table& State() {
  static Table* table = new Table();  // used until the process ends
  return *table;
}

}  // namespace

int ShaderPropertyIds::PropertyToID(std::string_view name) {
  Table& t = State();
  std::lock_guard lock(t.mutex);
  ++t.lookups;
  auto [it, added] = t.ids.try_emplace(std::string(name), kFirstId + static_cast<int>(t.names.size()));
  if (added) t.names.emplace_back(name);
  return it->second;
}

std::string ShaderPropertyIds::NameOf(int id) {
  return std::string(NameView(id));
}

std::string_view ShaderPropertyIds::NameView(int id) {
  Table& t = State();
  std::lock_guard lock(t.mutex);
  const long index = static_cast<long>(id) - kFirstId;
  if (index < 0 || index >= static_cast<long>(t.names.size())) return {};
  return t.names[static_cast<std::size_t>(index)];
}

int ShaderPropertyIds::lookupCount() {
  Table& t = State();
  std::lock_guard lock(t.mutex);
  return t.lookups;
}

}  // namespace Runtime
