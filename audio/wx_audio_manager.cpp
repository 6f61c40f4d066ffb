/*
 * Steps sound plays as small state machines from the manager's update. The manager picks an idle
 * player in the sound's group; the player borrows a context from the shared pool, waits until the
 * runtime reports it can play, starts it, and stops it on elapsed time or after the runtime's end
 * event. Stopping hands a short clip's context back to the pool, which destroys it once its
 * release time has passed. Runtime events only set flags on the context, and the player acts on
 * them in its next update.
 */
#include "audio/wx_audio_manager.h"

#include "core/object_pool.h"
#include "core/srp_time.h"
#include "runtime/clock.h"
#include "runtime/log.h"

namespace {

float FrameTime() {
  return SrpEngine::Modules::SRPTime::GetFrameTime();
}

// A play ends this long before the clip's end by elapsed frame time.
constexpr float kEndLead = 0.2f;
// Contexts of longer clips are not kept for reuse.
constexpr float kLongestKeptClip = 10.0f;

}  // namespace

// ---- WXAudioContext ----

std::unique_ptr<WXAudioContext> WXAudioContext::Create(WebGLAudioAssetItem* item, bool loop, float volume,
                                                       Platform::WxInnerAudioContextParam& param) {
  auto context = SrpEngine::ObjectPools::Acquire<WXAudioContext>();
  context->Initialize(item, loop, volume, param);
  return context;
}

// The pool passes the same param object for each context it creates, so the settings below are
// rewritten every time and do not carry over from the previous sound. Autoplay is off because the
// player starts the sound itself once the context is ready.
void WXAudioContext::Initialize(WebGLAudioAssetItem* item, bool loop_, float volume_,
                                Platform::WxInnerAudioContextParam& param) {
  audioAssetItem = item;
  param.src = item->GetWXSource();
  param.startTime = 0;
  param.autoplay = false;
  param.volume = volume_;
  param.loop = loop_;
  param.playbackRate = 1;
  param.needDownload = true;
  audioContext = Platform::WxRuntime::Current().CreateInnerAudioContext(param);
  // A destroyed context raises nothing, so the handlers never outlive this record's use of it.
  audioContext->OnCanplay([this] { OnCanPlay(); });
  // The handlers hold this record's address, which stays the same while its unique_ptr moves
  // between a player and the pool's lists.
  audioContext->OnEnded([this] { OnEnded(); });
}

// Readiness stays set until Clear, so a context reused from the pool can start without waiting for
// another event.
void WXAudioContext::OnCanPlay() {
  ready = true;
  if (audioContext) audioContext->OffCanplay();
}

void WXAudioContext::Play(bool loop_, float volume_) {
  if (playing) {
    Runtime::Debug::LogError(Runtime::Format("[WXAudioContext.Play]Audio is playing, should not repeat to start, {0}",
                                             audioAssetItem ? audioAssetItem->Source() : std::string()));
    return;
  }
  if (loop_ != loop) {
    loop = loop_;
    if (audioContext) audioContext->loop = loop_;
  }
  SetVolume(volume_);
  playing = true;
  if (audioContext) audioContext->Play();
}

void WXAudioContext::SetVolume(float v) {
  if (v == volume) return;
  volume = v;
  if (audioContext) audioContext->volume = v;
}

// The release time is set even if the end event has already cleared playing, so an idle context's
// life counts from when its player lets go of it, not from the end of the sound.
void WXAudioContext::Stop() {
  if (playing) {
    if (audioContext) audioContext->Stop();
    playing = false;
  }
  releaseTime = FrameTime() + CalcLifeTime();
}

// With a life time setting of 5, cache type 1 gives 12 * 5 = 60 and an unlisted type gives 5; type
// 2 takes four times a separate setting. A context without an item counts as type 0.
float WXAudioContext::CalcLifeTime() const {
  const AudioComponent& settings = AudioComponent::Instance();
  switch (audioAssetItem ? audioAssetItem->CacheType() : 0) {
    case 1:
      return 12.0f * settings.AudioAssetLifeTime();
    case 2:
      return 4.0f * settings.LongCachedAudioAssetLifeTime();
    default:
      return settings.AudioAssetLifeTime();
  }
}

void WXAudioContext::RecalReleaseTime() {
  releaseTime = FrameTime() + CalcLifeTime();
}

void WXAudioContext::Release() {
  if (audioContext) audioContext->Destroy();
  audioContext = nullptr;
}

// Only forgets the runtime context without destroying it, so Release has to come first, as in
// WXAudioPool::Destroy.
void WXAudioContext::Clear() {
  audioAssetItem = nullptr;
  audioContext = nullptr;
  volume = 0.0f;
  loop = false;
  playing = false;
  ready = false;
  releaseTime = 0.0f;
}

