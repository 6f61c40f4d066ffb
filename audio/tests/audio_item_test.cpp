// Sound definitions: which requests are accepted (interval, count, group),
// which variant each play mode picks, and how a source is configured.
#include <array>
#include <functional>
#include <set>

#include "audio/tests/audio_fixture.h"

namespace AudioTest {
namespace {

// Stands between the fixture and the parametrised class because ItemCase::run takes it by
// reference while AudioItemTest needs ItemCase complete. The scenario functions can therefore be
// defined before any gtest parameter machinery.
class AudioItemBed : public AudioFixture {
 public:
  // Plays and finishes at once: the variant it picked, -1 for a refusal.
  int PlayOnce(AudioItem* item) {
    // The variant is read before FinshAudio, since finishing hands the source back to the pool.
    // The dummy is finished as well, which has no effect on the definition's counts.
    AudioController* c = item->Play(pool);
    const int variant = IsDummy(c) ? -1 : VariantOf(c);
    c->FinshAudio();
    return variant;
  }
};

// The label becomes the last part of the test's name, so it must be unique in the table and use
// only letters, digits and underscores, as gtest demands.
struct ItemCase {
  const char* label;
  std::function<void(AudioItemBed&)> run;
};

// gtest builds a new object for each row, so every scenario starts with a fresh engine and pool
// and a reseeded generator, and the rows do not depend on their order.
class AudioItemTest : public AudioItemBed, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(AudioItemTest, Case) { GetParam().run(*this); }

// The state of a definition's limits after each step.
void IntervalTwo(AudioItemBed& t) {
  AudioItem* item = t.Item(PlayMode::SequencePick, t.Variants(1));
  item->interval = 2.0f;
  // A fresh definition's lastTime is 0: nothing plays in its first interval
  // after start-up.
  EXPECT_EQ(t.PlayOnce(item), -1);
  // Wait takes one frame's 0.125 s off the jump and lets RunFrame add it back, so the clock moves
  // by exactly 2.0.
  t.Wait(2.0);
  const float first = t.Now();
  EXPECT_EQ(t.PlayOnce(item), 0);
  // Exact equality holds because no frame runs between Now() and the play.
  EXPECT_EQ(item->lastTime, first);
  t.Wait(1.0);
  EXPECT_EQ(t.PlayOnce(item), -1);
  EXPECT_EQ(item->lastTime, first) << "a refusal moved lastTime";
  // The two waits add up to exactly 2.0 s since the accepted play, so this pins the boundary: an
  // elapsed time equal to the interval is enough. Had the refusal at 1.0 s moved lastTime, only
  // 1.0 s would count here and the play would be refused.
  t.Wait(1.0);
  EXPECT_EQ(t.PlayOnce(item), 0);
  EXPECT_FLOAT_EQ(item->lastTime, first + 2.0f);
}

// The slot is taken by the definition's Play, not by the controller's, which is never called here,
// and is held until FinshAudio. Had the two refusals kept a count, a single finish would leave 2
// and the last play would be refused.
void MaxCountOne(AudioItemBed& t) {
  AudioItem* item = t.Item(PlayMode::SequencePick, t.Variants(1));
  item->maxCount = 1;
  AudioController* alive = item->Play(t.pool);
  ASSERT_FALSE(t.IsDummy(alive));
  EXPECT_EQ(item->playingCount, 1);
  EXPECT_TRUE(t.IsDummy(item->Play(t.pool)));
  EXPECT_TRUE(t.IsDummy(item->Play(t.pool)));
  alive->FinshAudio();
  EXPECT_EQ(item->playingCount, 0);
  EXPECT_FALSE(t.IsDummy(item->Play(t.pool)));
}

// Both 0 and -1 mean no limit, yet playingCount still goes up with each play. Each limit gets its
// own definition so that the count starts from 0.
void NoCountLimit(AudioItemBed& t) {
  for (int limit : {0, -1}) {
    AudioItem* item = t.Item(PlayMode::SequencePick, t.Variants(1));
    item->maxCount = limit;
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(t.IsDummy(item->Play(t.pool))) << limit << " play " << i;
    EXPECT_EQ(item->playingCount, 5);
  }
}

void SequencePickWrapsAndRestartsAfterShrinking(AudioItemBed& t) {
  AudioItem* item = t.Item(PlayMode::SequencePick, t.Variants(3));
  std::vector<int> picks;
  for (int i = 0; i < 5; ++i) picks.push_back(t.PlayOnce(item));
  EXPECT_EQ(picks, (std::vector<int>{0, 1, 2, 0, 1}));
  // index holds the next variant to play. After five picks over three variants it is 2, which lies
  // past the end once only two variants remain, so the next pick has to start over at 0.
  ASSERT_EQ(item->index, 2);
  item->SetSubItems(t.Variants(2));
  EXPECT_EQ(t.PlayOnce(item), 0);
  EXPECT_EQ(t.PlayOnce(item), 1);
}

void ShufflePickPlaysEachOnceInEveryThree(AudioItemBed& t) {
  AudioItem* item = t.Item(PlayMode::ShufflePick, t.Variants(3));
  // Three variants have six possible orders, so eight independent passes could hardly all agree,
  // and the fixed seed makes the outcome the same on each run.
  std::vector<std::vector<int>> orders;
  for (int block = 0; block < 8; ++block) {
    std::set<int> seen;
    std::vector<int> order;
    for (int i = 0; i < 3; ++i) {
      const int v = t.PlayOnce(item);
      order.push_back(v);
      seen.insert(v);
    }
    // Comparing sets catches a repeat and a refusal alike: picks 0, 0, 2 would leave {0, 2}, and a
    // refused play would add -1. Blocks line up with passes because a fresh definition begins a
    // new pass.
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2})) << "block " << block;
    orders.push_back(order);
  }
  // Every pass has an order of its own: not all eight passes alike.
  EXPECT_NE(std::count(orders.begin(), orders.end(), orders.front()), 8);
}

