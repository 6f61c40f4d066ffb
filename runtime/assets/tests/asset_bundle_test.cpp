// Opening bundles and reading each kind of asset from the packed fixtures.
#include "assets_test_support.h"
#include "runtime/assets/animation_assets.h"
#include "runtime/assets/media_assets.h"
#include "runtime/assets/resources.h"
#include "runtime/assets/text_asset.h"
#include "runtime/render/mesh.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/render/texture.h"

namespace AssetsTest {
namespace {

using BundleTest = AssetsFixture;

// Names are listed in full and in lower case, while a lookup takes either the full name or the
// last path part, in any case.
TEST_F(BundleTest, ListsFullLowerCaseNamesAndFindsByFileNameIgnoringCase) {
  AssetBundle* bundle = Open("lua/login_ab");
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->name(), "lua/login_ab");
  EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"login.lua.bytes", "ui/main.lua.bytes"}));
  for (const char* name : {"ui/main.lua.bytes", "main.lua.bytes", "UI/Main.LUA.bytes", "MAIN.lua.bytes"})
    EXPECT_TRUE(bundle->Contains(name)) << name;
  // "i/main.lua.bytes" is a plain suffix of "ui/main.lua.bytes", so its refusal shows that a short
  // name must be the whole file name and not just the end of the path. The extension is needed
  // too.
  for (const char* name : {"main.lua", "i/main.lua.bytes", "other/main.lua.bytes", ""})
    EXPECT_FALSE(bundle->Contains(name)) << name;
  // Both spellings lead to one object, so the bundle hands out the asset it has already loaded
  // instead of building a second one.
  EXPECT_EQ(bundle->LoadAsset("main.lua.bytes"), bundle->LoadAsset("ui/main.lua.bytes"));
  EXPECT_TRUE(log.Lines().empty());
}

// Callers may keep the raw data pointer, so the bytes must not move while the asset lives. The
// test takes the pointer once and compares it after a second load and after the bundle is closed.
TEST_F(BundleTest, TextAssetKeepsItsBytesInPlaceUntilUnloaded) {
  AssetBundle* bundle = Open("lua/login_ab");
  auto* text = bundle->LoadAsset<TextAsset>("login.lua.bytes");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->name(), "login.lua");
  EXPECT_EQ(text->text(), "return { name = \"login\" }\n");
  const std::uint8_t* data = text->data();
  // This asset has no byte order mark, so the raw size and the text size agree; greeting.txt below
  // shows the case where they differ.
  EXPECT_EQ(text->dataSize(), text->text().size());
  // Loading again, or unloading the bundle but not its objects, moves nothing.
  EXPECT_EQ(bundle->LoadAsset<TextAsset>("login.lua.bytes")->data(), data);
  Ref<TextAsset> handle(text);
  bundle->Unload(false);
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->data(), data);
  // Reads through the old pointer after the bundle is gone, which checks the bytes themselves and
  // not only the address.
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(data), 6), "return");

  AssetBundle* media = Open("media");
  auto* greeting = media->LoadAsset<TextAsset>("greeting.txt");
  ASSERT_NE(greeting, nullptr);
  EXPECT_EQ(greeting->text(), "hi there");  // the byte order mark is not text
  // The raw data keeps the mark: 3 bytes for it plus 8 for "hi there" make 11.
  EXPECT_EQ(greeting->dataSize(), 11u);
}