// ---- WXAudioPool ----

namespace {
// Spare idle lists for the process; a returned list is emptied.
Core::StackPool<WXAudioPool::ContextList>& ListPool() {
  // Allocated once and never deleted, so a pool shut down during static destruction can still
  // return its lists.
  static auto* pool = new Core::StackPool<WXAudioPool::ContextList>([](WXAudioPool::ContextList& list) {
    list.Clear();
  });
  return *pool;
}
}  // namespace

std::unique_ptr<WXAudioPool::ContextList> WXAudioPool::TakeList() {
  return ListPool().Get();
}

void WXAudioPool::ReturnList(std::unique_ptr<ContextList> list) {
  ListPool().Release(std::move(list));
}

void WXAudioPool::Destroy(std::unique_ptr<WXAudioContext> context) {
  if (!context) return;
  context->Release();
  SrpEngine::ObjectPools::Release(std::move(context));
}

// A reused context ignores the loop and volume given here; WXAudioContext::Play applies them when
// the player starts. Lists are filled at the back and taken from the front, so the context idle
// longest goes first.
std::unique_ptr<WXAudioContext> WXAudioPool::GetAudioContext(WebGLAudioAssetItem* item, bool loop, float volume) {
  if (auto it = audioContexts.find(item); it != audioContexts.end() && it->second->Count() > 0) {
    ContextList& list = *it->second;
    std::unique_ptr<WXAudioContext> context = std::move(list.First()->Value());
    list.RemoveFirst();
    --audioContextCount;
    return context;
  }
  return WXAudioContext::Create(item, loop, volume, audioContextParam);
}

void WXAudioPool::ReleaseAudioContext(std::unique_ptr<WXAudioContext> context) {
  if (!context) return;
  if (!context->Ready()) {
    Destroy(std::move(context));
    return;
  }
  std::unique_ptr<ContextList>& list = audioContexts[context->AudioAssetItem()];
  if (!list) list = TakeList();
  list->AddLast(std::move(context));
  ++audioContextCount;
}

void WXAudioPool::Update() {
  const float now = FrameTime();
  // Limits the sweep to one per interval: after a sweep at time 20 with an interval of 5, the next
  // runs on the first update past 25.
  if (now <= nextReleaseTime) return;
  nextReleaseTime = now + AudioComponent::Instance().AudioAssetReleaseInterval();
  cachedToRemoveLinkedList.clear();
  for (auto& [item, list] : audioContexts) {
    for (ContextList::Node* node = list->First(); node;) {
      // Read before the node may be removed, since a removed node can no longer lead to the next
      // one.
      ContextList::Node* next = node->Next();
      WXAudioContext& context = *node->Value();
      if (context.CanRelease() && context.IsOverdue(now)) {
        Destroy(std::move(node->Value()));
        list->Remove(node);
        --audioContextCount;
      }
      node = next;
    }
    if (list->Count() == 0) cachedToRemoveLinkedList.push_back(item);
  }
  // Empty lists are dropped after the sweep because erasing a map entry while the loop stands on
  // it would invalidate the iterator.
  for (WebGLAudioAssetItem* item : cachedToRemoveLinkedList) {
    auto it = audioContexts.find(item);
    ReturnList(std::move(it->second));
    audioContexts.erase(it);
  }
  cachedToRemoveLinkedList.clear();
}

void WXAudioPool::Shutdown() {
  for (auto& [item, list] : audioContexts) {
    for (ContextList::Node* node = list->First(); node; node = node->Next()) Destroy(std::move(node->Value()));
    ReturnList(std::move(list));
  }
  audioContexts.clear();
  cachedToRemoveLinkedList.clear();
  audioContextCount = 0;
}

// ---- WXAudioPlayer ----

void WXAudioPlayer::Play(WebGLAudioAssetItem* item, bool loop_, float volume_, PlayAudioBegin begin,
                         PlayAudioEnd end) {
  idle = false;
  audioAssetItem = item;
  loop = loop_;
  volume = volume_;
  onPlayBegin = std::move(begin);
  onPlayEnd = std::move(end);
  waitLoadAudioTime = 0.0f;
  curPlayingTime = 0.0f;
  // The first id is 1, which leaves 0 free to mean no play.
  audioID = ++s_nextAudioID;
  audioContext = audioPool->GetAudioContext(item, loop_, volume_);
}