// With weights 1, 0 and 3 the total is 4, so 400 plays should give about 100, 0 and 300. The
// bounds are loose around the random counts, but a weight of zero must never be picked at all.
void WeightsPickInProportion(AudioItemBed& t) {
  std::vector<AudioSubItem> variants = t.Variants(3);
  const std::array<float, 3> weights{1.0f, 0.0f, 3.0f};
  for (int i = 0; i < 3; ++i) variants[static_cast<std::size_t>(i)].weight = weights[static_cast<std::size_t>(i)];
  AudioItem* item = t.Item(PlayMode::RandomPick, variants);
  std::array<int, 3> counts{};
  for (int i = 0; i < 400; ++i) ++counts[static_cast<std::size_t>(t.PlayOnce(item))];
  EXPECT_EQ(counts[1], 0);
  EXPECT_GT(counts[2], 2 * counts[0]);
  EXPECT_GT(counts[0], 50);
}

// Variants sets no weights, so there is no total to draw against and the choice falls back to
// equal chances: about 200 of 600 each, with 150 to 250 accepted.
void ZeroWeightsPickUniformly(AudioItemBed& t) {
  AudioItem* item = t.Item(PlayMode::RandomPick, t.Variants(3));
  std::array<int, 3> counts{};
  for (int i = 0; i < 600; ++i) ++counts[static_cast<std::size_t>(t.PlayOnce(item))];
  for (int c : counts) EXPECT_NEAR(c, 200, 50);
}

// A single variant can be repeated by the source's own loop flag, so a single controller is
// enough. With three, the flag must be off, because a looping source would never reach the end of
// the first clip and the sequence could not move on.
void SequenceLoopOfOneLoopsOfThreeIsASequence(AudioItemBed& t) {
  AudioController* one = t.Item(PlayMode::SequenceLoop, t.Variants(1))->Play(t.pool);
  ASSERT_NE(dynamic_cast<Vantor::AudioSingleController*>(one), nullptr);
  EXPECT_TRUE(t.SourceOf(one)->loop());
  AudioController* three = t.Item(PlayMode::SequenceLoop, t.Variants(3))->Play(t.pool);
  ASSERT_NE(dynamic_cast<Vantor::AudioSequenceController*>(three), nullptr);
  EXPECT_FALSE(t.SourceOf(three)->loop());
  EXPECT_EQ(t.SourceOf(three)->gameObject()->name(), "sound");
}

