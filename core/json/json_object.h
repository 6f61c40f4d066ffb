// A JSON object: a dictionary from key text to element. Keys compare
// ordinally (byte for byte); pairs are enumerated and written in the order in
// which they were added.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/json/json_element.h"

namespace Json::Analysis {

class JsonArray;

class JsonObject final : public JsonElement {
 public:
  static constexpr JsonKind kKind = JsonKind::Object;
  using Pair = std::pair<std::string, JsonElementPtr>;

  JsonKind Kind() const override { return kKind; }

  // The element under the key, or null when the key is absent.
  JsonElementPtr Item(std::string_view key) const;
  // Adds the pair, or replaces the element of an existing key.
  void SetItem(std::string_view key, JsonElementPtr element);

  // Walks a key path through nested objects: the element under the last key,
  // or null when a key is missing, an element before the last is not an
  // object, or the path is empty.
  JsonElementPtr GetValue(std::span<const std::string_view> keys) const;
  JsonElementPtr GetValue(std::initializer_list<std::string_view> keys) const {
    return GetValue(std::span<const std::string_view>(keys.begin(), keys.size()));
  }
  // GetValue, kept only when it is an array.
  std::shared_ptr<JsonArray> GetArrayValue(std::span<const std::string_view> keys) const;
  std::shared_ptr<JsonArray> GetArrayValue(std::initializer_list<std::string_view> keys) const {
    return GetArrayValue(std::span<const std::string_view>(keys.begin(), keys.size()));
  }

  // Adds a pair; false, changing nothing, when the key is already present.
  bool Add(std::string key, JsonElementPtr element);
  bool Add(Pair pair) { return Add(std::move(pair.first), std::move(pair.second)); }
  // Removes the key; Remove(pair) removes the pair's key whatever element it holds.
  bool Remove(std::string_view key);
  bool Remove(const Pair& pair) { return Remove(pair.first); }
  bool TryGetValue(std::string_view key, JsonElementPtr& element) const;
  bool ContainsKey(std::string_view key) const { return Find(key) != kMissing; }
  // True when the key is present with an equal element.
  bool Contains(const Pair& pair) const;

  std::vector<std::string> Keys() const;
  std::vector<JsonElementPtr> Values() const;
  int Count() const { return static_cast<int>(pairs_.size()); }
  void Clear();
  bool IsReadOnly() const { return false; }
  // Pairs in insertion order.
  std::vector<Pair>::const_iterator begin() const { return pairs_.begin(); }
  std::vector<Pair>::const_iterator end() const { return pairs_.end(); }

  using JsonElement::Equals;
  // Same count, and every key of this object holds an equal element in `other`.
  bool Equals(const JsonObject* other) const;
  // XOR over the pairs of (key hash XOR element hash); 0 when empty.
  std::size_t GetHashCode() const override;
  // "{" then "key":value pairs joined by "," then "}".
  void AppendText(std::string& out) const override;

 protected:
  bool ValueEquals(const JsonElement& other) const override;

 private:
  static constexpr std::size_t kMissing = static_cast<std::size_t>(-1);
  // Small objects are searched in order; larger ones keep a key index.
  static constexpr std::size_t kIndexFrom = 16;

  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
  };

  std::size_t Find(std::string_view key) const;
  void RebuildIndex();

  std::vector<Pair> pairs_;
  std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> index_;
};

}  // namespace Json::Analysis
