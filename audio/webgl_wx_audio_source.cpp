/*
 * Plays one audio definition whenever the component is enabled, after loading it by bundle and
 * asset name. OnEnable starts the load, a static callback shared by all instances receives the
 * result and plays it, and OnDisable or OnDestroy gives the load back. Two task ids carry the
 * state: one for a load in progress, one for a finished load still held.
 */
#include "audio/webgl_wx_audio_source.h"

#include "assets/pools/asset_load_pools.h"
#include "audio/audio_manager.h"
#include "runtime/log.h"

using SrpEngine::WebGL::AssetLoadPools;
using SrpEngine::WebGL::LoadAssetCallback;
using SrpEngine::WebGL::LoadPriority;
using SrpEngine::WebGL::WebGLRes;

// The task ids and audioItem are left out on purpose: a copy sharing them would cancel or release
// a load that the other component owns.
WebGLWXAudioSource::WebGLWXAudioSource(const WebGLWXAudioSource& other)
    : Runtime::MonoBehaviour(other),
      path(other.path),
      bundleName(other.bundleName),
      assetName(other.assetName),
      isLoop(other.isLoop),
      startTime(other.startTime),
      endTime(other.endTime),
      stopAudioOnDisable(other.stopAudioOnDisable),
      audioID(other.audioID) {}

std::shared_ptr<LoadAssetCallback>& WebGLWXAudioSource::SharedDelegate() {
  static std::shared_ptr<LoadAssetCallback> shared;
  return shared;
}

const std::shared_ptr<LoadAssetCallback>& WebGLWXAudioSource::LoadAudioDelegate() { return SharedDelegate(); }

void WebGLWXAudioSource::OnEnable() {
  // Runs before the name check, so even a component without names silences what is playing.
  Vantor::AudioManager::StopAll();
  // Refused only when both names are empty; with just one missing the load is still tried.
  if (bundleName.empty() && assetName.empty()) {
    const Runtime::GameObject* go = gameObject();
    Runtime::Debug::LogError(std::string(" AssetBundleName AssetName is null") + (go ? go->name() : std::string()) +
                             " AssetName:" + assetName + "AssetBundleName:" + bundleName);
    return;
  }
  if (!SharedDelegate()) SharedDelegate() = std::make_shared<LoadAssetCallback>(&StaticLoadAudioAssetResult);
  if (loadingAudioAssetTaskId != 0) return;
  // Stored before the call, because an answer arriving inside it sets this id back to 0. Assigning
  // it afterwards would mark a finished load as pending and block the next OnEnable.
  loadingAudioAssetTaskId = WebGLRes::ApplyForSerialId();
  // The answer may come inside the call, for a definition already pooled.
  AssetLoadPools::LoadAsset(loadingAudioAssetTaskId, bundleName, assetName, Vantor::AudioItem::StaticType(),
                            LoadPriority::High, *SharedDelegate(), std::any(Runtime::Ref<WebGLWXAudioSource>(this)));
}

void WebGLWXAudioSource::StaticLoadAudioAssetResult(std::uint64_t serialId, const std::string& bundleName,
                                                    const std::string& assetName, Runtime::Object* asset,
                                                    const std::any& userData) {
  // The pointer form of any_cast gives null on a type mismatch instead of throwing.
  const auto* handle = std::any_cast<Runtime::Ref<WebGLWXAudioSource>>(&userData);
  WebGLWXAudioSource* self = handle ? handle->Get() : nullptr;
  if (!self) {
    Runtime::Debug::LogError(
        Runtime::Format("StaticLoadAudioAssetResult not attachObjectAudioPlay {0}, {1}", bundleName, assetName));
    // Nobody will give this reference back later (nothing is held for a
    // failed load, and the release then does nothing).
    AssetLoadPools::ReleaseAsset(serialId);
    return;
  }
  self->loadingAudioAssetTaskId = 0;
  // Moving the id from loading to loaded makes CancelLoadAudioAsset release the asset instead of
  // cancelling the load.
  self->loadedAudioAssetTaskId = serialId;
  // Null for a failed load or another asset type; nothing plays then, but the id is still released
  // later.
  self->audioItem.Reset(dynamic_cast<Vantor::AudioItem*>(asset));
  if (Vantor::AudioItem* item = self->audioItem.Get()) Vantor::AudioManager::PlayAndForget(item, Runtime::Vector3(0.0f));
}

// Each id is zeroed once handled, so OnDestroy following OnDisable does not give the same load
// back twice.
void WebGLWXAudioSource::CancelLoadAudioAsset() {
  if (loadingAudioAssetTaskId != 0) {
    AssetLoadPools::CancleLoadAsset(loadingAudioAssetTaskId);
    loadingAudioAssetTaskId = 0;
  }
  if (loadedAudioAssetTaskId != 0) {
    AssetLoadPools::ReleaseAsset(loadedAudioAssetTaskId);
    loadedAudioAssetTaskId = 0;
  }
}

void WebGLWXAudioSource::OnDisable() { CancelLoadAudioAsset(); }

void WebGLWXAudioSource::OnDestroy() {
  CancelLoadAudioAsset();
  // Drops the callback shared by all instances; the next OnEnable that gets past the name check
  // makes it again.
  SharedDelegate().reset();
  audioItem.Reset();
}

// Visits the settings only, the same fields the copy constructor takes over.
void WebGLWXAudioSource::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "path", path);
  Runtime::Visit(v, "bundleName", bundleName);
  Runtime::Visit(v, "assetName", assetName);
  Runtime::Visit(v, "isLoop", isLoop);
  Runtime::Visit(v, "startTime", startTime);
  Runtime::Visit(v, "endTime", endTime);
  Runtime::Visit(v, "stopAudioOnDisable", stopAudioOnDisable);
  Runtime::Visit(v, "audioID", audioID);
}
