// The actor pool's world for tests: asset pools that answer inside the call,
// later, with nothing, with the wrong type, or refuse; a partable "hero"
// template with body, head and hair part data, a whole "npc" template, and
// a fake frame clock. Every reference the pools hand out is counted, so a
// test can end by checking that nothing is left held.
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "actors/pool/actor_object_pool.h"
#include "actors/render/actor_render.h"
#include "assets/actor_part_data_asset.h"
#include "assets/webgl_memory.h"
#include "core/device/system_infos.h"
#include "runtime/log.h"
#include "runtime/render/material.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace ActorsTest {

using namespace SrpEngine::WebGL;

// How a load gets answered. InCall runs the callback before the load call returns. For template
// and part loads the other modes wait in a queue, and Fail then delivers null. Refuse has a path
// of its own only in LoadRenderAttach.
enum class Answer { InCall, Later, Fail, WrongType, Refuse };

class FakeAssets final : public IActorTemplateSource, public IActorPartDataSource, public IActorRenderAttachSource {
 public:
  // Keeps all that the callback must be handed back. The answer is fixed when the load is asked
  // for, so changing templateAnswer or partAnswer later leaves queued loads as they were.
  struct Load {
    std::uint64_t serial;
    std::string bundle, asset;
    LoadAssetCallback callback;
    std::any userData;
    bool part;
    Answer answer;
  };
  struct AttachLoad {
    std::uint64_t serial;
    std::int32_t guid;
    bool useLOD, uiUse, apply;
    std::uint8_t material;
    LoadRenderAttachCallback callback;
    std::any userData;
    Answer answer;
  };

  // The call is logged before Start, because an InCall answer runs the callback inside Start and
  // that may log further calls. This keeps `calls` in the order of the requests.
  void LoadPrefab(std::uint64_t serial, const std::string& bundle, const std::string& asset, LoadPriority,
                  bool, const LoadAssetCallback& callback, std::any userData) override {
    calls.push_back("load template " + asset);
    Start({serial, bundle, asset, callback, std::move(userData), false, templateAnswer});
  }
  // The count may drop below zero, so one release too many fails the check for zero in TearDown
  // just as a missing one does.
  void ReleasePrefab(const std::string&, const std::string& asset) override {
    calls.push_back("release template " + asset);
    --templateRefs;
  }
  // Removes the queued load without running its callback. No reference was counted for it yet, so
  // there is none to give back; a serial that is not queued changes nothing.
  void CancleLoadPrefab(std::uint64_t serial) override {
    calls.push_back("cancel template");
    Drop(serial);
  }
  void LoadActorPartDataAsset(std::uint64_t serial, const std::string& bundle, const std::string& asset,
                              LoadPriority, bool, const LoadAssetCallback& callback, std::any userData) override {
    calls.push_back("load part " + asset);
    // An entry in partAnswers beats the general partAnswer. With partAnswer at Later and
    // partAnswers["head_a"] at Fail, only the head comes back null.
    Answer mode = partAnswer;
    if (auto it = partAnswers.find(asset); it != partAnswers.end()) mode = it->second;
    Start({serial, bundle, asset, callback, std::move(userData), true, mode});
  }
  void ReleaseActorPartDataAsset(const std::string&, const std::string& asset) override {
    calls.push_back("release part " + asset);
    --partRefs;
  }
  void CancleLoadActorPartDataAsset(std::uint64_t serial) override {
    calls.push_back("cancel part");
    Drop(serial);
  }
  void RegisterRenderAttach(const RenderAttach* a) override { registered.insert(a); }
  void UnRegisterRenderAttach(const RenderAttach* a) override { registered.erase(a); }
  void LoadRenderAttach(std::uint64_t serial, bool useLOD, bool uiUse, std::uint8_t material, std::int32_t guid,
                        const std::vector<Runtime::Renderer*>*, bool apply, LoadPriority,
                        const LoadRenderAttachCallback& callback, std::any userData) override {
    calls.push_back("load render data " + std::to_string(guid));
    // Filled by position, and the struct's order differs from the parameter order: guid follows
    // serial, and material comes after the three flags.
    AttachLoad load{serial, guid, useLOD, uiUse, apply, material, callback, std::move(userData), attachAnswer};
    // Copied before the load is moved into the queue, so a test can still look at the last request
    // after it was answered or cancelled.
    lastAttach = load;
    if (load.answer == Answer::Refuse) {  // refused at once: answers false inside the call
      callback(serial, false, load.userData);
      return;
    }
    if (load.answer == Answer::InCall) {
      DeliverAttach(load);
      return;
    }
    attachLoads.push_back(std::move(load));
  }
  // Reaches only queued loads. Render data already delivered stays in `held` until
  // ReleaseRenderAttach.
  void CancelRenderAttach(std::uint64_t serial) override {
    calls.push_back("cancel render data");
    std::erase_if(attachLoads, [&](const AttachLoad& l) { return l.serial == serial; });
  }
  void ReleaseRenderAttach(std::uint64_t serial) override {
    // heldGuid keeps its entry after a release, so the log can name the guid. A serial that was
    // never delivered is logged as guid 0, since operator[] inserts a zero.
    calls.push_back("release render data " + std::to_string(heldGuid[serial]));
    held.erase(serial);
  }
  bool TryApplyLoadedActorRenderAttach(const std::vector<Runtime::Renderer*>&, std::int32_t guid,
                                       std::uint64_t serial, std::uint8_t, Runtime::Transform* rootBone) override {
    calls.push_back("apply render data " + std::to_string(guid));
    lastRootBone = rootBone;
    // Succeeds only while this serial's render data is held, that is after a successful delivery
    // and before its release.
    return held.count(serial) != 0;
  }