// Both places a source could turn up are checked: one taken and given back would show in
// FreeCount, one still held would be a child of usingRoot.
void ShuffleLoopGivesTheDummyAndKeepsNoCount(AudioItemBed& t) {
  AudioItem* item = t.Item(PlayMode::ShuffleLoop, t.Variants(2));
  item->maxCount = 1;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(t.IsDummy(item->Play(t.pool)));
  EXPECT_EQ(item->playingCount, 0);
  EXPECT_EQ(t.pool->FreeCount(), 0);
  EXPECT_EQ(t.usingRoot->transform()->childCount(), 0);
}

// The limit belongs to the group, so one play each of a and b fills it and both are then refused,
// although neither definition has a limit set here. Finishing a's play frees a slot that b can
// take.
void SkipCurrentRefusesTheThird(AudioItemBed& t) {
  auto* group = Runtime::ScriptableObject::CreateInstance<AudioGroup>();
  group->maxCount = 2;
  AudioItem* a = t.Item(PlayMode::SequencePick, t.Variants(1), "a");
  AudioItem* b = t.Item(PlayMode::SequencePick, t.Variants(1), "b");
  a->audioGroup.Reset(group);
  b->audioGroup.Reset(group);
  AudioController* first = a->Play(t.pool);
  EXPECT_FALSE(t.IsDummy(first));
  EXPECT_FALSE(t.IsDummy(b->Play(t.pool)));
  EXPECT_EQ(group->playingCount, 2);
  EXPECT_TRUE(t.IsDummy(a->Play(t.pool)));
  EXPECT_TRUE(t.IsDummy(b->Play(t.pool)));
  EXPECT_EQ(a->playingCount, 1) << "a refusal by the group kept a count";
  first->FinshAudio();
  EXPECT_EQ(group->playingCount, 1);
  EXPECT_FALSE(t.IsDummy(b->Play(t.pool)));
}

// Two plays with 3 s and 1 s left in a StopByLeftTime group of two.
struct EliminationBed {
  AudioGroup* group;
  AudioItem* item;
  AudioController* longer;
  AudioController* shorter;
};
EliminationBed TwoLivePlays(AudioItemBed& t) {
  auto* group = Runtime::ScriptableObject::CreateInstance<AudioGroup>();
  group->eliminationMode = AudioGroup::EliminationMode::StopByLeftTime;
  group->maxCount = 2;
  // SequencePick plays variant 0 and then variant 1, which is what ties the first controller to
  // the 3 s clip and the second to the 1 s clip.
  AudioItem* item = t.Item(PlayMode::SequencePick, {Variant(Clip("clip0", 3.0f)), Variant(Clip("clip1", 1.0f))});
  item->audioGroup.Reset(group);
  AudioController* longer = item->Play(t.pool);
  AudioController* shorter = item->Play(t.pool);
  // The definition's Play only prepares a controller; it sounds once its own Play is called. The
  // group looks for a victim among sounding plays, so without these two calls it would find none.
  longer->Play();
  shorter->Play();
  return {group, item, longer, shorter};
}

void StopByLeftTimeStopsTheShorter(AudioItemBed& t) {
  EliminationBed bed = TwoLivePlays(t);
  EXPECT_FLOAT_EQ(bed.longer->LeftTime(), 3.0f);
  EXPECT_FLOAT_EQ(bed.shorter->LeftTime(), 1.0f);
  // The group is full at two, so admitting this play stops the one with the least time left, 1 s
  // against 3 s. Stopping frees no slot by itself, which is why the count goes over maxCount to 3
  // for a while.
  AudioController* third = bed.item->Play(t.pool);
  EXPECT_FALSE(t.IsDummy(third));
  EXPECT_FALSE(bed.shorter->IsPlaying());
  EXPECT_TRUE(bed.longer->IsPlaying());
  // The stopped play counts until its owner finishes it.
  EXPECT_EQ(bed.group->playingCount, 3);
  bed.shorter->FinshAudio();
  EXPECT_EQ(bed.group->playingCount, 2);
  EXPECT_EQ(bed.group->playgings.size(), 2u);
}

// Stopped but unfinished plays still hold their slots, and with nothing sounding there is nothing
// to stop in exchange. The group stays full and the refused play adds no count.
void StopByLeftTimeWithNothingSoundingStaysRefused(AudioItemBed& t) {
  EliminationBed bed = TwoLivePlays(t);
  bed.longer->Stop();
  bed.shorter->Stop();
  EXPECT_TRUE(t.IsDummy(bed.item->Play(t.pool)));
  EXPECT_EQ(bed.group->playingCount, 2);
}

