// Templates (scene-object hierarchies in a bundle) and scenes.
#include "assets_test_support.h"
#include "runtime/assets/scene_asset.h"
#include "runtime/scene/scene.h"
#include "runtime/scene/transform.h"

namespace AssetsTest {
namespace {

using TemplateTest = AssetsFixture;

TEST_F(TemplateTest, TemplateHoldsComponentsWithFieldsAndGetsNoCallbacks) {
  Open("shaders");
  Open("textures/common");
  AssetBundle* materials = Open("materials/common");
  AssetBundle* prefabs = Open("prefabs/hero");
  auto* hero = prefabs->LoadAsset<GameObject>("hero.prefab");
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->name(), "Hero");
  EXPECT_FALSE(hero->activeInHierarchy());
  EXPECT_TRUE(hero->activeSelf());
  EXPECT_EQ(TestRenderer::awakeCount, 0);
  EXPECT_EQ(GameObject::Find("Hero"), nullptr);
  EXPECT_EQ(hero->layer(), 8);
  EXPECT_EQ(hero->tag(), "Player");
  EXPECT_EQ(hero->transform()->localPosition(), Vector3(1, 2, 3));

  auto* body = hero->transform()->Find("Body");
  ASSERT_NE(body, nullptr);
  auto* weapon = body->Find("Weapon");
  ASSERT_NE(weapon, nullptr);
  EXPECT_FALSE(weapon->gameObject()->activeSelf());
  auto* r = hero->GetComponent<TestRenderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->material.Get(), materials->LoadAsset<Material>("stone.mat"));
  EXPECT_EQ(r->target.Get(), weapon);
  EXPECT_EQ(r->other.Get(), body->gameObject());
  EXPECT_EQ(r->count, 5);
  EXPECT_EQ(r->label, "body");
  EXPECT_EQ(r->offset, glm::vec3(0.5f, 0, 0));
  ASSERT_EQ(r->extra.size(), 2u);
  EXPECT_EQ(r->extra[0].Get(), materials->LoadAsset<Material>("plain.mat"));
  EXPECT_EQ(r->extra[1], nullptr);
  EXPECT_EQ(weapon->gameObject()->GetComponent<TestRenderer>()->peer.Get(), r);
  // The unknown component and the wrongly typed field are reported once, as one warning.
  EXPECT_EQ(
      log.Texts(LogType::Warning),
      std::vector<std::string>{"AssetBundle 'prefabs/hero': asset 'hero.prefab': unknown component type "
                               "'NoSuchComponent'; TestRenderer on Weapon: field 'count': expected a 32-bit "
                               "integer"});
  EXPECT_EQ(prefabs->LoadAsset<GameObject>("hero.prefab"), hero);
}

TEST_F(TemplateTest, TemplateIsDetachedFromEverySceneAndItsCopiesAreNot) {
  SceneManager::AddToBuild("Town", {});
  SceneManager::LoadScene("Town");
  engine->RunFrame();
  auto* hero = Open("prefabs/hero")->LoadAsset<GameObject>("hero.prefab");
  ASSERT_NE(hero, nullptr);
  Transform* weapon = hero->transform()->Find("Body/Weapon");
  EXPECT_TRUE(hero->isDetached());
  EXPECT_TRUE(weapon->gameObject()->isDetached());
  EXPECT_EQ(hero->sceneHandle(), kDetachedScene);
  for (int handle : {kPersistentScene, SceneManager::GetActiveScene().handle, 0}) {
    for (GameObject* root : SceneManager::GetRootGameObjects(handle)) EXPECT_NE(root, hero);
  }
  EXPECT_TRUE(GameObject::FindGameObjectsWithTag("Player").empty());
  // Activating it or a part of it wakes nothing.
  hero->SetActive(true);
  weapon->gameObject()->SetActive(true);
  EXPECT_FALSE(weapon->gameObject()->activeInHierarchy());
  EXPECT_EQ(TestRenderer::awakeCount, 0);

  // A single scene load destroys scene objects, not templates.
  Ref<GameObject> handle(hero);
  SceneManager::LoadScene("Town");
  engine->RunFrame();
  ASSERT_TRUE(handle);

  GameObject* copy = Instantiate(hero);
  EXPECT_FALSE(copy->isDetached());
  EXPECT_EQ(copy->sceneHandle(), SceneManager::GetActiveScene().handle);
  EXPECT_EQ(GameObject::Find("Hero(Clone)"), copy);
  // A live object put under a template becomes part of it.
  GameObject* extra = GameObject::Create("Extra");
  extra->transform()->SetParent(hero->transform(), false);
  EXPECT_TRUE(extra->isDetached());
  EXPECT_FALSE(extra->activeInHierarchy());
}

