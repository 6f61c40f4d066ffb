// Sorting-order groups, the material cache and the Lua memory profiler.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/quality/lua_mem_profiler.h"
#include "render/quality/material_cache.h"
#include "render/quality/sorting_order_groups.h"
#include "runtime/log.h"
#include "runtime/render/material.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"
#include "runtime/tests/test_engine.h"

namespace {

using Qel::Rendering::SRP::Analyze::LuaMemProflier;
using SrpEngine::EffectOrderGroup;
using SrpEngine::GPUInstancingOrderGroup;
using SrpEngine::ObjectNameMgr;
using Vantor::RendererMaterialCache;
using Vantor::ShaderKeywords;

// The groups are static, so the effect counter is reset around each test. The set of ignored names
// survives that reset, which means a name once refreshed without renderers stays ignored for later
// tests in the same process. The instancing group is not reset here.
class SortingOrderGroupTest : public RuntimeTest::EngineTest {
 protected:
  void SetUp() override { EffectOrderGroup::OnGameStop(); }
  void TearDown() override {
    EffectOrderGroup::OnGameStop();
    EngineTest::TearDown();
  }
  // The renderer sits on a child, so a refresh of the root has to search the hierarchy. The
  // child's renderer is returned, and the tests climb back to the root through its parent.
  Runtime::Renderer* Effect(const std::string& name, int order = 0) {
    Runtime::GameObject* root = Runtime::GameObject::Create(name);
    Runtime::GameObject* child = Runtime::GameObject::Create(name + "_child");
    child->transform()->SetParent(root->transform(), false);
    auto* r = child->AddComponent<Runtime::MeshRenderer>();
    r->SetSortingOrder(order);
    return r;
  }
};

// A takes offset 0, B takes 10 and the second A reuses 0, which gives 1 + 0, 1 + 10 and 2 + 0. Two
// new names leave the counter at 20.
TEST_F(SortingOrderGroupTest, NamesGetBlocksOfTen) {
  Runtime::Renderer* a = Effect("A", 1);
  Runtime::Renderer* b = Effect("B", 1);
  Runtime::Renderer* a2 = Effect("A", 2);
  EffectOrderGroup::RefreshRenderOrder(a->gameObject()->transform()->parent()->gameObject());
  EffectOrderGroup::RefreshRenderOrder(b->gameObject()->transform()->parent()->gameObject());
  EffectOrderGroup::RefreshRenderOrder(a2->gameObject()->transform()->parent()->gameObject());
  EXPECT_EQ(a->sortingOrder(), 1);
  EXPECT_EQ(b->sortingOrder(), 11);
  EXPECT_EQ(a2->sortingOrder(), 2);
  EXPECT_EQ(EffectOrderGroup::curOrder(), 20);
  // Refreshing the same object twice adds its offset twice.
  Runtime::GameObject* broot = b->gameObject()->transform()->parent()->gameObject();
  EffectOrderGroup::RefreshRenderOrder(broot);
  // The offset goes onto the present order, not the one the renderer began with: 11 + 10 = 21.
  EXPECT_EQ(b->sortingOrder(), 21);
  EffectOrderGroup::RefreshRenderOrder(nullptr);
}

TEST_F(SortingOrderGroupTest, CounterWrapsAndEmptyNamesStayIgnored) {
  // One step below the limit: the first new name still gets 29990, then 29990 + 10 reaches 30000
  // and the counter becomes -30000 for the next name.
  EffectOrderGroup::SetCurOrderForTest(29990);
  Runtime::Renderer* last = Effect("N3000");
  Runtime::Renderer* wrapped = Effect("N3001");
  EffectOrderGroup::RefreshRenderOrder(last->gameObject()->transform()->parent()->gameObject());
  EXPECT_EQ(last->sortingOrder(), 29990);
  EXPECT_EQ(EffectOrderGroup::curOrder(), -30000);
  EffectOrderGroup::RefreshRenderOrder(wrapped->gameObject()->transform()->parent()->gameObject());
  EXPECT_EQ(wrapped->sortingOrder(), -30000);

  Runtime::GameObject* bare = Runtime::GameObject::Create("NoRenderers");
  EffectOrderGroup::RefreshRenderOrder(bare);
  EXPECT_TRUE(EffectOrderGroup::IsInvalid("NoRenderers"));
  EffectOrderGroup::OnGameStop();
  // This object does have a renderer, but the name alone decides. The refresh returns before
  // touching the order or the counter, so they stay at 5 and 0.
  Runtime::Renderer* later = Effect("NoRenderers", 5);
  EffectOrderGroup::RefreshRenderOrder(later->gameObject()->transform()->parent()->gameObject());
  EXPECT_EQ(later->sortingOrder(), 5);  // still ignored after a restart
  EXPECT_EQ(EffectOrderGroup::curOrder(), 0);
}

TEST_F(SortingOrderGroupTest, InstancingGroupsStepByThree) {
  // The fixture resets only the effect group, so this test clears the instancing counter itself,
  // before and after.
  GPUInstancingOrderGroup::OnGameStop();
  Runtime::GameObject* a = Runtime::GameObject::Create("inst");
  auto* r = a->AddComponent<Runtime::MeshRenderer>();
  Runtime::MeshRenderer* list[] = {r, nullptr};
  Runtime::GameObject* b = Runtime::GameObject::Create("other");
  // The name comes from the object passed, not from the renderer's owner. "other" takes 0 and
  // "inst" takes 3, both added to the same renderer: 0 + 0 + 3 = 3. The null entry in the list is
  // skipped, and two new names move the counter to 6.
  GPUInstancingOrderGroup::RefreshRenderOrder(b, list);
  GPUInstancingOrderGroup::RefreshRenderOrder(a, list);
  EXPECT_EQ(r->sortingOrder(), 3);
  EXPECT_EQ(GPUInstancingOrderGroup::curOrder(), 6);
  GPUInstancingOrderGroup::OnGameStop();
}

TEST_F(SortingOrderGroupTest, NameCacheStartsOverAfter8192Objects) {
  ObjectNameMgr& names = ObjectNameMgr::Instance();
  // The name cache is a singleton that earlier tests may have partly filled, so the fill is
  // counted from its present slot and not from 0.
  const int start = names.curSlotIndex();
  std::vector<Runtime::GameObject*> made;
  Runtime::GameObject* first = Runtime::GameObject::CreateDetached("first");
  EXPECT_EQ(names.GetObjectName(first), "first");
  // Fill up to the last slot.
  for (int i = start + 1; i < ObjectNameMgr::MAX_SLOT_SIZE; ++i) {
    Runtime::GameObject* go = Runtime::GameObject::CreateDetached("o");
    names.GetObjectName(go);
    made.push_back(go);
  }
  EXPECT_EQ(names.curSlotIndex(), 0);
  Runtime::GameObject* next = Runtime::GameObject::CreateDetached("next");
  names.GetObjectName(next);
  EXPECT_EQ(names.SlotOf(next), 0);
  // Once the cache has started over, the first object is entered anew, right behind the one that
  // took slot 0. Its name is still right, only its slot has changed.
  EXPECT_EQ(names.GetObjectName(first), "first");
  EXPECT_EQ(names.SlotOf(first), 1);
  for (Runtime::GameObject* go : made) Runtime::Object::DestroyImmediate(go);
  Runtime::Object::DestroyImmediate(first);
  Runtime::Object::DestroyImmediate(next);
}

class MaterialCacheTest : public RuntimeTest::EngineTest {};

// A variant is found by origin, queue and keyword set together. The clone carries the origin's own
// keywords as well as those of the set, and changing only the queue or only the set leads to
// another material.
TEST_F(MaterialCacheTest, VariantsAreSharedPerKeyAndMadeAgainWhenGone) {
  ShaderKeywords::SetKeywordName(0, "_FOG");
  ShaderKeywords::SetKeywordName(3, "_RIM");
  auto* origin = Runtime::New<Runtime::Material>();
  origin->EnableKeyword("_OWN");
  ShaderKeywords k;
  k.SetKeyword(0);
  k.SetKeyword(3);
  RendererMaterialCache& cache = RendererMaterialCache::Instance();
  Runtime::Material* a = cache.GetMaterial(origin, -1, k);
  EXPECT_EQ(cache.GetMaterial(origin, -1, k), a);
  EXPECT_TRUE(a->IsKeywordEnabled("_FOG"));
  EXPECT_TRUE(a->IsKeywordEnabled("_RIM"));
  EXPECT_TRUE(a->IsKeywordEnabled("_OWN"));
  Runtime::Material* queued = cache.GetMaterial(origin, 3000, k);
  EXPECT_NE(queued, a);
  EXPECT_EQ(queued->renderQueue(), 3000);
  Runtime::Material* plain = cache.GetMaterial(origin, -1, ShaderKeywords{});
  EXPECT_FALSE(plain->IsKeywordEnabled("_FOG"));
  EXPECT_TRUE(plain->hideFlags() & Runtime::HideFlags::DontSave);
  // Destroying the clone behind the cache's back leaves its key with a dead material. The next
  // request must notice that and build a new one with the same keywords.
  Runtime::Object::DestroyImmediate(a);
  Runtime::Material* again = cache.GetMaterial(origin, -1, k);
  EXPECT_NE(again, nullptr);
  EXPECT_TRUE(again->IsKeywordEnabled("_RIM"));

  // Keys asked once whose clones die do not pile up.
  for (int i = 0; i < 200; ++i) {
    ShaderKeywords once;
    once.keywords = 1000 + i;
    Runtime::Object::DestroyImmediate(cache.GetMaterial(origin, -1, once));
  }
  // 200 different keys were asked for and their clones destroyed at once. A size under 64 shows
  // that dead entries are dropped along the way, though not necessarily each one immediately.
  EXPECT_LT(cache.cacheSize(), 64);
}

TEST_F(MaterialCacheTest, KeywordSetsAndHash) {
  ShaderKeywords k;
  // The index wraps within a 32-bit word, so 33 lands on bit 1.
  k.ToggleKeyword(33);
  EXPECT_TRUE(k.HasKeyword(1));
  k.SetKeyword(31);
  std::vector<int> bits;
  auto e = k.GetEnumerator();
  while (e.MoveNext()) bits.push_back(e.Current());
  EXPECT_EQ(bits, (std::vector<int>{1, 31}));
  // Reset goes back to before the first bit, so MoveNext has to run again before Current is read.
  e.Reset();
  EXPECT_TRUE(e.MoveNext());
  EXPECT_EQ(e.Current(), 1);
  ShaderKeywords other;
  other.SetKeyword(2);
  k.Merge(other);
  EXPECT_TRUE(k.HasKeyword(2));
  k.UnsetKeyword(2);
  EXPECT_FALSE(k.HasKeyword(2));
  EXPECT_TRUE(ShaderKeywords{}.IsEmpty());
  // ((id * 397) ^ queue) * 397 ^ keywords in wrapping 32-bit arithmetic.
  RendererMaterialCache::CacheKey key{0x7fffffff, -1, {}};
  key.Keywords.keywords = 5;
  const std::int32_t expected =
      static_cast<std::int32_t>(((0x7fffffffu * 397u) ^ 0xffffffffu) * 397u ^ 5u);
  EXPECT_EQ(RendererMaterialCache::CacheKeyComparer::Hash(key), expected);
}

// The profiler's state is static, so a new frame is started on both sides of a test. Open must be
// on, since marks are ignored while it is off.
class LuaMemProflierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LuaMemProflier::Open = true;
    LuaMemProflier::StartNewFrame();
  }
  void TearDown() override {
    LuaMemProflier::StartNewFrame();
    LuaMemProflier::Open = false;
  }
};