  // Answers the template and part loads now pending, not the render data.
  void AnswerLoads() {
    // The queue is moved out first because callbacks may start new loads, which would change the
    // vector being walked. Those new loads wait for the next answer call. A cancel made by a
    // callback cannot reach entries already moved out, so they are still delivered.
    std::vector<Load> now = std::move(loads);
    loads.clear();
    for (Load& l : now) Deliver(l);
  }
  // Answers every load now pending, oldest first.
  void AnswerAll() {
    std::vector<Load> now = std::move(loads);
    loads.clear();
    for (Load& l : now) Deliver(l);
    // Taken only after the loads above were delivered, so render data requested by their callbacks
    // is answered in this same call.
    std::vector<AttachLoad> attaches = std::move(attachLoads);
    attachLoads.clear();
    for (AttachLoad& l : attaches) DeliverAttach(l);
  }
  // Answers the pending template or part load of this asset.
  void AnswerAsset(const std::string& asset) {
    for (std::size_t i = 0; i < loads.size(); ++i) {
      if (loads[i].asset != asset) continue;
      // Taken out before delivery, as the callback may add or drop loads. The return right after
      // means the index is not used on the changed vector. With several loads of one asset, the
      // oldest is answered.
      Load l = std::move(loads[i]);
      loads.erase(loads.begin() + static_cast<long>(i));
      Deliver(l);
      return;
    }
    ADD_FAILURE() << "no pending load of " << asset;
  }

  Runtime::Object* Find(const std::string& asset) {
    auto it = objects.find(asset);
    return it == objects.end() ? nullptr : it->second;
  }

  // Borrowed pointers by asset name; the fixture's `kept` list destroys the objects. A name
  // missing here is delivered as null.
  std::map<std::string, Runtime::Object*> objects;
  std::map<std::string, Answer> partAnswers;
  Runtime::Object* wrongObject = nullptr;
  Answer templateAnswer = Answer::Later, partAnswer = Answer::Later, attachAnswer = Answer::Later;
  std::vector<Load> loads;
  std::vector<AttachLoad> attachLoads;
  AttachLoad lastAttach{};
  std::vector<std::string> calls;
  // Raised in Deliver when an object is handed out, lowered by the release calls.
  int templateRefs = 0, partRefs = 0;
  std::map<std::uint64_t, std::int32_t> heldGuid;
  std::set<std::uint64_t> held;
  std::set<const RenderAttach*> registered;
  Runtime::Transform* lastRootBone = nullptr;

 private:
  void Start(Load l) {
    if (l.answer == Answer::InCall) Deliver(l);
    else loads.push_back(std::move(l));
  }
  void Drop(std::uint64_t serial) {
    std::erase_if(loads, [&](const Load& l) { return l.serial == serial; });
  }
  // A reference is counted for a non-null object only, and before the callback, which may release
  // it at once. WrongType hands out a real object, so it counts too and must be released even
  // though the receiver cannot use it.
  void Deliver(Load& l) {
    Runtime::Object* object = nullptr;
    if (l.answer == Answer::WrongType) object = wrongObject;
    else if (l.answer != Answer::Fail) object = Find(l.asset);
    if (object) ++(l.part ? partRefs : templateRefs);
    l.callback(l.serial, l.bundle, l.asset, object, l.userData);
  }
  void DeliverAttach(AttachLoad& l) {
    const bool ok = l.answer != Answer::Fail;
    // Marked as held before the callback runs, because the callback may already apply or release
    // this serial.
    if (ok) {
      held.insert(l.serial);
      heldGuid[l.serial] = l.guid;
    }
    l.callback(l.serial, ok, l.userData);
  }
};

