/*
 * Plays sounds that must first be downloaded, by having players poll a shared cache every frame.
 * PlayAudio only reserves an idle player; the player's Update then asks the pool for the sound,
 * which queues a download on a miss and hands out a counted reference on a hit. The pool's Update
 * collects finished downloads, starts queued ones and evicts expired sounds. Item records are held
 * as raw pointers throughout, so they must outlive their use by pool and players.
 */
#include "audio/webgl_audio_manager.h"

#include <stdexcept>

#include "assets/download/webgl_update_url.h"
#include "core/srp_time.h"
#include "runtime/clock.h"
#include "runtime/log.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace {

float FrameTime() {
  return SrpEngine::Modules::SRPTime::GetFrameTime();
}

// Positions below this count as an unknown clip length.
constexpr float kNoLength = 0.000001f;

// Every "/StreamingAssets", then every "/Mobile", taken out.
std::string AudioBaseUrl(std::string url) {
  // The search resumes where the cut was made, so repeats go too. "base/StreamingAssets/Mobile/v1"
  // becomes "base/Mobile/v1" after the first pass and "base/v1" after the second.
  for (const std::string_view cut : {std::string_view("/StreamingAssets"), std::string_view("/Mobile")}) {
    for (std::size_t at = url.find(cut); at != std::string::npos; at = url.find(cut, at)) url.erase(at, cut.size());
  }
  return url;
}

}  // namespace

// ---- WebGLAudioAsset ----

std::unique_ptr<WebGLAudioAsset> WebGLAudioAsset::Create(WebGLAudioAssetItem* audioAssetItem,
                                                         Runtime::AudioClip* clip) {
  if (!clip) throw std::invalid_argument("Audio clip is null.");
  auto asset = SrpEngine::ObjectPools::Acquire<WebGLAudioAsset>();
  asset->audioAssetItem = audioAssetItem;
  asset->audioClip.Reset(clip);
  asset->referenceCount = 0;
  // Needs audioAssetItem set above, since the life time depends on its cache type. The count
  // starts at zero and the clock runs at once, so a sound that no player claims can still expire.
  asset->releaseTime = FrameTime() + asset->CalcLifeTime();
  return asset;
}

// Only the step from 1 to 0 restarts the life time; going from 3 to 2 leaves releaseTime alone, as
// the sound is still in use.
void WebGLAudioAsset::RemoveReference() {
  const std::int32_t before = referenceCount--;
  if (before == 1) releaseTime = FrameTime() + CalcLifeTime();
  if (referenceCount < 0)
    Runtime::Debug::LogError(Runtime::Format("WebGL audio asset '{0}' reference count is less than 0.",
                                             audioAssetItem ? audioAssetItem->Source() : std::string()));
}

void WebGLAudioAsset::RecalReleaseTime() {
  releaseTime = FrameTime() + CalcLifeTime();
}

// A missing item counts as type 0. With a long life time of 60, type 1 gives 60 and type 2 gives
// 240.
float WebGLAudioAsset::CalcLifeTime() const {
  const AudioComponent& settings = AudioComponent::Instance();
  switch (audioAssetItem ? audioAssetItem->CacheType() : 0) {
    case 1:
      return settings.LongCachedAudioAssetLifeTime();
    case 2:
      return 4.0f * settings.LongCachedAudioAssetLifeTime();
    default:
      return settings.AudioAssetLifeTime();
  }
}

void WebGLAudioAsset::Release() {
  if (Runtime::AudioClip* clip = audioClip.Get()) {
    clip->UnloadAudioData();
    Runtime::Object::Destroy(clip);
  }
  audioClip.Reset();
}

// Only forgets the clip. Release has to come first, or the clip is left neither unloaded nor
// destroyed.
void WebGLAudioAsset::Clear() {
  audioAssetItem = nullptr;
  audioClip.Reset();
  referenceCount = 0;
  releaseTime = 0.0f;
}