// A load with a type succeeds for the asset's own type and for its bases. A wrong type and an
// absent name both give null without a log line, so callers can probe for an asset.
TEST_F(BundleTest, TypeFilterIsAnIsATest) {
  AssetBundle* bundle = Open("textures/common");
  EXPECT_NE(bundle->LoadAsset("stone.png", Texture2D::StaticType()), nullptr);
  EXPECT_NE(bundle->LoadAsset("stone.png", Texture::StaticType()), nullptr);
  EXPECT_NE(bundle->LoadAsset("stone.png", Object::StaticType()), nullptr);
  EXPECT_EQ(bundle->LoadAsset("stone.png", Material::StaticType()), nullptr);
  EXPECT_EQ(bundle->LoadAsset("absent.png", Texture2D::StaticType()), nullptr);
  // Loading all assets applies the same filter, and a type with no match gives an empty list.
  EXPECT_EQ(bundle->LoadAllAssets<Texture2D>().size(), 2u);
  EXPECT_TRUE(bundle->LoadAllAssets<Material>().empty());
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(BundleTest, SettingsRecordIsFilledThroughItsFieldSchema) {
  // Opened before the settings asset is loaded, because a reference into another bundle resolves
  // only while that bundle is open. Without it the icon check below would fail.
  AssetBundle* icons = Open("ui/icons");
  AssetBundle* bundle = Open("misc/setting");
  ASSERT_NE(bundle, nullptr);
  auto* setting = bundle->LoadAsset<TestSetting>("testsetting.asset");
  ASSERT_NE(setting, nullptr);
  EXPECT_EQ(setting->name(), "testsetting");
  EXPECT_EQ(setting->title, "hello");
  EXPECT_EQ(setting->count, 7);
  EXPECT_EQ(setting->ratio, 0.5f);
  // The value does not fit in 32 bits, so a reader that narrowed it on the way would fail here.
  EXPECT_EQ(setting->big, 123456789012);
  EXPECT_TRUE(setting->enabled);
  EXPECT_EQ(setting->offset, glm::vec3(1, 2, 3));
  EXPECT_EQ(setting->tags, (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(setting->items.size(), 2u);
  // Each list element is filled through TestItem's own VisitFields.
  EXPECT_EQ(setting->items[1].id, 2);
  EXPECT_EQ(setting->items[1].label, "two");
  // The sprite of the other (open) bundle, the same object that bundle hands out.
  EXPECT_EQ(setting->icon.Get(), icons->LoadAsset<Sprite>("icon_a.sprite"));
  // The base type is accepted, while HookedSetting, which shares that base but is not this asset's
  // type, gives null.
  EXPECT_NE(bundle->LoadAsset<ScriptableObject>("testsetting.asset"), nullptr);
  EXPECT_EQ(bundle->LoadAsset<HookedSetting>("testsetting.asset"), nullptr);
  EXPECT_TRUE(log.Lines().empty());
}

// Follows the static counters of HookedSetting through load, repeated load, creation by name and
// destruction. The enable count goes 0, 1, 1, 2 and the disable count 0, 1, 2.
TEST_F(BundleTest, SettingsHookRunsOnceAfterItsFieldsAreFilled) {
  AssetBundle* bundle = Open("misc/setting");
  auto* hooked = bundle->LoadAsset<HookedSetting>("hooked.asset");
  ASSERT_NE(hooked, nullptr);
  EXPECT_EQ(HookedSetting::enableCount, 1);
  // The hook saw 3 from the bundle and not the field's default 0, so the fields were filled before
  // it ran.
  EXPECT_EQ(HookedSetting::lastValue, 3);
  // The second load returns the existing object, so the hook does not run again.
  bundle->LoadAsset<HookedSetting>("hooked.asset");
  EXPECT_EQ(HookedSetting::enableCount, 1);
  auto* made = ScriptableObject::CreateInstance("HookedSetting");
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsA<HookedSetting>());
  EXPECT_EQ(HookedSetting::enableCount, 2);
  // Unloading or destroying a settings object disables it, once.
  EXPECT_EQ(HookedSetting::disableCount, 0);
  // Both ways of destroying end in OnObjectDestroy, which calls OnDisable, so each adds exactly
  // one.
  Resources::UnloadAsset(hooked);
  EXPECT_EQ(HookedSetting::disableCount, 1);
  Object::DestroyImmediate(made);
  EXPECT_EQ(HookedSetting::disableCount, 2);
  EXPECT_EQ(ScriptableObject::CreateInstance("NoSuchSetting"), nullptr);
  EXPECT_EQ(log.Texts(LogType::Error),
            std::vector<std::string>{
                "ScriptableObject.CreateInstance: no settings type is registered as 'NoSuchSetting'"});
}

TEST_F(BundleTest, ShaderTextureMeshAndSpriteKinds) {
  AssetBundle* shaders = Open("shaders");
  auto* shader = shaders->LoadAsset<Shader>("actor.shader");
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->name(), "Game/Actor");
  EXPECT_EQ(shader->renderQueue(), 2450);
  ASSERT_EQ(shader->passCount(), 2);
  EXPECT_EQ(shader->FindPassTagValue(1, "LightMode"), "ShadowCaster");
  // Passes count from 0, so index 2 is past the end of two passes and gives an empty value instead
  // of an error.
  EXPECT_EQ(shader->FindPassTagValue(2, "LightMode"), "");

  AssetBundle* textures = Open("textures/common");
  auto* stone = textures->LoadAsset<Texture2D>("stone.png");
  ASSERT_NE(stone, nullptr);
  EXPECT_EQ(stone->width(), 64);
  EXPECT_EQ(stone->height(), 32);
  EXPECT_EQ(stone->format(), TextureFormat::DXT5);
  // A full chain for 64 x 32 halves the longer side down to 1: 64, 32, 16, 8, 4, 2, 1, which is 7
  // levels.
  EXPECT_EQ(stone->mipmapCount(), 7);
  EXPECT_FALSE(stone->isReadable());
  auto* readable = textures->LoadAsset<Texture2D>("readable.png");
  EXPECT_TRUE(readable->isReadable());
  EXPECT_EQ(readable->mipmapCount(), 1);
  EXPECT_EQ(readable->filterMode(), FilterMode::Point);
  EXPECT_EQ(readable->wrapMode(), TextureWrapMode::Clamp);

  AssetBundle* meshes = Open("meshes");
  auto* tri = meshes->LoadAsset<Mesh>("tri.mesh");
  ASSERT_NE(tri, nullptr);
  EXPECT_EQ(tri->vertexCount(), 3);
  EXPECT_EQ(tri->subMeshCount(), 2);
  EXPECT_EQ(tri->GetIndexCount(0), 3u);
  // Six indices over three vertices: submeshes share the mesh's vertices and may use them more
  // than once.
  EXPECT_EQ(tri->GetIndexCount(1), 6u);
  EXPECT_EQ(tri->vertexAttributeCount(), 3);  // position, normal, uv
  auto* sized = meshes->LoadAsset<Mesh>("sized.mesh");
  EXPECT_EQ(sized->vertexCount(), 100);
  EXPECT_EQ(sized->vertexAttributeCount(), 4);

  AssetBundle* icons = Open("ui/icons");
  auto* atlas = icons->LoadAsset<SpriteAtlas>("images_atlas.spriteatlas");
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->spriteCount(), 2);
  Sprite* a = atlas->GetSprite("icon_a");
  ASSERT_NE(a, nullptr);
  // The atlas refers to the bundle's own sprite objects, so a sprite found by name in the atlas
  // equals the one loaded directly.
  EXPECT_EQ(a, icons->LoadAsset<Sprite>("icon_a.sprite"));
  EXPECT_EQ(a->texture(), icons->LoadAsset<Texture2D>("icons.png"));
  EXPECT_EQ(a->rect(), (Rect{0, 0, 32, 32}));
  EXPECT_EQ(a->pivot(), Vector2(0.5f, 0));
  EXPECT_EQ(a->pixelsPerUnit(), 64.0f);
  EXPECT_EQ(a->border(), Vector4(1, 2, 3, 4));
  // No rectangle: the whole texture.
  EXPECT_EQ(atlas->GetSprite("icon_b")->rect(), (Rect{0, 0, 128, 64}));
  EXPECT_EQ(atlas->GetSprite("icon_c"), nullptr);
  EXPECT_TRUE(log.Lines().empty());
}

