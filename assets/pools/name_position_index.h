// An index from names to positions in a vector of records that the caller
// owns and that holds each record's name: open addressing over 8-byte
// (hash, position) slots with linear probing. Built for tables filled in one
// go from a text and read many times: clearing and refilling to the same size
// allocates nothing, and the hash is computed once by the caller so that one
// name can be looked up in several indexes. No erase. Main thread only.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace SrpEngine::WebGL {

class NamePositionIndex {
 public:
  static constexpr std::uint32_t npos = UINT32_MAX;

  static std::uint32_t Hash(std::string_view name) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(name));
  }

  // Empties the index and makes room for `expected` names (none: the room
  // is made by the first insert).
  void Reset(std::size_t expected) {
    count_ = 0;
    if (expected == 0) {
      slots_.clear();
      mask_ = 0;
    } else {
      Rehash(SlotCount(expected));
    }
  }

  // The position of `name`, or npos. `nameOf(position)` gives a record's name.
  template <class NameOf>
  std::uint32_t Find(std::string_view name, std::uint32_t hash, NameOf&& nameOf) const {
    if (count_ == 0) return npos;
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.position == npos) return npos;
      if (slot.hash == hash && nameOf(slot.position) == name) return slot.position;
    }
  }
  // Adds `position` under `name`, or returns the position already there
  // (then nothing is added). Grows only past the room Reset made.
  template <class NameOf>
  std::uint32_t Insert(std::string_view name, std::uint32_t hash, std::uint32_t position, NameOf&& nameOf) {
    if ((count_ + 1) * 2 > slots_.size()) Rehash(SlotCount(count_ + 1));
    std::size_t i = hash & mask_;
    for (;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.position == npos) break;
      if (slot.hash == hash && nameOf(slot.position) == name) return slot.position;
    }
    slots_[i] = Slot{hash, position};
    ++count_;
    return npos;
  }
  std::size_t size() const { return count_; }

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t position = npos;  // npos: empty
  };
  // At most half full.
  static std::size_t SlotCount(std::size_t expected) {
    return std::bit_ceil(std::max<std::size_t>(16, expected * 2));
  }
  void Place(Slot slot) {
    std::size_t i = slot.hash & mask_;
    while (slots_[i].position != npos) i = (i + 1) & mask_;
    slots_[i] = slot;
  }
  void Rehash(std::size_t slotCount) {
    mask_ = slotCount - 1;
    if (count_ == 0) {  // nothing to move: reuse the memory
      slots_.assign(slotCount, Slot{});
      return;
    }
    std::vector<Slot> old(slotCount);
    old.swap(slots_);
    for (const Slot& slot : old)
      if (slot.position != npos) Place(slot);
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
};

}  // namespace SrpEngine::WebGL
