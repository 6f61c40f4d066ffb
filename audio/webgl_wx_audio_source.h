// A scene component that plays one sound definition when its object becomes
// active: it silences every sound of the sound manager, loads the definition
// by bundle and asset name through AssetLoadPools (priority High) and hands
// it to AudioManager::PlayAndForget at the world origin when it arrives. It
// keeps the reference the load gave it and gives it back when it is disabled
// or destroyed; the sound it started plays on. Every enable loads afresh
// under a new serial id, so switching the object off and on replays the
// sound. An answer that finds its component gone is logged and its reference
// given back at once. Main thread only.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "assets/load_types.h"
#include "audio/audio_item.h"
#include "runtime/scene/component.h"

class WebGLWXAudioSource final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(WebGLWXAudioSource, Runtime::MonoBehaviour)
 public:
  WebGLWXAudioSource() = default;
  // Copies the stored fields; the copy holds no load.
  WebGLWXAudioSource(const WebGLWXAudioSource& other);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Cancels a pending load and gives back a held reference.
  void CancelLoadAudioAsset();
  void VisitFields(Runtime::FieldVisitor& v) override;

  // The one completion shared by every instance (made on the first enable
  // after none exists); the user data is the component's handle.
  static const std::shared_ptr<SrpEngine::WebGL::LoadAssetCallback>& LoadAudioDelegate();
  static void StaticLoadAudioAssetResult(std::uint64_t serialId, const std::string& bundleName,
                                         const std::string& assetName, Runtime::Object* asset,
                                         const std::any& userData);

  // Stored.
  std::string path;
  std::string bundleName;
  std::string assetName;
  bool isLoop = false;
  float startTime = 0.0f;
  float endTime = 0.0f;
  bool stopAudioOnDisable = true;
  std::int32_t audioID = 0;

  // Run-time state.
  std::uint64_t loadingAudioAssetTaskId = 0;  // pending load; 0: none
  std::uint64_t loadedAudioAssetTaskId = 0;   // held reference; 0: none
  Runtime::Ref<Vantor::AudioItem> audioItem;

 private:
  static std::shared_ptr<SrpEngine::WebGL::LoadAssetCallback>& SharedDelegate();
};
