/*
 * Exercises the life of objects: creation, lookup, activation, cloning, destruction and scene
 * changes. Game objects own components and form a tree through their transforms, while Ref points
 * at an object without keeping it alive. Small test components count their callbacks or hold
 * references, which makes the effect of a tree change or a copy visible. Scene loads and unloads
 * are requested first and take effect in the next engine frame.
 */
#include <string>
#include <vector>

#include "runtime/field_visitor.h"
#include "runtime/log.h"
#include "runtime/tests/test_engine.h"

namespace {

using namespace Runtime;
using RuntimeTest::EngineTest;

// Belongs to no game object, so Instantiate shares it between copies while CloneAsset duplicates
// it.
class Asset : public Object {
  RUNTIME_OBJECT(Asset, Object)
 public:
  explicit Asset(std::string name) : Object(std::move(name)) {}
  Asset(const Asset&) = default;
};

// The counts are ordinary fields, so a clone starts from the source's numbers and not from zero.
class Counter : public MonoBehaviour {
  RUNTIME_OBJECT(Counter, MonoBehaviour)
 public:
  int enables = 0, disables = 0;
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
};

// Holds a reference inside its own hierarchy and one to a shared asset.
class Linker : public MonoBehaviour {
  RUNTIME_OBJECT(Linker, MonoBehaviour)
 public:
  Ref<Transform> target;
  std::vector<Ref<Counter>> counters;
  Ref<Asset> asset;
  int value = 0;
  // Hands each field over under a name, which lets a visitor reach and redirect the references
  // without knowing this type.
  void VisitFields(FieldVisitor& v) override {
    Visit(v, "target", target);
    Visit(v, "counters", counters);
    Visit(v, "asset", asset);
    Visit(v, "value", value);
  }
};

// Not derived from Object or Component, yet GetComponent can search by it.
struct IPing {
  virtual ~IPing() = default;
  virtual int Ping() = 0;
};
class Pinger : public MonoBehaviour, public IPing {
  RUNTIME_OBJECT(Pinger, MonoBehaviour)
 public:
  int Ping() override { return 7; }
};

TEST_F(EngineTest, DestroyedObjectReadsNullThroughRef) {
  GameObject* go = GameObject::Create("go");
  auto* c = go->AddComponent<Counter>();
  Ref<Counter> ref(c);
  Ref<Counter> other(c);
  // The id has to be read now, because the raw pointer is not usable after the destroy below.
  InstanceId id = c->GetInstanceID();
  Object::DestroyImmediate(c);
  EXPECT_EQ(ref.Get(), nullptr);
  // A Ref to a destroyed object equals null, an empty Ref and another Ref to the same object
  // alike, so callers need a single test.
  EXPECT_TRUE(ref == nullptr);
  EXPECT_TRUE(ref == Ref<Counter>());
  EXPECT_TRUE(ref == other);
  EXPECT_FALSE(static_cast<bool>(ref));
  EXPECT_EQ(ObjectRegistry::Find(id), nullptr);
  // Ids are never reused.
  auto* again = go->AddComponent<Counter>();
  EXPECT_GT(again->GetInstanceID(), id);
}

TEST_F(EngineTest, TypesExactIsAAndInterface) {
  GameObject* go = GameObject::Create("go");
  auto* p = go->AddComponent<Pinger>();
  EXPECT_TRUE(p->IsExactly<Pinger>());
  EXPECT_FALSE(p->IsExactly<MonoBehaviour>());
  EXPECT_TRUE(p->IsA<Behaviour>());
  EXPECT_TRUE(p->IsA<Component>());
  EXPECT_FALSE(p->IsA<Transform>());
  ASSERT_NE(go->GetComponent<IPing>(), nullptr);
  EXPECT_EQ(go->GetComponent<IPing>()->Ping(), 7);
  EXPECT_EQ(go->GetComponent<Counter>(), nullptr);
  EXPECT_EQ(go->GetOrAddComponent<Counter>(), go->GetOrAddComponent<Counter>());
  auto* dontSave = go->GetOrAddComponentDontSave<Linker>();
  EXPECT_TRUE(dontSave->hideFlags() & HideFlags::DontSave);
  EXPECT_EQ(LiveObjects<Pinger>(), 1);
  // Counts derived types too: the Pinger, the Counter and the Linker.
  EXPECT_EQ(LiveObjects<MonoBehaviour>(), 3);
}

TEST_F(EngineTest, InactiveParentPropagatesDisableAndEnable) {
  GameObject* root = GameObject::Create("root");
  GameObject* child = GameObject::Create("child");
  GameObject* grandchild = GameObject::Create("grandchild");
  grandchild->transform()->SetParent(child->transform());
  auto* c1 = child->AddComponent<Counter>();
  auto* c2 = grandchild->AddComponent<Counter>();
  // The root has no children yet, so what follows comes from joining an inactive tree and not from
  // this call.
  root->SetActive(false);

  child->transform()->SetParent(root->transform());
  EXPECT_FALSE(grandchild->activeInHierarchy());
  EXPECT_TRUE(grandchild->activeSelf());
  // Adding the components already enabled them once. Joining the inactive tree disables them once,
  // and leaving it brings enables to 2. The object's own active flag is untouched throughout.
  EXPECT_EQ(c1->disables, 1);
  EXPECT_EQ(c2->disables, 1);

  child->transform()->SetParent(nullptr);
  EXPECT_TRUE(grandchild->activeInHierarchy());
  EXPECT_EQ(c1->enables, 2);
  EXPECT_EQ(c2->enables, 2);

  // A component added to an inactive object waits for activation.
  auto* late = root->AddComponent<Counter>();
  EXPECT_EQ(late->enables, 0);
  root->SetActive(true);
  EXPECT_EQ(late->enables, 1);
  late->SetEnabled(false);
  EXPECT_EQ(late->disables, 1);
}

TEST_F(EngineTest, FindByNameAndPathAmongActiveObjects) {
  GameObject* root = GameObject::Create("GameRoot");
  GameObject* layer = GameObject::Create("UILayer");
  layer->transform()->SetParent(root->transform());
  GameObject* hidden = GameObject::Create("Hidden");
  hidden->transform()->SetParent(root->transform());
  hidden->SetActive(false);
  EXPECT_EQ(GameObject::Find("GameRoot/UILayer"), layer);
  EXPECT_EQ(GameObject::Find("/GameRoot/UILayer"), layer);
  // A bare name matches at any depth, whereas a path must follow the tree from parent to child.
  EXPECT_EQ(GameObject::Find("UILayer"), layer);
  EXPECT_EQ(GameObject::Find("GameRoot/Hidden"), nullptr);
  EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
  EXPECT_EQ(GameObject::Find("UILayer/GameRoot"), nullptr);
  EXPECT_EQ(root->transform()->Find("Hidden"), hidden->transform());  // transforms see inactive children
}

TEST_F(EngineTest, InstantiateDeepCopiesSharesAssetsAndRemapsInnerReferences) {
  Asset* shared = New<Asset>("mat");
  GameObject* root = GameObject::Create("Actor");
  GameObject* bone = GameObject::Create("Bone");
  bone->transform()->SetParent(root->transform());
  bone->transform()->SetLocalPosition({1, 2, 3});
  GameObject* outside = GameObject::Create("Outside");
  auto* counter = bone->AddComponent<Counter>();
  auto* linker = root->AddComponent<Linker>();
  linker->target = bone->transform();
  // One counter lies inside the tree being copied and one outside, to tell remapped references
  // from kept ones within one list.
  linker->counters = {counter, outside->AddComponent<Counter>()};
  linker->asset = shared;
  linker->value = 42;

  GameObject* copy = Instantiate(root);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "Actor(Clone)");
  ASSERT_EQ(copy->transform()->childCount(), 1);
  Transform* copyBone = copy->transform()->GetChild(0);
  EXPECT_EQ(copyBone->gameObject()->name(), "Bone");
  EXPECT_EQ(copyBone->localPosition(), glm::vec3(1, 2, 3));
  auto* copyLinker = copy->GetComponent<Linker>();
  ASSERT_NE(copyLinker, nullptr);
  EXPECT_EQ(copyLinker->value, 42);
  EXPECT_EQ(copyLinker->target.Get(), copyBone);                   // inside: remapped
  EXPECT_EQ(copyLinker->counters[0].Get(), copyBone->gameObject()->GetComponent<Counter>());
  EXPECT_EQ(copyLinker->counters[1].Get(), linker->counters[1].Get());  // outside: kept
  EXPECT_EQ(copyLinker->asset.Get(), shared);                      // assets shared
  // Fields are copied (1), then the copy gets its own enable callback.
  EXPECT_EQ(copyBone->gameObject()->GetComponent<Counter>()->enables, 2);

