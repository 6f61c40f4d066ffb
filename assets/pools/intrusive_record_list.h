// A doubly linked list threaded through a link inside each record, for the
// lists that a sweep walks a few records at a time: a look at a record then
// touches the record alone (a list of separate nodes costs a second cache
// line per look). One walk cursor per list stays valid across removals.
// The list never owns its records. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace SrpEngine::WebGL {

template <class T>
struct RecordLink {
  T* prev = nullptr;
  T* next = nullptr;
  bool linked = false;
};

template <class T, RecordLink<T> T::*Link>
class IntrusiveRecordList {
 public:
  T* First() const { return head_; }
  static T* Next(const T* record) { return (record->*Link).next; }
  static bool Contains(const T* record) { return (record->*Link).linked; }
  int Count() const { return count_; }

  // False, with nothing changed, when the record is in a list already.
  bool PushBack(T* record) {
    RecordLink<T>& link = record->*Link;
    if (link.linked) return false;
    link.prev = tail_;
    link.next = nullptr;
    link.linked = true;
    (tail_ ? (tail_->*Link).next : head_) = record;
    tail_ = record;
    ++count_;
    return true;
  }
  // Nothing when the record is in no list.
  void Remove(T* record) {
    RecordLink<T>& link = record->*Link;
    if (!link.linked) return;
    if (cursor == record) cursor = link.next;
    (link.prev ? (link.prev->*Link).next : head_) = link.next;
    (link.next ? (link.next->*Link).prev : tail_) = link.prev;
    link = RecordLink<T>{};
    --count_;
    ++removals_;
  }
  // Moves on with every removal: a walk that must not meet a freed record
  // checks that it has not changed.
  std::uint64_t removals() const { return removals_; }
  // Forgets every record without touching them (they are being freed).
  void Reset() {
    head_ = tail_ = cursor = nullptr;
    count_ = 0;
  }

  // The next record a walk looks at; moved on when that record leaves.
  T* cursor = nullptr;

 private:
  T* head_ = nullptr;
  T* tail_ = nullptr;
  int count_ = 0;
  std::uint64_t removals_ = 0;
};

}  // namespace SrpEngine::WebGL