// Moves through waiting, playing and ended, one decision per call. A missing context or a wait
// past the timeout stops the play, and the end callback then fires although the begin callback
// never did.
void WXAudioPlayer::Update() {
  if (idle) return;
  if (!audioContext) {
    Stop(false);
    return;
  }
  if (!audioContext->Ready()) {
    waitLoadAudioTime += Runtime::Time::deltaTime();
    if (waitLoadAudioTime > waitLoadTimeout) Stop(false);
    return;
  }
  if (audioContext->Playing()) {
    if (loop) return;
    curPlayingTime += Runtime::Time::deltaTime();
    // A 3 s clip stops once about 2.8 s have been counted; looping sounds returned above and run
    // until stopped.
    if (audioAssetItem->ClipLength() <= curPlayingTime + kEndLead) Stop(false);
    return;
  }
  if (!started) {
    Start();
  } else {
    Stop(false);  // the runtime reported its end
  }
}

void WXAudioPlayer::Start() {
  started = true;
  waitLoadAudioTime = 0.0f;
  curPlayingTime = 0.0f;
  audioContext->Play(loop, volume);
  if (onPlayBegin) onPlayBegin(audioID);
}

// Stops the context first, which sets its release time, then gives it up. A second call finds
// audioID 0 and notifies nobody.
void WXAudioPlayer::Stop(bool shutdown) {
  if (audioContext) {
    audioContext->Stop();
    // A clip of exactly 10 s is still kept for reuse.
    if (audioAssetItem && audioAssetItem->ClipLength() > kLongestKeptClip) {
      WXAudioPool::Destroy(std::move(audioContext));
    } else {
      audioPool->ReleaseAudioContext(std::move(audioContext));
    }
    audioContext.reset();
  }
  const std::int32_t endedID = audioID;
  PlayAudioEnd end = std::move(onPlayEnd);
  audioAssetItem = nullptr;
  idle = true;
  loop = false;
  volume = 0.0f;
  started = false;
  waitLoadAudioTime = 0.0f;
  curPlayingTime = 0.0f;
  audioID = 0;
  onPlayBegin = nullptr;
  onPlayEnd = nullptr;
  // Last, so a notification that plays again finds the player idle.
  if (endedID != 0 && end && !shutdown) end(endedID);
}

void WXAudioPlayer::SetVolume(float v) {
  if (v == volume) return;
  volume = v;
  if (audioContext) audioContext->SetVolume(v);
}

// ---- WXAudioManager ----

void WXAudioManager::Initialize(Runtime::Transform*, const std::map<std::string, std::int32_t>& groupAudioPlayerCounts,
                                std::int32_t) {
  // The players keep a raw pointer to this pool, so it is made before them.
  audioPool = std::make_unique<WXAudioPool>();
  for (const auto& [group, count] : groupAudioPlayerCounts) {
    auto& players = groupAudioPlayers.Add(group);
    for (std::int32_t i = 0; i < count; ++i) players.push_back(std::make_unique<WXAudioPlayer>(audioPool.get()));
  }
}

void WXAudioManager::Update() {
  if (audioPool) audioPool->Update();
  groupAudioPlayers.UpdateAll();
}

// Counts the idle contexts kept in the pool, not those held by players.
int WXAudioManager::GetAudioClipCount() const {
  return audioPool ? audioPool->GetAudioClipCount() : 0;
}

int WXAudioManager::PlayAudio(WebGLAudioAssetItem* item, bool loop, float volume, const PlayAudioBegin& onPlayBegin,
                              const PlayAudioEnd& onPlayEnd) {
  // Every refusal returns 0: no item, no group, the sound already busy, or no idle player.
  if (!item) return 0;
  auto* players = groupAudioPlayers.FindForPlay(*item, "WXAudioManager");
  if (!players) return 0;
  // A sound already playing in its group is not started again.
  for (auto& player : *players)
    if (!player->Idle() && player->CheckSameAudio(item->ConfigId())) return 0;
  WXAudioPlayer* player = groupAudioPlayers.FirstIdle(*players, *item, "WXAudioManager");
  if (!player) return 0;
  player->Play(item, loop, volume, onPlayBegin, onPlayEnd);
  return player->AudioID();
}

void WXAudioManager::StopAudio(std::int32_t audioID) {
  groupAudioPlayers.StopAudio(audioID);
}

void WXAudioManager::StopGroupAudio(const std::string& groupName) {
  groupAudioPlayers.ForEachBusy(groupName, [](WXAudioPlayer& player) { player.Stop(false); });
}

void WXAudioManager::SetGroupVolume(const std::string& groupName, float volume) {
  groupAudioPlayers.ForEachBusy(groupName, [volume](WXAudioPlayer& player) {
    if (player.Volume() != volume) player.SetVolume(volume);
  });
}

void WXAudioManager::Shutdown() {
  // Players stop first because stopping can hand contexts back to the pool, which then destroys
  // all it holds.
  groupAudioPlayers.StopAllAndClear(true);
  if (audioPool) audioPool->Shutdown();
}
