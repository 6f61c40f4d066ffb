/*
 * Starts fire-and-forget sounds and looks after them until they fall silent. PlayAndForget adds a
 * controller to the list, and Update later finishes and drops it, which ends this manager's part
 * in the play.
 */
#include "audio/audio_manager.h"

#include "runtime/scene/transform.h"

namespace Vantor {

void AudioManager::Awake() { EnsurePool(); }

// Does nothing once a pool exists, so Awake and PlayAndForget can both call it, whichever comes
// first.
void AudioManager::EnsurePool() {
  if (sourcePool_) return;
  Runtime::GameObject* cache = Runtime::GameObject::Create(kPoolName);
  cache->transform()->SetParent(transform(), false);
  sourcePool_ = std::make_shared<AudioSourcePool>(transform(), cache->transform());
}

void AudioManager::PlayAndForget(AudioItem* item, const Runtime::Vector3& position) {
  AudioManager* manager = Instance();
  if (!manager || !item) return;
  manager->EnsurePool();
  AudioController* controller = item->Play(manager->sourcePool_);
  // Needs no null check, since a refused play returns the dummy. The position is set before the
  // start so that the sound begins in the right place.
  controller->SetPosition(position);
  controller->Play();
  manager->controllers_.emplace_back(controller);
}

void AudioManager::StopAll() {
  if (AudioManager* manager = Instance()) manager->StopAllControllers();
}

void AudioManager::StopAllControllers() {
  // By index: a stop never adds a controller, but the list may grow meanwhile.
  for (std::size_t i = 0; i < controllers_.size(); ++i) {
    if (AudioController* controller = controllers_[i].Get()) controller->Stop();
  }
}

bool AudioManager::AnyPlaying() const {
  for (const auto& c : controllers_)
    if (c && c->IsPlaying()) return true;
  return false;
}

void AudioManager::Update() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < controllers_.size(); ++i) {
    AudioController* controller = controllers_[i].Get();
    if (!controller) continue;  // destroyed by someone else
    if (controller->IsPlaying()) {
      controller->Update();
      // Closes gaps in place and keeps the order: with A playing, B silent and C playing, C moves
      // to slot 1 and the last slot is erased.
      if (kept != i) controllers_[kept] = std::move(controllers_[i]);
      ++kept;
    } else {
      controller->FinshAudio();
    }
  }
  controllers_.erase(controllers_.begin() + static_cast<std::ptrdiff_t>(kept), controllers_.end());
}

}  // namespace Vantor
