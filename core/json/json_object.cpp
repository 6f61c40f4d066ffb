/*
 * Keeps the pairs in the order they were added and looks keys up through Find. A small object is
 * scanned; once it reaches kIndexFrom pairs, index_ maps each key to its position. index_ is
 * either empty or covers every pair, so code that adds, removes or moves pairs must keep it in
 * step.
 */
#include "core/json/json_object.h"

#include "core/json/json_array.h"

namespace Json::Analysis {

std::size_t JsonObject::Find(std::string_view key) const {
  if (!index_.empty()) {
    const auto it = index_.find(key);
    return it == index_.end() ? kMissing : it->second;
  }
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    if (pairs_[i].first == key) return i;
  }
  return kMissing;
}

void JsonObject::RebuildIndex() {
  index_.clear();
  // Below the threshold the index stays empty, which sends Find back to scanning.
  if (pairs_.size() < kIndexFrom) return;
  index_.reserve(pairs_.size());
  for (std::size_t i = 0; i < pairs_.size(); ++i) index_.emplace(pairs_[i].first, i);
}

JsonElementPtr JsonObject::Item(std::string_view key) const {
  const std::size_t i = Find(key);
  return i == kMissing ? nullptr : pairs_[i].second;
}

void JsonObject::SetItem(std::string_view key, JsonElementPtr element) {
  const std::size_t i = Find(key);
  if (i == kMissing) {
    Add(std::string(key), std::move(element));
  } else {
    // The pair keeps its place, so the index needs no change.
    pairs_[i].second = std::move(element);
  }
}

JsonElementPtr JsonObject::GetValue(std::span<const std::string_view> keys) const {
  const JsonObject* current = this;
  JsonElementPtr result;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (current == nullptr) return nullptr;  // a non-object before the last key
    result = current->Item(keys[i]);
    if (!result) return nullptr;
    // Null for another kind, which matters only if a key follows: in {"a":1} the path a gives 1,
    // while a, b gives null.
    current = result->As<JsonObject>();
  }
  return result;
}

std::shared_ptr<JsonArray> JsonObject::GetArrayValue(std::span<const std::string_view> keys) const {
  return JsonCast<JsonArray>(GetValue(keys));
}

bool JsonObject::Add(std::string key, JsonElementPtr element) {
  if (Find(key) != kMissing) return false;
  pairs_.emplace_back(std::move(key), std::move(element));
  if (!index_.empty()) {
    // The new pair is the last one, so its position is the new size less one.
    index_.emplace(pairs_.back().first, pairs_.size() - 1);
  } else if (pairs_.size() >= kIndexFrom) {
    RebuildIndex();
  }
  return true;
}

bool JsonObject::Remove(std::string_view key) {
  const std::size_t i = Find(key);
  if (i == kMissing) return false;
  pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(i));
  // Erasing moved each later pair down by one, so the stored positions no longer match.
  if (!index_.empty()) RebuildIndex();
  return true;
}

bool JsonObject::TryGetValue(std::string_view key, JsonElementPtr& element) const {
  const std::size_t i = Find(key);
  // A miss leaves `element` as it was. A stored null returns true, a difference that Item cannot
  // show.
  if (i == kMissing) return false;
  element = pairs_[i].second;
  return true;
}

bool JsonObject::Contains(const Pair& pair) const {
  const std::size_t i = Find(pair.first);
  return i != kMissing && ElementEquals(pairs_[i].second.get(), pair.second.get());
}

std::vector<std::string> JsonObject::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(pairs_.size());
  for (const auto& pair : pairs_) keys.push_back(pair.first);
  return keys;
}

std::vector<JsonElementPtr> JsonObject::Values() const {
  std::vector<JsonElementPtr> values;
  values.reserve(pairs_.size());
  for (const auto& pair : pairs_) values.push_back(pair.second);
  return values;
}

void JsonObject::Clear() {
  pairs_.clear();
  index_.clear();
}

bool JsonObject::Equals(const JsonObject* other) const {
  if (other == nullptr) return false;
  if (other == this) return true;
  if (other->Count() != Count()) return false;
  for (const auto& [key, element] : pairs_) {
    // Lookup by key makes order irrelevant. Keys are unique and the counts are equal, so finding
    // each key in `other` proves that the key sets match.
    const std::size_t i = other->Find(key);
    if (i == kMissing || !ElementEquals(element.get(), other->pairs_[i].second.get())) return false;
  }
  return true;
}

std::size_t JsonObject::GetHashCode() const {
  std::size_t hash = 0;
  for (const auto& [key, element] : pairs_) {
    // XOR does not depend on order, as Equals ignores it and equal objects must hash alike.
    hash ^= std::hash<std::string_view>()(key) ^ ElementHash(element.get());
  }
  return hash;
}

void JsonObject::AppendText(std::string& out) const {
  out += '{';
  bool first = true;
  for (const auto& [key, element] : pairs_) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out += key;
    out += "\":";
    AppendJsonStr(out, element.get());
  }
  out += '}';
}

bool JsonObject::ValueEquals(const JsonElement& other) const {
  return Equals(static_cast<const JsonObject*>(&other));
}

}  // namespace Json::Analysis
