// The node-recycling linked list, also checked against std::list over many
// random steps.
#include "core/cached_linked_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/log.h"

namespace {

using List = SrpEngine::WebGL::CachedLinkedList<std::string>;

// Copies through the const iterators from front to back, so a comparison with the result checks
// the link order as well as the values.
std::vector<std::string> Values(const List& list) {
  std::vector<std::string> out;
  for (const std::string& v : list) out.push_back(v);
  return out;
}

TEST(CachedLinkedListTest, RemovedNodeIsReusedByTheNextAdd) {
  List list;
  // Collects the spare count after each step so that one comparison at the end checks the whole
  // course: the removal raises it to 1 and the add of z brings it back to 0.
  std::vector<int> spares;
  List::Node* x = list.AddLast("x");
  spares.push_back(list.CachedNodeCount());
  list.AddLast("y");
  spares.push_back(list.CachedNodeCount());
  list.Remove(x);
  spares.push_back(list.CachedNodeCount());
  EXPECT_EQ(x->Value(), "");  // a spare node holds no value
  List::Node* z = list.AddLast("z");
  spares.push_back(list.CachedNodeCount());
  EXPECT_EQ(Values(list), (std::vector<std::string>{"y", "z"}));
  // The same address comes back, so a handle kept after its removal may later stand for another
  // value; here x now reads z.
  EXPECT_EQ(z, x);
  EXPECT_EQ(spares, (std::vector<int>{0, 0, 1, 0}));
}

TEST(CachedLinkedListTest, ClearMovesEveryNodeToTheSpares) {
  List list;
  for (const char* v : {"a", "b", "c", "d", "e"}) list.AddLast(v);
  // Taken before the Clear to recognise the node afterwards: a was added first, so its node is the
  // oldest spare.
  List::Node* first = list.First();
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.CachedNodeCount(), 5);
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.AddFirst("again"), first);  // spares are reused oldest first
  list.ClearCachedNodes();
  EXPECT_EQ(list.CachedNodeCount(), 0);
}

TEST(CachedLinkedListTest, PositionalAddsFindsAndRefusals) {
  List list;
  // b is the anchor for three inserts. The c goes in after d but also directly behind b, which
  // pushes d one place on and gives a, b, c, d, b.
  List::Node* b = list.AddLast("b");
  list.AddBefore(b, "a");
  list.AddAfter(b, "d");
  list.AddAfter(b, std::make_unique<List::Node>("c"));  // a caller-made node takes no spare
  list.AddLast("b");
  EXPECT_EQ(Values(list), (std::vector<std::string>{"a", "b", "c", "d", "b"}));
  EXPECT_EQ(list.Find("b"), b);
  EXPECT_EQ(list.FindLast("b"), list.Last());
  EXPECT_TRUE(list.Contains("c"));
  // Removal by value takes out the first match alone, so the b at the tail stays.
  EXPECT_TRUE(list.Remove(std::string("b")));
  EXPECT_EQ(Values(list), (std::vector<std::string>{"a", "c", "d", "b"}));
  EXPECT_FALSE(list.Remove(std::string("zz")));

  List other;
  // A node linked into another list is refused as a removal target and as an anchor; the count of
  // 4 shows that neither call changed this list.
  List::Node* foreign = other.AddLast("f");
  EXPECT_FALSE(list.Remove(foreign));
  EXPECT_EQ(list.AddBefore(foreign, "no"), nullptr);
  EXPECT_EQ(list.Count(), 4);

  std::array<std::string, 5> out;
  // Four values from index 2 would need six slots and the array has five, so the copy is refused;
  // from index 1 they fill slots 1 to 4 exactly.
  EXPECT_FALSE(list.CopyTo(out, 2));
  EXPECT_TRUE(list.CopyTo(out, 1));
  EXPECT_EQ(out[1], "a");
  EXPECT_EQ(out[4], "b");

  List empty;
  EXPECT_FALSE(empty.RemoveFirst());
  EXPECT_FALSE(empty.RemoveLast());
  // A refused removal must not add to the spares.
  EXPECT_EQ(empty.CachedNodeCount(), 0);
}

