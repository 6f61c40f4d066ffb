// A JSON array: an ordered list of elements. Positions outside the list give
// null or false rather than failing.
#pragma once

#include <span>
#include <vector>

#include "core/json/json_element.h"

namespace Json::Analysis {

class JsonArray final : public JsonElement {
 public:
  static constexpr JsonKind kKind = JsonKind::Array;

  JsonKind Kind() const override { return kKind; }

  // The element at `index`, or null when the index is outside 0..Count-1.
  JsonElementPtr Item(int index) const;
  // Replaces the element at `index`; false when the index is outside 0..Count-1.
  bool SetItem(int index, JsonElementPtr element);
  int Count() const { return static_cast<int>(elements_.size()); }
  void Add(JsonElementPtr element) { elements_.push_back(std::move(element)); }
  // Inserts before `index` (Count appends); false when the index is outside 0..Count.
  bool Insert(int index, JsonElementPtr element);
  bool RemoveAt(int index);
  // Remove, IndexOf and Contains use element equality; IndexOf gives -1 when absent.
  bool Remove(const JsonElement* element);
  int IndexOf(const JsonElement* element) const;
  bool Contains(const JsonElement* element) const { return IndexOf(element) >= 0; }
  // Copies the elements into `array` from `start`; false, copying nothing, when they do not fit.
  bool CopyTo(std::span<JsonElementPtr> array, int start) const;
  void Clear() { elements_.clear(); }
  bool IsReadOnly() const { return false; }
  std::vector<JsonElementPtr>::const_iterator begin() const { return elements_.begin(); }
  std::vector<JsonElementPtr>::const_iterator end() const { return elements_.end(); }

  using JsonElement::Equals;
  // Same count and equal elements position by position.
  bool Equals(const JsonArray* other) const;
  // XOR of the element hashes; 0 when empty.
  std::size_t GetHashCode() const override;
  // "[" then the elements joined by "," then "]".
  void AppendText(std::string& out) const override;

 protected:
  bool ValueEquals(const JsonElement& other) const override;

 private:
  std::vector<JsonElementPtr> elements_;
};

}  // namespace Json::Analysis
