// A first-in first-out queue on one growing buffer: steady pushes and pops
// allocate nothing.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace Core {

template <class T>
class RingQueue {
 public:
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }

  void push_back(T value) {
    if (count_ == slots_.size()) Grow();
    slots_[(head_ + count_) % slots_.size()] = std::move(value);
    ++count_;
  }
  // The oldest element, moved out. The queue must not be empty.
  T pop_front() {
    T value = std::move(slots_[head_]);
    slots_[head_] = T{};
    head_ = (head_ + 1) % slots_.size();
    --count_;
    return value;
  }
  // The oldest element (the queue must not be empty), and the one `i` places after it.
  const T& front() const { return slots_[head_]; }
  const T& operator[](std::size_t i) const { return slots_[(head_ + i) % slots_.size()]; }
  void clear() {
    std::vector<T> dead;
    dead.swap(slots_);
    head_ = count_ = 0;
  }
  // Calls f on each element, oldest first.
  template <class F>
  void ForEach(F&& f) const {
    for (std::size_t i = 0; i < count_; ++i) f(slots_[(head_ + i) % slots_.size()]);
  }

 private:
  void Grow() {
    std::vector<T> bigger(slots_.empty() ? 8 : slots_.size() * 2);
    for (std::size_t i = 0; i < count_; ++i) bigger[i] = std::move(slots_[(head_ + i) % slots_.size()]);
    slots_.swap(bigger);
    head_ = 0;
  }

  std::vector<T> slots_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace Core