TEST(CachedLinkedListTest, ChangingTheListDuringAWalkIsReported) {
  Runtime::LogCapture log;
  List list;
  for (const char* v : {"a", "b", "c"}) list.AddLast(v);
  std::vector<std::string> seen;
  for (const std::string& v : list) {
    seen.push_back(v);
    // The add happens while a is being visited, so the walk ends before b and the error is logged
    // once.
    if (v == "a") list.AddLast("late");
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a"}));
  EXPECT_EQ(
      log.Count(Runtime::LogType::Error, "Collection was modified; enumeration operation may not execute."),
      1);
}

// Applies the same random operation to the list and to a std::list, then compares the two after
// each step. The fixed seed repeats the same sequence on every run, so a failing step can be
// reproduced.
TEST(CachedLinkedListTest, MatchesStdListOverRandomSteps) {
  SrpEngine::WebGL::CachedLinkedList<int> list;
  std::list<int> model;
  std::vector<SrpEngine::WebGL::CachedLinkedList<int>::Node*> nodes;  // linked nodes, any order
  std::mt19937 random(12345);
  int removed = 0, added = 0;
  int spares = 0;  // what the spare queue must hold
  // An add uses up a spare if there is one and otherwise needs a new node, so the prediction stops
  // at 0.
  auto take = [&] { spares = spares > 0 ? spares - 1 : 0; };
  for (int step = 0; step < 5000; ++step) {
    const int op = static_cast<int>(random() % 6);
    const int value = static_cast<int>(random() % 50);
    switch (op) {
      case 0:
        nodes.push_back(list.AddLast(value));
        model.push_back(value);
        ++added;
        take();
        break;
      case 1:
        nodes.push_back(list.AddFirst(value));
        model.push_front(value);
        ++added;
        take();
        break;
      case 2:
        if (!nodes.empty()) {  // remove through a handle
          std::size_t i = random() % nodes.size();
          auto* node = nodes[i];
          auto it = model.begin();
          // Handles are in no particular order, so the model's position is found by walking both
          // lists together. This has to come before the removal, while the node is still linked.
          for (auto* n = list.First(); n != node; n = n->Next()) ++it;
          model.erase(it);
          ASSERT_TRUE(list.Remove(node));
          nodes.erase(nodes.begin() + static_cast<long>(i));
          ++removed;
          ++spares;
        }
        break;
      case 3: {  // remove by value
        auto it = std::find(model.begin(), model.end(), value);
        auto* node = list.Find(value);
        ASSERT_EQ(it != model.end(), node != nullptr);
        if (node) {
          model.erase(it);
          // The handle must go too: a later add may reuse this node, and nodes would then hold the
          // same pointer twice.
          nodes.erase(std::find(nodes.begin(), nodes.end(), node));
          list.Remove(node);
          ++removed;
          ++spares;
        }
        break;
      }
      case 4:
        if (!nodes.empty()) {  // insert after a handle
          auto* at = nodes[random() % nodes.size()];
          auto it = model.begin();
          for (auto* n = list.First(); n != at; n = n->Next()) ++it;
          // std::list inserts in front of the given position, so inserting after the handle needs
          // the next one.
          model.insert(std::next(it), value);
          nodes.push_back(list.AddAfter(at, value));
          ++added;
          take();
        }
        break;
      case 5:
        // About one step in 300 clears (1/6 times 1/50), which lets the list grow in between. The
        // count is read before Clear sets it to 0.
        if (random() % 50 == 0) {
          removed += list.Count();
          spares += list.Count();
          list.Clear();
          model.clear();
          nodes.clear();
        }
        break;
    }
    ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
    ASSERT_EQ(list.CachedNodeCount(), spares);
    // With both ends given, std::equal also fails on different lengths.
    ASSERT_TRUE(std::equal(list.begin(), list.end(), model.begin(), model.end()));
    // Values run from 0 to 49, so -1 can stand for an empty list.
    ASSERT_EQ(list.First() ? list.First()->Value() : -1, model.empty() ? -1 : model.front());
    ASSERT_EQ(list.Last() ? list.Last()->Value() : -1, model.empty() ? -1 : model.back());
  }
  EXPECT_GT(removed, 0);
  // Added minus removed is the final count, so this also says that the list does not end empty.
  EXPECT_GT(added, removed);
}

}  // namespace
