// Process-wide pools of scratch lists: Get an empty list, Release it when
// done; it comes back emptied with its capacity kept. Main thread only.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "core/object_pool.h"

namespace Core {

template <class List, class Pool>
class ListPoolOf {
 public:
  static std::unique_ptr<List> Get() { return Pool_().Get(); }
  static void Release(std::unique_ptr<List> list) { Pool_().Release(std::move(list)); }
  static int countInactive() { return Pool_().countInactive(); }

 private:
  static Pool& Pool_() {
    static Pool* const s_ListPool = new Pool([](List& list) { list.clear(); });
    return *s_ListPool;
  }
};

}  // namespace Core

// The game framework's pool of scratch vectors.
template <class T>
class ListPool : public Core::ListPoolOf<std::vector<T>, ObjectPool<std::vector<T>>> {};

namespace SrpEngine {
// The engine layer's pool of scratch vectors.
template <class T>
class ListPool : public Core::ListPoolOf<std::vector<T>, SrpEngine::ObjectPool<std::vector<T>>> {};
// The same for linked lists.
template <class T>
class LinkedListPool : public Core::ListPoolOf<std::list<T>, SrpEngine::ObjectPool<std::list<T>>> {};
}  // namespace SrpEngine
