// Per-type pools of reusable records. A record is cleared when it comes
// back; each type keeps at most its maximum of spare records (32 unless
// raised) and hands out the oldest first. Main thread only.
//
// Ownership: Acquire hands the record to the caller; Release takes it back
// (and destroys it when the pool is full).
#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "core/ring_queue.h"
#include "runtime/log.h"

namespace SrpEngine {

// A record that can be handed out again after Clear().
class IPoolItem {
 public:
  virtual ~IPoolItem() = default;
  virtual void Clear() = 0;
};

class ObjectPools {
 public:
  class ObjectPool {
   public:
    ObjectPool(const std::type_info& type, int maxCount) : objectType_(&type), maxPoolItemCount_(maxCount) {}
    const std::type_info& objectType() const { return *objectType_; }
    int MaxPoolItemCount() const { return maxPoolItemCount_; }
    void SetMaxPoolItemCount(int count) { maxPoolItemCount_ = count; }
    int Count() const { return static_cast<int>(objects_.size()); }

   private:
    friend class ObjectPools;
    Core::RingQueue<std::unique_ptr<IPoolItem>> objects_;
    const std::type_info* objectType_;
    int maxPoolItemCount_;
  };

  // The oldest spare record of T, or a new T when there is none.
  template <class T>
  static std::unique_ptr<T> Acquire() {
    static_assert(std::is_base_of_v<IPoolItem, T>);
    ObjectPool* pool = GetObjectPool(&typeid(T));
    if (!pool || pool->objectType() != typeid(T)) {
      Runtime::Debug::LogError("[ObjectPools.ObjectPool.Acquire] Type is invalid.");
      return nullptr;
    }
    if (pool->objects_.empty()) return std::make_unique<T>();
    return std::unique_ptr<T>(static_cast<T*>(pool->objects_.pop_front().release()));
  }

  // Clears the record, then keeps it in the pool of its exact type when that
  // pool holds fewer than its maximum; otherwise destroys it. A missing
  // record logs "[ObjectPools.Release] Item is invalid.".
  static void Release(std::unique_ptr<IPoolItem> item);
  template <class T>
  static void Release(std::unique_ptr<T> item) {
    Release(std::unique_ptr<IPoolItem>(std::move(item)));
  }

  // Sets the maximum of T's pool (creating the pool when needed).
  template <class T>
  static void SetMaxPoolItemCount(int count) {
    if (ObjectPool* pool = GetObjectPool(&typeid(T))) pool->SetMaxPoolItemCount(count);
  }
  // Spare records of T (0 when T has no pool yet).
  template <class T>
  static int SpareCount() {
    const ObjectPool* pool = FindObjectPool(typeid(T));
    return pool ? pool->Count() : 0;
  }

  // Destroys every spare record and forgets every pool; later pools start
  // again with the default maximum.
  static void ClearAll();

  // The maximum given to each new pool.
  static int DefaultMaxPoolItemCount();

 private:
  // The pool of `type`, created on first use; logs
  // "[ObjectPools.GetObjectPool] Type is invalid." for no type.
  static ObjectPool* GetObjectPool(const std::type_info* type);
  static const ObjectPool* FindObjectPool(const std::type_info& type);
};

}  // namespace SrpEngine