// The clock the pool reads through FakeNow. It stands still until a test changes it, so waiting
// times can be crossed exactly.
inline float gNow = 0.0f;
inline float FakeNow() { return gNow; }

struct Answered {
  std::uint64_t serial;
  bool success;
  Runtime::GameObject* go;
};

// The pool is one shared instance that outlives each test, so SetUp connects it to this fixture's
// sources and clock, and TearDown must disconnect it again.
class PoolTest : public ::testing::Test {
 protected:
  static constexpr int kMaterialKinds = 3;

  void SetUp() override {
    gNow = 100.0f;
    SrpEngine::SystemInfos::s_isAssetBundle = true;
    WebGLMemory::memoryCapacity = WebGLMemory::MemoryCapacity::Normal;
    pool().SetSources(&assets, &assets, &assets);
    pool().SetFrameTime(&FakeNow);
    root = Runtime::GameObject::Create("ActorPool");
    // An inactive root makes whatever is parented below it inactive in the hierarchy.
    root->SetActive(false);
    scene = Runtime::GameObject::Create("Scene");
    BuildHero();
    BuildNpc();
    // A material is neither a game object nor part data, so it serves as the wrong type for both
    // kinds of load.
    assets.wrongObject = Keep(Runtime::New<Runtime::Material>());
    pool().Initialize(root->transform());
  }
  void TearDown() override {
    // Comes before the checks, so that references the pool still keeps for its own use are given
    // back and only real leftovers are counted.
    pool().Shutdown();
    EXPECT_EQ(assets.templateRefs, 0) << "template references left";
    EXPECT_EQ(assets.partRefs, 0) << "part-data references left";
    EXPECT_TRUE(assets.held.empty()) << "render data left held";
    EXPECT_EQ(pool().PendingLoadCount(), 0);
    // The sources point at the `assets` member, which dies with this test while the pool lives on.
    pool().SetSources(nullptr, nullptr, nullptr);
    pool().SetFrameTime(nullptr);
    for (Runtime::Object* o : kept) Runtime::Object::DestroyImmediate(o);
    Runtime::Object::DestroyImmediate(scene);
    Runtime::Object::DestroyImmediate(root);
    SrpEngine::SystemInfos::s_isAssetBundle = false;
  }

  static ActorObjectPool& pool() { return ActorObjectPool::Instance(); }

