// The audio tests' bed: an engine on a fake clock (1/8 s a frame, so that
// sums of frame times stay exact in floats), the
// process-wide generator seeded, a source pool under two roots, and makers
// of clips, variants and definitions.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/audio_item.h"
#include "audio/audio_manager.h"
#include "audio/audio_sequence_controller.h"
#include "audio/audio_single_controller.h"
#include "audio/audio_source_pool.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/random.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace AudioTest {

using Vantor::AudioController;
using Vantor::AudioDummyController;
using Vantor::AudioGroup;
using Vantor::AudioItem;
using Vantor::AudioSourcePool;
using Vantor::AudioSubItem;
using PlayMode = Vantor::AudioItem::AudioPlayMode;

inline constexpr int kSeed = 20240611;

// A clip of `length` seconds, named.
inline Runtime::AudioClip* Clip(const std::string& name, float length) {
  struct Writer final : Runtime::FieldVisitor {
    float length = 0.0f;
    void Field(const char* field, float& value) override {
      if (std::string(field) == "length") value = length;
    }
  } writer;
  writer.length = length;
  auto* clip = Runtime::New<Runtime::AudioClip>();
  clip->SetName(name);
  clip->VisitFields(writer);
  return clip;
}

inline AudioSubItem Variant(Runtime::AudioClip* clip, float fadeIn = 0.0f, float fadeOut = 0.0f) {
  AudioSubItem v;
  v.audioClip.Reset(clip);
  v.fadeInTime = fadeIn;
  v.fadeOutTime = fadeOut;
  return v;
}

// Public, so that the scenario functions of a table can drive it.
class AudioFixture : public ::testing::Test {
 public:
  void SetUp() override {
    Runtime::Random::InitState(kSeed);
    engine->Start();
    // Real time is past 0 from here on: the fades stamp their start with it.
    engine->RunFrame();
    usingRoot = Runtime::GameObject::Create("Using");
    cacheRoot = Runtime::GameObject::Create("Cache");
    pool = std::make_shared<AudioSourcePool>(usingRoot->transform(), cacheRoot->transform());
  }
  void TearDown() override {
    pool.reset();
    engine.reset();
  }

  // A definition of `mode` over the variants.
  AudioItem* Item(PlayMode mode, std::vector<AudioSubItem> variants, const std::string& name = "sound") {
    auto* item = Runtime::ScriptableObject::CreateInstance<AudioItem>();
    item->SetName(name);
    item->playMode = mode;
    item->SetSubItems(std::move(variants));
    return item;
  }
  // n variants over clips "clip0".."clip<n-1>", each `length` long.
  std::vector<AudioSubItem> Variants(int n, float length = 2.0f, float fadeOut = 0.0f) {
    std::vector<AudioSubItem> out;
    for (int i = 0; i < n; ++i) out.push_back(Variant(Clip("clip" + std::to_string(i), length), 0.0f, fadeOut));
    return out;
  }
  // Which variant a controller plays: the digit of its clip's name, -1 for none.
  static int VariantOf(AudioController* controller) {
    auto* real = dynamic_cast<Vantor::AudioSourceController*>(controller);
    Runtime::AudioSource* source = real ? real->Source() : nullptr;
    Runtime::AudioClip* clip = source ? source->clip() : nullptr;
    return clip ? std::stoi(clip->name().substr(4)) : -1;
  }
  static bool IsDummy(AudioController* controller) { return controller == AudioDummyController::Default(); }
  static Runtime::AudioSource* SourceOf(AudioController* controller) {
    auto* real = dynamic_cast<Vantor::AudioSourceController*>(controller);
    return real ? real->Source() : nullptr;
  }

  float Now() const { return Runtime::Time::realtimeSinceStartup(); }
  void Frame() { engine->RunFrame(); }
  void Frames(int n) { engine->RunFrames(n); }
  // Moves the real clock on by `seconds` over one frame.
  void Wait(double seconds) {
    clock.AdvanceRealTime(seconds - clock.frameDelta());
    engine->RunFrame();
  }

  Runtime::LogCapture log;
  Runtime::FakeClock clock{0.125};
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
  Runtime::GameObject* usingRoot = nullptr;
  Runtime::GameObject* cacheRoot = nullptr;
  std::shared_ptr<AudioSourcePool> pool;
};

}  // namespace AudioTest
