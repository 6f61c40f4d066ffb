// Record pools, object pools and list pools.
#include "core/object_pools.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <vector>

#include "core/list_pool.h"
#include "core/object_pool.h"
#include "runtime/log.h"

namespace {

using Runtime::LogCapture;
using Runtime::LogType;
using SrpEngine::ObjectPools;

// Counts Request::Clear calls across a whole test. It lives outside the record because a pooled
// record has no link back to the test that checks it.
int clears = 0;

struct Request final : SrpEngine::IPoolItem {
  int serial = 0;
  void Clear() override {
    serial = 0;
    ++clears;
  }
};
struct OtherRecord final : SrpEngine::IPoolItem {
  void Clear() override {}
};

// The pools are static and outlive a test, so they are emptied on both sides of it. The counter is
// zeroed after ClearAll, so a Clear call made while emptying could not leak into a test's count.
class ObjectPoolsTest : public ::testing::Test {
 protected:
  ObjectPoolsTest() {
    ObjectPools::ClearAll();
    clears = 0;
  }
  ~ObjectPoolsTest() override { ObjectPools::ClearAll(); }
};

// The cap limits what is kept, not what is cleared: 40 records come back, 40 are cleared, 32 stay
// as spares and the other 8 are dropped.
TEST_F(ObjectPoolsTest, FortyReleasesKeepThirtyTwoAndClearAll) {
  std::vector<std::unique_ptr<Request>> made;
  // The forty records are held at the same time. Releasing inside this loop would hand the same
  // record out again, and the spare count would end at 1.
  for (int i = 0; i < 40; ++i) made.push_back(ObjectPools::Acquire<Request>());
  for (auto& r : made) ObjectPools::Release(std::move(r));
  EXPECT_EQ(clears, 40);
  EXPECT_EQ(ObjectPools::SpareCount<Request>(), 32);
  EXPECT_EQ(ObjectPools::SpareCount<OtherRecord>(), 0);
}

TEST_F(ObjectPoolsTest, AcquireReusesTheOldestSpareRecordCleared) {
  auto fresh = ObjectPools::Acquire<Request>();
  ASSERT_TRUE(fresh);
  fresh->serial = 7;
  Request* first = fresh.get();
  // Taken while the first record is still held, so it must be a different object. The two releases
  // below then queue them as first, second.
  auto second = ObjectPools::Acquire<Request>();
  Request* secondRaw = second.get();
  ObjectPools::Release(std::move(fresh));
  ObjectPools::Release(std::move(second));
  auto again = ObjectPools::Acquire<Request>();
  EXPECT_EQ(again.get(), first);  // first in, first out
  EXPECT_EQ(again->serial, 0);
  // The temporary owner destroys its record when the comparison ends instead of releasing it, so
  // the pool is empty for the next line.
  EXPECT_EQ(ObjectPools::Acquire<Request>().get(), secondRaw);
  EXPECT_NE(ObjectPools::Acquire<Request>().get(), nullptr);  // empty: a new one
}

TEST_F(ObjectPoolsTest, ReleaseGoesToThePoolOfTheExactType) {
  // The pointer's static type is just the interface, so Release has to pick the pool from the
  // object's runtime type.
  std::unique_ptr<SrpEngine::IPoolItem> item = std::make_unique<OtherRecord>();
  ObjectPools::Release(std::move(item));
  EXPECT_EQ(ObjectPools::SpareCount<OtherRecord>(), 1);
  EXPECT_EQ(ObjectPools::SpareCount<Request>(), 0);
}

// With the maximum at 128 all 100 records fit. ClearAll must forget the raised maximum as well as
// the spares: the next 40 releases stop at the default again.
TEST_F(ObjectPoolsTest, RaisedMaximumAndClearAllStartOver) {
  ObjectPools::SetMaxPoolItemCount<Request>(128);
  for (int i = 0; i < 100; ++i) ObjectPools::Release(std::make_unique<Request>());
  EXPECT_EQ(ObjectPools::SpareCount<Request>(), 100);
  ObjectPools::ClearAll();
  EXPECT_EQ(ObjectPools::SpareCount<Request>(), 0);
  for (int i = 0; i < 40; ++i) ObjectPools::Release(std::make_unique<Request>());
  EXPECT_EQ(ObjectPools::SpareCount<Request>(), ObjectPools::DefaultMaxPoolItemCount());
}

TEST_F(ObjectPoolsTest, ReleasingNothingIsRefused) {
  LogCapture log;
  // A null owner is reported once and turned away before Clear would be called on it.
  ObjectPools::Release(std::unique_ptr<Request>());
  EXPECT_EQ(log.Count(LogType::Error, "[ObjectPools.Release] Item is invalid."), 1);
  EXPECT_EQ(clears, 0);
}

// ---- object pools (stack) ----

struct Node {
  int value = 0;
};

// The action runs during Release itself, so both calls are counted before the next Get. Pushing a
// and then b leaves b on top, hence b comes out first, still carrying the -1 written by the
// action.
TEST(ObjectPoolTest, NewestFirstWithTheReleaseAction) {
  int released = 0;
  ObjectPool<Node> pool([&](Node& n) {
    n.value = -1;
    ++released;
  });
  auto a = pool.Get();
  auto b = pool.Get();
  Node* rawA = a.get();
  Node* rawB = b.get();
  pool.Release(std::move(a));
  pool.Release(std::move(b));
  EXPECT_EQ(released, 2);
  auto top = pool.Get();
  EXPECT_EQ(top.get(), rawB);
  EXPECT_EQ(top->value, -1);
  EXPECT_EQ(pool.Get().get(), rawA);
}

TEST(ObjectPoolTest, ReleasingTheSameObjectTwiceIsCaughtOnce) {
  LogCapture log;
  SrpEngine::ObjectPool<Node> pool;
  auto a = pool.Get();
  Node* raw = a.get();
  pool.Release(std::move(a));
  // The pool already owns this object. The refused pointer has to be let go without a delete, or
  // the stored entry would dangle.
  pool.Release(std::unique_ptr<Node>(raw));  // a second owner of the same object
  EXPECT_EQ(
      log.Count(LogType::Error, "Internal error. Trying to destroy object that is already released to pool."),
      1);
  EXPECT_EQ(pool.countInactive(), 1);
  // One object is spare, so the first Get returns it and the second must make a new one. Equal
  // pointers here would mean the duplicate was stored.
  auto first = pool.Get();
  auto second = pool.Get();
  EXPECT_NE(first.get(), second.get());
  pool.Release(std::move(first));
  pool.Clear();
  EXPECT_EQ(pool.countInactive(), 0);
}

// The stack is a, b when a arrives again, so comparing with the top entry alone would miss it; the
// check has to look further down.
TEST(ObjectPoolTest, ASecondReleaseBelowTheTopIsCaughtToo) {
  LogCapture log;
  SrpEngine::ObjectPool<Node> pool;
  auto a = pool.Get();
  auto b = pool.Get();
  Node* rawA = a.get();
  pool.Release(std::move(a));
  pool.Release(std::move(b));
  pool.Release(std::unique_ptr<Node>(rawA));  // a is below b now
  EXPECT_EQ(
      log.Count(LogType::Error, "Internal error. Trying to destroy object that is already released to pool."),
      1);
  EXPECT_EQ(pool.countInactive(), 2);
  auto first = pool.Get();
  auto second = pool.Get();
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(pool.countInactive(), 0);
}

TEST(ListPoolTest, ReleasedListComesBackEmptyWithItsCapacity) {
  auto list = ListPool<int>::Get();
  list->assign({1, 2, 3});
  // Read before the release, since the list is handed over there. Emptying the vector must keep
  // its buffer, which is what reuse saves.
  const auto capacity = list->capacity();
  std::vector<int>* raw = list.get();
  ListPool<int>::Release(std::move(list));
  auto again = ListPool<int>::Get();
  EXPECT_EQ(again.get(), raw);
  EXPECT_TRUE(again->empty());
  EXPECT_EQ(again->capacity(), capacity);
  ListPool<int>::Release(std::move(again));

  // The engine layer's pools are separate pools.
  auto engineList = SrpEngine::ListPool<int>::Get();
  // The list at raw is spare again at this point, so a store shared by both layers would hand it
  // out here.
  EXPECT_NE(engineList.get(), raw);
  engineList->push_back(4);
  SrpEngine::ListPool<int>::Release(std::move(engineList));
  EXPECT_TRUE(SrpEngine::ListPool<int>::Get()->empty());

  // Same reuse check for linked lists, without the capacity part because std::list has none.
  auto linked = SrpEngine::LinkedListPool<int>::Get();
  linked->push_back(1);
  std::list<int>* rawLinked = linked.get();
  SrpEngine::LinkedListPool<int>::Release(std::move(linked));
  auto linkedAgain = SrpEngine::LinkedListPool<int>::Get();
  EXPECT_EQ(linkedAgain.get(), rawLinked);
  EXPECT_TRUE(linkedAgain->empty());
}

}  // namespace