// Checks the override controller's lookups, then the plain values of the clip, font and audio
// kinds. The slot clip is the placeholder that the controller replaces with the run clip.
TEST_F(BundleTest, AnimationFontAndAudioKinds) {
  AssetBundle* anim = Open("anim");
  auto* controller = anim->LoadAsset<AnimatorOverrideController>("actor.overridecontroller");
  ASSERT_NE(controller, nullptr);
  auto* slot = anim->LoadAsset<AnimationClip>("slot.anim");
  auto* run = anim->LoadAsset<AnimationClip>("run.anim");
  EXPECT_EQ(run->length(), 1.25f);
  EXPECT_EQ(run->frameRate(), 60.0f);
  EXPECT_TRUE(run->isLooping());
  EXPECT_EQ(controller->overridesCount(), 1);
  EXPECT_EQ(controller->GetOverride(slot), run);
  // The list holds the clip that takes effect for each placeholder, so run stands in the place of
  // slot.
  EXPECT_EQ(controller->animationClips(), std::vector<AnimationClip*>{run});
  // A null override removes the replacement, and the placeholder itself is listed again.
  controller->SetOverride(slot, nullptr);
  EXPECT_EQ(controller->animationClips(), std::vector<AnimationClip*>{slot});
  controller->SetOverride(run, slot);  // not a placeholder: ignored
  EXPECT_EQ(controller->GetOverride(run), nullptr);
  EXPECT_NE(anim->LoadAsset<RuntimeAnimatorController>("actor.controller"), nullptr);
  EXPECT_TRUE(anim->LoadAsset<Avatar>("hero.avatar")->isHuman());

  AssetBundle* media = Open("media");
  auto* font = media->LoadAsset<Font>("fzlthk.ttf");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->name(), "fzlthk");
  EXPECT_EQ(font->fontSize(), 24);
  auto* clip = media->LoadAsset<AudioClip>("hit.wav");
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->samples(), 11025);
  EXPECT_TRUE(log.Lines().empty());
}

