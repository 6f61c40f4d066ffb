// Singletons and the small generic helpers.
#include "core/singleton.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/collection_extensions.h"
#include "frame_fixture.h"
#include "runtime/random.h"
#include "runtime/scene/scene.h"

namespace {

// The private constructor and the friend declaration leave Vantor::Singleton as the only one that
// can create a Registry, and the constructor counts how often that happens.
class Registry {
 public:
  int value = 0;

 private:
  friend class Vantor::Singleton<Registry>;
  Registry() { ++made; }

 public:
  static inline int made = 0;
};

class SoundPlayer : public Vantor::ComponentSingleton<SoundPlayer> {
  RUNTIME_TYPE(SoundPlayer, Runtime::MonoBehaviour)
};

TEST(SingletonTest, OneInstanceMadeOnFirstUse) {
  Registry& first = Vantor::Singleton<Registry>::Instance();
  first.value = 5;
  // Both namespaces must lead to the same object; two separate singletons would differ in address
  // and raise the count to 2.
  EXPECT_EQ(&SrpEngine::Singleton<Registry>::Instance(), &first);
  EXPECT_EQ(Registry::made, 1);
}

class ComponentSingletonTest : public CoreTest::FrameTest {};

TEST_F(ComponentSingletonTest, LivesOnItsOwnPersistentObjectUntilDestroyed) {
  // Asking whether the instance exists must not create it, or this check and the ones after a
  // destroy would fail.
  EXPECT_FALSE(SoundPlayer::InstanceExisted());
  SoundPlayer* first = SoundPlayer::Instance();
  EXPECT_EQ(SoundPlayer::Instance(), first);
  EXPECT_EQ(Runtime::LiveObjects<SoundPlayer>(), 1);
  EXPECT_EQ(first->gameObject()->name(), "SoundPlayer");
  EXPECT_EQ(first->gameObject()->sceneHandle(), Runtime::kPersistentScene);
  EXPECT_TRUE(SoundPlayer::InstanceExisted());

  Runtime::Object::Destroy(first->gameObject());
  engine->RunFrame();  // destroys take effect at the end of the frame
  EXPECT_FALSE(SoundPlayer::InstanceExisted());
  // Access after a destroy makes a new component. The live count of 1 shows that the old one is
  // really gone.
  SoundPlayer* second = SoundPlayer::Instance();
  EXPECT_TRUE(second);
  EXPECT_EQ(Runtime::LiveObjects<SoundPlayer>(), 1);
}

TEST_F(ComponentSingletonTest, QuitDestroysTheObjectAtOnce) {
  SoundPlayer::Instance();
  // No frame runs after this call, unlike after Destroy above, so the object must be gone by the
  // time it returns.
  engine->SendQuit();
  EXPECT_FALSE(SoundPlayer::InstanceExisted());
  EXPECT_EQ(Runtime::LiveObjects<SoundPlayer>(), 0);
}

// ---- helpers ----

TEST(CollectionExtensionsTest, RemoveDuplicateKeepsFirstOccurrences) {
  const std::vector<int> input = {3, 1, 3, 2, 1};
  EXPECT_EQ(Vantor::ArrayExtensions::RemoveDuplicate(std::span<const int>(input)),
            (std::vector<int>{3, 1, 2}));
  // The list version edits its argument in place, while the array version returns a new vector.
  std::vector<std::string> list = {"b", "a", "b", "b"};
  Vantor::ListExtensions::RemoveDuplicate(list);
  EXPECT_EQ(list, (std::vector<std::string>{"b", "a"}));
}

TEST(CollectionExtensionsTest, ShuffleGivesEveryOrderEvenly) {
  // A fixed seed makes the counts the same on every run.
  Runtime::Random::InitState(42);
  std::map<std::vector<int>, int> counts;
  constexpr int kDraws = 60000;
  for (int i = 0; i < kDraws; ++i) {
    std::vector<int> v = {0, 1, 2};
    Vantor::ListExtensions::Shuffle(v);
    ++counts[v];
  }
  // Three elements have 3! = 6 orders. The tolerance of 400 below is a little over four standard
  // deviations, each about 91 for 60,000 draws at 1/6.
  ASSERT_EQ(counts.size(), 6u);
  for (const auto& [order, n] : counts) {
    // Each order has 1/6 (10000); a draw over the whole range would give
    // some orders 8/27 more often than others.
    EXPECT_NEAR(n, kDraws / 6, 400);
  }
  std::vector<int> empty;
  // An empty list has no index to draw, so it must be left alone.
  Vantor::ListExtensions::Shuffle(empty);
}

struct Base {
  virtual ~Base() = default;
};
struct Derived : Base {};

TEST(CollectionExtensionsTest, CastRemoveAllAndListEquality) {
  Derived d;
  Base b;
  std::vector<Base*> items = {&d, &b, nullptr};
  // The result keeps length and positions: an element of another type and a null both become null.
  EXPECT_EQ(Vantor::ArrayExtensions::Cast<Derived>(std::span<Base* const>(items)),
            (std::vector<Derived*>{&d, nullptr, nullptr}));

  std::map<int, std::string> map = {{1, "keep"}, {2, "drop"}, {3, "drop"}};
  // The two matches are neighbours, so a loop that skips an entry after erasing would leave key 3
  // behind.
  Vantor::DictionaryExtensions::RemoveAll(map, [](int, const std::string& v) { return v == "drop"; });
  EXPECT_EQ(map.size(), 1u);

  const auto& comparer = Vantor::ListComparer<int>::Default();
  EXPECT_TRUE(comparer.Equals({1, 2}, {1, 2}));
  EXPECT_FALSE(comparer.Equals({1, 2}, {2, 1}));
  EXPECT_EQ(comparer.GetHashCode({}), 0u);
  // Equality depends on order but the hash does not. Equal lists still hash alike, as hash tables
  // need; {1, 2} and {2, 1} merely collide.
  EXPECT_EQ(comparer.GetHashCode({1, 2}), comparer.GetHashCode({2, 1}));
}

}  // namespace
