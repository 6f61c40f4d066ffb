// Attach components that fill a UI image, a world sprite or a UI raw image
// with its picture at run time, named by the template or loaded by the
// scripts. An element waiting for its first picture is kept from drawing.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "assets/load_types.h"
#include "runtime/scene/component.h"
#include "runtime/field_visitor.h"
#include "runtime/render/renderer.h"
#include "runtime/ui/image.h"
#include "runtime/ui/raw_image.h"

namespace SrpEngine::WebGL {

// A forward declaration is enough because the classes below name it just as a reference return
// type.
class ISpritePools;

// Shows a pooled sprite on the UI image of the same object. It has no guid, so its names come from
// its fields or from a script. One serial id covers the whole life of a sprite, from request to
// release.
class ImageAttach final : public Runtime::Behaviour {
  RUNTIME_OBJECT(ImageAttach, Runtime::Behaviour)
 public:
  using LoadComplete = std::function<void()>;
  ImageAttach() = default;
  // Copies the settings but not the sprite, its serial id or the completion. A copied serial id
  // would let two components release the same sprite; the copy instead starts empty and makes its
  // own request.
  ImageAttach(const ImageAttach& other)
      : Runtime::Behaviour(other), bundleName(other.bundleName), assetName(other.assetName),
        useAtlas(other.useAtlas), setNativeSize(other.setNativeSize) {}

  void LoadSprite(const std::string& bundle, const std::string& asset, LoadComplete complete, bool notAtlas = false,
                  bool nativeSize = false);
  void LoadSpriteInId(int bundleNameId, int assetNameId, LoadComplete complete, bool notAtlas = false);
  void LoadSpriteInIdV2(int bundleNameId, int assetNameId, bool nativeSize, bool notAtlas = false);
  void SetImageEnabled(bool enabled);
  void Clear();

  Runtime::Sprite* sprite() const { return sprite_.Get(); }
  std::uint64_t spriteSerialId() const { return spriteSerialId_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "bundleName", bundleName);
    Runtime::Visit(v, "assetName", assetName);
    Runtime::Visit(v, "useAtlas", useAtlas);
    Runtime::Visit(v, "setNativeSize", setNativeSize);
  }

  std::string bundleName, assetName;
  bool useAtlas = true;
  // Doubles as a setting and a pending wish: the first successful answer applies it and resets it
  // to false.
  bool setNativeSize = false;

 private:
  Runtime::UI::Image* FindImage();
  ISpritePools& Pools() const;
  void Load();
  void UpdateRenderState();
  void ReleaseSprite();
  void OnAnswer(std::uint64_t serial, Runtime::Object* object, const std::string& bundle, const std::string& asset);
  LoadComplete loadComplete_;
  // True when the current load came from a script. It makes the answer enable the image, keeps
  // OnDisable from cancelling the load and lets Clear drop the names.
  bool isDynamicLoad_ = false;
  Runtime::Ref<Runtime::UI::Image> image_;
  Runtime::Ref<Runtime::Sprite> sprite_;
  // Zero when nothing is held or pending. Together with spriteLoaded_ it gives three states: idle
  // (0), pending (set, not loaded) and loaded (set and loaded).
  std::uint64_t spriteSerialId_ = 0;
  bool spriteLoaded_ = false;
};

