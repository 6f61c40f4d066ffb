// The simulated audio source: playback on the real clock times the pitch,
// delays, clip ends and wrapping, refusals, the read-back counts and ring,
// and mixers with their groups read from a bundle.
#include "runtime/audio/audio_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/assets/asset_bundle.h"
#include "runtime/assets/bundle_file.h"
#include "runtime/engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace {

using namespace Runtime;

// Gives each test a running engine on a fake clock and one idle source with a 2 s clip. Expected
// positions in the tests follow from that length.
class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine->Start();
    engine->RunFrame();
    clip = New<AudioClip>();
    SetLength(*clip, 2.0f);
    go = GameObject::Create("speaker");
    source = go->AddComponent<AudioSource>();
    source->SetClip(clip);
  }
  void TearDown() override { engine.reset(); }

  // Sets the length without any samples, by visiting the clip's fields with a visitor that
  // overwrites the float named "length". The other float fields keep their values.
  static void SetLength(AudioClip& c, float length) {
    struct Writer final : FieldVisitor {
      float length;
      void Field(const char* name, float& value) override {
        if (std::string(name) == "length") value = length;
      }
    } writer;
    writer.length = length;
    c.VisitFields(writer);
  }
  // Moves the real clock on by `seconds` over one frame.
  void Wait(double seconds) {
    // The frame itself moves the clock by its 0.1 s delta, so only the remainder is added here:
    // Wait(0.5) adds 0.4 and the frame brings the last 0.1.
    clock.AdvanceRealTime(seconds - clock.frameDelta());
    engine->RunFrame();
  }

  // Declared before the engine that is built on it, so it is destroyed after it.
  FakeClock clock{0.1};
  std::unique_ptr<Engine> engine = std::make_unique<Engine>(clock);
  AudioClip* clip = nullptr;
  GameObject* go = nullptr;
  AudioSource* source = nullptr;
};

// The position goes 1.0 * 0.5 = 0.5, then 0.5 * 2 more to 1.5, then 0.2 * 2 more to 1.9, which
// stays short of the clip's end at 2.0.
TEST_F(AudioSourceTest, PlaybackAdvancesByTheRealTimeTimesThePitch) {
  source->SetPitch(0.5f);
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  Wait(1.0);
  EXPECT_NEAR(source->time(), 0.5f, 1e-5f);
  source->SetPitch(2.0f);
  Wait(0.5);
  EXPECT_NEAR(source->time(), 1.5f, 1e-5f);
  // Time scale does not slow sounds down.
  Time::SetTimeScale(0.0f);
  Wait(0.2);
  Time::SetTimeScale(1.0f);
  EXPECT_NEAR(source->time(), 1.9f, 1e-5f);
}

TEST_F(AudioSourceTest, TheClipsEndStopsAndALoopingSourceWraps) {
  source->SetTime(1.5f);
  source->Play();
  // 1.5 + 0.4 = 1.9 is still inside the clip; the next 0.2 s reach 2.1, past the end.
  Wait(0.4);
  EXPECT_TRUE(source->isPlaying());
  Wait(0.2);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0f);
  EXPECT_EQ(source->stopCount(), 1);

  source->SetLoop(true);
  source->SetTime(1.5f);
  source->Play();
  // 1.5 + 1.0 = 2.5 wraps to 0.5 in the 2 s clip.
  Wait(1.0);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.5f, 1e-5f);
  // Two whole rounds in a single advance, so the position comes back to 0.5: the wrap has to take
  // off more than one length at once.
  Wait(4.0);
  EXPECT_NEAR(source->time(), 0.5f, 1e-4f);
}

TEST_F(AudioSourceTest, ADelayedSourcePlaysThroughTheDelayAndStartsAfterIt) {
  const std::int64_t started = AudioSource::StartedCount();
  source->PlayDelayed(1.0f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(AudioSource::StartedCount(), started + 1);
  // Only 0.6 of the 1.0 s delay is used up, so the position must not have moved.
  Wait(0.6);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0f);
  EXPECT_NEAR(source->delayLeft(), 0.4f, 1e-5f);
  // The rest of the elapsed time moves the position.
  Wait(0.7);
  EXPECT_EQ(source->delayLeft(), 0.0f);
  EXPECT_NEAR(source->time(), 0.3f, 1e-5f);
}

TEST_F(AudioSourceTest, PositionsAreClampedToTheClip) {
  struct Case {
    float set;
    float expected;
  };
  for (const Case& c : {Case{-1.0f, 0.0f}, Case{0.75f, 0.75f}, Case{5.0f, 2.0f}}) {
    source->SetTime(c.set);
    EXPECT_EQ(source->time(), c.expected) << c.set;
  }
  // Without a clip the length counts as 0, so any position is clamped to 0.
  source->SetClip(nullptr);
  source->SetTime(1.0f);
  EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, PlayIsRefusedWithoutAClipOrWhileInactive) {
  source->SetClip(nullptr);
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  // Each refusal is tested alone: the clip is back before the object goes inactive, and the object
  // is active again before the component is disabled.
  source->SetClip(clip);
  go->SetActive(false);
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  go->SetActive(true);
  source->SetEnabled(false);
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->startCount(), 0);
}