// The picks come in order, so the first play shows the fallback to the definition's mixer group
// and the second shows that a variant's own group wins over it.
void AVariantWithoutAGroupUsesTheDefinitions(AudioItemBed& t) {
  auto* music = Runtime::New<Runtime::AudioMixerGroup>();
  auto* ui = Runtime::New<Runtime::AudioMixerGroup>();
  std::vector<AudioSubItem> variants = t.Variants(2);
  variants[1].outputAudioMixerGroup.Reset(ui);
  AudioItem* item = t.Item(PlayMode::SequencePick, variants);
  item->outputAudioMixerGroup.Reset(music);
  EXPECT_EQ(t.SourceOf(item->Play(t.pool))->outputAudioMixerGroup(), music);
  EXPECT_EQ(t.SourceOf(item->Play(t.pool))->outputAudioMixerGroup(), ui);
}

void RandomDrawsComeInTheOrderVolumePitchPositionDelay(AudioItemBed& t) {
  AudioSubItem v = Variant(Clip("clip0", 10.0f));
  v.volume = 0.5f;
  v.randomVolume = 0.25f;
  v.pitch = 1.0f;
  v.randomPitch = 0.1f;
  v.startAt = 2.0f;
  v.randomStartAt = 1.0f;
  v.delay = 1.0f;
  v.randomDelay = 0.5f;
  AudioItem* item = t.Item(PlayMode::SequencePick, {v});
  item->volume = 0.8f;
  item->delay = 0.25f;
  item->spatialBlend = 0.7f;
  // Seeded after all the setup, so that the next draw from the shared generator is the one for
  // volume. A draw added before it, or a change of order among the four, would shift the expected
  // values.
  Runtime::Random::InitState(kSeed + 1);
  Runtime::RandomGenerator expected(kSeed + 1);
  // A braced list is evaluated from left to right, so r[0] to r[3] are the first to fourth draws.
  const float r[4] = {expected.Range(-1.0f, 1.0f), expected.Range(-1.0f, 1.0f), expected.Range(-1.0f, 1.0f),
                      expected.Range(-1.0f, 1.0f)};
  AudioController* c = item->Play(t.pool);
  Runtime::AudioSource* source = t.SourceOf(c);
  // The definition's volume multiplies the variant's already varied one, giving 0.8 * (0.5 ±
  // 0.25), or 0.2 to 0.6. The delays below add up instead: 0.25 + 1.0 ± 0.5, or 0.75 to 1.75 s.
  EXPECT_FLOAT_EQ(source->volume(), 0.8f * (0.5f + r[0] * 0.25f));
  EXPECT_FLOAT_EQ(source->pitch(), 1.0f + r[1] * 0.1f);
  EXPECT_FLOAT_EQ(source->time(), 2.0f + r[2] * 1.0f);
  EXPECT_FLOAT_EQ(source->spatialBlend(), 0.7f);
  c->Play();
  EXPECT_FLOAT_EQ(source->delayLeft(), 0.25f + 1.0f + r[3] * 0.5f);
}

void ASourceIsPlacedAtTheOriginAndNamedAfterTheDefinition(AudioItemBed& t) {
  AudioItem* item = t.Item(PlayMode::SequencePick, t.Variants(1), "door");
  auto* freed = t.pool->Allocate("old");
  freed->transform()->SetPosition(Runtime::Vector3(4, 5, 6));
  freed->transform()->SetLocalScale(Runtime::Vector3(2, 2, 2));
  t.pool->Free(freed);
  Runtime::AudioSource* source = t.SourceOf(item->Play(t.pool));
  // The checks below mean something only if the play reuses the source that was moved and scaled;
  // a new one would sit at the origin anyway.
  ASSERT_EQ(source, freed);
  EXPECT_EQ(source->gameObject()->name(), "door");
  EXPECT_EQ(source->transform()->position(), Runtime::Vector3(0, 0, 0));
  EXPECT_EQ(source->transform()->localScale(), Runtime::Vector3(1, 1, 1));
  EXPECT_EQ(source->transform()->parent(), t.usingRoot->transform());
}

