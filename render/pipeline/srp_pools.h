// The pipeline's generic helpers, configured from the core ones rather
// than copied: a stack pool that counts what it handed out, and the lazy
// singleton.
#pragma once

#include <cstdint>
#include <memory>

#include "core/object_pool.h"
#include "core/singleton.h"

namespace Qel::Rendering::SRP {

template <class T>
using Singleton = Vantor::Singleton<T>;

// A second release of a record is refused wherever the record sits in the
// pool (Core::StackPool), so a record is never handed out twice.
template <class T>
class ObjectPool : public Core::StackPool<T> {
 public:
  using Core::StackPool<T>::StackPool;

  std::unique_ptr<T> Get() {
    ++newCount;
    return Core::StackPool<T>::Get();
  }
  void Release(std::unique_ptr<T> element) {
    if (!element) return;
    const int before = this->countInactive();
    Core::StackPool<T>::Release(std::move(element));
    if (this->countInactive() != before) --newCount;
  }

  // Records handed out and not given back.
  std::int32_t newCount = 0;
};

}  // namespace Qel::Rendering::SRP