  // A component copy returns the matching component of the copied object.
  Counter* copiedCounter = Instantiate(counter);
  EXPECT_EQ(copiedCounter->gameObject()->name(), "Bone(Clone)");
  EXPECT_NE(copiedCounter, counter);
}

TEST_F(EngineTest, PersistentObjectSurvivesSingleLoad) {
  // Registers a builder under a scene name; its objects are created when that scene loads. The
  // first one registered is the scene that Start opens.
  SceneManager::AddToBuild("first", [] {
    GameObject::Create("keep");
    GameObject::Create("drop");
  });
  SceneManager::AddToBuild("second", [] { GameObject::Create("fresh"); });
  engine->Start();
  GameObject* keep = GameObject::Find("keep");
  // Held by Ref because this object will be destroyed and must then read as null. The kept one
  // survives, so a raw pointer will do.
  Ref<GameObject> drop(GameObject::Find("drop"));
  ASSERT_NE(keep, nullptr);
  DontDestroyOnLoad(keep);

  EXPECT_TRUE(SceneManager::LoadScene("second"));
  EXPECT_TRUE(drop);  // takes effect at the next frame
  engine->RunFrame();
  EXPECT_FALSE(drop);
  EXPECT_EQ(GameObject::Find("keep"), keep);
  EXPECT_NE(GameObject::Find("fresh"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "second");

  LogCapture log;
  EXPECT_FALSE(SceneManager::LoadScene("missing"));
  EXPECT_EQ(log.Texts(LogType::Error).size(), 1u);
}

TEST_F(EngineTest, LiveCountersReturnToZeroAfterSceneUnload) {
  // An empty scene stays loaded underneath, so the counts below come from the extra scene alone
  // and can return to zero.
  SceneManager::AddToBuild("base", [] {});
  SceneManager::AddToBuild("extra", [] {
    for (int i = 0; i < 5; ++i) {
      GameObject* go = GameObject::Create("n" + std::to_string(i));
      go->AddComponent<Counter>();
      GameObject::Create("child")->transform()->SetParent(go->transform());
    }
  });
  engine->Start();
  SceneManager::LoadScene("extra", LoadSceneMode::Additive);
  engine->RunFrame();
  EXPECT_EQ(LiveObjects<Counter>(), 5);
  // Five loop passes with a parent and a child each.
  EXPECT_EQ(LiveObjects<GameObject>(), 10);
  SceneManager::UnloadScene("extra");
  engine->RunFrame();
  EXPECT_EQ(LiveObjects<Counter>(), 0);
  EXPECT_EQ(LiveObjects<GameObject>(), 0);
  // Transforms are made along with their game objects and must go with them, those of the children
  // included.
  EXPECT_EQ(LiveObjects<Transform>(), 0);
}

TEST_F(EngineTest, CloneAssetCopiesWithNewIdentity) {
  Asset* a = New<Asset>("tex");
  auto* b = static_cast<Asset*>(CloneAsset(a));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->name(), "tex(Clone)");
  EXPECT_NE(b->GetInstanceID(), a->GetInstanceID());
  EXPECT_EQ(LiveObjects<Asset>(), 2);
}

}  // namespace
