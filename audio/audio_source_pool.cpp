/*
 * Hands out audio sources from a stack of free ones and takes them back. Allocate pops references
 * until one still leads to a live source and creates a new object when the stack runs out; Free
 * strips the source and pushes it. Pools enter a process-wide list on construction and leave it on
 * destruction, which is what AllFreeCount walks.
 */
#include "audio/audio_source_pool.h"

#include <algorithm>

#include "runtime/scene/game_object.h"

namespace Vantor {

namespace {
// Every live pool, for the process-wide count of free sources.
std::vector<AudioSourcePool*>& Pools() {
  // Never deleted, so a pool destroyed during program exit can still take itself off the list.
  static auto* pools = new std::vector<AudioSourcePool*>();
  return *pools;
}
}  // namespace

AudioSourcePool::AudioSourcePool(Runtime::Transform* usingRoot, Runtime::Transform* cacheRoot)
    : usingRoot_(usingRoot), cacheRoot_(cacheRoot) {
  Pools().push_back(this);
}

AudioSourcePool::~AudioSourcePool() { std::erase(Pools(), this); }

Runtime::AudioSource* AudioSourcePool::Allocate(const std::string& name) {
  Runtime::AudioSource* source = nullptr;
  while (!cache_.empty() && !source) {
    source = cache_.back().Get();
    cache_.pop_back();
  }
  Runtime::GameObject* go = nullptr;
  if (source) {
    go = source->gameObject();
    go->SetName(name);
  } else {
    go = Runtime::GameObject::Create(name);
    source = go->AddComponent<Runtime::AudioSource>();
  }
  go->transform()->SetParent(usingRoot_.Get(), true);
  go->SetActive(true);
  return source;
}

void AudioSourcePool::Free(Runtime::AudioSource* source) {
  if (!source) return;
  if (std::any_of(cache_.begin(), cache_.end(), [source](const auto& free) { return free.Get() == source; }))
    return;
  Runtime::GameObject* go = source->gameObject();
  go->SetName(kFreeName);
  go->transform()->SetParent(cacheRoot_.Get(), true);
  source->SetClip(nullptr);
  source->SetOutputAudioMixerGroup(nullptr);
  go->SetActive(false);
  cache_.emplace_back(source);
}

int AudioSourcePool::FreeCount() const {
  // Entries whose source was destroyed stay in cache_ until Allocate pops them, so this can be
  // less than cache_.size().
  return static_cast<int>(
      std::count_if(cache_.begin(), cache_.end(), [](const auto& free) { return static_cast<bool>(free); }));
}

int AudioSourcePool::AllFreeCount() {
  int count = 0;
  for (const AudioSourcePool* pool : Pools()) count += pool->FreeCount();
  return count;
}

}  // namespace Vantor