// The third argument is a memory reading, and an entry's count is the reading at End minus the one
// at Begin: 150 - 120 = 30 for B, 200 - 100 = 100 for A. Entries are stored in the order they
// close, so the inner call comes first. The total is 100 and not 130, because A's count already
// contains B's.
TEST_F(LuaMemProflierTest, NestedCallsQueueAsOneStack) {
  LuaMemProflier::Begin("A", "a", 100);
  LuaMemProflier::Begin("B", "b", 120);
  LuaMemProflier::End("B", "b", 150);
  LuaMemProflier::End("A", "a", 200);
  ASSERT_EQ(LuaMemProflier::completeQueue().size(), 1u);
  const auto& stack = LuaMemProflier::completeQueue()[0];
  ASSERT_EQ(stack.size(), 2u);
  EXPECT_EQ(stack[0].className, "B");
  EXPECT_DOUBLE_EQ(stack[0].memCount, 30);
  EXPECT_EQ(stack[0].depth, 1);
  EXPECT_EQ(stack[1].className, "A");
  EXPECT_DOUBLE_EQ(stack[1].memCount, 100);
  EXPECT_EQ(stack[1].depth, 0);
  EXPECT_DOUBLE_EQ(LuaMemProflier::totalMemCount(), 100);
  LuaMemProflier::ReportToProflier();
  EXPECT_GT(LuaMemProflier::precision(), 0);
}