// Puts a pooled sprite on the UI image or sprite renderer of the same object and can turn it
// against the camera each Update. It holds its sprite while enabled in asset bundle mode and gives
// it back on disable.
class SpriteAttach final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(SpriteAttach, Runtime::MonoBehaviour)
 public:
  SpriteAttach() = default;
  // The names are left out, so a copy finds its picture through the guid; names that a script gave
  // the source do not carry over.
  SpriteAttach(const SpriteAttach& other)
      : Runtime::MonoBehaviour(other), guid(other.guid), useAtlas(other.useAtlas), billBoard(other.billBoard) {}

  void LoadSprite(const std::string& bundle, const std::string& asset, bool atlas);
  Runtime::Sprite* sprite() const { return sprite_.Get(); }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "guid", guid);
    Runtime::Visit(v, "useAtlas", useAtlas);
    Runtime::Visit(v, "billBoard", billBoard);
  }

  std::string guid;
  bool useAtlas = false;
  bool billBoard = false;
  // Not visited as fields: they are filled from the guid on the first load, or by LoadSprite.
  std::string bundleName, assetName;

 private:
  ISpritePools& Pools() const;
  void Load();
  void UpdateRenderState();
  void ReleaseSprite();
  void OnAnswer(std::uint64_t serial, Runtime::Object* object, const std::string& bundle, const std::string& asset);
  Runtime::Ref<Runtime::Sprite> sprite_;
  // Cached from the main camera and looked up again whenever the reference is empty, for example
  // after that camera was destroyed.
  Runtime::Ref<Runtime::Transform> cameraTransform_;
  std::uint64_t spriteSerialId_ = 0;
  bool spriteLoaded_ = false;
};

// Shows a pooled texture on the UI raw image of the same object. Unlike the sprite components, it
// returns a loaded texture by name and uses the serial id just for the pending request.
class RawImageAttach final : public Runtime::Behaviour {
  RUNTIME_OBJECT(RawImageAttach, Runtime::Behaviour)
 public:
  using LoadComplete = std::function<void()>;
  RawImageAttach() = default;
  // The held texture, the serial id and the loaded names stay behind, so the copy never gives back
  // a texture it did not request.
  RawImageAttach(const RawImageAttach& other)
      : Runtime::Behaviour(other), guid(other.guid), bundleName(other.bundleName), assetName(other.assetName),
        isSyncLoad(other.isSyncLoad), isResolutionImageAdapter(other.isResolutionImageAdapter),
        isLimitScale(other.isLimitScale), setNativeSize(other.setNativeSize) {}

  void LoadTexture(const std::string& bundle, const std::string& asset, LoadComplete complete, bool nativeSize);
  void LoadTextureInId(int bundleNameId, int assetNameId, LoadComplete complete, bool nativeSize = false);
  void LoadTextureInIdV2(int bundleNameId, int assetNameId, bool nativeSize);
  void Clear();
  Runtime::Texture* texture() const { return texture_.Get(); }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "guid", guid);
    Runtime::Visit(v, "bundleName", bundleName);
    Runtime::Visit(v, "assetName", assetName);
    Runtime::Visit(v, "isSyncLoad", isSyncLoad);
    Runtime::Visit(v, "isResolutionImageAdapter", isResolutionImageAdapter);
    Runtime::Visit(v, "isLimitScale", isLimitScale);
  }

  std::string guid, bundleName, assetName;
  // Selects the request's priority, UIRenderSync instead of UIRawImage; the answer still comes
  // through the same callback.
  bool isSyncLoad = false;
  bool isResolutionImageAdapter = false;
  bool isLimitScale = false;
  bool setNativeSize = false;

 private:
  Runtime::UI::RawImage* FindRawImage();
  void Load();
  void UpdateRenderState();
  void ReleaseTexture();
  void OnAnswer(std::uint64_t serial, Runtime::Object* object, const std::string& bundle, const std::string& asset);
  LoadComplete loadComplete_;
  bool isDynamicLoad_ = false;
  Runtime::Ref<Runtime::UI::RawImage> rawImage_;
  Runtime::Ref<Runtime::Texture> texture_;
  // Nonzero just while a request is pending; OnAnswer resets it, on success as well as on failure.
  std::uint64_t textureSerialId_ = 0;
  // Tells ReleaseTexture that a texture has to go back to the pool. It is never true while
  // textureSerialId_ is set, since Load refuses to ask when a texture is held.
  bool textureLoaded_ = false;
  // The names the held or requested texture was loaded under: what is given
  // back, whatever a script wrote into bundleName and assetName since.
  std::string loadedBundle_, loadedAsset_;
};

void RegisterImageAttachComponents();

}  // namespace SrpEngine::WebGL