// ---- WebGLAudioLoader ----

void WebGLAudioLoader::LoadAudioClip(bool useUrl1, const std::string& baseUrl, WebGLAudioAssetItem* item) {
  audioAssetItem = item;
  url = useUrl1 ? item->GetDownloadUrl1(baseUrl) : item->GetDownloadUrl2(baseUrl);
  const AudioComponent& settings = AudioComponent::Instance();
  Runtime::AudioClipDownloadSettings limits;
  limits.maxBodyBytes = settings.AudioDownloadMaxBytes();
  limits.timeoutSeconds = settings.AudioDownloadTimeoutSeconds();
  // A non-null request is what makes IsWorking true, so from here the pool gives this loader
  // nothing else until Clear.
  audioRequest = Runtime::AudioClipDownload::Start(url, Runtime::HttpClient::Main(), limits, nullptr);
}

void WebGLAudioLoader::Update() {
  if (!audioRequest || !audioRequest->IsDone() || isDone) return;
  if (Runtime::AudioClip* clip = audioRequest->clip()) {
    audipClip.Reset(clip);
  } else {
    Runtime::Debug::LogError(
        Runtime::Format("Download audio clip failure, url = {0}, error = {1}", url, audioRequest->error()));
  }
  // Set on failure as well; the pool tells the two apart by whether AudioClip() is null.
  isDone = true;
}

// Makes the loader idle again. It drops the clip handle without destroying the clip, which by then
// belongs to the cached asset.
void WebGLAudioLoader::Clear() {
  audioRequest.reset();  // aborts an unfinished transfer
  url.clear();
  audioAssetItem = nullptr;
  audipClip.Reset();
  isDone = false;
}

// ---- WebGLAudioPool ----

WebGLAudioPool::WebGLAudioPool(std::int32_t audioLoaderCount) {
  // With a count of zero or less there are no loaders, and requested sounds stay in the queue.
  for (std::int32_t i = 0; i < audioLoaderCount; ++i) audioLoaders.push_back(std::make_unique<WebGLAudioLoader>());
}

const std::string& WebGLAudioPool::AudioUpdateUrl1() {
  // An update URL not known yet is looked up again on the next use.
  if (!audioUpdateUrl1 && !WebGLUpdateUrl::UpdateUrl1().empty())
    audioUpdateUrl1 = AudioBaseUrl(WebGLUpdateUrl::UpdateUrl1());
  // A static empty string, so the returned reference stays valid when no URL is known.
  static const std::string kNone;
  return audioUpdateUrl1 ? *audioUpdateUrl1 : kNone;
}

const std::string& WebGLAudioPool::AudioUpdateUrl2() {
  if (!audioUpdateUrl2 && !WebGLUpdateUrl::UpdateUrl2().empty())
    audioUpdateUrl2 = AudioBaseUrl(WebGLUpdateUrl::UpdateUrl2());
  static const std::string kNone;
  return audioUpdateUrl2 ? *audioUpdateUrl2 : kNone;
}

// The parity of the failure count picks the server: 0 failures use the first URL, 1 the second, 2
// the first again. Without a second URL the first is used whatever the count.
bool WebGLAudioPool::UseUrl1() {
  return AudioUpdateUrl2().empty() || loadAudioClipFailedCount % 2 == 0;
}

std::string WebGLAudioPool::GetAudioClipUrl(const std::string&) {
  return UseUrl1() ? AudioUpdateUrl1() : AudioUpdateUrl2();
}

// A hit must be paired with one ReleaseAudioAsset call, or the sound can never be evicted.
WebGLAudioAsset* WebGLAudioPool::TryGetAudioAsset(WebGLAudioAssetItem* item) {
  if (auto it = audioAssets.find(item); it != audioAssets.end()) {
    it->second->AddReference();
    return it->second.get();
  }
  // The set covers both waiting and downloading items, and an entry leaves it when its loader
  // finishes. After a failed download the next request therefore queues the item again.
  if (loadingAudioAssetItems.insert(item).second) waitToLoadAudioItems.push_back(item);
  return nullptr;
}