TEST_F(LuaMemProflierTest, UnbalancedMarksLogAndSuppressReporting) {
  Runtime::LogCapture log;
  // An End with nothing open is logged, raises the error flag and takes the depth below zero.
  LuaMemProflier::End("X", "x", 1);
  EXPECT_TRUE(log.Has(Runtime::LogType::Error, "[LuaMemProflier] stack已经为空! X:x"));
  EXPECT_TRUE(LuaMemProflier::isError());
  EXPECT_EQ(LuaMemProflier::depth(), -1);
  LuaMemProflier::StartNewFrame();
  LuaMemProflier::Begin("A", "a", 1);
  LuaMemProflier::End("B", "b", 2);
  EXPECT_TRUE(log.Has(Runtime::LogType::Error, "[LuaMemProflier] stack异常! B:b --- A:a"));
  // 7 is a marker value: a report made while the error flag is up must leave it alone, whereas a
  // normal report computes the precision again.
  LuaMemProflier::SetPrecisionForTest(7);
  LuaMemProflier::ReportToProflier();
  EXPECT_EQ(LuaMemProflier::precision(), 7);  // suppressed: not recomputed
  LuaMemProflier::Open = false;
  LuaMemProflier::End("Y", "y", 1);
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "Y:y"), 0);
}

// The result is the share of the total times the precision: 50 / 100 * 1000 = 500. A zero total,
// infinity and NaN give 0. Finite results too large for 64 bits stop at the limits, since
// converting such a double to an integer is undefined.
TEST_F(LuaMemProflierTest, Mem2TimeGuardsItsQuotient) {
  EXPECT_EQ(LuaMemProflier::Mem2Time(50), 0);  // zero total
  LuaMemProflier::Begin("A", "a", 0);
  LuaMemProflier::End("A", "a", 100);
  LuaMemProflier::SetPrecisionForTest(1000);
  EXPECT_EQ(LuaMemProflier::Mem2Time(50), 500);
  EXPECT_EQ(LuaMemProflier::Mem2Time(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(LuaMemProflier::Mem2Time(std::nan("")), 0);
  EXPECT_EQ(LuaMemProflier::Mem2Time(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(LuaMemProflier::Mem2Time(-1e300), std::numeric_limits<std::int64_t>::min());
}

}  // namespace