void RefusalsChangeNothing(AudioItemBed& t) {
  // No variants, no pool.
  AudioItem* empty = t.Item(PlayMode::SequencePick, {});
  EXPECT_TRUE(t.IsDummy(empty->Play(t.pool)));
  AudioItem* item = t.Item(PlayMode::SequencePick, t.Variants(1));
  EXPECT_TRUE(t.IsDummy(item->Play(nullptr)));
  EXPECT_EQ(empty->playingCount + item->playingCount, 0);
  // The clock is already past 0, so an accepted play would have left a lastTime other than 0.
  EXPECT_EQ(empty->lastTime + item->lastTime, 0.0f);
}

void ValidityAndReset(AudioItemBed& t) {
  AudioItem* item = t.Item(PlayMode::SequencePick, t.Variants(2));
  EXPECT_TRUE(item->IsValid());
  EXPECT_TRUE(t.Item(PlayMode::SequencePick, {})->IsValid());
  // This play moves index, playingCount and lastTime away from 0, so the checks after Reset can
  // tell that it cleared them.
  item->Play(t.pool);
  item->interval = 5.0f;
  item->Reset();
  EXPECT_EQ(item->index, 0);
  EXPECT_EQ(item->playingCount, 0);
  EXPECT_EQ(item->lastTime, 0.0f);
  // A destroyed clip makes the whole definition invalid, whereas an empty list of variants counts
  // as valid even though playing it gives the dummy.
  Runtime::Object::DestroyImmediate((*item->SubItemsArray())[1].Clip());
  EXPECT_FALSE(item->IsValid());
}

void CopiesKeepTheStoredFieldsOnly(AudioItemBed& t) {
  AudioItem* item = t.Item(PlayMode::SequencePick, t.Variants(2));
  item->maxCount = 3;
  item->Play(t.pool);
  auto* clone = static_cast<AudioItem*>(Runtime::CloneAsset(item));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->maxCount, 3);
  EXPECT_EQ(clone->playingCount, 0);
  EXPECT_EQ(clone->index, 0);
  ASSERT_EQ(clone->SubItemsArray()->size(), 2u);
  // The clone needs an array of its own, or editing its variants would change the source
  // definition too.
  EXPECT_NE(clone->SubItemsArray(), item->SubItemsArray());
  AudioSubItem fresh;
  fresh.weight = 4.0f;
  fresh.volume = 0.5f;
  fresh.Reset();
  EXPECT_EQ(fresh.volume, 1.0f);
  EXPECT_EQ(fresh.pitch, 1.0f);
  EXPECT_EQ(fresh.weight, 0.0f);
}

// The lambda turns each label into the test's name, so a row can be run alone with a filter such
// as Table/AudioItemTest.Case/IntervalTwo.
INSTANTIATE_TEST_SUITE_P(
    Table, AudioItemTest,
    ::testing::Values(ItemCase{"IntervalTwo", IntervalTwo}, ItemCase{"MaxCountOne", MaxCountOne},
                      ItemCase{"NoCountLimit", NoCountLimit},
                      ItemCase{"SequencePick", SequencePickWrapsAndRestartsAfterShrinking},
                      ItemCase{"ShufflePick", ShufflePickPlaysEachOnceInEveryThree},
                      ItemCase{"Weights", WeightsPickInProportion},
                      ItemCase{"ZeroWeights", ZeroWeightsPickUniformly},
                      ItemCase{"SequenceLoop", SequenceLoopOfOneLoopsOfThreeIsASequence},
                      ItemCase{"ShuffleLoop", ShuffleLoopGivesTheDummyAndKeepsNoCount},
                      ItemCase{"SkipCurrent", SkipCurrentRefusesTheThird},
                      ItemCase{"StopByLeftTime", StopByLeftTimeStopsTheShorter},
                      ItemCase{"StopByLeftTimeSilent", StopByLeftTimeWithNothingSoundingStaysRefused},
                      ItemCase{"MixerGroup", AVariantWithoutAGroupUsesTheDefinitions},
                      ItemCase{"RandomOrder", RandomDrawsComeInTheOrderVolumePitchPositionDelay},
                      ItemCase{"SourcePlacement", ASourceIsPlacedAtTheOriginAndNamedAfterTheDefinition},
                      ItemCase{"Refusals", RefusalsChangeNothing}, ItemCase{"ValidityAndReset", ValidityAndReset},
                      ItemCase{"Copies", CopiesKeepTheStoredFieldsOnly}),
    [](const ::testing::TestParamInfo<ItemCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace AudioTest
