// Stacks of spare objects with a release action: the object pools behind
// the list pools and a few per-frame record kinds. The newest spare object
// is handed out first. Main thread only.
//
// Ownership: Get hands the object to the caller; Release takes it back.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "runtime/log.h"

namespace Core {

template <class T>
class StackPool {
 public:
  using ReleaseAction = std::function<void(T&)>;

  explicit StackPool(ReleaseAction actionOnRelease = {}) : m_ActionOnRelease(std::move(actionOnRelease)) {}

  // The most recently released object, or a new T.
  std::unique_ptr<T> Get() {
    if (m_Stack.empty()) return std::make_unique<T>();
    std::unique_ptr<T> element = std::move(m_Stack.back());
    m_Stack.pop_back();
    return element;
  }

  // Runs the release action, then keeps the object. Releasing an object
  // that is already in the pool, wherever it sits, logs "Internal error.
  // Trying to destroy object that is already released to pool." and leaves
  // the pool as it was (the pool keeps its own copy), so no object is ever
  // handed out twice.
  void Release(std::unique_ptr<T> element) {
    if (!element) return;
    const T* raw = element.get();
    if (std::any_of(m_Stack.begin(), m_Stack.end(), [raw](const std::unique_ptr<T>& e) { return e.get() == raw; })) {
      Runtime::Debug::LogError("Internal error. Trying to destroy object that is already released to pool.");
      (void)element.release();  // owned by the stack already
      return;
    }
    if (m_ActionOnRelease) m_ActionOnRelease(*element);
    m_Stack.push_back(std::move(element));
  }

  int countInactive() const { return static_cast<int>(m_Stack.size()); }

 protected:
  // Destroys every spare object.
  void ClearSpares() {
    std::vector<std::unique_ptr<T>> dead;
    dead.swap(m_Stack);
  }

 private:
  std::vector<std::unique_ptr<T>> m_Stack;
  ReleaseAction m_ActionOnRelease;
};

}  // namespace Core

// The game framework's object pool.
template <class T>
class ObjectPool : public Core::StackPool<T> {
 public:
  using Core::StackPool<T>::StackPool;
};

namespace SrpEngine {
// The engine layer's object pool; it can also forget its spare objects.
template <class T>
class ObjectPool : public Core::StackPool<T> {
 public:
  using Core::StackPool<T>::StackPool;
  void Clear() { this->ClearSpares(); }
};
}  // namespace SrpEngine