// Takes no reference, so the result may be evicted by a later Update. The const_cast only matches
// the map's key type.
const WebGLAudioAsset* WebGLAudioPool::FindCached(const WebGLAudioAssetItem* item) const {
  auto it = audioAssets.find(const_cast<WebGLAudioAssetItem*>(item));
  return it == audioAssets.end() ? nullptr : it->second.get();
}

void WebGLAudioPool::Update() {
  // Failures in one frame count once. Two loaders failing together move the count from 0 to 1,
  // which switches URL; counting both would give 2 and stay on the failing one.
  bool failed = false;
  for (auto& loader : audioLoaders) {
    if (!loader->IsWorking()) continue;
    loader->Update();
    if (!loader->IsDone()) continue;
    WebGLAudioAssetItem* item = loader->AudioAssetItem();
    if (Runtime::AudioClip* clip = loader->AudioClip()) {
      audioAssets[item] = WebGLAudioAsset::Create(item, clip);
      totalCachedAudioAssetSize += item->AssetSize();
    } else {
      failed = true;
    }
    // Comes after the clip is handed to the cache and the item is copied to a local, because Clear
    // resets both. The freed loader can take a queued item in the same frame.
    loader->Clear();
    loadingAudioAssetItems.erase(item);
  }
  if (failed) ++loadAudioClipFailedCount;

  if (!waitToLoadAudioItems.empty() && !audioLoaders.empty()) {
    for (auto& loader : audioLoaders) {
      if (waitToLoadAudioItems.empty()) break;
      if (loader->IsWorking()) continue;
      WebGLAudioAssetItem* item = waitToLoadAudioItems.front();
      waitToLoadAudioItems.pop_front();
      const bool useUrl1 = UseUrl1();
      loader->LoadAudioClip(useUrl1, useUrl1 ? AudioUpdateUrl1() : AudioUpdateUrl2(), item);
    }
  }

  const float now = FrameTime();
  // Limits eviction to one pass per release interval.
  if (now <= nextReleaseTime) return;
  const AudioComponent& settings = AudioComponent::Instance();
  nextReleaseTime = now + settings.AudioAssetReleaseInterval();
  // Measured once, before anything is released. A pass that starts over budget drops every overdue
  // unreferenced sound, not just enough to get below the limit. Type 0 sounds go when overdue
  // whatever the budget.
  const bool overBudget = totalCachedAudioAssetSize >= settings.CachedAudioAssetSize();
  cachedToReleaseAudios.clear();
  // Collects first and erases afterwards, since erasing inside this loop would invalidate its
  // iterator.
  for (auto& [item, asset] : audioAssets) {
    if (asset->CanRelease() && asset->IsOverdue(now) && (item->CacheType() == 0 || overBudget))
      cachedToReleaseAudios.push_back(item);
  }
  for (WebGLAudioAssetItem* item : cachedToReleaseAudios) {
    auto it = audioAssets.find(item);
    // Moved out before the erase, which would otherwise destroy the record before its clip is
    // released.
    std::unique_ptr<WebGLAudioAsset> asset = std::move(it->second);
    audioAssets.erase(it);
    totalCachedAudioAssetSize -= item->AssetSize();
    asset->Release();
    SrpEngine::ObjectPools::Release(std::move(asset));
  }
  cachedToReleaseAudios.clear();
}

// Destroys clips regardless of their reference counts, so players must have let go first. A second
// call, such as the destructor's, finds empty containers.
void WebGLAudioPool::Shutdown() {
  for (auto& [item, asset] : audioAssets) {
    asset->Release();
    SrpEngine::ObjectPools::Release(std::move(asset));
  }
  audioAssets.clear();
  totalCachedAudioAssetSize = 0;
  cachedToReleaseAudios.clear();
  waitToLoadAudioItems.clear();
  loadingAudioAssetItems.clear();
  for (auto& loader : audioLoaders) loader->Clear();
  audioLoaders.clear();
}