TEST_F(TemplateTest, InstantiatedTemplateHasItsFieldsAndRemappedInnerReferences) {
  Open("shaders");
  Open("textures/common");
  AssetBundle* materials = Open("materials/common");
  auto* hero = Open("prefabs/hero")->LoadAsset<GameObject>("hero.prefab");
  ASSERT_NE(hero, nullptr);
  GameObject* copy = Instantiate(hero);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "Hero(Clone)");
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_EQ(TestRenderer::awakeCount, 2);  // root and body; the weapon is inactive
  EXPECT_EQ(copy->transform()->localPosition(), Vector3(1, 2, 3));

  auto* r = copy->GetComponent<TestRenderer>();
  Transform* body = copy->transform()->Find("Body");
  Transform* weapon = body->Find("Weapon");
  EXPECT_EQ(r->target.Get(), weapon);
  EXPECT_EQ(r->other.Get(), body->gameObject());
  EXPECT_EQ(body->gameObject()->GetComponent<TestRenderer>()->other.Get(), copy);
  EXPECT_EQ(weapon->gameObject()->GetComponent<TestRenderer>()->peer.Get(), r);
  // Assets stay shared.
  EXPECT_EQ(r->material.Get(), materials->LoadAsset<Material>("stone.mat"));
  EXPECT_EQ(r->count, 5);
  EXPECT_EQ(r->label, "body");
  EXPECT_EQ(body->localScale(), Vector3(2, 2, 2));

  // Unloading the template's bundle with its objects kills the template, not the copy.
  Ref<GameObject> templateHandle(hero);
  AssetBundle::FindOpen("prefabs/hero")->Unload(true);
  EXPECT_FALSE(templateHandle);
  ASSERT_NE(GameObject::Find("Hero(Clone)"), nullptr);
  // Its material dies with the materials bundle.
  materials->Unload(true);
  EXPECT_EQ(r->material, nullptr);
}

TEST_F(TemplateTest, TemplateWithoutItsDependencyHasMissingReferences) {
  auto* hero = Open("prefabs/hero")->LoadAsset<GameObject>("hero.prefab");
  ASSERT_NE(hero, nullptr);
  auto* r = hero->GetComponent<TestRenderer>();
  EXPECT_EQ(r->material, nullptr);
  EXPECT_EQ(r->extra.size(), 2u);
  EXPECT_EQ(r->extra[0], nullptr);
  EXPECT_EQ(r->target.Get(), hero->transform()->Find("Body/Weapon"));
}

TEST_F(TemplateTest, BadStructureMakesNothing) {
  AssetBundle* prefabs = Open("prefabs/hero");
  int objectsBefore = ObjectRegistry::LiveCount();
  EXPECT_EQ(prefabs->LoadAsset<GameObject>("bad_parent.prefab"), nullptr);
  EXPECT_EQ(ObjectRegistry::LiveCount(), objectsBefore);
  EXPECT_EQ(log.Texts(LogType::Error),
            std::vector<std::string>{"AssetBundle 'prefabs/hero': asset 'bad_parent.prefab' could not be "
                                     "read: object 1 has a bad parent"});
}

TEST_F(TemplateTest, SceneAssetBuildsItsRootsIntoTheCurrentScene) {
  auto* scene = Open("scenes/town")->LoadAsset<SceneAsset>("town.scene");
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->sceneName(), "Town");
  EXPECT_EQ(scene->rootCount(), 2);
  EXPECT_EQ(TestRenderer::awakeCount, 0);
  std::vector<GameObject*> roots = scene->Build();
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[0]->name(), "Ground");
  EXPECT_EQ(roots[1]->name(), "Sky");
  EXPECT_EQ(TestRenderer::awakeCount, 2);
  EXPECT_EQ(GameObject::Find("Ground/Lamp"), roots[0]->transform()->GetChild(0)->gameObject());
  // A reference from one root into another points into the built copy.
  EXPECT_EQ(roots[1]->GetComponent<TestRenderer>()->other.Get(),
            roots[0]->transform()->GetChild(0)->gameObject());
  // The stored roots go with the asset.
  int live = LiveObjects<GameObject>();
  Object::DestroyImmediate(scene);
  EXPECT_EQ(LiveObjects<GameObject>(), live - 3);
}

TEST_F(TemplateTest, ASceneOfAnOpenBundleLoadsByNameAndUnloadsWithItsObjects) {
  engine->Start();
  EXPECT_FALSE(SceneManager::LoadScene("Town", LoadSceneMode::Additive));  // no bundle holds it yet
  Open("scenes/town");
  ASSERT_TRUE(SceneManager::LoadScene("Town", LoadSceneMode::Additive));
  Scene requested = SceneManager::GetSceneByName("Town");
  EXPECT_TRUE(requested.IsValid());
  EXPECT_FALSE(requested.isLoaded);
  EXPECT_EQ(TestRenderer::awakeCount, 0);
  engine->RunFrame();  // applied at the start of the frame, creation callbacks included
  Scene loaded = SceneManager::GetSceneByName("Town");
  EXPECT_TRUE(loaded.isLoaded);
  EXPECT_EQ(loaded.handle, requested.handle);
  EXPECT_EQ(TestRenderer::awakeCount, 2);
  ASSERT_NE(GameObject::Find("Ground/Lamp"), nullptr);
  ASSERT_TRUE(SceneManager::UnloadScene("Town"));
  engine->RunFrame();
  EXPECT_EQ(GameObject::Find("Ground/Lamp"), nullptr);
  EXPECT_FALSE(SceneManager::GetSceneByName("Town").IsValid());
  SceneManager::Reset();
}

}  // namespace
}  // namespace AssetsTest
