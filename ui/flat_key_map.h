// A map for the order refresh's per-pass lookups: open addressing with
// linear probing in one array whose capacity is kept, and a generation
// stamp per slot, so that Clear is O(1) and a steady pass (same or fewer
// keys) allocates nothing. Keys are never erased one by one. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Vantor::UIOrder {

template <class K, class V, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
class FlatKeyMap {
 public:
  V* Find(const K& key) {
    if (count_ == 0) return nullptr;
    for (std::size_t i = Hash{}(key) & mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.generation != generation_) return nullptr;
      if (Eq{}(s.key, key)) return &s.value;
    }
  }
  bool Contains(const K& key) { return Find(key) != nullptr; }
  // Inserts unless present; returns the stored value and whether it was inserted.
  std::pair<V*, bool> TryAdd(const K& key, const V& value) {
    if (V* found = Find(key)) return {found, false};
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    Slot* s = Place(key);
    s->value = value;
    ++count_;
    return {&s->value, true};
  }
  // Inserts or overwrites.
  void Set(const K& key, const V& value) {
    auto [stored, inserted] = TryAdd(key, value);
    if (!inserted) *stored = value;
  }
  void Clear() {
    count_ = 0;
    if (++generation_ == 0) {  // wrapped: stamps of old passes could match again
      for (Slot& s : slots_) s.generation = 0;
      generation_ = 1;
    }
  }
  std::size_t size() const { return count_; }

 private:
  struct Slot {
    K key{};
    V value{};
    std::uint32_t generation = 0;
  };
  Slot* Place(const K& key) {
    for (std::size_t i = Hash{}(key) & mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.generation != generation_) {
        s.key = key;
        s.generation = generation_;
        return &s;
      }
    }
  }
  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    const std::uint32_t oldGeneration = generation_;
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    generation_ = 1;
    count_ = 0;
    for (Slot& s : old)
      if (s.generation == oldGeneration) {
        Place(s.key)->value = s.value;
        ++count_;
      }
  }
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
  std::uint32_t generation_ = 1;
};

// Pointers hash by address, mixed so that aligned addresses spread.
struct PointerHash {
  std::size_t operator()(const void* p) const {
    auto v = reinterpret_cast<std::uintptr_t>(p);
    v ^= v >> 17;
    v *= 0xed5ad4bbu;
    v ^= v >> 11;
    return static_cast<std::size_t>(v);
  }
};

}  // namespace Vantor::UIOrder
