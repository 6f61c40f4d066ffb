// The actor pool: dispatch by priority, refusals, shared templates, failures,
// material variants, render data, part changes and the instance cache, on
// asset pools that answer in every way they may.
#include "actors/pool/tests/pool_fixture.h"

namespace ActorsTest {
namespace {

using Runtime::LogType;

// Requests are queued as Normal, High, Sync but start by priority, so serial 3 answers before
// serial 2. One Update starts only those two, and Normal stays pending because High is then in
// flight. After the answers the template is held, so the next Update both starts and answers
// serial 1 without another reply from the asset pool.
TEST_F(PoolTest, SyncAndHighStartFirstAndNormalWaitsForTheHighSlot) {
  LoadNpc(1, LoadPriority::Normal);
  LoadNpc(2, LoadPriority::High);
  LoadNpc(3, LoadPriority::Sync);
  EXPECT_EQ(pool().GetWaitingLoadCount(), 3);
  pool().Update();
  EXPECT_EQ(pool().GetWaitingLoadCount(), 1);
  EXPECT_TRUE(pool().HasPending(1));
  EXPECT_EQ(pool().LoadingCount(), 2);
  assets.AnswerAll();
  ASSERT_EQ(answered.size(), 2u);
  EXPECT_EQ(answered[0].serial, 3u);
  EXPECT_EQ(answered[1].serial, 2u);
  EXPECT_EQ(pool().GetWaitingLoadCount(), 1);
  // The template is now shared: Normal's start ends inside it.
  pool().Update();
  ASSERT_EQ(answered.size(), 3u);
  EXPECT_EQ(answered[2].serial, 1u);
  ExpectCountersMatch();
}

// Two loads of the same prefab are outstanding after the first Update, and a single answer
// completes only Sync's. High still occupies its slot, so the second Update must leave Normal
// waiting. Once High is answered, the third Update starts Normal and finishes it at once from the
// shared template.
TEST_F(PoolTest, NormalWaitsWhileHighIsInFlight) {
  LoadNpc(1, LoadPriority::Normal);
  LoadNpc(2, LoadPriority::High);
  LoadNpc(3, LoadPriority::Sync);
  pool().Update();
  assets.AnswerAsset("npc.prefab");  // the first issued: Sync's
  pool().Update();
  EXPECT_EQ(pool().GetWaitingLoadCount(), 1) << "Normal started while High was in flight";
  assets.AnswerAll();
  pool().Update();
  EXPECT_EQ(pool().GetWaitingLoadCount(), 0);
  EXPECT_FALSE(pool().HasPending(1));
  EXPECT_EQ(answered.size(), 3u);
}

// With answers arriving inside the load call, nothing is in flight any more when the next request
// is considered. The limit of two Sync starts per Update must therefore count starts, not
// outstanding loads: three requests give two answers in the first Update and the third in the
// second.
TEST_F(PoolTest, LoadsAnsweredInsideTheStartStillUseTheSlot) {
  assets.templateAnswer = Answer::InCall;
  for (std::uint64_t id = 1; id <= 3; ++id) LoadNpc(id, LoadPriority::Sync);
  pool().Update();
  EXPECT_EQ(answered.size(), 2u);
  EXPECT_EQ(pool().GetWaitingLoadCount(), 1);
  pool().Update();
  EXPECT_EQ(answered.size(), 3u);
}

// A repeated serial id is refused in each stage of the first request: waiting, in flight and
// assembled. The answers come in the order refused, refused, first request succeeded, refused,
// which is why index 2 is the successful one. The first two refusals share one message, while the
// assembled case has its own.
TEST_F(PoolTest, RefusalsAnswerThroughTheirOwnCallbackAndLeaveTheFirstRequest) {
  Runtime::LogCapture log;
  LoadNpc(1);
  LoadNpc(1);  // waiting
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_FALSE(answered[0].success);
  pool().Update();
  LoadNpc(1);  // in flight
  assets.AnswerAll();
  LoadNpc(1);  // assembled
  EXPECT_EQ(log.CountContaining(LogType::Error, "loadActorObjectItem is already exists, 1"), 2);
  EXPECT_EQ(log.CountContaining(LogType::Error, "InternalLoad actorObjectItem is already exists, 1"), 1);
  ASSERT_EQ(answered.size(), 4u);
  EXPECT_TRUE(answered[2].success) << "the first request was disturbed";
  EXPECT_FALSE(answered[3].success);

  // What the lists cannot hold, or what names no template.
  answered.clear();
  // Priorities 16 and -1 lie just outside the accepted range of 0 to 15. Together with an empty
  // asset name and serial id 0 they make four illegal requests, each answered with a failure at
  // once, without an Update and without entering a waiting list.
  pool().LoadCommonActorObject(7, "actors/npc", "npc.prefab", true, false, false, nullptr,
                               static_cast<LoadPriority>(16), Recorder(), {});
  pool().LoadCommonActorObject(8, "actors/npc", "npc.prefab", true, false, false, nullptr,
                               static_cast<LoadPriority>(-1), Recorder(), {});
  pool().LoadCommonActorObject(9, "actors/npc", "", true, false, false, nullptr, LoadPriority::Normal, Recorder(), {});
  pool().LoadCommonActorObject(0, "actors/npc", "npc.prefab", true, false, false, nullptr, LoadPriority::Normal,
                               Recorder(), {});
  ASSERT_EQ(answered.size(), 4u);
  for (const Answered& a : answered) EXPECT_FALSE(a.success);
  EXPECT_EQ(log.CountContaining(LogType::Error, "InternalLoad illegal request"), 4);
  EXPECT_EQ(pool().GetWaitingLoadCount(), 0);
}

// After Shutdown, loads and part changes are ignored altogether: they are not queued, and their
// callbacks do not even receive a failure. A caller cannot count on an answer while the pool is
// down. The closing Initialize puts the pool back into the state in which the test found it.
TEST_F(PoolTest, NothingHappensWhileThePoolIsNotInitialised) {
  pool().Shutdown();
  LoadNpc(1);
  pool().ChangeActorObjectParts(1, "", "", "", "", "", "", Recorder(), {});
  pool().Update();
  EXPECT_TRUE(answered.empty());
  EXPECT_EQ(pool().GetWaitingLoadCount(), 0);
  pool().Initialize(root->transform());
}

// A second Initialize logs an error and must not reset anything. Request 1, queued before it, is
// still answered successfully afterwards.
TEST_F(PoolTest, ASecondInitializeIsRefusedAndKeepsThePendingRequests) {
  Runtime::LogCapture log;
  LoadNpc(1);
  pool().Initialize(root->transform());
  EXPECT_TRUE(log.Has(LogType::Error, "[ActorObjectPool]Initialize the pool is already initialized, refused"));
  Settle();
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_TRUE(answered[0].success);
}

TEST_F(PoolTest, TwoRequestsForOneTemplateMakeTwoLoadsAndKeepOneReference) {
  // The low priority limit has to admit two loads, or request 2 would wait, find the finished
  // template and never issue the second load this test needs.
  pool().SetMaxLowPriorityLoadingCount(2);
  LoadNpc(1);
  LoadNpc(2);
  pool().Update();
  EXPECT_EQ(std::count(assets.calls.begin(), assets.calls.end(), "load template npc.prefab"), 2);
  // While both loads are in flight each has its own prefab item. When the answers arrive they
  // merge into one item, and the surplus asset reference is given back, so the counts go from two
  // items to one item with one reference. The two requests still receive different instances.
  EXPECT_EQ(pool().GetPrefabItemCount(), 2);
  assets.AnswerAll();
  EXPECT_EQ(assets.templateRefs, 1);
  EXPECT_EQ(pool().GetPrefabItemCount(), 1);
  ASSERT_EQ(answered.size(), 2u);
  EXPECT_TRUE(answered[0].success && answered[1].success);
  EXPECT_NE(answered[0].go, answered[1].go);
}

// A hero needs a template and three parts. When head_a fails, the template load and the two
// remaining part loads are cancelled, which gives the counts 1 and 2. The request is answered
// once, at the failure, and settling afterwards must not bring a second answer.
TEST_F(PoolTest, AFailingPartFailsOnceAndCancelsTheTemplateLoad) {
  assets.partAnswers["head_a"] = Answer::Fail;
  LoadHero(1);
  pool().Update();
  assets.AnswerAsset("head_a");
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_FALSE(answered[0].success);
  EXPECT_EQ(std::count(assets.calls.begin(), assets.calls.end(), "cancel template"), 1);
  EXPECT_EQ(std::count(assets.calls.begin(), assets.calls.end(), "cancel part"), 2);
  EXPECT_TRUE(assets.loads.empty());
  EXPECT_EQ(pool().GetPrefabItemCount(), 0);
  Settle();
  EXPECT_EQ(answered.size(), 1u);
}

// The first actor keeps the template alive, so the prefab pointer stays usable after the second
// request fails. That request joins the ref set as soon as it starts, making two entries, and must
// leave it on failure. An id left behind would keep the template from ever counting as unused.
TEST_F(PoolTest, AFailingPartOfASharedTemplateTakesTheIdOutOfItsRefSet) {
  LoadHero(1);
  Settle();
  ASSERT_EQ(answered.size(), 1u);
  assets.partAnswers["hair_a"] = Answer::Fail;
  LoadHero(2);
  pool().Update();
  const auto* prefab = pool().FindPrefab("actors/hero", "hero.prefab");
  ASSERT_NE(prefab, nullptr);
  EXPECT_EQ(prefab->refSet.size(), 2u);  // the first actor's instance and request 2
  assets.AnswerAll();
  ASSERT_EQ(answered.size(), 2u);
  EXPECT_FALSE(answered[1].success);
  EXPECT_EQ(prefab->refSet.size(), 1u);
}

TEST_F(PoolTest, WrongTypesAndStaleAnswersAreRejectedAndReleased) {
  Runtime::LogCapture log;
  assets.templateAnswer = Answer::WrongType;
  LoadNpc(1);
  Settle();
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_FALSE(answered[0].success);
  EXPECT_EQ(log.CountContaining(LogType::Error, "StaticLoadPrefabCallback the loaded asset is not a game object"), 1);

  // An answer for a request that was cancelled meanwhile, and one whose
  // serial id is not the pending one.
  assets.templateAnswer = Answer::Later;
  LoadNpc(2);
  pool().Update();
  ASSERT_EQ(assets.loads.size(), 1u);
  // The load is copied because cancelling the request removes it from the fake's list, and the
  // copy is needed to deliver the answer late.
  FakeAssets::Load stale = assets.loads[0];
  pool().CancelActorObject(2);
  // The callback is invoked directly, past the fake's own answering, so the reference that comes
  // with a delivered template is counted by hand first.
  ++assets.templateRefs;
  stale.callback(stale.serial, stale.bundle, stale.asset, assets.Find("npc.prefab"), stale.userData);
  LoadNpc(3);
  pool().Update();
  ASSERT_EQ(assets.loads.size(), 1u);
  FakeAssets::Load live = assets.loads[0];
  ++assets.templateRefs;
  // The user data is right but the serial id is 1000 too high. The answer must be rejected without
  // ending request 3, which is still pending and succeeds when its real answer comes.
  live.callback(live.serial + 1000, live.bundle, live.asset, assets.Find("npc.prefab"), live.userData);
  EXPECT_EQ(log.CountContaining(LogType::Error, "serial id is not match"), 2);
  EXPECT_EQ(answered.size(), 1u);
  assets.AnswerAll();
  ASSERT_EQ(answered.size(), 2u);
  EXPECT_TRUE(answered[1].success);
}

// One row of the variant table: the two flags of the request, the number of material kinds its
// render item offers, and the material expected on the first renderer.
struct VariantCase {
  bool mainRole, ui;
  int kinds;
  const char* expected;
};

// With three kinds, a UI actor takes the ui material, the main role takes main and the rest take
// other. With fewer kinds the choice can fall back to main: an other actor does so with two kinds,
// and a UI actor with one.
TEST_F(PoolTest, MaterialVariantFollowsTheActorsKind) {
  const VariantCase cases[] = {
      {false, true, 3, "npc_body_ui"},   {true, false, 3, "npc_body_main"}, {false, false, 3, "npc_body_other"},
      {false, false, 2, "npc_body_main"}, {false, true, 1, "npc_body_main"},
  };
  auto* render = RenderOf(static_cast<Runtime::GameObject*>(assets.Find("npc.prefab")));
  std::uint64_t id = 10;
  for (const VariantCase& c : cases) {
    render->renderAttach.renderItems[0].qualityMaterialKindCount = c.kinds;
    answered.clear();
    // The instance is requested as not pooled, so the release at the end of the loop destroys it.
    // The next case then copies the template with its new kind count instead of reusing an
    // instance made for an earlier row.
    LoadNpc(++id, LoadPriority::Sync, false, c.mainRole, c.ui);
    Settle();
    ASSERT_EQ(answered.size(), 1u);
    ActorRender* made = RenderOf(answered[0].go);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(MaterialName(made->renderAttach.renderers[0].Get()), c.expected)
        << "main " << c.mainRole << " ui " << c.ui << " kinds " << c.kinds;
    pool().ReleaseActorObject(id);
  }
}

TEST_F(PoolTest, EachSlotTakesItsKindsVariant) {
  auto* render = RenderOf(static_cast<Runtime::GameObject*>(assets.Find("npc.prefab")));
  // The item is replaced on the template before the load, since instances take their render items
  // from it. Its two slots must each resolve to their own ui material, not both to the first one.
  render->renderAttach.renderItems[0] = Item("npc_body", 2);
  LoadNpc(1, LoadPriority::Sync, false, false, true);
  Settle();
  ASSERT_EQ(answered.size(), 1u);
  auto mats = RenderOf(answered[0].go)->renderAttach.renderers[0]->sharedMaterials();
  ASSERT_EQ(mats.size(), 2u);
  EXPECT_EQ(mats[0]->name(), "npc_body_ui");
  EXPECT_EQ(mats[1]->name(), "npc_body1_ui");
}

// The four asset answers are enough to assemble the main role, so FindActor already returns it,
// but its callback is held back until all three render data loads are done. Only then does the
// caller get the instance, with no force-off flag left on it.
TEST_F(PoolTest, MainRoleCallsBackAfterItsRenderDataWithGuidZero) {
  LoadHero(1);
  pool().Update();
  assets.AnswerAsset("hero.prefab");
  assets.AnswerAsset("body_a");
  assets.AnswerAsset("head_a");
  assets.AnswerAsset("hair_a");
  EXPECT_TRUE(answered.empty()) << "called back before the render data";
  const auto* actor = pool().FindActor(1);
  ASSERT_NE(actor, nullptr);
  ActorRender* render = actor->goItem->actorRender.Get();
  EXPECT_EQ(render->renderAttachLoadState, RenderAttachLoadState::Loading);
  // The body's render data has guid 0 and is loaded like any other.
  EXPECT_EQ(std::count(assets.calls.begin(), assets.calls.end(), "load render data 0"), 1);
  EXPECT_EQ(assets.attachLoads.size(), 3u);
  // The main role asks for its render data without LOD and with material 0. An actor that is not
  // the main role asks with LOD and material 2, as the next test shows.
  EXPECT_FALSE(assets.lastAttach.useLOD);
  EXPECT_EQ(assets.lastAttach.material, 0);
  assets.AnswerAll();
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_TRUE(answered[0].success);
  EXPECT_EQ(answered[0].go, actor->goItem->gameObject.Get());
  EXPECT_EQ(render->renderAttachLoadState, RenderAttachLoadState::Loaded);
  EXPECT_EQ(render->forceRenderingOffFlag, 0);
  EXPECT_EQ(MaterialName(render->renderAttach.renderers[0].Get()), "role_body_main");
  EXPECT_EQ(MaterialName(render->renderAttach.renderers[2].Get()), "role_hair_main");
  EXPECT_NE(assets.lastRootBone, nullptr);
  EXPECT_EQ(assets.lastRootBone->gameObject()->name(), "Spine");
}

// An actor that is not the main role is handed over as soon as it is assembled, hidden and without
// render data. Showing it starts the load, but the renderer stays forced off until the data
// arrives. The request was already answered, so completing the load must not call back again.
TEST_F(PoolTest, AnOtherActorCallsBackAtOnceHiddenAndLoadsWhenShown) {
  LoadHero(1, false);
  Settle(1);
  pool().Update();
  ASSERT_EQ(answered.size(), 1u);
  ActorRender* render = RenderOf(answered[0].go);
  EXPECT_EQ(render->renderAttachLoadState, RenderAttachLoadState::None);
  EXPECT_FALSE(render->drawPartVisible);
  EXPECT_TRUE(render->renderAttach.renderers[0]->forceRenderingOff());
  EXPECT_EQ(MaterialName(render->renderAttach.renderers[1].Get()), "role_head_other");
  render->SetDrawPartVisible(true);
  EXPECT_EQ(render->renderAttachLoadState, RenderAttachLoadState::Loading);
  EXPECT_TRUE(assets.lastAttach.useLOD);
  EXPECT_EQ(assets.lastAttach.material, 2);
  EXPECT_TRUE(render->renderAttach.renderers[0]->forceRenderingOff()) << "shown before its render data";
  assets.AnswerAll();
  EXPECT_EQ(render->renderAttachLoadState, RenderAttachLoadState::Loaded);
  EXPECT_FALSE(render->renderAttach.renderers[0]->forceRenderingOff());
  EXPECT_EQ(answered.size(), 1u) << "a second callback";
}

// Here the render data load finishes before SetDrawPartVisible returns. The code after the load
// call must not put back the hidden state that the completion has just cleared, so both the flag
// and the renderer are checked.
TEST_F(PoolTest, ALoadCompletingInsideTheShowLeavesTheActorVisible) {
  LoadNpc(1);
  Settle();
  ASSERT_EQ(answered.size(), 1u);
  ActorRender* render = RenderOf(answered[0].go);
  assets.attachAnswer = Answer::InCall;
  render->SetDrawPartVisible(true);
  EXPECT_EQ(render->renderAttachLoadState, RenderAttachLoadState::Loaded);
  EXPECT_EQ(render->forceRenderingOffFlag, 0);
  EXPECT_FALSE(render->renderAttach.renderers[0]->forceRenderingOff());
}

// Missing render data does not fail the request: the caller still gets success and an instance,
// while the load state returns to None and an error is logged. The main role is used because its
// callback waits for the render data, so a lost completion would show as a missing answer.
TEST_F(PoolTest, FailedAndRefusedRenderDataEachCallBackSuccessOnce) {
  for (Answer mode : {Answer::Fail, Answer::Refuse}) {
    Runtime::LogCapture log;
    answered.clear();
    assets.attachAnswer = mode;
    LoadNpc(1, LoadPriority::Normal, true, true);
    Settle();
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_TRUE(answered[0].success);
    EXPECT_NE(answered[0].go, nullptr);
    EXPECT_EQ(RenderOf(answered[0].go)->renderAttachLoadState, RenderAttachLoadState::None);
    EXPECT_TRUE(log.Has(LogType::Error, "CheckLoadAttachComplete, any attach load failure"));
    // Serial id 1 must be free again, or the second mode's load would be refused as a duplicate.
    pool().ReleaseActorObject(1);
  }
}

TEST_F(PoolTest, APartChangeLoadsAppliesNewAndThenReleasesOld) {
  LoadHero(1);
  Settle();
  ASSERT_EQ(answered.size(), 1u);
  ActorRender* render = RenderOf(answered[0].go);
  // The call log is emptied so that the order checks below see only the calls made by the part
  // change.
  assets.calls.clear();
  pool().ChangeActorObjectParts(1, "parts", "body_b", "parts", "head_a", "parts", "hair_a", Recorder(), {});
  Settle();
  ASSERT_EQ(answered.size(), 2u);
  EXPECT_TRUE(answered[1].success);
  EXPECT_EQ(answered[1].go, nullptr);
  EXPECT_EQ(MaterialName(render->renderAttach.renderers[0].Get()), "role_body_b_main");
  // Head and hair keep what is applied; the body loads, applies, then lets the old one go.
  const auto at = [&](const std::string& call) {
    return std::find(assets.calls.begin(), assets.calls.end(), call) - assets.calls.begin();
  };
  EXPECT_EQ(std::count(assets.calls.begin(), assets.calls.end(), "load render data 21"), 0);
  EXPECT_LT(at("load render data 30"), at("apply render data 30"));
  EXPECT_LT(at("apply render data 30"), at("release render data 0"));
  // A call that was not made yields the size of the log as its position. A missing release would
  // therefore pass the previous check, and this one proves that it really happened.
  EXPECT_LT(at("release render data 0"), static_cast<long>(assets.calls.size()));
}

// Five reasons are covered by six refused calls, because serial 2 is refused twice: first as
// unknown while its load is pending, then with a request to wait while its render data loads. Each
// refusal answers its own callback with a failure, which is why the final count is 6.
TEST_F(PoolTest, FiveRefusalsOfAPartChange) {
  Runtime::LogCapture log;
  auto change = [&](std::uint64_t id) {
    pool().ChangeActorObjectParts(id, "parts", "body_b", "", "", "", "", Recorder(), {});
  };
  change(1);  // unknown
  LoadHero(2);
  pool().Update();
  change(2);  // first load still pending: unknown too
  // This answers the asset loads but leaves the render data outstanding, so actor 2 exists and is
  // not yet ready for a change.
  assets.AnswerLoads();
  change(2);  // assembled, render data still loading
  LoadNpc(3, LoadPriority::Sync);
  Settle();
  change(3);  // not partable
  LoadHero(4, false);
  Settle();
  RenderOf(answered.back().go)->gameObject()->GetComponent<ActorRender>();
  // Only the hub component is destroyed, so the instance itself survives. Actor 5 below loses the
  // whole game object, which is reported with a different message.
  Runtime::Object::DestroyImmediate(RenderOf(answered.back().go));
  change(4);  // no hub
  LoadHero(5, false);
  Settle();
  Runtime::Object::DestroyImmediate(answered.back().go);
  change(5);  // instance gone
  EXPECT_EQ(log.CountContaining(LogType::Error, "ChangeActorObjectParts can not find actorObjectItem, 1, parts, body_b"),
            1);
  EXPECT_EQ(log.CountContaining(LogType::Error, "ChangeActorObjectParts can not find actorObjectItem, 2"), 1);
  EXPECT_EQ(log.CountContaining(LogType::Error, "please wait callback, 2"), 1);
  EXPECT_EQ(log.CountContaining(LogType::Error, "is not partable, can not change part 3"), 1);
  EXPECT_EQ(log.CountContaining(LogType::Error, "can not find actor render of actor object, 4"), 1);
  EXPECT_EQ(log.CountContaining(LogType::Error, "may be destroyed by outside, 5"), 1);
  int refused = 0;
  for (const Answered& a : answered) refused += a.success ? 0 : 1;
  EXPECT_EQ(refused, 6);
}

// A newer change replaces a pending one, and the replaced callback is dropped without even a
// failure. A caller must not wait for an answer to each change it issues.
TEST_F(PoolTest, ASecondChangeDropsTheFirstWithoutItsCallback) {
  LoadHero(1);
  Settle();
  int first = 0, second = 0;
  pool().ChangeActorObjectParts(1, "parts", "body_b", "", "", "", "",
                                [&](std::uint64_t, bool, Runtime::GameObject*, const std::any&) { ++first; }, {});
  pool().ChangeActorObjectParts(1, "parts", "body_a", "", "", "", "",
                                [&](std::uint64_t, bool, Runtime::GameObject*, const std::any&) { ++second; }, {});
  Settle();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // The change left head and hair without part data.
  const auto* actor = pool().FindActor(1);
  EXPECT_EQ(actor->partDataAssetItems[1], nullptr);
}

// Without loaded render data, a change swaps the materials at once and leaves the load state at
// None. The render data of the new body, 30, is loaded only when the actor is shown, and exactly
// once.
TEST_F(PoolTest, AChangeOfAnUnloadedActorTakesTheNewPartsMaterials) {
  LoadHero(1, false);
  Settle();
  ActorRender* render = RenderOf(answered[0].go);
  pool().ChangeActorObjectParts(1, "parts", "body_b", "parts", "head_a", "parts", "hair_a", Recorder(), {});
  Settle();
  ASSERT_EQ(answered.size(), 2u);
  EXPECT_TRUE(answered[1].success);
  EXPECT_EQ(render->renderAttachLoadState, RenderAttachLoadState::None);
  EXPECT_EQ(MaterialName(render->renderAttach.renderers[0].Get()), "role_body_b_other");
  render->SetDrawPartVisible(true);
  assets.AnswerAll();
  EXPECT_EQ(std::count(assets.calls.begin(), assets.calls.end(), "load render data 30"), 1);
  EXPECT_EQ(MaterialName(render->renderAttach.renderers[0].Get()), "role_body_b_other");
}

// For an assembled actor, CancelActorObject removes only the pending change and keeps the actor.
// CancelChangeActorParts has the same effect here. Neither calls back, so the single answer is
// still that of the first load.
TEST_F(PoolTest, CancelDropsOnlyAPendingChange) {
  LoadHero(1);
  Settle();
  pool().ChangeActorObjectParts(1, "parts", "body_b", "", "", "", "", Recorder(), {});
  pool().CancelActorObject(1);
  Settle();
  EXPECT_NE(pool().FindActor(1), nullptr);
  EXPECT_EQ(answered.size(), 1u);
  pool().ChangeActorObjectParts(1, "parts", "body_b", "", "", "", "", Recorder(), {});
  pool().CancelChangeActorParts(1);
  Settle();
  EXPECT_EQ(answered.size(), 1u);
}

// ---- the cache ----

TEST_F(PoolTest, TheEleventhReleaseDestroysAndRefreshesTheOldestCached) {
  for (std::uint64_t id = 1; id <= 11; ++id) LoadNpc(id, LoadPriority::Sync);
  Settle(12);
  ASSERT_EQ(answered.size(), 11u);
  for (std::uint64_t id = 1; id <= 10; ++id) {
    gNow += 1.0f;
    pool().ReleaseActorObject(id);
  }
  EXPECT_EQ(pool().CachedGoCount(), 10);
  Runtime::GameObject* eleventh = answered[10].go;
  gNow += 1.0f;
  pool().ReleaseActorObject(11);
  EXPECT_EQ(pool().CachedGoCount(), 10);
  EXPECT_EQ(pool().GetGoItemCount(), 10);
  EXPECT_TRUE(eleventh->IsDestroyPending());
  // The oldest (released first) now expires last.
  gNow = 100.0f + 2.0f + pool().maxGoCacheTime + 0.5f;
  // The clock starts at 100, so actors 1 to 10 are released at 101 to 110, and the eleventh
  // release at 111 renews actor 1. With a cache time of 90, it is now 192.5: actor 2 expired at
  // 192, actor 3 lasts until 193, and actor 1, which would have ended at 191, now lasts until 201.
  pool().Update();
  EXPECT_EQ(pool().CachedGoCount(), 9);
  EXPECT_FALSE(answered[0].go->IsDestroyPending());
  EXPECT_TRUE(answered[1].go->IsDestroyPending());
}

// Of two cached instances, the one released first is reused. In the cache it sits under the pool's
// root with serial id 0. On reuse it moves under the scene, and the position of 9, 9, 9 left by
// its last user is reset. No asset answer is needed, so one Update suffices.
TEST_F(PoolTest, AReuseTakesTheOldestWithItsLocalPlacement) {
  LoadNpc(1, LoadPriority::Sync);
  LoadNpc(2, LoadPriority::Sync);
  Settle();
  Runtime::GameObject* first = answered[0].go;
  first->transform()->SetLocalPosition({9, 9, 9});
  pool().ReleaseActorObject(1);
  pool().ReleaseActorObject(2);
  EXPECT_EQ(first->transform()->parent(), root->transform());
  EXPECT_EQ(RenderOf(first)->actorObjectSerialId, 0u);
  answered.clear();
  const long long reusedBefore = pool().reusedCount();
  LoadNpc(3, LoadPriority::Sync);
  pool().Update();
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_EQ(answered[0].go, first);
  EXPECT_EQ(first->transform()->parent(), scene->transform());
  EXPECT_EQ(first->transform()->localPosition(), Runtime::Vector3(0, 0, 0));
  EXPECT_TRUE(first->activeInHierarchy());
  EXPECT_EQ(pool().reusedCount(), reusedBefore + 1);
}

// The instances are not pooled, so each release leaves the template unused at once and starts its
// 180 seconds. At 179 it is still held, and a second load takes it off the waiting list without
// loading again. The next release starts a full new period, which ends at exactly 180.
TEST_F(PoolTest, ANormalDeviceKeepsAnUnusedTemplate180Seconds) {
  EXPECT_EQ(pool().maxPrefabCacheTime, 180.0f);
  EXPECT_EQ(pool().maxGoCacheTime, 90.0f);
  LoadNpc(1, LoadPriority::Sync, false);
  Settle();
  pool().ReleaseActorObject(1);
  EXPECT_EQ(pool().WaitReleasePrefabCount(), 1);
  gNow += 179.0f;
  pool().Update();
  EXPECT_EQ(pool().GetPrefabItemCount(), 1);
  // Shared without a load within the time.
  assets.calls.clear();
  LoadNpc(2, LoadPriority::Sync, false);
  Settle(1);
  EXPECT_EQ(std::count(assets.calls.begin(), assets.calls.end(), "load template npc.prefab"), 0);
  EXPECT_EQ(pool().WaitReleasePrefabCount(), 0);
  pool().ReleaseActorObject(2);
  gNow += 180.0f;
  pool().Update();
  EXPECT_EQ(pool().GetPrefabItemCount(), 0);
  EXPECT_TRUE(assets.registered.empty());
}

// The cache limit is raised to 20 so that all twelve instances are kept. Although all are overdue
// after the jump, each Update destroys just one. The template becomes unused only with the last of
// them, so its own waiting time starts then and needs a second jump.
TEST_F(PoolTest, TwelveExpiriesTakeTwelveUpdates) {
  pool().SetMaxGoCacheCount(20);
  for (std::uint64_t id = 1; id <= 12; ++id) LoadNpc(id, LoadPriority::Sync);
  Settle(7);
  ASSERT_EQ(answered.size(), 12u);
  for (std::uint64_t id = 1; id <= 12; ++id) pool().ReleaseActorObject(id);
  gNow += 1000.0f;
  for (int i = 1; i <= 12; ++i) {
    pool().Update();
    EXPECT_EQ(pool().CachedGoCount(), 12 - i);
  }
  EXPECT_EQ(pool().GetPrefabItemCount(), 1);
  gNow += 1000.0f;
  pool().Update();
  EXPECT_EQ(pool().GetPrefabItemCount(), 0);
}

// The actor is assembled but its callback is still held back for the render data. Releasing it now
// cancels all three loads and drops the callback, so the caller that released it hears nothing
// more.
TEST_F(PoolTest, AReleaseWhileRenderDataLoadsCancelsItAndDropsTheCallback) {
  LoadHero(1);
  pool().Update();
  assets.AnswerAsset("hero.prefab");
  for (const char* part : {"body_a", "head_a", "hair_a"}) assets.AnswerAsset(part);
  ASSERT_EQ(assets.attachLoads.size(), 3u);
  pool().ReleaseActorObject(1);
  EXPECT_TRUE(assets.attachLoads.empty());
  EXPECT_EQ(std::count(assets.calls.begin(), assets.calls.end(), "cancel render data"), 3);
  Settle();
  EXPECT_TRUE(answered.empty());
}

TEST_F(PoolTest, ANonPooledInstanceIsDestroyedOnRelease) {
  LoadNpc(1, LoadPriority::Sync, false);
  Settle();
  pool().ReleaseActorObject(1);
  EXPECT_TRUE(answered[0].go->IsDestroyPending());
  EXPECT_EQ(pool().GetGoItemCount(), 0);
}

TEST_F(PoolTest, ShutdownEmptiesEverythingAndTheNextInitializeStartsAgain) {
  LoadHero(1);
  LoadNpc(2, LoadPriority::Sync);
  LoadNpc(3);
  Settle();
  pool().ReleaseActorObject(2);
  LoadNpc(4);
  LoadHero(5);
  pool().Update();
  // Queued after the last Update, this request is still waiting at Shutdown, alongside live actors
  // and a cached instance. All must go without a single callback.
  LoadNpc(6, LoadPriority::Low);
  const std::size_t before = answered.size();
  pool().Shutdown();
  EXPECT_EQ(answered.size(), before);
  EXPECT_EQ(pool().GetWaitingLoadCount(), 0);
  EXPECT_EQ(pool().GetActorObjectCount(), 0);
  EXPECT_EQ(pool().GetGoItemCount(), 0);
  EXPECT_EQ(pool().GetPrefabItemCount(), 0);
  EXPECT_EQ(pool().PendingLoadCount(), 0);
  // Nothing was parked at the scene root on the way.
  for (const Answered& a : answered) {
    if (a.go) {
      EXPECT_TRUE(a.go->IsDestroyPending() || a.go->transform()->parent() != nullptr);
    }
  }
  pool().Initialize(root->transform());
  LoadNpc(7, LoadPriority::Sync);
  pool().Update();
  // Request 7 may already be complete or still be loading, depending on how its template is
  // answered. Either way it must have left the waiting list in the first Update after the restart.
  EXPECT_TRUE(!pool().HasPending(7) || pool().LoadingCount() == 1);
  EXPECT_EQ(pool().GetWaitingLoadCount(), 0);
}

}  // namespace
}  // namespace ActorsTest
