// The unused-asset sweep, single-asset unloads and holds.
#include "runtime/assets/resources.h"

#include "assets_test_support.h"
#include "runtime/assets/animation_assets.h"
#include "runtime/assets/text_asset.h"
#include "runtime/render/texture.h"

namespace AssetsTest {
namespace {

using ResourcesTest = AssetsFixture;

TEST_F(ResourcesTest, SweepKeepsWhatLiveObjectsReferenceAndUnloadsTheRest) {
  Open("shaders");
  AssetBundle* textures = Open("textures/common");
  AssetBundle* materials = Open("materials/common");
  Ref<Material> stone(materials->LoadAsset<Material>("stone.mat"));
  Ref<Material> plain(materials->LoadAsset<Material>("plain.mat"));
  Ref<Texture2D> stoneTexture(textures->LoadAsset<Texture2D>("stone.png"));
  Ref<Texture2D> readable(textures->LoadAsset<Texture2D>("readable.png"));
  Ref<Shader> shader(stone->shader());

  // A scene object uses the stone material, and through it its shader and texture.
  GameObject* user = GameObject::Create("User");
  user->AddComponent<TestRenderer>()->material = stone.Get();

  int calls = Resources::unloadUnusedAssetsCalls();
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 2);
  EXPECT_EQ(Resources::unloadUnusedAssetsCalls(), calls + 1);
  EXPECT_TRUE(stone && stoneTexture && shader);
  EXPECT_FALSE(plain);
  EXPECT_FALSE(readable);
  // Bundles stay open; an unloaded asset is read again as a new object.
  Material* again = materials->LoadAsset<Material>("plain.mat");
  ASSERT_NE(again, nullptr);
  Ref<Material> plainAgain(again);

  Object::DestroyImmediate(user);
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 4);
  EXPECT_FALSE(stone || stoneTexture || shader || plainAgain);
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 0);
}

TEST_F(ResourcesTest, HoldsFlagsAndTemplatesDecideWhatIsUsed) {
  AssetBundle* anim = Open("anim");
  Ref<AnimationClip> held(anim->LoadAsset<AnimationClip>("run.anim"));
  Ref<AnimationClip> flagged(anim->LoadAsset<AnimationClip>("slot.anim"));
  Ref<Avatar> loose(anim->LoadAsset<Avatar>("hero.avatar"));
  flagged->SetHideFlags(HideFlags::DontUnloadUnusedAsset);
  Resources::Hold(held.Get());
  Resources::Hold(held.Get());
  EXPECT_EQ(Resources::HoldCount(held.Get()), 2);

  Open("shaders");
  Open("textures/common");
  AssetBundle* materials = Open("materials/common");
  Ref<GameObject> hero(Open("prefabs/hero")->LoadAsset<GameObject>("hero.prefab"));
  Ref<Material> stone(materials->LoadAsset<Material>("stone.mat"));
  ASSERT_TRUE(hero && stone);
  log.Clear();  // the fixture template's own warning
  // The template is used while a scene component points at it; its own fields keep its material.
  GameObject* spawner = GameObject::Create("Spawner");
  spawner->AddComponent<TestRenderer>()->other = hero.Get();

  Resources::UnloadUnusedAssets();
  EXPECT_TRUE(held && flagged && hero && stone);
  EXPECT_FALSE(loose);

  Resources::Unhold(held.Get());
  Resources::UnloadUnusedAssets();
  EXPECT_TRUE(held);
  Resources::Unhold(held.Get());
  Object::DestroyImmediate(spawner);
  Resources::UnloadUnusedAssets();
  EXPECT_FALSE(held || hero || stone);
  EXPECT_TRUE(flagged);

  EXPECT_TRUE(log.Lines().empty());
  Resources::Unhold(flagged.Get());
  EXPECT_EQ(log.Texts(LogType::Error), std::vector<std::string>{"Resources.Unhold: 'slot' is not held"});
}

TEST_F(ResourcesTest, UnloadAssetKillsOneAssetAndRefusesSceneObjects) {
  AssetBundle* bundle = Open("lua/login_ab");
  Ref<TextAsset> text(bundle->LoadAsset<TextAsset>("login.lua.bytes"));
  Ref<TextAsset> other(bundle->LoadAsset<TextAsset>("main.lua.bytes"));
  Resources::UnloadAsset(text.Get());
  EXPECT_FALSE(text);
  EXPECT_TRUE(other);
  // Read again as a new object.
  Ref<TextAsset> fresh(bundle->LoadAsset<TextAsset>("login.lua.bytes"));
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->text(), "return { name = \"login\" }\n");

  GameObject* go = GameObject::Create("Scene object");
  Resources::UnloadAsset(go);
  Resources::UnloadAsset(go->transform());
  Resources::UnloadAsset(bundle);
  Resources::UnloadAsset(nullptr);
  EXPECT_EQ(
      log.Texts(LogType::Error),
      (std::vector<std::string>{
          "Resources.UnloadAsset: 'Scene object' is a GameObject; only single assets can be unloaded",
          "Resources.UnloadAsset: '' is a Transform; only single assets can be unloaded",
          "Resources.UnloadAsset: 'lua/login_ab' is a AssetBundle; only single assets can be unloaded"}));
  EXPECT_NE(AssetBundle::FindOpen("lua/login_ab"), nullptr);
}

}  // namespace
}  // namespace AssetsTest