// Loads the same material twice: first with only its own bundle open, then with the shader and
// texture bundles open as well.
TEST_F(BundleTest, MaterialResolvesOtherBundlesOnlyWhenTheyAreOpen) {
  AssetBundle* materials = Open("materials/common");
  auto* alone = materials->LoadAsset<Material>("stone.mat");
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(alone->shader(), nullptr);
  EXPECT_EQ(alone->mainTexture(), nullptr);
  // Data stored in the material itself is still read when its references cannot be resolved.
  EXPECT_EQ(alone->shaderKeywords(), std::vector<std::string>{"_NORMALMAP"});
  EXPECT_TRUE(log.Lines().empty());  // a missing dependency is not a fault of the asset
  // Destroys the material that was loaded without its references, so the next load builds a new
  // one.
  materials->Unload(true);

  // These two come before the material is loaded, since its references are looked up among the
  // open bundles.
  AssetBundle* shaders = Open("shaders");
  AssetBundle* textures = Open("textures/common");
  materials = Open("materials/common");
  auto* stone = materials->LoadAsset<Material>("stone.mat");
  ASSERT_NE(stone, nullptr);
  EXPECT_EQ(stone->shader(), shaders->LoadAsset<Shader>("actor.shader"));
  EXPECT_EQ(stone->mainTexture(), textures->LoadAsset<Texture2D>("stone.png"));
  // The main texture is the one stored under "_MainTex", so both ways of asking must agree.
  EXPECT_EQ(stone->GetTexture(ShaderPropertyIds::PropertyToID("_MainTex")), stone->mainTexture());
  EXPECT_EQ(stone->renderQueue(), 2450);  // the shader's
  EXPECT_EQ(stone->GetFloat("_Cutoff"), 0.25f);
  EXPECT_EQ(stone->GetColor("_Color"), (Color{1, 0.5f, 0.25f, 1}));
  EXPECT_EQ(materials->LoadAsset<Material>("plain.mat")->renderQueue(), 3000);

  // A copy shares the shader and the textures.
  auto* copy = static_cast<Material*>(CloneAsset(stone));
  EXPECT_EQ(copy->name(), "stone(Clone)");
  // Compares pointers: the copy refers to the same texture object and does not clone it.
  EXPECT_EQ(copy->mainTexture(), stone->mainTexture());
  EXPECT_TRUE(log.Lines().empty());
}

// A bundle is known by its name, not by where its bytes come from, so opening it from a file and
// from memory are both refused. Each refusal leaves one error line that says which source was
// used.
TEST_F(BundleTest, SecondBundleOfTheSameNameIsRefusedWhileTheFirstIsOpen) {
  AssetBundle* first = Open("shaders");
  ASSERT_NE(first, nullptr);
  const auto path = BundlePath("shaders");
  EXPECT_EQ(AssetBundle::LoadFromFile(path), nullptr);
  EXPECT_EQ(AssetBundle::LoadFromMemory(ReadBytes(path)), nullptr);
  EXPECT_EQ(
      log.Texts(LogType::Error),
      (std::vector<std::string>{
          "AssetBundle: the file '" + path.string() +
              "' cannot be opened because the bundle 'shaders' is already open",
          "AssetBundle: the bytes given cannot be opened because the bundle 'shaders' is already open"}));
  // The refused attempts must leave no trace in the list of open bundles.
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles(), std::vector<AssetBundle*>{first});
  EXPECT_EQ(AssetBundle::FindOpen("shaders"), first);

  // Closing the bundle frees its name at once, even though objects loaded from it may live on.
  first->Unload(false);
  EXPECT_EQ(AssetBundle::FindOpen("shaders"), nullptr);
  AssetBundle* again = AssetBundle::LoadFromFile(path);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles(), std::vector<AssetBundle*>{again});
}

