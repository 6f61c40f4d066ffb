/*
 * Keeps the elements in one vector and checks a position before using it, so a bad index changes
 * nothing. Searching and comparing go through ElementEquals, which accepts null elements, and
 * nested containers are compared, hashed and written by recursion through the shared element
 * functions.
 */
#include "core/json/json_array.h"

#include <algorithm>

namespace Json::Analysis {

JsonElementPtr JsonArray::Item(int index) const {
  // A null result can also mean that a null element is stored at this position.
  if (index < 0 || index >= Count()) return nullptr;
  return elements_[static_cast<std::size_t>(index)];
}

bool JsonArray::SetItem(int index, JsonElementPtr element) {
  if (index < 0 || index >= Count()) return false;
  elements_[static_cast<std::size_t>(index)] = std::move(element);
  return true;
}

bool JsonArray::Insert(int index, JsonElementPtr element) {
  if (index < 0 || index > Count()) return false;
  elements_.insert(elements_.begin() + index, std::move(element));
  return true;
}

bool JsonArray::RemoveAt(int index) {
  if (index < 0 || index >= Count()) return false;
  elements_.erase(elements_.begin() + index);
  return true;
}

bool JsonArray::Remove(const JsonElement* element) {
  const int i = IndexOf(element);
  return i >= 0 && RemoveAt(i);
}

int JsonArray::IndexOf(const JsonElement* element) const {
  for (std::size_t i = 0; i < elements_.size(); ++i) {
    if (ElementEquals(elements_[i].get(), element)) return static_cast<int>(i);
  }
  return -1;
}

bool JsonArray::CopyTo(std::span<JsonElementPtr> array, int start) const {
  // The start is compared with the size first, so the unsigned subtraction cannot wrap. With 5
  // slots, start 3 and 3 elements, 2 < 3 gives false.
  if (start < 0 || static_cast<std::size_t>(start) > array.size() ||
      array.size() - static_cast<std::size_t>(start) < elements_.size()) {
    return false;
  }
  std::copy(elements_.begin(), elements_.end(), array.begin() + start);
  return true;
}

bool JsonArray::Equals(const JsonArray* other) const {
  if (other == nullptr) return false;
  if (other == this) return true;
  if (other->elements_.size() != elements_.size()) return false;
  for (std::size_t i = 0; i < elements_.size(); ++i) {
    if (!ElementEquals(elements_[i].get(), other->elements_[i].get())) return false;
  }
  return true;
}

std::size_t JsonArray::GetHashCode() const {
  std::size_t hash = 0;
  // XOR ignores order, so [1,2] and [2,1] hash alike although Equals tells them apart.
  for (const auto& element : elements_) hash ^= ElementHash(element.get());
  return hash;
}

void JsonArray::AppendText(std::string& out) const {
  out += '[';
  for (std::size_t i = 0; i < elements_.size(); ++i) {
    if (i != 0) out += ',';
    AppendJsonStr(out, elements_[i].get());
  }
  out += ']';
}

bool JsonArray::ValueEquals(const JsonElement& other) const {
  // JsonElement::Equals has already matched the kinds, which the unchecked cast relies on.
  return Equals(static_cast<const JsonArray*>(&other));
}

}  // namespace Json::Analysis
