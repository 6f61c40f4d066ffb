/*
 * Ties a play to a pooled source, from taking it in the constructor to handing it back in
 * FinshAudio. In between, Update first copies the follow target's placement and then advances the
 * player. The definition, the source and the target are looked up through references at each use,
 * because they may be destroyed while the controller lives.
 */
#include "audio/audio_single_controller.h"

#include "runtime/audio/audio_mixer.h"
#include "runtime/random.h"
#include "runtime/scene/transform.h"

namespace Vantor {

AudioSourceController::AudioSourceController(AudioItem* item, std::shared_ptr<AudioSourcePool> pool,
                                             Runtime::AudioSource* source)
    : AudioController(item ? item->name() : std::string()), item_(item), pool_(std::move(pool)), source_(source) {}

std::function<bool()> AudioSourceController::WaitFinish() {
  // The predicate may outlive the controller, so it holds a reference that turns null on
  // destruction and then answers that the play is over.
  Runtime::Ref<AudioSourceController> self(this);
  return [self] { return !self || !self->IsPlaying(); };
}

void AudioSourceController::SetPosition(const Runtime::Vector3& position) {
  if (Runtime::AudioSource* source = source_.Get()) source->transform()->SetPosition(position);
}

void AudioSourceController::Follow() {
  Runtime::Transform* target = trans3D_.Get();
  Runtime::AudioSource* source = source_.Get();
  if (!target || !source) return;
  Runtime::Transform* t = source->transform();
  t->SetPosition(target->position());
  t->SetRotation(target->rotation());
  t->SetLocalScale(target->localScale());
}

void AudioSourceController::FinshAudio() {
  // Once: a second call must not give the source to the pool again, where
  // two later plays would share it.
  if (finished_) return;
  finished_ = true;
  if (AudioItem* item = item_.Get()) item->ReducePlayingCount(this);
  if (pool_) pool_->Free(source_.Get());
  // Destruction waits for the end of the frame, so a caller can still read finished() after this
  // returns.
  Runtime::Object::Destroy(this);
}

Runtime::AudioMixer* AudioSourceController::GetAudioMixer() const {
  const Runtime::AudioSource* source = source_.Get();
  const Runtime::AudioMixerGroup* group = source ? source->outputAudioMixerGroup() : nullptr;
  return group ? group->audioMixer() : nullptr;
}

// The pool is copied to the base, not moved: the same argument list also calls Allocate on it, and
// C++ does not fix which argument is evaluated first.
AudioSingleController::AudioSingleController(std::shared_ptr<AudioSourcePool> pool, AudioItem* item,
                                             const AudioSubItem& variant, bool loop)
    : AudioSourceController(item, pool, pool ? pool->Allocate(item ? item->name() : std::string()) : nullptr) {
  Runtime::AudioSource* source = source_.Get();
  if (item) item->SetupAudioSource(source, variant);
  if (source) source->SetLoop(loop);
  const float delay = (item ? item->delay : 0.0f) + variant.GetDelay();
  player_ = AudioItemPlayer(source, delay, variant.GetFadeInTime(), variant.GetFadeOutTime());
}

void AudioSingleController::Update() {
  Follow();
  player_.Update();
}

}  // namespace Vantor
