// The refresh of one dirty render-order group of 200 items under a
// 5,000-node UI tree, in both orderings, against a plain recursive walk of
// the same transforms that looks every node up in a std::unordered_map and
// assigns the orders into a vector. The node tree visits only the paths to
// the items, so it must beat the full walk; the full walk must stay close to
// the plain one. Both modes must give the plain walk's orders (checked at
// start-up) and allocate nothing once steady (`--check`).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "bench/bench_main.h"
#include "bench/counting_allocator.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/canvas_scaler.h"
#include "ui/override_order_group_mgr.h"

namespace {

using Runtime::GameObject;
using Runtime::Transform;

constexpr int kNodes = 5000;
constexpr int kItems = 200;
constexpr int kInterval = 100000;  // wide enough that no order is capped

class Item final : public IOverrideOrder {
 public:
  Item(GameObject* target, int extra) : target_(target), extra_(extra) {}
  GameObject* GetTarget() override { return target_; }
  void SetOverrideOrder(std::int32_t order, std::int32_t, std::int32_t, std::int32_t& incOrder) override {
    order_ = order;
    incOrder = extra_;
  }
  int order() const { return order_; }
  int extra() const { return extra_; }

 private:
  GameObject* target_;
  int extra_;
  int order_ = 0;
};

struct World {
  Runtime::FakeClock clock{0.1};
  Runtime::Engine engine{clock};
  GameObject* root = nullptr;
  Runtime::UI::Canvas* canvas = nullptr;
  std::vector<std::unique_ptr<Item>> items;
  // The reference's view of the same items: transform -> item index.
  std::unordered_map<const Transform*, int> lookup;
  std::vector<int> plainOrders;

  World() {
    engine.Start();
    root = GameObject::Create("Screen");
    canvas = root->AddComponent<Runtime::UI::Canvas>();
    canvas->SetSortingOrder(100);
    root->AddComponent<Runtime::UI::CanvasScaler>();
    std::mt19937 rng(42);
    std::vector<GameObject*> nodes = {root};
    nodes.reserve(kNodes + 1);
    for (int i = 0; i < kNodes; ++i) {
      // Mostly near the newest nodes: a tree of some depth rather than a fan.
      const std::size_t lo = nodes.size() > 40 ? nodes.size() - 40 : 0;
      GameObject* parent = nodes[std::uniform_int_distribution<std::size_t>(lo, nodes.size() - 1)(rng)];
      GameObject* go = GameObject::Create("N");
      go->transform()->SetParent(parent->transform(), false);
      nodes.push_back(go);
    }
    std::vector<std::size_t> picks;
    for (std::size_t i = 1; i < nodes.size(); ++i) picks.push_back(i);
    std::shuffle(picks.begin(), picks.end(), rng);
    OverrideOrderGroupMgr& mgr = OverrideOrderGroupMgr::Instance();
    mgr.SetGroupCanvasOrderInterval(kInterval);
    for (int i = 0; i < kItems; ++i) {
      items.push_back(std::make_unique<Item>(nodes[picks[static_cast<std::size_t>(i)]], i % 3 == 0 ? 1 : 0));
      lookup.emplace(items.back()->GetTarget()->transform(), i);
      mgr.AddToGroup(items.back().get());
    }
    plainOrders.assign(items.size(), 0);
  }

  void Refresh(bool nodeTree) {
    OverrideOrderGroupMgr& mgr = OverrideOrderGroupMgr::Instance();
    mgr.SetIsUseNodeTreeOptimize(nodeTree);
    mgr.SetGroupCanvasDirty(canvas);
    mgr.Update();
  }

  void PlainWalk(const Transform* t, int& next, int maxOrder) {
    const int count = t->childCount();
    for (int i = 0; i < count; ++i) {
      const Transform* child = t->GetChild(i);
      if (auto it = lookup.find(child); it != lookup.end()) {
        const int index = it->second;
        plainOrders[static_cast<std::size_t>(index)] = next;
        next = std::min(next + items[static_cast<std::size_t>(index)]->extra() + 1, maxOrder);
      }
      if (child->childCount() > 0) PlainWalk(child, next, maxOrder);
    }
  }
  void PlainRefresh() {
    const int base = canvas->sortingOrder();
    int next = base + 1;
    PlainWalk(root->transform(), next, base + kInterval - 1);
  }

  // Both modes give the reference's orders.
  bool OrdersAgree() {
    PlainRefresh();
    for (bool nodeTree : {true, false}) {
      Refresh(nodeTree);
      for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->order() != plainOrders[i]) {
          std::fprintf(stderr, "ui_order: item %zu got %d in %s mode, the plain walk %d\n", i, items[i]->order(),
                       nodeTree ? "node-tree" : "walk", plainOrders[i]);
          return false;
        }
    }
    return true;
  }
};

World& TheWorld() {
  static World* const world = [] {
    auto* w = new World();
    if (!w->OrdersAgree()) std::abort();
    return w;
  }();
  return *world;
}

void BM_OrderRefreshNodeTree(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) w.Refresh(true);
}
BENCHMARK(BM_OrderRefreshNodeTree);

void BM_OrderRefreshWalk(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) w.Refresh(false);
}
BENCHMARK(BM_OrderRefreshWalk);

void BM_PlainPreorderWalk(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    w.PlainRefresh();
    benchmark::DoNotOptimize(w.plainOrders.data());
  }
}
BENCHMARK(BM_PlainPreorderWalk);

int Check() {
  World& w = TheWorld();
  for (bool nodeTree : {true, false}) {
    const long allocations = Bench::SteadyAllocations(20, 200, [&] { w.Refresh(nodeTree); });
    std::printf("ui_order: %ld allocations in 200 steady %s refreshes\n", allocations,
                nodeTree ? "node-tree" : "walk");
    if (allocations != 0) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return Bench::Main(argc, argv, Check); }