// The flag decides only the fate of the loaded objects; the bundle object itself is destroyed
// either way.
TEST_F(BundleTest, UnloadFalseKeepsLoadedObjectsAndUnloadTrueKillsThem) {
  AssetBundle* bundle = Open("anim");
  Ref<AssetBundle> handle(bundle);
  Ref<AnimationClip> run(bundle->LoadAsset<AnimationClip>("run.anim"));
  bundle->Unload(false);
  EXPECT_FALSE(handle);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->length(), 1.25f);

  // Opened again, the bundle makes new copies: the old one is not its object.
  bundle = Open("anim");
  handle = bundle;
  Ref<AnimationClip> second(bundle->LoadAsset<AnimationClip>("run.anim"));
  Ref<AnimationClip> slot(bundle->LoadAsset<AnimationClip>("slot.anim"));
  // The new opening does not adopt the surviving clip, so two clips from the same asset now exist
  // side by side.
  EXPECT_NE(second.Get(), run.Get());
  bundle->Unload(true);
  EXPECT_FALSE(handle);
  EXPECT_FALSE(second);
  EXPECT_FALSE(slot);
  EXPECT_TRUE(run);  // from the earlier opening
  // Both openings are gone, so no bundle object may be left behind.
  EXPECT_EQ(LiveObjects<AssetBundle>(), 0);
}

// The same rule for all bundles at once. The objects a and s survive the first call, which keeps
// loaded objects, while b dies in the second, which does not reach back to a because its opening
// has already ended.
TEST_F(BundleTest, UnloadAllAssetBundles) {
  Ref<AnimationClip> a(Open("anim")->LoadAsset<AnimationClip>("run.anim"));
  Ref<Shader> s(Open("shaders")->LoadAsset<Shader>("actor.shader"));
  AssetBundle::UnloadAllAssetBundles(false);
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
  EXPECT_TRUE(a && s);
  Ref<AnimationClip> b(Open("anim")->LoadAsset<AnimationClip>("run.anim"));
  AssetBundle::UnloadAllAssetBundles(true);
  EXPECT_FALSE(b);
  EXPECT_TRUE(a);
}

// An asset that cannot be read gives null and one error naming the bundle, the asset and the
// reason. A bad reference is milder: the asset loads, the reference stays null and a warning is
// logged.
TEST_F(BundleTest, UnreadableAssetsGiveNullWithTheirReason) {
  AssetBundle* broken = Open("broken");
  ASSERT_NE(broken, nullptr);
  struct Case {
    const char* asset;
    std::string line;
  };
  const Case cases[] = {
      {"unknown.asset", "AssetBundle 'broken': asset 'unknown.asset' has the unknown type 'NoSuchSetting'"},
      {"huge.png",
       "AssetBundle 'broken': asset 'huge.png' could not be read: texture too large for the stand-in"},
      {"badmesh.mesh",
       "AssetBundle 'broken': asset 'badmesh.mesh' could not be read: a triangle index is outside the "
       "vertices"},
  };
  // The log is cleared for each case, so comparing the whole list also proves that one failure
  // writes exactly one error line.
  for (const Case& c : cases) {
    log.Clear();
    EXPECT_EQ(broken->LoadAsset(c.asset), nullptr) << c.asset;
    EXPECT_EQ(log.Texts(LogType::Error), std::vector<std::string>{c.line}) << c.asset;
  }
  // A reference cycle and a reference to an absent asset leave the
  // references missing, with a warning; the assets themselves load.
  log.Clear();
  auto* loop = broken->LoadAsset<Material>("loop_a.mat");
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->mainTexture(), nullptr);
  EXPECT_EQ(log.CountContaining(LogType::Warning, "'loop_a.mat' refers back to itself"), 1);
  // The cycle is not the only warning: a reference that leads to a Material where a Texture is
  // wanted is reported separately.
  EXPECT_EQ(log.CountContaining(LogType::Warning, "Material is not a Texture"), 1);
  log.Clear();
  EXPECT_EQ(broken->LoadAsset<Material>("missing_ref.mat")->shader(), nullptr);
  // The whole list is compared, so the absent shader must be the only thing warned about.
  EXPECT_EQ(log.Texts(LogType::Warning),
            std::vector<std::string>{
                "AssetBundle 'broken': asset 'missing_ref.mat': 'nowhere.shader' is not in bundle 'broken'"});
}

}  // namespace
}  // namespace AssetsTest
