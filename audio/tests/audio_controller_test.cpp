// Controllers, the delay and fade player, the source pool and the manager,
// on the fake clock: fade levels against real time, sequences wrapping,
// stops, the manager's play-and-forget walk and the recycled sources.
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "audio/audio_manager.h"
#include "audio/tests/audio_fixture.h"
#include "runtime/audio/audio_mixer.h"

namespace AudioTest {
namespace {

using Vantor::AudioManager;
using Vantor::AudioSequenceController;
using Vantor::AudioSingleController;

// The cases are free functions that receive this bed by reference, so the helpers they call have
// to be public.
class AudioControllerBed : public AudioFixture {
 public:
  // A started single play of one variant; the definition is "sound".
  AudioController* Started(AudioSubItem v, float itemDelay = 0.0f, bool loop = false) {
    AudioItem* item = Item(loop ? PlayMode::SequenceLoop : PlayMode::SequencePick, {std::move(v)});
    item->delay = itemDelay;
    AudioController* c = item->Play(pool);
    c->Play();
    return c;
  }
  // Moves real time on and gives the controller its frame.
  void Tick(AudioController* c, double seconds) {
    // Time moves before the update, so after a tick the source shows the level for the end of that
    // step.
    Wait(seconds);
    c->Update();
  }
  static float VolumeOf(AudioController* c) { return SourceOf(c)->volume(); }
};

// A row of the table at the end of the file: the label becomes part of the test's name, and the
// function is its body.
struct ControllerCase {
  const char* label;
  std::function<void(AudioControllerBed&)> run;
};

class AudioControllerTest : public AudioControllerBed, public ::testing::WithParamInterface<ControllerCase> {};

// GoogleTest builds a new fixture for each row, so a case starts with its own bed.
TEST_P(AudioControllerTest, Case) { GetParam().run(*this); }

// A tick of 0.125 s is a quarter of the 0.5 s fade, so the level drops by a quarter of 0.8 each
// time: 0.6, 0.4, 0.2. The fourth tick reaches zero and ends the play.
void FadeOutIsLinearOverHalfASecond(AudioControllerBed& t) {
  AudioSubItem v = Variant(Clip("clip0", 10.0f), 0.0f, 0.5f);
  v.volume = 0.8f;
  AudioController* c = t.Started(v);
  t.Tick(c, 0.125);
  EXPECT_FLOAT_EQ(t.VolumeOf(c), 0.8f);
  Runtime::AudioSource* source = t.SourceOf(c);
  c->Stop();
  for (float expected : {0.6f, 0.4f, 0.2f}) {
    t.Tick(c, 0.125);
    EXPECT_TRUE(c->IsPlaying());
    EXPECT_NEAR(source->volume(), expected, 1e-5f);
  }
  t.Tick(c, 0.125);
  EXPECT_FALSE(c->IsPlaying());
  EXPECT_FALSE(source->isPlaying());
}

// The delays add up to 0.25 + 0.75 = 1 s, and the 2 s fade-in counts from Play, not from the
// clip's start. So the level is 0.25 after 0.5 s, still silent, and 0.5 after 1 s, when the clip
// begins. It is full after 2 s.
void DelayEatsIntoTheFadeIn(AudioControllerBed& t) {
  AudioSubItem v = Variant(Clip("clip0", 10.0f), 2.0f);
  v.delay = 0.75f;
  AudioController* c = t.Started(v, 0.25f);
  Runtime::AudioSource* source = t.SourceOf(c);
  // Until the first Update it stands at the target; it counts as playing
  // during the delay.
  EXPECT_FLOAT_EQ(source->volume(), 1.0f);
  EXPECT_TRUE(c->IsPlaying());
  t.Tick(c, 0.5);
  EXPECT_FLOAT_EQ(source->volume(), 0.25f);
  EXPECT_EQ(source->time(), 0.0f) << "the clip started before its delay";
  t.Tick(c, 0.5);
  EXPECT_FLOAT_EQ(source->volume(), 0.5f) << "the clip starts at half the target";
  t.Tick(c, 0.5);
  EXPECT_FLOAT_EQ(source->time(), 0.5f);
  t.Tick(c, 0.5);
  EXPECT_FLOAT_EQ(source->volume(), 1.0f);
  // The fade-in is over: later volume writes stop.
  const int writes = source->volumeWriteCount();
  t.Tick(c, 0.5);
  EXPECT_EQ(source->volumeWriteCount(), writes);
}

void NoFadeInSetsTheTargetAtTheFirstUpdate(AudioControllerBed& t) {
  AudioSubItem v = Variant(Clip("clip0", 10.0f));
  v.volume = 0.6f;
  AudioController* c = t.Started(v);
  Runtime::AudioSource* source = t.SourceOf(c);
  // Counted after Play, so writes made while the source was set up do not matter; the first update
  // must add exactly one and the second none.
  const int writes = source->volumeWriteCount();
  t.Tick(c, 0.125);
  EXPECT_EQ(source->volumeWriteCount(), writes + 1);
  EXPECT_FLOAT_EQ(source->RecentVolumeWrite(0).volume, 0.6f);
  t.Tick(c, 0.125);
  EXPECT_EQ(source->volumeWriteCount(), writes + 1);
}

// Three variants of 2 s with a 1 s fade-out. The 56 frames of 0.125 s make 7 s: variant 0 until 2
// s, 1 until 4 s, 2 until 6 s, then 0 again for the last second.
void ASequenceFadesEachVariantAndWraps(AudioControllerBed& t) {
  AudioItem* item = t.Item(PlayMode::SequenceLoop, t.Variants(3, 2.0f, 1.0f));
  auto* c = dynamic_cast<AudioSequenceController*>(item->Play(t.pool));
  ASSERT_NE(c, nullptr);
  Runtime::AudioSource* source = t.SourceOf(c);
  c->Play();
  std::vector<int> heard;
  for (int frame = 0; frame < 7 * 8; ++frame) {
    t.Tick(c, 0.125);
    // An index is noted only when it changes, so the list holds the order of the variants and not
    // one entry per frame.
    if (heard.empty() || heard.back() != c->playIndex()) heard.push_back(c->playIndex());
    // Each variant is in its fade-out during its last second.
    if (source->isPlaying() && source->time() > 1.0f && source->time() < 2.0f) {
      // The ideal level at 1.5 s is 0.5. The extra 0.13 allows for a fade that begins one frame
      // late, as a frame is worth 0.125 of a 1 s fade.
      EXPECT_LE(source->volume(), 1.0f - (source->time() - 1.0f) + 0.13f) << "frame " << frame;
    }
  }
  EXPECT_EQ(heard, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_TRUE(c->IsPlaying());
  EXPECT_EQ(t.SourceOf(c), source) << "the sequence keeps its one source";
}

void ASequenceWithoutFadeOutPlaysEachToItsEnd(AudioControllerBed& t) {
  AudioItem* item = t.Item(PlayMode::SequenceLoop, t.Variants(2, 1.0f));
  auto* c = dynamic_cast<AudioSequenceController*>(item->Play(t.pool));
  ASSERT_NE(c, nullptr);
  c->Play();
  std::vector<std::pair<int, float>> seen;  // variant, position at each frame
  for (int frame = 0; frame < 20; ++frame) {
    t.Tick(c, 0.125);
    seen.emplace_back(c->playIndex(), t.SourceOf(c)->time());
  }
  // The first variant reaches its last frame before the second starts.
  EXPECT_EQ(seen[6], (std::pair<int, float>{0, 0.875f}));
  // Entry 7 is taken after the eighth tick, at 1.0 s, when the first variant is over; entry 15 is
  // taken at 2.0 s, when the list of two wraps.
  EXPECT_EQ(seen[7].first, 1);
  EXPECT_EQ(seen[15].first, 0);
  EXPECT_EQ(t.SourceOf(c)->volume(), 1.0f) << "no fade was written";
}

// After 0.25 s of a 2 s variant, 1.75 s are left. Stop turns that to 0 at once, while IsPlaying
// stays true for the 0.5 s fade-out, so the two answers disagree on purpose during the fade.
void StoppingASequenceEndsItWithNoTimeLeft(AudioControllerBed& t) {
  AudioItem* item = t.Item(PlayMode::SequenceLoop, t.Variants(3, 2.0f, 0.5f));
  AudioController* c = item->Play(t.pool);
  c->Play();
  t.Tick(c, 0.25);
  EXPECT_FLOAT_EQ(c->LeftTime(), 1.75f);
  c->Stop();
  EXPECT_EQ(c->LeftTime(), 0.0f);
  EXPECT_TRUE(c->IsPlaying()) << "its fade-out still runs";
  for (int i = 0; i < 4; ++i) t.Tick(c, 0.125);
  EXPECT_FALSE(c->IsPlaying());
  // These 24 ticks make 3 s, longer than a whole 2 s variant, so a sequence that went on by
  // mistake would show itself.
  for (int i = 0; i < 24; ++i) t.Tick(c, 0.125);
  EXPECT_FALSE(c->IsPlaying()) << "a stopped sequence started another variant";
  EXPECT_EQ(dynamic_cast<AudioSequenceController*>(c)->playIndex(), 0);
  // Without a fade-out it is silent at once.
  AudioItem* plain = t.Item(PlayMode::SequenceLoop, t.Variants(2), "plain");
  AudioController* d = plain->Play(t.pool);
  d->Play();
  t.Tick(d, 0.125);
  d->Stop();
  EXPECT_FALSE(d->IsPlaying());
}

void ARefusedPlayAndForgetLeavesTheListAfterOneFrame(AudioControllerBed& t) {
  AudioItem* item = t.Item(PlayMode::ShuffleLoop, t.Variants(1));
  // The count is static and may include starts from earlier cases, so it is compared with its
  // value here and not with zero.
  const std::int64_t started = Runtime::AudioSource::StartedCount();
  AudioManager::PlayAndForget(item, Runtime::Vector3(1, 2, 3));
  AudioManager::PlayAndForget(nullptr, Runtime::Vector3(0.0f));
  AudioManager* manager = AudioManager::Instance();
  EXPECT_EQ(manager->ControllerCount(), 1);
  t.Frame();
  EXPECT_EQ(manager->ControllerCount(), 0);
  EXPECT_EQ(Runtime::AudioSource::StartedCount(), started);
  EXPECT_EQ(manager->gameObject()->name(), "AudioManager");
}

void StopAllLetsFadesEndBeforeFinishing(AudioControllerBed& t) {
  AudioItem* quick = t.Item(PlayMode::SequencePick, t.Variants(1, 10.0f), "quick");
  AudioItem* slow = t.Item(PlayMode::SequencePick, {Variant(Clip("clip1", 10.0f), 0.0f, 0.5f)}, "slow");
  AudioManager::PlayAndForget(quick, Runtime::Vector3(0.0f));
  AudioManager::PlayAndForget(slow, Runtime::Vector3(0.0f));
  AudioManager* manager = AudioManager::Instance();
  t.Frame();
  ASSERT_EQ(manager->ControllerCount(), 2);
  // Controllers stand in the list in the order they were played, so index 1 is the slow one.
  Runtime::AudioSource* fading = t.SourceOf(manager->ControllerAt(1));
  AudioManager::StopAll();
  EXPECT_EQ(manager->ControllerCount(), 2) << "a stop finishes nothing by itself";
  // StopAll only asks the controllers to stop. The manager's next frame finds the quick one silent
  // and finishes it, while the slow one keeps its place and its count until its 0.5 s fade is
  // over.
  t.Frame();
  EXPECT_EQ(manager->ControllerCount(), 1);
  EXPECT_EQ(quick->playingCount, 0);
  EXPECT_EQ(slow->playingCount, 1);
  t.Wait(0.25);
  EXPECT_LT(fading->volume(), 1.0f);
  EXPECT_EQ(manager->ControllerCount(), 1);
  t.Wait(0.25);
  t.Frame();
  EXPECT_EQ(manager->ControllerCount(), 0);
  EXPECT_EQ(slow->playingCount, 0);
  // Both sources are back, the one that stopped at once and the one that faded.
  EXPECT_EQ(manager->sourcePool()->FreeCount(), 2);
}

void AFreedSourceWaitsUnderThePoolsCacheRoot(AudioControllerBed& t) {
  AudioItem* item = t.Item(PlayMode::SequencePick, t.Variants(1), "drum");
  // The group is set so that the check for a cleared group further down has something to prove.
  item->outputAudioMixerGroup.Reset(Runtime::New<Runtime::AudioMixerGroup>());
  AudioManager::PlayAndForget(item, Runtime::Vector3(4, 0, 0));
  AudioManager* manager = AudioManager::Instance();
  AudioController* c = manager->ControllerAt(0);
  Runtime::AudioSource* source = t.SourceOf(c);
  EXPECT_EQ(source->transform()->parent(), manager->transform());
  EXPECT_EQ(source->transform()->position(), Runtime::Vector3(4, 0, 0));
  // The variant has no fade-out, so it is silent at once and the next frame finishes it and frees
  // its source.
  c->Stop();
  t.Frame();
  Runtime::GameObject* go = source->gameObject();
  EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(go->name(), "Free Audio Source");
  EXPECT_EQ(go->transform()->parent()->gameObject()->name(), "Audio Source Pool");
  EXPECT_EQ(go->transform()->parent()->parent(), manager->transform());
  EXPECT_EQ(source->clip(), nullptr);
  EXPECT_EQ(source->outputAudioMixerGroup(), nullptr);
  // Last freed, first reused; the pool never destroys its sources.
  Runtime::AudioSource* other = t.pool->Allocate("other");
  t.pool->Free(other);
  // The bed's pool and the manager's are separate. The source freed last went to the bed's pool,
  // yet the manager's pool hands back its own, and the other one comes out of the bed's pool
  // below.
  EXPECT_EQ(manager->sourcePool()->Allocate("snare"), source);
  EXPECT_EQ(go->name(), "snare");
  EXPECT_TRUE(go->activeSelf());
  EXPECT_EQ(go->transform()->parent(), manager->transform());
  EXPECT_EQ(t.pool->Allocate("again"), other);
}

void AFollowerCopiesPositionRotationAndScale(AudioControllerBed& t) {
  AudioController* c = t.Started(Variant(Clip("clip0", 10.0f)));
  Runtime::GameObject* target = Runtime::GameObject::Create("Target");
  Runtime::Transform* tt = target->transform();
  tt->SetPosition(Runtime::Vector3(1, 2, 3));
  tt->SetRotation(Runtime::Quaternion(0.0f, 0.0f, 1.0f, 0.0f));
  tt->SetLocalScale(Runtime::Vector3(2, 3, 4));
  c->SetTransform(tt);
  // SetTransform only stores the target; the copy happens in the update, which is why a tick
  // precedes each check of a followed position.
  t.Tick(c, 0.125);
  Runtime::Transform* st = t.SourceOf(c)->transform();
  EXPECT_EQ(st->position(), Runtime::Vector3(1, 2, 3));
  // A quaternion and its negative describe the same rotation, so the absolute dot product is
  // compared with 1 and not the components.
  EXPECT_NEAR(std::abs(glm::dot(st->rotation(), tt->rotation())), 1.0f, 1e-5f);
  EXPECT_EQ(st->localScale(), Runtime::Vector3(2, 3, 4));
  tt->SetPosition(Runtime::Vector3(5, 5, 5));
  t.Tick(c, 0.125);
  EXPECT_EQ(st->position(), Runtime::Vector3(5, 5, 5));
  // A destroyed target is ignored; no target stops following.
  Runtime::Object::DestroyImmediate(target);
  // The reference to the target is null now, so Follow returns early and the source stays where it
  // last was.
  t.Tick(c, 0.125);
  EXPECT_EQ(st->position(), Runtime::Vector3(5, 5, 5));
  // SetPosition writes to the source directly and needs no update to show.
  c->SetPosition(Runtime::Vector3(0, 1, 0));
  EXPECT_EQ(st->position(), Runtime::Vector3(0, 1, 0));
}

void ASecondFinishGivesNothingBackTwice(AudioControllerBed& t) {
  AudioItem* item = t.Item(PlayMode::SequencePick, t.Variants(1));
  AudioController* c = item->Play(t.pool);
  Runtime::AudioSource* source = t.SourceOf(c);
  // The second call meets the finished_ flag and returns. Without it the playing count would be
  // reduced twice for one play.
  c->FinshAudio();
  c->FinshAudio();
  EXPECT_EQ(item->playingCount, 0);
  EXPECT_EQ(t.pool->FreeCount(), 1);
  // Even a source freed again by hand is kept once.
  t.pool->Free(source);
  // The first play takes the one cached source. Had the extra Free stored it again, the second
  // play would be given the same one.
  AudioController* a = item->Play(t.pool);
  AudioController* b = item->Play(t.pool);
  EXPECT_EQ(t.SourceOf(a), source);
  EXPECT_NE(t.SourceOf(b), source) << "two plays share one source";
  // A finished controller goes at the end of the frame.
  Runtime::Ref<AudioController> finished(c);
  t.Frame();
  EXPECT_FALSE(finished);
}

// After 0.25 s of a 1 s fade-in the level is 0.25. The 0.5 s fade-out starts from there and loses
// a quarter of it per tick: 0.1875, 0.125, 0.0625, then the end. A fade-out from the full target
// would jump up first.
void AStopDuringTheFadeInFadesOutFromWhereItGot(AudioControllerBed& t) {
  AudioController* c = t.Started(Variant(Clip("clip0", 10.0f), 1.0f, 0.5f));
  t.Tick(c, 0.25);
  EXPECT_FLOAT_EQ(t.VolumeOf(c), 0.25f);
  c->Stop();
  std::vector<float> levels;
  for (int i = 0; i < 3; ++i) {
    t.Tick(c, 0.125);
    levels.push_back(t.VolumeOf(c));
  }
  EXPECT_NEAR(levels[0], 0.1875f, 1e-5f);
  EXPECT_NEAR(levels[1], 0.125f, 1e-5f);
  EXPECT_NEAR(levels[2], 0.0625f, 1e-5f);
  t.Tick(c, 0.125);
  EXPECT_FALSE(c->IsPlaying());
}

// Half of the 0.5 s fade-out leaves 0.5, and the next 0.125 s must bring 0.25. If the second Stop
// began a new fade, the level would be higher, 0.375 even when starting from 0.5.
void AStopDuringAFadeOutKeepsItGoing(AudioControllerBed& t) {
  AudioController* c = t.Started(Variant(Clip("clip0", 10.0f), 0.0f, 0.5f));
  t.Tick(c, 0.125);
  c->Stop();
  t.Tick(c, 0.25);
  EXPECT_FLOAT_EQ(t.VolumeOf(c), 0.5f);
  c->Stop();  // a second StopAll, another source enabled
  t.Tick(c, 0.125);
  EXPECT_FLOAT_EQ(t.VolumeOf(c), 0.25f) << "the fade-out started over from the top";
  t.Tick(c, 0.125);
  EXPECT_FALSE(c->IsPlaying());
}

void ASequenceOutlivesItsDefinition(AudioControllerBed& t) {
  AudioItem* item = t.Item(PlayMode::SequenceLoop, t.Variants(2, 0.5f));
  item->volume = 0.5f;
  AudioController* c = item->Play(t.pool);
  c->Play();
  // The definition goes before the first variant change, so the later variants have to be set up
  // from the settings the controller copied.
  Runtime::Object::DestroyImmediate(item);
  // Twelve ticks make 1.5 s. With variants of 0.5 s the index goes 0, 1, 0 and has just moved to 1
  // again.
  for (int i = 0; i < 12; ++i) t.Tick(c, 0.125);
  EXPECT_TRUE(c->IsPlaying());
  EXPECT_EQ(t.VariantOf(c), 1);
  EXPECT_FLOAT_EQ(t.VolumeOf(c), 0.5f) << "the definition's own settings are kept";
  // The name was taken as a string at construction and so survives the definition.
  EXPECT_EQ(c->ToString(), "sound");
  c->Stop();
  // There is no definition left whose count could be reduced, but the controller shares ownership
  // of the pool and still returns the source.
  c->FinshAudio();
  EXPECT_EQ(t.pool->FreeCount(), 1);
}

void TheDummyDoesNothing(AudioControllerBed& t) {
  AudioController* d = AudioDummyController::Default();
  d->Play();
  d->Update();
  d->Stop();
  d->FinshAudio();
  d->SetPosition(Runtime::Vector3(1, 1, 1));
  EXPECT_FALSE(d->IsPlaying());
  EXPECT_EQ(d->LeftTime(), 0.0f);
  EXPECT_EQ(d->GetAudioMixer(), nullptr);
  // The dummy returns an empty function, not one that answers false, so a caller has to test it
  // before calling.
  EXPECT_FALSE(d->WaitFinish());
  // Destruction is put off to the end of the frame, so a frame has to pass before the check that
  // the shared dummy survived its FinshAudio.
  t.Frame();
  EXPECT_EQ(AudioDummyController::Default(), d) << "the dummy was finished away";
}

void AControllerAnswersForItsMixerAndItsEnd(AudioControllerBed& t) {
  auto* mixer = Runtime::New<Runtime::AudioMixer>();
  auto* group = Runtime::New<Runtime::AudioMixerGroup>();
  group->SetAudioMixer(mixer);
  AudioSubItem v = Variant(Clip("clip0", 0.5f));
  // The mixer is reached from the source through its output group, so setting the group on the
  // variant is enough.
  v.outputAudioMixerGroup.Reset(group);
  AudioController* c = t.Started(v);
  EXPECT_EQ(c->GetAudioMixer(), mixer);
  std::function<bool()> done = c->WaitFinish();
  ASSERT_TRUE(done);
  EXPECT_FALSE(done());
  t.Tick(c, 0.25);
  EXPECT_FLOAT_EQ(c->LeftTime(), 0.25f);
  t.Tick(c, 0.25);
  EXPECT_TRUE(done());
  // The play position is 0 again after the end, so the time left reads as the full 0.5 s. For a
  // single play the end is therefore told by IsPlaying or WaitFinish and not by LeftTime.
  EXPECT_EQ(c->LeftTime(), 0.5f) << "a stopped source is back at its start";
  EXPECT_EQ(t.Started(Variant(Clip("clip1", 1.0f)))->GetAudioMixer(), nullptr);
}

// A new case needs a row here as well as its function, or it does not run. GoogleTest requires the
// labels to be unique and made of letters, digits and underscores, since the last argument turns
// them into test names.
INSTANTIATE_TEST_SUITE_P(
    Table, AudioControllerTest,
    ::testing::Values(ControllerCase{"FadeOut", FadeOutIsLinearOverHalfASecond},
                      ControllerCase{"DelayAndFadeIn", DelayEatsIntoTheFadeIn},
                      ControllerCase{"NoFadeIn", NoFadeInSetsTheTargetAtTheFirstUpdate},
                      ControllerCase{"SequenceFades", ASequenceFadesEachVariantAndWraps},
                      ControllerCase{"SequenceNoFade", ASequenceWithoutFadeOutPlaysEachToItsEnd},
                      ControllerCase{"SequenceStop", StoppingASequenceEndsItWithNoTimeLeft},
                      ControllerCase{"RefusedPlayAndForget", ARefusedPlayAndForgetLeavesTheListAfterOneFrame},
                      ControllerCase{"StopAll", StopAllLetsFadesEndBeforeFinishing},
                      ControllerCase{"FreedSource", AFreedSourceWaitsUnderThePoolsCacheRoot},
                      ControllerCase{"Follow", AFollowerCopiesPositionRotationAndScale},
                      ControllerCase{"SecondFinish", ASecondFinishGivesNothingBackTwice},
                      ControllerCase{"StopDuringFadeIn", AStopDuringTheFadeInFadesOutFromWhereItGot},
                      ControllerCase{"StopDuringFadeOut", AStopDuringAFadeOutKeepsItGoing},
                      ControllerCase{"SequenceOutlivesDefinition", ASequenceOutlivesItsDefinition},
                      ControllerCase{"Dummy", TheDummyDoesNothing},
                      ControllerCase{"MixerAndEnd", AControllerAnswersForItsMixerAndItsEnd}),
    [](const ::testing::TestParamInfo<ControllerCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace AudioTest