// ---- WebGLAudioPlayer ----

WebGLAudioPlayer::WebGLAudioPlayer(WebGLAudioPool* pool, Runtime::AudioSource* source)
    : audioPool(pool), audioSource(source) {}

// Only arms the player; sound and onPlayBegin wait until Update obtains the clip. The player must
// be idle, because an asset still held would not be given back here. Ids start at 1, leaving 0 for
// no play.
void WebGLAudioPlayer::Play(WebGLAudioAssetItem* item, bool loop_, float volume_, PlayAudioBegin begin,
                            PlayAudioEnd end) {
  idle = false;
  audioAssetItem = item;
  loop = loop_;
  volume = volume_;
  onPlayBegin = std::move(begin);
  onPlayEnd = std::move(end);
  playTime = 0.0f;
  audioLength = 0.0f;
  waitLoadAudioTime = 0.0f;
  audioID = ++s_nextAudioID;
}

void WebGLAudioPlayer::Update() {
  if (idle) return;
  if (audioAsset) {
    // Looping plays run until something stops them.
    if (loop) return;
    playTime += Runtime::Time::deltaTime();
    // The length is read again each frame until the clip reports one; until then the play cannot
    // end by time.
    if (audioLength <= kNoLength) {
      Runtime::AudioSource* source = audioSource.Get();
      Runtime::AudioClip* clip = source ? source->clip() : nullptr;
      audioLength = clip ? clip->length() : 0.0f;
    }
    if (audioLength > kNoLength && audioLength <= playTime) Stop(false);
    return;
  }
  // Asked every frame until it succeeds. The reference gained here is the one Stop gives back.
  audioAsset = audioPool->TryGetAudioAsset(audioAssetItem);
  if (audioAsset) {
    Start();
    return;
  }
  waitLoadAudioTime += Runtime::Time::deltaTime();
  // Giving up still calls onPlayEnd, though onPlayBegin never ran. The download itself goes on and
  // may fill the cache.
  if (waitLoadAudioTime > waitLoadTimeout) Stop(false);
}

void WebGLAudioPlayer::Start() {
  playTime = 0.0f;
  audioLength = 0.0f;
  waitLoadAudioTime = 0.0f;
  if (Runtime::AudioSource* source = audioSource.Get()) {
    source->SetClip(audioAsset->AudioClip());
    source->SetLoop(loop);
    source->SetVolume(volume);
    source->Play();
  }
  if (onPlayBegin) onPlayBegin(audioID);
}

void WebGLAudioPlayer::Stop(bool shutdown) {
  if (Runtime::AudioSource* source = audioSource.Get()) {
    source->Stop();
    // The source lets go of the clip before the reference is returned, since the pool may destroy
    // an unreferenced clip.
    source->SetClip(nullptr);
  }
  if (audioAsset) {
    audioPool->ReleaseAudioAsset(audioAsset);
    audioAsset = nullptr;
  }
  // The id and callback are saved because the reset below wipes them. Stopping an idle player
  // yields id 0 and notifies nobody.
  const std::int32_t endedID = audioID;
  PlayAudioEnd end = std::move(onPlayEnd);
  audioAssetItem = nullptr;
  idle = true;
  loop = false;
  audioLength = 0.0f;
  waitLoadAudioTime = 0.0f;
  volume = 0.0f;
  playTime = 0.0f;
  audioID = 0;
  onPlayBegin = nullptr;
  onPlayEnd = nullptr;
  // Last, so a notification that plays again finds the player idle.
  if (endedID != 0 && end && !shutdown) end(endedID);
}

