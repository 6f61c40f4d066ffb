/*
 * Fills UI images, sprite renderers and raw images with pictures from the asset pools. A load
 * takes a fresh serial id, sends it to a pool with a Ref to the component, and the answer comes
 * back through a static callback that finds the component again or returns the picture. OnAnswer
 * then compares the serial id with the one being waited for before it touches the graphic.
 * Releasing goes the other way: the graphic drops the picture before the pool gets it back. The
 * pool is chosen from useAtlas at the moment of the call, so a release has to come before useAtlas
 * changes.
 */
#include "assets/attach/image_attach.h"

#include <functional>

#include "assets/pools/sprite_pools.h"
#include "assets/pools/string_pool.h"
#include "assets/pools/typed_asset_pools.h"
#include "assets/download/webgl_bundle_cache.h"
#include "core/device/system_infos.h"
#include "runtime/assets/asset_types.h"
#include "runtime/render/camera.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"

namespace SrpEngine::WebGL {

using Runtime::Debug;
using Runtime::Format;

namespace {

// An id with no text gives an empty string. The Load methods stop on empty names, so such an id
// ends in no request.
std::string RingString(int id) {
  const auto text = StringPool::IdToLuaString(id);
  return text ? std::string(*text) : std::string();
}

// Without a database both names stay as they were, so callers test them for emptiness again
// afterwards.
void ResolveGuid(const std::string& guid, std::string& bundle, std::string& asset) {
  if (const WebGLAssetDatabase* database = WebGLBundleCache::database.Get())
    database->GuidToPath(guid, bundle, asset);
}

// The component an answer was for, when it is still alive.
template <class T>
T* Owner(const std::any& userData) {
  // The pointer form of any_cast gives null on another type instead of throwing, so a wrong
  // payload and a destroyed component look the same to the caller.
  const auto* ref = std::any_cast<Runtime::Ref<T>>(&userData);
  return ref ? ref->Get() : nullptr;
}

// Gives a stale sprite back: only the pool holding the serial id acts.
void GiveBackSprite(std::uint64_t serial) {
  SpritePools::Instance().ReleaseSprite(serial);
  SpriteAtlasPools::Instance().ReleaseSprite(serial);
}

// How a component that asks for sprites is named in the log.
template <class T>
struct SpriteAsker;
template <>
struct SpriteAsker<ImageAttach> {
  static constexpr const char* component = "ImageAttach";
  static constexpr const char* words = "image attach";
};
template <>
struct SpriteAsker<SpriteAttach> {
  static constexpr const char* component = "SpriteAttach";
  static constexpr const char* words = "sprite attach";
};

// Asks the pools for a UI sprite whose answer goes to the component while it
// lives; an answer that finds it gone gives its sprite back.
template <class T, void (T::*Answer)(std::uint64_t, Runtime::Object*, const std::string&, const std::string&)>
void RequestSprite(ISpritePools& pools, T* self, std::uint64_t serialId, const std::string& bundle,
                   const std::string& asset) {
  // The answer method is a template argument and the component travels as user data, so the
  // callback captures nothing. The Ref matters because the component can be destroyed while the
  // request is pending, when a raw pointer would dangle.
  pools.LoadSprite(
      serialId, bundle, asset, LoadPriority::UISprite, true,
      [](std::uint64_t serial, const std::string& bundle, const std::string& asset, Runtime::Object* object,
         const std::any& userData) {
        T* owner = Owner<T>(userData);
        if (!owner) {
          if (object) GiveBackSprite(serial);
          Debug::LogError(Format("[{0}]StaticLoadSpriteCallback user data is not {1} or had been destroyed, {2}, {3}, {4}",
                                 SpriteAsker<T>::component, SpriteAsker<T>::words, bundle, asset, "null"));
          return;
        }
        (owner->*Answer)(serial, object, bundle, asset);
      },
      Runtime::Ref<T>(self));
}

// Checks a sprite answer for a component that holds `held` and waits for
// `waiting`; the sprite when it counts, else null (after giving back what
// came and logging why). `stale` is set when the answer was not for it.
Runtime::Sprite* CheckSpriteAnswer(const char* component, const char* words, Runtime::Sprite* held,
                                   std::uint64_t waiting, std::uint64_t serial, Runtime::Object* object,
                                   const std::string& bundle, const std::string& asset, bool& stale) {
  // Set ahead of the checks so that both early returns below report a stale answer. The caller
  // must then leave its state alone, since the sprite it holds or the request it waits for is
  // still valid.
  stale = true;
  if (held) {
    if (object) GiveBackSprite(serial);
    Debug::LogError(Format("[{0}]StaticLoadSpriteCallback sprite already exists in {1}, {2}, {3}, {4}", component,
                           words, bundle, asset, held->name()));
    return nullptr;
  }
  // Example: the component asked under serial 7, cancelled, and asked again under 8. A late answer
  // for 7 is given back here and the wait for 8 goes on.
  if (serial != waiting) {
    if (object) GiveBackSprite(serial);
    Debug::LogError(Format("[{0}]StaticLoadSpriteCallback, loading serial id is not matched {1}, {2}, {3}, {4}",
                           component, bundle, asset, waiting, serial));
    return nullptr;
  }
  // From here the answer belongs to the current request. A null result now means that the request
  // failed, and the caller has to clear its serial id.
  stale = false;
  if (!object) {
    Debug::LogError(Format("[{0}]StaticLoadSpriteCallback asset is null {1}, {2}", component, bundle, asset));
    return nullptr;
  }
  // The exact type is tested before the static_cast below. An object of another type was still
  // handed out under this serial, so it is given back as well.
  if (!object->IsExactly<Runtime::Sprite>()) {
    Debug::LogError(Format("[{0}]StaticLoadSpriteCallback asset is not a sprite {1}, {2}, {3}", component, bundle,
                           asset, object->name()));
    GiveBackSprite(serial);
    return nullptr;
  }
  return static_cast<Runtime::Sprite*>(object);
}

// Gives back a held sprite: a loaded one is dropped from the graphic first
// and released, a pending one cancelled.
template <class UpdateRender>
void ReleaseHeldSprite(ISpritePools& pools, std::uint64_t& serialId, bool& loaded,
                       Runtime::Ref<Runtime::Sprite>& sprite, UpdateRender updateRender) {
  // Zero means nothing is held or pending, which makes a second release harmless, for instance
  // Clear followed by OnDestroy.
  if (serialId == 0) return;
  if (loaded) {
    loaded = false;
    // The reference is emptied before updateRender because that callback reads it to decide what
    // the graphic shows. The pool gets the sprite back last, when the graphic no longer points to
    // it.
    sprite = nullptr;
    updateRender();
    pools.ReleaseSprite(serialId);
  } else {
    pools.CancleLoadSprite(serialId);
  }
  // Cleared last because both pool calls above need the id. A zero id also lets the next Load
  // through.
  serialId = 0;
}

// A script's load into a picture slot (an image's sprite, a raw image's
// texture). The picture the slot holds or waits for already is reused: a
// loaded one is shown (at its native size when asked) and the completion
// runs now, a pending one takes the completion to its answer. Any other
// picture is asked for once the slot has given back what it had: `name`
// writes its names, `load` asks for it.
struct SlotState {
  // References into the component's own members, so what LoadIntoSlot writes here is what OnAnswer
  // reads later.
  std::function<void()>& complete;
  bool& isDynamicLoad;
  bool& setNativeSize;
};

template <class FindGraphic, class Release, class Name, class Load>
void LoadIntoSlot(SlotState slot, bool same, bool loaded, FindGraphic findGraphic, std::function<void()> complete,
                  bool nativeSize, Release release, Name name, Load load) {
  if (same) {
    if (loaded) {
      // The graphic can be missing even though the picture is loaded, so the lookup is tested
      // before each use.
      if (nativeSize && findGraphic()) findGraphic()->SetNativeSize();
      if (findGraphic()) findGraphic()->SetEnabled(true);
      if (complete) complete();
    } else {
      // The latest caller wins: its completion and native-size wish replace those stored by an
      // earlier call for the same pending picture. No second request is sent.
      slot.complete = std::move(complete);
      slot.isDynamicLoad = true;
      slot.setNativeSize = nativeSize;
    }
    return;
  }
  // Must run before name(), because an image's release picks its pool by the old useAtlas.
  // Switching the flag first would send the serial id to the wrong pool.
  release();
  slot.isDynamicLoad = true;
  name();
  // Stored before load(), so that even an answer arriving within that call would find the
  // completion and the size wish in place.
  slot.complete = std::move(complete);
  slot.setNativeSize = nativeSize;
  load();
}

}  // namespace

// ---- ImageAttach ----

Runtime::UI::Image* ImageAttach::FindImage() {
  // The lookup is cached and repeated while the reference is empty, so an Image added later is
  // still found.
  if (!image_ && gameObject()) image_ = gameObject()->GetComponent<Runtime::UI::Image>();
  return image_.Get();
}

ISpritePools& ImageAttach::Pools() const {
  return useAtlas ? static_cast<ISpritePools&>(SpriteAtlasPools::Instance()) : SpritePools::Instance();
}

void ImageAttach::Load() {
  Runtime::UI::Image* image = FindImage();
  // A nonzero serial id stands for a pending as well as a loaded sprite. OnEnable can therefore
  // call this repeatedly without asking twice.
  if (!image || spriteSerialId_ != 0 || bundleName.empty() || assetName.empty()) return;
  // Recorded before the request goes out, since OnAnswer rejects any serial other than the stored
  // one.
  spriteSerialId_ = WebGLRes::ApplyForSerialId();
  RequestSprite<ImageAttach, &ImageAttach::OnAnswer>(Pools(), this, spriteSerialId_, bundleName, assetName);
  // Stops an empty image from drawing while it waits. An image that already shows a sprite of its
  // own keeps it until the answer comes.
  if (!sprite_ && image_ && !image_->sprite()) UpdateRenderState();
}

void ImageAttach::UpdateRenderState() {
  Runtime::UI::Image* image = FindImage();
  if (!image) return;
  // Drawing is forced off exactly while sprite_ is empty, which is separate from the enabled state
  // that scripts control through SetImageEnabled.
  image->SetIsForceRenderingOff(!sprite_);
  image->SetSprite(sprite_.Get());
  if (sprite_) image->ForceDirtyMaterial();
}

void ImageAttach::OnAnswer(std::uint64_t serial, Runtime::Object* object, const std::string& bundle,
                           const std::string& asset) {
  bool stale = false;
  Runtime::Sprite* sprite = CheckSpriteAnswer("ImageAttach", "image attach", sprite_.Get(), spriteSerialId_, serial,
                                              object, bundle, asset, stale);
  // Returns without touching the serial id, because a stale answer says nothing about the request
  // still under way.
  if (stale) return;
  if (!sprite) {
    sprite_ = nullptr;
    // Frees the slot after a failed load, so the next OnEnable or script call can ask again.
    spriteSerialId_ = 0;
    return;
  }
  spriteLoaded_ = true;
  sprite_ = sprite;
  UpdateRenderState();
  // A script's load also turns the image on. A load from the template's names leaves the enabled
  // state as it was.
  if (isDynamicLoad_ && image_) image_->SetEnabled(true);
  if (setNativeSize) {
    // The wish serves one answer and is then spent, so a later load must ask for the native size
    // again.
    setNativeSize = false;
    if (image_) image_->SetNativeSize();
  }
  if (loadComplete_) {
    // Moved out and cleared before the call, because the completion may start another load and
    // store a new completion, which clearing afterwards would wipe out. The local copy also keeps
    // the function alive while it runs.
    LoadComplete complete = std::move(loadComplete_);
    loadComplete_ = nullptr;
    complete();
  }
}

void ImageAttach::ReleaseSprite() {
  ReleaseHeldSprite(Pools(), spriteSerialId_, spriteLoaded_, sprite_, [this] { UpdateRenderState(); });
}

void ImageAttach::OnEnable() { Load(); }

void ImageAttach::OnDisable() {
  // Cancels just a pending load that came from the template's names; OnEnable asks for it again. A
  // loaded sprite stays, and a script's load continues while the component is disabled.
  if (spriteSerialId_ != 0 && !spriteLoaded_ && !isDynamicLoad_) {
    Pools().CancleLoadSprite(spriteSerialId_);
    spriteSerialId_ = 0;
  }
}

void ImageAttach::OnDestroy() { ReleaseSprite(); }

void ImageAttach::LoadSprite(const std::string& bundle, const std::string& asset, LoadComplete complete,
                             bool notAtlas, bool nativeSize) {
  // The flag is compared inverted: notAtlas = false matches useAtlas = true. The same names from
  // the other pool count as a different picture, so the held sprite is released and asked for
  // anew.
  const bool same = spriteSerialId_ != 0 && bundle == bundleName && asset == assetName && useAtlas == !notAtlas;
  LoadIntoSlot({loadComplete_, isDynamicLoad_, setNativeSize}, same, spriteLoaded_, [this] { return FindImage(); },
               std::move(complete), nativeSize, [this] { ReleaseSprite(); },
               [&] {
                 bundleName = bundle;
                 assetName = asset;
                 useAtlas = !notAtlas;
               },
               [this] { Load(); });
}

void ImageAttach::LoadSpriteInId(int bundleNameId, int assetNameId, LoadComplete complete, bool notAtlas) {
  LoadSprite(RingString(bundleNameId), RingString(assetNameId), std::move(complete), notAtlas, false);
}

void ImageAttach::LoadSpriteInIdV2(int bundleNameId, int assetNameId, bool nativeSize, bool notAtlas) {
  LoadSprite(RingString(bundleNameId), RingString(assetNameId), nullptr, notAtlas, nativeSize);
}

void ImageAttach::SetImageEnabled(bool enabled) {
  if (Runtime::UI::Image* image = FindImage()) image->SetEnabled(enabled);
  // Once a script has set the state itself, a pending answer must not switch the image back on.
  // The load also counts as an ordinary one from here on, so OnDisable may cancel it and Clear
  // keeps its names.
  isDynamicLoad_ = false;
}

void ImageAttach::Clear() {
  loadComplete_ = nullptr;
  // Names written by a script's load are forgotten so that OnEnable does not bring the picture
  // back. Names from the template stay and load again on the next enable.
  if (isDynamicLoad_) {
    bundleName.clear();
    assetName.clear();
    isDynamicLoad_ = false;
  }
  ReleaseSprite();
}

// ---- SpriteAttach ----

ISpritePools& SpriteAttach::Pools() const {
  return useAtlas ? static_cast<ISpritePools&>(SpriteAtlasPools::Instance()) : SpritePools::Instance();
}

void SpriteAttach::Load() {
  // Does nothing outside asset bundle mode, so the graphic then keeps whatever sprite it already
  // has.
  if (!SystemInfos::GetIsAssetBundle() || spriteSerialId_ != 0) return;
  // The guid is consulted while a name is missing. The resolved names are kept in the fields, so
  // later loads skip the lookup.
  if (bundleName.empty() || assetName.empty()) ResolveGuid(guid, bundleName, assetName);
  if (bundleName.empty() || assetName.empty()) return;
  std::string name = assetName;
  // Atlas sprites are asked for without anything from the first dot on: "coin.png" becomes "coin",
  // and a name with no dot stays whole because substr accepts npos. The cut is made on a copy, so
  // assetName still matches what LoadSprite compares.
  if (useAtlas) name = name.substr(0, name.find('.'));
  spriteSerialId_ = WebGLRes::ApplyForSerialId();
  RequestSprite<SpriteAttach, &SpriteAttach::OnAnswer>(Pools(), this, spriteSerialId_, bundleName, name);
  if (!sprite_) UpdateRenderState();
}

void SpriteAttach::UpdateRenderState() {
  const bool suppressed = !sprite_;
  Runtime::GameObject* go = gameObject();
  if (!go) return;
  // A UI image takes precedence; the sprite renderer is tried when there is none. With neither,
  // the sprite is held but shown nowhere.
  if (auto* image = go->GetComponent<Runtime::UI::Image>()) {
    image->SetIsForceRenderingOff(suppressed);
    image->SetSprite(sprite_.Get());
  } else if (auto* renderer = go->GetComponent<Runtime::SpriteRenderer>()) {
    renderer->SetForceRenderingOff(suppressed);
    renderer->SetSprite(sprite_.Get());
  }
}

void SpriteAttach::OnAnswer(std::uint64_t serial, Runtime::Object* object, const std::string& bundle,
                            const std::string& asset) {
  bool stale = false;
  Runtime::Sprite* sprite = CheckSpriteAnswer("SpriteAttach", "sprite attach", sprite_.Get(), spriteSerialId_, serial,
                                              object, bundle, asset, stale);
  if (stale) return;
  if (!sprite) {
    sprite_ = nullptr;
    spriteSerialId_ = 0;
    return;
  }
  spriteLoaded_ = true;
  sprite_ = sprite;
  UpdateRenderState();
}

void SpriteAttach::ReleaseSprite() {
  ReleaseHeldSprite(Pools(), spriteSerialId_, spriteLoaded_, sprite_, [this] { UpdateRenderState(); });
}

void SpriteAttach::OnEnable() { Load(); }
void SpriteAttach::OnDisable() {
  // Unlike ImageAttach, a loaded sprite is given back here too. The names stay, so the next
  // OnEnable requests it again.
  if (SystemInfos::GetIsAssetBundle()) ReleaseSprite();
}
void SpriteAttach::OnDestroy() { ReleaseSprite(); }

void SpriteAttach::Update() {
  if (!billBoard) return;
  if (!cameraTransform_)
    if (Runtime::Camera* camera = Runtime::Camera::main()) cameraTransform_ = camera->transform();
  // Faces against the camera's viewing direction, not towards its position: a camera looking along
  // (0, 0, 1) gives (0, 0, -1) wherever the object stands. Billboards thus stay parallel to one
  // another.
  if (Runtime::Transform* camera = cameraTransform_.Get()) transform()->SetForward(-camera->forward());
}

void SpriteAttach::LoadSprite(const std::string& bundle, const std::string& asset, bool atlas) {
  if (spriteSerialId_ != 0 && bundle == bundleName && asset == assetName && atlas == useAtlas) return;
  ReleaseSprite();
  bundleName = bundle;
  assetName = asset;
  useAtlas = atlas;
  // While inactive, the new names are just stored and OnEnable does the loading.
  if (isActiveAndEnabled()) Load();
}

// ---- RawImageAttach ----

Runtime::UI::RawImage* RawImageAttach::FindRawImage() {
  if (!rawImage_ && gameObject()) rawImage_ = gameObject()->GetComponent<Runtime::UI::RawImage>();
  return rawImage_.Get();
}

void RawImageAttach::Load() {
  Runtime::UI::RawImage* raw = FindRawImage();
  // Both tests are needed: the serial id is set while a request is pending and goes back to zero
  // once the texture has arrived.
  if (!raw || texture_ || textureSerialId_ != 0) return;
  if (!guid.empty() && (bundleName.empty() || assetName.empty())) ResolveGuid(guid, bundleName, assetName);
  if (bundleName.empty() || assetName.empty()) return;
  textureSerialId_ = WebGLRes::ApplyForSerialId();
  // Remembers the names actually asked for. ReleaseTexture returns the texture by name, and
  // bundleName and assetName can be rewritten in the meantime.
  loadedBundle_ = bundleName;
  loadedAsset_ = assetName;
  TexturePools::Instance().LoadTexture(
      textureSerialId_, bundleName, assetName, isSyncLoad ? LoadPriority::UIRenderSync : LoadPriority::UIRawImage,
      true,
      [](std::uint64_t serial, const std::string& bundle, const std::string& asset, Runtime::Object* object,
         const std::any& userData) {
        RawImageAttach* self = Owner<RawImageAttach>(userData);
        if (!self) {
          if (object) TexturePools::Instance().ReleaseTexture(bundle, asset);
          Debug::LogError(Format(
              "[RawImageAttach]StaticLoadTextureCallback user data is not raw image attach or had been destroyed, {0}, {1}, {2}",
              bundle, asset, "null"));
          return;
        }
        self->OnAnswer(serial, object, bundle, asset);
      },
      Runtime::Ref<RawImageAttach>(this));
  if (!texture_ && rawImage_ && !rawImage_->texture()) UpdateRenderState();
}

void RawImageAttach::UpdateRenderState() {
  Runtime::UI::RawImage* raw = FindRawImage();
  if (!raw) return;
  raw->SetIsForceRenderingOff(!texture_);
  raw->SetTexture(texture_.Get());
  // The material's main texture is set along with the image's, and is emptied on release too, so
  // the material does not keep pointing to a texture that went back to the pool.
  if (Runtime::Material* own = raw->material()) own->SetMainTexture(texture_.Get());
  if (texture_) raw->ForceDirtyMaterial();
}

void RawImageAttach::OnAnswer(std::uint64_t serial, Runtime::Object* object, const std::string& bundle,
                              const std::string& asset) {
  if (texture_ || serial != textureSerialId_) {
    // Textures are returned by name, not by serial id as sprites are, so the names that came with
    // the answer are used.
    if (object) TexturePools::Instance().ReleaseTexture(bundle, asset);
    if (texture_)
      Debug::LogError(Format(
          "[RawImageAttach]StaticLoadTextureCallback texture already exists in raw image attach, {0}, {1}, {2}", bundle,
          asset, texture_->name()));
    else
      Debug::LogError(Format(
          "[RawImageAttach]StaticLoadTextureCallback, loading serial id is not matched {0}, {1}, {2}, {3}", bundle,
          asset, textureSerialId_, serial));
    return;
  }
  // The request is over whatever the outcome, so the id is cleared before the object is examined.
  // After a failure the slot is then free for a new Load.
  textureSerialId_ = 0;
  Runtime::Texture* texture = nullptr;
  if (!object) {
    Debug::LogError(Format("[RawImageAttach]StaticLoadTextureCallback asset is null {0}, {1}", bundle, asset));
  } else if (!object->IsA<Runtime::Texture>()) {
    Debug::LogError(Format("[RawImageAttach]StaticLoadTextureCallback asset is not a texture {0}, {1}, {2}", bundle,
                           asset, object->name()));
    TexturePools::Instance().ReleaseTexture(bundle, asset);
  } else {
    texture = static_cast<Runtime::Texture*>(object);
  }
  if (!texture) {
    texture_ = nullptr;
    textureLoaded_ = false;
    return;
  }
  textureLoaded_ = true;
  texture_ = texture;
  UpdateRenderState();
  if (isDynamicLoad_ && rawImage_) rawImage_->SetEnabled(true);
  if (setNativeSize) {
    setNativeSize = false;
    if (rawImage_) rawImage_->SetNativeSize();
  }
  if (isResolutionImageAdapter && rawImage_) rawImage_->SetNativeSize();  // its rects match, so the scale stays 1
  if (loadComplete_) {
    LoadComplete complete = std::move(loadComplete_);
    loadComplete_ = nullptr;
    complete();
  }
}

void RawImageAttach::ReleaseTexture() {
  if (textureLoaded_) {
    // State first, then the graphic, then the pool: UpdateRenderState reads texture_, and the
    // texture must be off the image before it is given back.
    textureLoaded_ = false;
    texture_ = nullptr;
    UpdateRenderState();
    TexturePools::Instance().ReleaseTexture(loadedBundle_, loadedAsset_);
  } else if (textureSerialId_ != 0) {
    TexturePools::Instance().CancleLoadTexture(textureSerialId_);
    textureSerialId_ = 0;
  }
  loadedBundle_.clear();
  loadedAsset_.clear();
}

void RawImageAttach::OnEnable() { Load(); }
void RawImageAttach::OnDisable() {
  // A loaded texture has serial id zero and so passes this test untouched; no separate loaded
  // check is needed as in ImageAttach.
  if (textureSerialId_ != 0 && !isDynamicLoad_) {
    TexturePools::Instance().CancleLoadTexture(textureSerialId_);
    textureSerialId_ = 0;
  }
}
void RawImageAttach::OnDestroy() { ReleaseTexture(); }

void RawImageAttach::LoadTexture(const std::string& bundle, const std::string& asset, LoadComplete complete,
                                 bool nativeSize) {
  // After a failed load both parts are false, so asking for the same names again sends a new
  // request although loadedBundle_ and loadedAsset_ still match.
  const bool heldOrAsked = textureLoaded_ || textureSerialId_ != 0;
  // Compares with the names of the real request. If "a" is held and a script has written "b" into
  // assetName, a load of "b" is still seen as different and replaces "a".
  const bool same = heldOrAsked && bundle == loadedBundle_ && asset == loadedAsset_;
  LoadIntoSlot({loadComplete_, isDynamicLoad_, setNativeSize}, same, textureLoaded_,
               [this] { return FindRawImage(); }, std::move(complete), nativeSize, [this] { ReleaseTexture(); },
               [&] {
                 bundleName = bundle;
                 assetName = asset;
               },
               [this] { Load(); });
}

void RawImageAttach::LoadTextureInId(int bundleNameId, int assetNameId, LoadComplete complete, bool nativeSize) {
  LoadTexture(RingString(bundleNameId), RingString(assetNameId), std::move(complete), nativeSize);
}

void RawImageAttach::LoadTextureInIdV2(int bundleNameId, int assetNameId, bool nativeSize) {
  LoadTexture(RingString(bundleNameId), RingString(assetNameId), nullptr, nativeSize);
}

void RawImageAttach::Clear() {
  ReleaseTexture();
  loadComplete_ = nullptr;
  // The guid is left alone, so an element that has one resolves its names again at the next
  // enable.
  if (isDynamicLoad_) {
    bundleName.clear();
    assetName.clear();
    isDynamicLoad_ = false;
  }
}

void RegisterImageAttachComponents() {
  // The static initialiser runs on the first call alone, so calling this repeatedly registers the
  // types once.
  static const bool registered = [] {
    Runtime::AssetTypes::RegisterComponent<ImageAttach>();
    Runtime::AssetTypes::RegisterComponent<SpriteAttach>();
    Runtime::AssetTypes::RegisterComponent<RawImageAttach>();
    return true;
  }();
  (void)registered;
}

}  // namespace SrpEngine::WebGL