  // Hands the object to the fixture, which destroys it at the end of TearDown, after the pool has
  // shut down.
  template <class T>
  T* Keep(T* o) {
    kept.push_back(o);
    return o;
  }
  Runtime::Material* Mat(const std::string& name) {
    auto* m = Keep(Runtime::New<Runtime::Material>());
    m->SetName(name);
    return m;
  }
  // Lays the materials out slot by slot, three kinds each, so slot j and kind k sit at j * 3 + k.
  // Item("x", 2) gives x_main, x_ui, x_other, x1_main, x1_ui, x1_other, and index 4 is x1_ui.
  RenderItem Item(const std::string& stem, int slots = 1) {
    RenderItem item;
    item.qualityMaterialKindCount = kMaterialKinds;
    for (int j = 0; j < slots; ++j)
      for (const char* kind : {"_main", "_ui", "_other"})
        item.materials.emplace_back(Mat(stem + (j ? std::to_string(j) : "") + kind));
    item.materialTextureIndices.assign(slots, 0);
    return item;
  }
  // The name is also the key in assets.objects, so it is what a load must ask for. Using a name
  // twice replaces the entry, but both objects are still destroyed.
  ActorPartDataAsset* Part(const std::string& name, std::int32_t guid, const std::string& stem) {
    auto* part = Keep(Runtime::New<ActorPartDataAsset>());
    part->SetName(name);
    part->rootBoneName = "Spine";
    part->renderAttach.guidIndex = guid;
    part->renderAttach.renderItems = {Item(stem)};
    assets.objects[name] = part;
    return part;
  }
  void BuildHero() {
    Runtime::GameObject* hero = Keep(Runtime::GameObject::CreateDetached("hero"));
    auto* render = hero->AddComponent<ActorRender>();
    render->isPartable = true;
    render->renderAttach.guidIndex = 40;  // not registered: its parts carry the render data
    // The order matters: ActorRender takes renderer 0 as body, 1 as head and 2 as hair, and
    // refuses a partable actor that does not have exactly three.
    for (const char* name : {"RoleBody", "RoleHead", "RoleHair"}) {
      Runtime::GameObject* child = Runtime::GameObject::CreateDetached(name);
      child->transform()->SetParent(hero->transform(), false);
      render->renderAttach.renderers.emplace_back(child->AddComponent<Runtime::SkinnedMeshRenderer>());
    }
    // The bone that each Part names in rootBoneName.
    Runtime::GameObject* spine = Runtime::GameObject::CreateDetached("Spine");
    spine->transform()->SetParent(hero->transform(), false);
    hero->transform()->SetLocalPosition({0, 0, 3});
    assets.objects["hero.prefab"] = hero;
    // Guid 0 is a real string-pool id.
    Part("body_a", 0, "role_body");
    Part("head_a", 21, "role_head");
    Part("hair_a", 22, "role_hair");
    Part("body_b", 30, "role_body_b");
  }
  // Not marked partable, so this template carries its own guid and one render item for its one
  // renderer.
  void BuildNpc() {
    Runtime::GameObject* npc = Keep(Runtime::GameObject::CreateDetached("npc"));
    auto* render = npc->AddComponent<ActorRender>();
    Runtime::GameObject* body = Runtime::GameObject::CreateDetached("NpcBody");
    body->transform()->SetParent(npc->transform(), false);
    render->renderAttach.renderers.emplace_back(body->AddComponent<Runtime::MeshRenderer>());
    render->renderAttach.guidIndex = 5;
    render->renderAttach.renderItems = {Item("npc_body")};
    assets.objects["npc.prefab"] = npc;
  }

  // The callback holds `this`, so it must not run after the fixture is gone. Answers land in
  // `answered` in the order they arrive, failures included.
  LoadActorObjectCallback Recorder() {
    return [this](std::uint64_t s, bool ok, Runtime::GameObject* go, const std::any&) {
      answered.push_back({s, ok, go});
    };
  }
  void LoadNpc(std::uint64_t serial, LoadPriority p = LoadPriority::Normal, bool usePool = true,
               bool mainRole = false, bool ui = false) {
    pool().LoadCommonActorObject(serial, "actors/npc", "npc.prefab", usePool, mainRole, ui, scene->transform(), p,
                                 Recorder(), {});
  }
  // Unlike LoadNpc, this loads as main role by default, and its priority comes last, so the
  // positional arguments of the two are not interchangeable.
  void LoadHero(std::uint64_t serial, bool mainRole = true, bool ui = false, bool usePool = true,
                LoadPriority p = LoadPriority::Normal) {
    pool().LoadPartsActorObject(serial, "actors/hero", "hero.prefab", "parts", "body_a", "parts", "head_a", "parts",
                                "hair_a", usePool, mainRole, ui, scene->transform(), p, Recorder(), {});
  }
  // Runs Update and answers everything until nothing is pending.
  void Settle(int rounds = 8) {
    // The number of rounds is fixed and there is no early exit. Each answer may lead to a further
    // load in the next Update, so a chain longer than `rounds` is still pending afterwards.
    for (int i = 0; i < rounds; ++i) {
      pool().Update();
      assets.AnswerAll();
    }
  }
  static std::string MaterialName(Runtime::Renderer* r) {
    Runtime::Material* m = r ? r->sharedMaterial() : nullptr;
    return m ? m->name() : "(none)";
  }
  static ActorRender* RenderOf(Runtime::GameObject* go) { return go ? go->GetComponent<ActorRender>() : nullptr; }
  // The counters equal the maps they count.
  void ExpectCountersMatch() {
    EXPECT_EQ(pool().GetWaitingLoadCount() >= 0, true);
    // Each object item must be either a live actor or a cached one: 2 actors and 3 cached objects
    // require a count of 5.
    EXPECT_EQ(pool().GetGoItemCount(), pool().GetActorObjectCount() + pool().CachedGoCount());
  }

  FakeAssets assets;
  std::vector<Runtime::Object*> kept;
  std::vector<Answered> answered;
  Runtime::GameObject* root = nullptr;
  Runtime::GameObject* scene = nullptr;
};

}  // namespace ActorsTest