// While the clip is still loading, the value is kept and Start applies it again.
void WebGLAudioPlayer::SetVolume(float v) {
  if (v == volume) return;
  volume = v;
  if (Runtime::AudioSource* source = audioSource.Get()) source->SetVolume(v);
}

// ---- WebglAudioManager ----

namespace {
std::unique_ptr<WebglAudioManager>& InstanceSlot() {
  static auto* slot = new std::unique_ptr<WebglAudioManager>();
  return *slot;
}
// Keeps the last manager shut down; the next one moved in destroys it.
std::unique_ptr<WebglAudioManager>& ForgottenSlot() {
  static auto* slot = new std::unique_ptr<WebglAudioManager>();
  return *slot;
}
}  // namespace

WebglAudioManager::~WebglAudioManager() = default;

WebglAudioManager& WebglAudioManager::Instance() {
  auto& slot = InstanceSlot();
  if (!slot) slot = std::make_unique<WebglAudioManager>();
  return *slot;
}

void WebglAudioManager::Initialize(Runtime::Transform* audioSourceParent,
                                   const std::map<std::string, std::int32_t>& groupAudioPlayerCounts,
                                   std::int32_t audioLoaderCount) {
  // Made before the players, which keep a raw pointer to it.
  audioPool = std::make_unique<WebGLAudioPool>(audioLoaderCount);
  for (const auto& [group, count] : groupAudioPlayerCounts) {
    auto& players = groupAudioPlayers.Add(group);
    for (std::int32_t i = 0; i < count; ++i) {
      Runtime::GameObject* object = Runtime::GameObject::Create(Runtime::Format("AudioSource-{0}-{1}", group, i));
      auto* source = object->AddComponent<Runtime::AudioSource>();
      if (audioSourceParent) object->transform()->SetParent(audioSourceParent, false);
      players.push_back(std::make_unique<WebGLAudioPlayer>(audioPool.get(), source));
    }
  }
}

void WebglAudioManager::Update() {
  // The pool goes first, so a download collected this frame can start playing in the same frame.
  if (audioPool) audioPool->Update();
  groupAudioPlayers.UpdateAll();
}

int WebglAudioManager::GetAudioClipCount() const {
  return audioPool ? audioPool->GetAudioClipCount() : 0;
}

// Returns 0 when there is no item, no player list or no idle player. Otherwise the id comes back
// at once, before the sound has loaded.
int WebglAudioManager::PlayAudio(WebGLAudioAssetItem* item, bool loop, float volume,
                                 const PlayAudioBegin& onPlayBegin, const PlayAudioEnd& onPlayEnd) {
  if (!item) return 0;
  auto* players = groupAudioPlayers.FindForPlay(*item, "WebglAudioManager");
  if (!players) return 0;
  WebGLAudioPlayer* player = groupAudioPlayers.FirstIdle(*players, *item, "WebglAudioManager");
  if (!player) return 0;
  player->Play(item, loop, volume, onPlayBegin, onPlayEnd);
  return player->AudioID();
}

void WebglAudioManager::StopAudio(std::int32_t audioID) {
  groupAudioPlayers.StopAudio(audioID);
}

void WebglAudioManager::StopGroupAudio(const std::string& groupName) {
  groupAudioPlayers.ForEachBusy(groupName, [](WebGLAudioPlayer& player) { player.Stop(false); });
}

void WebglAudioManager::SetGroupVolume(const std::string& groupName, float volume) {
  groupAudioPlayers.ForEachBusy(groupName, [volume](WebGLAudioPlayer& player) { player.SetVolume(volume); });
}

// Players stop first, without end callbacks, because they hold references to assets the pool then
// destroys. The next Instance call makes a fresh manager.
void WebglAudioManager::Shutdown() {
  groupAudioPlayers.StopAllAndClear(true);
  if (audioPool) audioPool->Shutdown();
  // Forgotten, not destroyed: the caller may still be inside this object.
  if (InstanceSlot().get() == this) ForgottenSlot() = std::move(InstanceSlot());
}