TEST_F(AudioSourceTest, StopsCountEveryEndOfPlaying) {
  // The process-wide count carries over from earlier tests, so it is compared with its value at
  // the start. The source's own count begins at 0.
  const std::int64_t stopped = AudioSource::StoppedCount();
  source->Play();
  Wait(0.5);
  source->Stop();
  EXPECT_EQ(source->time(), 0.0f);
  source->Stop();  // not playing: nothing
  source->Play();
  go->SetActive(false);  // disabled while playing
  EXPECT_FALSE(source->isPlaying());
  go->SetActive(true);
  source->Play();
  source->SetClip(nullptr);  // another clip
  EXPECT_EQ(source->startCount(), 3);
  EXPECT_EQ(source->stopCount(), 3);
  EXPECT_EQ(AudioSource::StoppedCount(), stopped + 3);
  EXPECT_EQ(AudioSource::PlayingCount(), 0);
}

// Ten writes, 0.1 up to 1.0, go into a ring of eight. Index 0 holds 1.0 and index 7 holds 0.3,
// while 0.1 and 0.2 have dropped out. Index 8 is past the ring and gives the zero entry, as does
// index 0 before the first write.
TEST_F(AudioSourceTest, VolumeWritesAreCountedAndTheLatestKept) {
  EXPECT_EQ(source->RecentVolumeWrite(0).volume, 0.0f);
  for (int i = 1; i <= AudioSource::kRecentWrites + 2; ++i) {
    source->SetVolume(static_cast<float>(i) / 10.0f);
    // One plain frame, which puts neighbouring writes 0.1 s apart on the real clock.
    Wait(0.1);
  }
  EXPECT_EQ(source->volumeWriteCount(), AudioSource::kRecentWrites + 2);
  EXPECT_FLOAT_EQ(source->RecentVolumeWrite(0).volume, 1.0f);
  EXPECT_FLOAT_EQ(source->RecentVolumeWrite(1).volume, 0.9f);
  EXPECT_FLOAT_EQ(source->RecentVolumeWrite(0).realTime - source->RecentVolumeWrite(1).realTime, 0.1f);
  EXPECT_FLOAT_EQ(source->RecentVolumeWrite(AudioSource::kRecentWrites - 1).volume, 0.3f);
  EXPECT_EQ(source->RecentVolumeWrite(AudioSource::kRecentWrites).volume, 0.0f);
}

TEST_F(AudioSourceTest, ADestroyedPlayingSourceLeavesThePlayingList) {
  auto* other = GameObject::Create("other")->AddComponent<AudioSource>();
  other->SetClip(clip);
  // Plays first and so takes slot 0, which leaves `source` in the last slot. Destroying it covers
  // removal of the list's last entry, and the source that stays must still advance.
  other->Play();
  source->Play();
  Object::DestroyImmediate(go);
  EXPECT_EQ(AudioSource::PlayingCount(), 1);
  Wait(0.5);
  EXPECT_NEAR(other->time(), 0.5f, 1e-5f);
}

TEST_F(AudioSourceTest, ACopyKeepsTheSettingsButDoesNotPlay) {
  source->SetVolume(0.25f);
  source->SetLoop(true);
  // Playing when copied, so the last check shows that the playing state is left behind.
  source->Play();
  GameObject* copy = Instantiate(go);
  auto* copied = copy->GetComponent<AudioSource>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->clip(), clip);
  EXPECT_EQ(copied->volume(), 0.25f);
  EXPECT_TRUE(copied->loop());
  EXPECT_FALSE(copied->isPlaying());
}

TEST_F(AudioSourceTest, PlaybackGoesOnWithTheNextEngine) {
  // The frame hook goes with the old engine. The play below has to install one on the new engine,
  // or the position would stay at 0.
  engine.reset();
  engine = std::make_unique<Engine>(clock);
  engine->Start();
  engine->RunFrame();
  auto* fresh = GameObject::Create("fresh")->AddComponent<AudioSource>();
  auto* longClip = New<AudioClip>();
  SetLength(*longClip, 10.0f);
  fresh->SetClip(longClip);
  fresh->Play();
  Wait(1.0);
  EXPECT_NEAR(fresh->time(), 1.0f, 1e-5f);
}

TEST_F(AudioSourceTest, AMixersGroupsFromABundleKnowTheirMixer) {
  BundleFile::Contents contents;
  contents.bundleName = "audio/mix";
  // The mixer holds its groups as plain names, so "UI" is listed although no asset exists for it.
  // The group below refers to the mixer by its asset name.
  contents.entries.push_back({"main.mixer", "AudioMixer", R"({"groups": ["Music", "UI"]})", {}});
  contents.entries.push_back(
      {"main.mixer/music", "AudioMixerGroup", R"({"name": "Music", "audioMixer": {"asset": "main.mixer"}})", {}});
  const auto bytes = BundleFile::Encode(contents);
  AssetBundle* bundle = AssetBundle::LoadFromMemory(bytes);
  ASSERT_NE(bundle, nullptr);
  auto* group = bundle->LoadAsset<AudioMixerGroup>("main.mixer/music");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->name(), "Music");
  ASSERT_NE(group->audioMixer(), nullptr);
  EXPECT_EQ(group->audioMixer(), bundle->LoadAsset<AudioMixer>("main.mixer"));
  EXPECT_EQ(group->audioMixer()->groupNames(), (std::vector<std::string>{"Music", "UI"}));
  source->SetOutputAudioMixerGroup(group);
  // Unloading with true destroys the loaded assets as well, and the source's reference then reads
  // as null.
  bundle->Unload(true);
  EXPECT_EQ(source->outputAudioMixerGroup(), nullptr);
}

TEST_F(AudioSourceTest, TheListenerReportsItsPosition) {
  auto* listener = GameObject::Create("ears")->AddComponent<AudioListener>();
  listener->transform()->SetPosition(Vector3(1, 2, 3));
  EXPECT_EQ(listener->position(), Vector3(1, 2, 3));
}

}  // namespace
