// Storage for many records of one type in large blocks, handed out from a
// free list, so that records made one after another sit side by side in
// memory: a sweep that walks them in that order then reads memory in order
// too (the hardware fetches ahead) instead of jumping around the heap.
// Blocks are kept for the life of the process. Main thread only.
//
// A record type opts in with:
//   static void* operator new(std::size_t size) { return RecordSlab<T>::Allocate(size); }
//   static void operator delete(void* p) { RecordSlab<T>::Free(p); }
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

// gcc names AddressSanitizer one way, clang another.
#if defined(__SANITIZE_ADDRESS__)
#define RECORD_SLAB_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RECORD_SLAB_ASAN 1
#endif
#endif
#if defined(RECORD_SLAB_ASAN)
#include <sanitizer/asan_interface.h>
#define RECORD_SLAB_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define RECORD_SLAB_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define RECORD_SLAB_POISON(p, n) ((void)(p), (void)(n))
#define RECORD_SLAB_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace SrpEngine::WebGL {

// Under AddressSanitizer a free slot is poisoned (but for its free-list
// link), so that a use after free is still reported.
template <class T>
class RecordSlab {
  static_assert(std::is_final_v<T>, "every allocation must be exactly sizeof(T)");

 public:
  static void* Allocate(std::size_t size) {
    (void)size;  // T is final: always sizeof(T)
    State& s = S();
    if (!s.free) Grow(s);
    Slot* slot = s.free;
    s.free = slot->next;
    RECORD_SLAB_UNPOISON(slot, sizeof(Slot));
    return slot;
  }
  static void Free(void* p) {
    if (!p) return;
    State& s = S();
    Slot* slot = static_cast<Slot*>(p);
    slot->next = s.free;
    s.free = slot;
    Poison(slot);
  }

 private:
  union Slot {
    Slot* next;
    alignas(T) unsigned char storage[sizeof(T)];
  };
  struct Block {
    Slot* slots;
    std::size_t count;
  };
  struct State {
    Slot* free = nullptr;
    std::vector<Block> blocks;
  };
  static constexpr std::size_t kBlockSlots = 1024;

  static void Poison(Slot* slot) {
    RECORD_SLAB_POISON(reinterpret_cast<unsigned char*>(slot) + sizeof(Slot*), sizeof(Slot) - sizeof(Slot*));
  }
  static State& S() {
    static State* const state = new State();
    return *state;
  }
  // Links the new block's slots in address order, so that records made in a
  // row are neighbours.
  static void Grow(State& s) {
    static_assert(alignof(Slot) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    auto* slots = static_cast<Slot*>(::operator new(kBlockSlots * sizeof(Slot)));
    for (std::size_t i = 0; i + 1 < kBlockSlots; ++i) slots[i].next = &slots[i + 1];
    slots[kBlockSlots - 1].next = s.free;
    s.free = slots;
    for (std::size_t i = 0; i < kBlockSlots; ++i) Poison(&slots[i]);
    s.blocks.push_back({slots, kBlockSlots});
  }
};

}  // namespace SrpEngine::WebGL
