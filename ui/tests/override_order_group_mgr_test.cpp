// The render-order groups: bands of sorting orders handed out in hierarchy
// order, effects sharing an order by name, the band's cap, the frame step's
// dirty tracking, and the node tree against the plain hierarchy walk.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/vantor_scheduler.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/canvas_scaler.h"
#include "runtime/ui/rect_transform.h"
#include "ui/override_order_group_mgr.h"
#include "ui/tests/ui_objects.h"
#include "ui/ui_effect.h"
#include "ui/ui_override_order.h"

namespace {

using Runtime::GameObject;
using Runtime::UI::Canvas;
using Runtime::UI::CanvasScaler;

// An item that records the orders it is given and takes `extra` more.
class RecordingItem final : public IOverrideOrder {
 public:
  explicit RecordingItem(GameObject* target, int extra = 0) : target_(target), extra_(extra) {}
  GameObject* GetTarget() override { return target_.Get(); }
  // Whatever is written to incOrder is what the item uses up beyond its own order. With extra = 1
  // an item given 101 pushes the next one to 103, with 0 to 102.
  void SetOverrideOrder(std::int32_t order, std::int32_t, std::int32_t maxOrder, std::int32_t& incOrder) override {
    orders.push_back(order);
    lastMax = maxOrder;
    incOrder = extra_;
  }
  // One entry per call, so the length tells how many refreshes reached the item and the values
  // tell what each handed out.
  std::vector<std::int32_t> orders;
  std::int32_t lastMax = 0;

