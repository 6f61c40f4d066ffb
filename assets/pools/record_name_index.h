// An index from a record's name to the record, for maps that hold many
// records of which a few are hot: one array of (hash, record) slots with
// linear probing, so that a lookup touches one slot and the record it names,
// never the neighbours of another key (a chained map walks through a node of
// some other record first). The record keeps its own name; the index never
// owns records. Growing allocates; steady inserts and erases do not.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace SrpEngine::WebGL {

template <class T, std::string T::*Name>
class RecordNameIndex {
 public:
  T* Find(std::string_view name) const {
    if (count_ == 0) return nullptr;
    const std::uint64_t hash = Hash(name);
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (!slot.record) return nullptr;
      if (slot.hash == hash && slot.record->*Name == name) return slot.record;
    }
  }
  // The record's name must not be in the index yet.
  void Insert(T* record) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    Place({Hash(record->*Name), record});
    ++count_;
  }
  // False when this record is not in the index.
  bool Erase(const T* record) {
    if (count_ == 0) return false;
    std::size_t i = Hash(record->*Name) & mask_;
    while (slots_[i].record != record) {
      if (!slots_[i].record) return false;
      i = (i + 1) & mask_;
    }
    // Backward shift: later slots of the probe run move up, so no tombstones.
    for (std::size_t j = (i + 1) & mask_; slots_[j].record; j = (j + 1) & mask_) {
      const std::size_t home = slots_[j].hash & mask_;
      if (((j - home) & mask_) >= ((j - i) & mask_)) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i] = Slot{};
    --count_;
    return true;
  }
  void clear() {
    for (Slot& slot : slots_) slot = Slot{};
    count_ = 0;
  }
  std::size_t size() const { return count_; }
  template <class F>
  void ForEach(F&& f) const {
    for (const Slot& slot : slots_)
      if (slot.record) f(*slot.record);
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    T* record = nullptr;  // null: empty
  };
  static std::uint64_t Hash(std::string_view name) { return std::hash<std::string_view>{}(name); }
  void Place(Slot slot) {
    std::size_t i = slot.hash & mask_;
    while (slots_[i].record) i = (i + 1) & mask_;
    slots_[i] = slot;
  }
  void Grow() {
    std::vector<Slot> old(slots_.empty() ? 16 : slots_.size() * 2);
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old)
      if (slot.record) Place(slot);
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
};

}  // namespace SrpEngine::WebGL