 private:
  Runtime::Ref<GameObject> target_;
  int extra_;
};

using UITest::Child;

class OverrideOrderGroupMgrTest : public ::testing::Test {
 public:
  // The manager is a singleton that outlives the fixture, so groups, interval and mode left by an
  // earlier test have to be set back here.
  void SetUp() override {
    engine->Start();
    mgr.OnGameStop();
    mgr.SetGroupCanvasOrderInterval(60);
    mgr.SetIsUseNodeTreeOptimize(true);
  }
  // The manager lets go of its groups while the engine still exists, and only then is the engine
  // destroyed.
  void TearDown() override {
    mgr.OnGameStop();
    engine.reset();
  }
  // A group canvas with a scaler at `order`.
  GameObject* Screen(const std::string& name, int order) {
    GameObject* go = Child(nullptr, name);
    go->AddComponent<Canvas>()->SetSortingOrder(order);
    go->AddComponent<CanvasScaler>();
    return go;
  }
  // Declared before the engine, which is constructed with it, so the clock also outlives the
  // engine when members are destroyed in reverse order.
  Runtime::FakeClock clock{0.1};
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
  OverrideOrderGroupMgr& mgr = OverrideOrderGroupMgr::Instance();
};

// An effect with renderers at the given orders below it, created under `parent`.
UIEffect* Effect(GameObject* parent, const std::string& name, std::vector<int> rendererOrders) {
  GameObject* go = Child(parent, name);
  // The object stays inactive until its renderers and the UIEffect are in place, so the effect
  // first becomes active with its renderers already below it.
  go->SetActive(false);
  for (int order : rendererOrders) {
    GameObject* r = Child(go, "fx");
    r->AddComponent<Runtime::ParticleSystemRenderer>()->SetSortingOrder(order);
  }
  auto* effect = go->AddComponent<UIEffect>();
  go->SetActive(true);
  return effect;
}

TEST_F(OverrideOrderGroupMgrTest, EdgeCases) {
  struct Case {
    const char* name;
    std::function<void(OverrideOrderGroupMgrTest&)> run;
  };
  // Each case gets the fixture as a parameter because these lambdas capture nothing. A case must
  // take its items out of their groups before it returns: the items are locals, and the manager
  // holds plain pointers to them.
  const std::vector<Case> cases = {
      {"a nested canvas at base 100 takes 101 and the next item 103",
       [](OverrideOrderGroupMgrTest& t) {
         GameObject* screen = t.Screen("S", 100);
         GameObject* nested = Child(screen, "Nested");
         auto* order = nested->AddComponent<UIOverrideOrder>();
         RecordingItem after(Child(screen, "After"));
         t.engine->RunFrame();  // the nested canvas joins at its first frame
         t.mgr.AddToGroup(&after);
         t.mgr.Update();
         EXPECT_EQ(nested->GetComponent<Canvas>()->sortingOrder(), 101);
         EXPECT_TRUE(nested->GetComponent<Canvas>()->overrideSorting());
         EXPECT_EQ(order->groupCanvas(), screen->GetComponent<Canvas>());
         // Starting from base 100 the nested canvas gets 101 and uses one order more, so 102 is
         // left out and the next item gets 103.
         EXPECT_EQ(after.orders, std::vector<std::int32_t>{103});
         // The band has 60 orders counting the canvas's own, so the last one is 100 + 60 - 1 =
         // 159.
         EXPECT_EQ(after.lastMax, 159);
         EXPECT_TRUE(screen->GetComponent<Canvas>()->overrideSorting());
         t.mgr.RemoveFromGroup(screen->GetComponent<Canvas>(), &after);
       }},
      {"same-named effects under one canvas share an order; under two canvases they do not",
       [](OverrideOrderGroupMgrTest& t) {
         GameObject* screen = t.Screen("S", 100);
         UIEffect* a = Effect(screen, "Spark", {0});
         UIEffect* b = Effect(screen, "Spark", {0});
         GameObject* inner = Child(screen, "Inner");
         // This canvas separates the third Spark from the first two. Sharing goes by name and
         // canvas together, so equal names alone do not give c the order 101.
         inner->AddComponent<Canvas>();
         UIEffect* c = Effect(inner, "Spark", {0});
         RecordingItem after(Child(screen, "After"));
         t.mgr.AddToGroup(&after);
         t.mgr.Update();
         // The order is read from the first renderer child. It was created with order 0, so it
         // shows the order given to the effect without an offset.
         auto order = [](UIEffect* e) {
           return e->gameObject()->transform()->GetChild(0)->gameObject()->GetComponent<Runtime::Renderer>()
               ->sortingOrder();
         };
         EXPECT_EQ(order(a), 101);
         EXPECT_EQ(order(b), 101);
         EXPECT_EQ(order(c), 102);
         // The three effects use just 101 and 102, so a shared order is counted once and the next
         // item gets 103.
         EXPECT_EQ(after.orders, std::vector<std::int32_t>{103});
         t.mgr.RemoveFromGroup(screen->GetComponent<Canvas>(), &after);
       }},
      {"past the band every item gets maxOrder",
       [](OverrideOrderGroupMgrTest& t) {
         t.mgr.SetGroupCanvasOrderInterval(4);  // 100..103
         GameObject* screen = t.Screen("S", 100);
         std::vector<std::unique_ptr<RecordingItem>> items;
         for (int i = 0; i < 5; ++i) {
           // Each item takes one more than its own order. The items live behind unique_ptr so that
           // their addresses, which the manager keeps, do not change when the vector grows.
           items.push_back(std::make_unique<RecordingItem>(Child(screen, "I" + std::to_string(i)), 1));
           t.mgr.AddToGroup(items.back().get());
         }
         t.mgr.Update();
         std::vector<std::int32_t> got;
         for (auto& item : items) got.push_back(item->orders.at(0));
         // The first item takes 101 and 102, the second gets 103, and the third would be due 105.
         // From there on the order stays at the band's last value, so these items share it.
         EXPECT_EQ(got, (std::vector<std::int32_t>{101, 103, 103, 103, 103}));
         for (auto& item : items) t.mgr.RemoveFromGroup(screen->GetComponent<Canvas>(), item.get());
       }},
      {"raising the canvas from 100 to 200 re-orders from 201 on the next step, once",
       [](OverrideOrderGroupMgrTest& t) {
         GameObject* screen = t.Screen("S", 100);
         RecordingItem item(Child(screen, "I"));
         t.mgr.AddToGroup(&item);
         t.mgr.Update();
         t.mgr.Update();  // nothing changed: no refresh
         screen->GetComponent<Canvas>()->SetSortingOrder(200);
         t.mgr.Update();
         // Exactly two entries: a refresh in the second Update would have added another 101
         // between them.
         EXPECT_EQ(item.orders, (std::vector<std::int32_t>{101, 201}));
         t.mgr.RemoveFromGroup(screen->GetComponent<Canvas>(), &item);
         // The group goes away with its last item, so no empty group stays behind for a canvas.
         EXPECT_EQ(t.mgr.groupCount(), 0);
       }},
      {"intervals of 0 and -5 are ignored",
       [](OverrideOrderGroupMgrTest& t) {
         t.mgr.SetGroupCanvasOrderInterval(0);
         t.mgr.SetGroupCanvasOrderInterval(-5);
         EXPECT_EQ(t.mgr.GroupCanvasOrderInterval(), 60);
       }},
      {"without a scaler above, an item joins nothing",
       [](OverrideOrderGroupMgrTest& t) {
         GameObject* bare = Child(nullptr, "Bare");
         bare->AddComponent<Canvas>();
         RecordingItem item(Child(bare, "I"));
         // The result is the canvas of the joined group. Bare has a canvas but no scaler, so the
         // search upwards finds no group canvas and returns null.
         EXPECT_EQ(t.mgr.AddToGroup(&item), nullptr);
         t.mgr.Update();
         EXPECT_TRUE(item.orders.empty());
         EXPECT_EQ(t.mgr.groupCount(), 0);
       }},
      {"a destroyed canvas ends the pass; the groups after it wait a frame",
       [](OverrideOrderGroupMgrTest& t) {
         GameObject* first = t.Screen("First", 100);
         GameObject* second = t.Screen("Second", 300);
         RecordingItem a(Child(first, "A")), b(Child(second, "B"));
         t.mgr.AddToGroup(&a);
         t.mgr.AddToGroup(&b);
         // The canvas goes while its group still holds an item, so the next Update comes across a
         // group whose canvas is dead.
         Runtime::Object::DestroyImmediate(first);
         t.mgr.Update();
         EXPECT_TRUE(b.orders.empty());
         // The dead group was removed during that pass, although the pass stopped there. Second
         // stays dirty, so the following Update orders it from 301.
         EXPECT_EQ(t.mgr.groupCount(), 1);
         t.mgr.Update();
         EXPECT_EQ(b.orders, std::vector<std::int32_t>{301});
         t.mgr.RemoveFromGroup(second->GetComponent<Canvas>(), &b);
       }},
      {"two items on one object: the last in tree mode, the first in walk mode",
       [](OverrideOrderGroupMgrTest& t) {
         GameObject* screen = t.Screen("S", 100);
         GameObject* shared = Child(screen, "Shared");
         RecordingItem first(shared), second(shared);
         t.mgr.AddToGroup(&first);
         t.mgr.AddToGroup(&second);
         t.mgr.Update();
         // In tree mode a node holds one item, so the later registration takes the place of the
         // earlier one and the first item is not called.
         EXPECT_TRUE(first.orders.empty());
         EXPECT_EQ(second.orders, std::vector<std::int32_t>{101});
         t.mgr.SetIsUseNodeTreeOptimize(false);
         // An Update refreshes dirty groups only, so the group is marked by hand to be ordered
         // again in the new mode.
         t.mgr.SetGroupCanvasDirty(screen->GetComponent<Canvas>());
         t.mgr.Update();
         // The walk takes the first item registered for the object. The second keeps its single
         // entry from the tree pass.
         EXPECT_EQ(first.orders, std::vector<std::int32_t>{101});
         EXPECT_EQ(second.orders.size(), 1u);
         t.mgr.RemoveFromGroup(screen->GetComponent<Canvas>(), &first);
         t.mgr.RemoveFromGroup(screen->GetComponent<Canvas>(), &second);
       }},
      {"stop then start-up leaves one frame listener",
       [](OverrideOrderGroupMgrTest& t) {
         // The queue may already have listeners of its own, so the case compares with the count at
         // the start and not with fixed numbers.
         const auto before = Vantor::Scheduler::queue().frameListenerCount();
         t.mgr.OnGameStartup();
         // A repeated start-up must not add a second listener, otherwise the manager would update
         // twice a frame and one stop would leave a listener behind.
         t.mgr.OnGameStartup();
         t.mgr.OnGameStop();
         t.mgr.OnGameStartup();
         EXPECT_EQ(Vantor::Scheduler::queue().frameListenerCount(), before + 1);
         t.mgr.OnGameStop();
         EXPECT_EQ(Vantor::Scheduler::queue().frameListenerCount(), before);
       }},
      {"an item outside its group canvas, or on the canvas itself, is ordered in neither mode",
       [](OverrideOrderGroupMgrTest& t) {
         GameObject* screen = t.Screen("S", 100);
         // The first item's target is the group canvas's own object. It can join the group, but
         // ordering covers what lies below the canvas, so it gets no order.
         RecordingItem self(screen), inside(Child(screen, "In"));
         t.mgr.AddToGroup(&self);
         t.mgr.AddToGroup(&inside);
         // Moved out after joining: the upward walk stops at the top.
         GameObject* elsewhere = Child(nullptr, "Elsewhere");
         RecordingItem outside(Child(screen, "Out"));
         t.mgr.AddToGroup(&outside);
         // It joined while still under the screen, so it remains listed in the group although its
         // target now sits in another hierarchy.
         outside.GetTarget()->transform()->SetParent(elsewhere->transform(), false);
         for (bool tree : {true, false}) {
           t.mgr.SetIsUseNodeTreeOptimize(tree);
           t.mgr.SetGroupCanvasDirty(screen->GetComponent<Canvas>());
           t.mgr.Update();
         }
         EXPECT_TRUE(self.orders.empty());
         EXPECT_TRUE(outside.orders.empty());
         // One entry for each mode, both 101: the two items that are passed over do not use up an
         // order.
         EXPECT_EQ(inside.orders, (std::vector<std::int32_t>{101, 101}));
         for (RecordingItem* item : {&self, &inside, &outside})
           t.mgr.RemoveFromGroup(screen->GetComponent<Canvas>(), item);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases run inside one test, so SetUp does not run between them and the manager has to be
    // reset by hand.
    mgr.OnGameStop();
    mgr.SetGroupCanvasOrderInterval(60);
    mgr.SetIsUseNodeTreeOptimize(true);
    c.run(*this);
    // Removes the objects of the finished case, so its screens and listeners play no part in the
    // next one.
    Runtime::ObjectRegistry::DestroyAll();
  }
}

TEST_F(OverrideOrderGroupMgrTest, NodeTreeMatchesTheWalkOnRandomHierarchiesAndOnlyDirtyGroupsRefresh) {
  // The fixed seed gives the same hierarchies on each run, so a failing round can be repeated from
  // its traced number.
  std::mt19937 rng(1234);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    GameObject* a = Screen("A", 100);
    GameObject* b = Screen("B", 500);
    std::vector<GameObject*> nodes = {a};
    for (int i = 0; i < 120; ++i) {
      // Choosing the parent among all nodes made so far gives trees of uneven depth and width,
      // with group A's screen as the root.
      GameObject* parent = nodes[std::uniform_int_distribution<std::size_t>(0, nodes.size() - 1)(rng)];
      GameObject* go = Child(parent, "N" + std::to_string(i));
      // Sibling order other than creation order.
      if (rng() % 3 == 0) go->transform()->SetAsFirstSibling();
      // Inactive objects are included on purpose: the size check below requires their items to be
      // ordered in both modes as well.
      if (rng() % 7 == 0) go->SetActive(false);
      nodes.push_back(go);
    }
    std::vector<std::unique_ptr<RecordingItem>> items;
    for (std::size_t i = 1; i < nodes.size(); ++i)
      if (rng() % 2 == 0) {
        items.push_back(std::make_unique<RecordingItem>(nodes[i], static_cast<int>(rng() % 2)));
        mgr.AddToGroup(items.back().get());
      }
    RecordingItem other(Child(b, "Other"));
    mgr.AddToGroup(&other);
    Canvas* canvasA = a->GetComponent<Canvas>();
    // At most 120 items use at most two orders each, 240 in all, far below 1000. With a smaller
    // band many items would get the same capped order, and differences between the modes would be
    // hidden.
    mgr.SetGroupCanvasOrderInterval(1000);
    mgr.SetIsUseNodeTreeOptimize(true);
    mgr.Update();
    mgr.SetIsUseNodeTreeOptimize(false);
    // Only group A is marked again. Other sits in group B, so it should keep the single order from
    // the first pass.
    mgr.SetGroupCanvasDirty(canvasA);
    mgr.Update();
    for (const auto& item : items) {
      // Both passes must have reached the item before the entries are compared, so a failure stops
      // the test here instead of reading past the end of the list.
      ASSERT_EQ(item->orders.size(), 2u);
      EXPECT_EQ(item->orders[0], item->orders[1]);
    }
    // Only group A was dirty the second time.
    EXPECT_EQ(other.orders.size(), 1u);
    // The items are destroyed at the end of the round while the manager lives on, so their
    // pointers have to leave the groups first.
    for (const auto& item : items) mgr.RemoveFromGroup(canvasA, item.get());
    mgr.RemoveFromGroup(b->GetComponent<Canvas>(), &other);
    EXPECT_EQ(mgr.groupCount(), 0);
    Runtime::ObjectRegistry::DestroyAll();
  }
}

}  // namespace
