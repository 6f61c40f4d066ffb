// The mini-game back end over the stand-in runtime's inner-audio contexts,
// whose can-play and ended events the tests raise, on the fake clock.
#include "audio/wx_audio_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "audio_backend_fixture.h"

namespace AudioTest {
namespace {

using Platform::WxInnerAudioContext;
using Platform::WxRuntime;
using Runtime::LogType;

// Runs the mini-game back end frame by frame over inner-audio contexts that record what is done to
// them. A test makes a record with Item, starts it through the manager, raises can-play or ended
// by hand and steps a Frame so that the player can act on it. Results show on two sides: heard
// collects begin and end notifications by play id, and the contexts count their plays and stops.
// The runtime and the play ids are reset for each test, so contexts count from 0 and ids from 1.
class WXAudioManagerTest : public AudioBackendFixture {
 protected:
  void SetUp() override {
    AudioBackendFixture::SetUp();
    WxRuntime::Reset();
    WXAudioPlayer::ResetAudioIdsForTests();
    manager.Initialize(nullptr, {{"sfx", 2}, {"ui", 1}}, 3);
  }
  void TearDown() override {
    // Shutdown destroys the contexts still held, so it runs before the runtime that made them is
    // reset.
    manager.Shutdown();
    WxRuntime::Reset();
    AudioBackendFixture::TearDown();
  }

  // The registry keeps the first record of a source. A second call with the same name would log an
  // error and return the old record with its old length and group.
  WebGLAudioAssetItem* Item(const std::string& source, float clipLength, std::uint8_t cacheType = 0,
                            std::string group = "sfx") {
    WebGLAudioAssetItemContainer::AddAudioAssetItem(source, group, cacheType, 100, false, 0, clipLength);
    return WebGLAudioAssetItemContainer::GetAudioAssetItem(source);
  }
  void UpdateBackend() override { manager.Update(); }
  static int Made() { return WxRuntime::Current().innerAudioContextsMade(); }
  static int Destroyed() { return WxRuntime::Current().innerAudioContextsDestroyed(); }
  // The index follows the order of creation. A destroyed context stays in the list, so tests can
  // still read its state.
  static WxInnerAudioContext& Context(int i) { return *WxRuntime::Current().innerAudioContexts.at(i); }
  // Plays, reports the newest context ready and lets the player start it.
  int PlayReady(WebGLAudioAssetItem* item, bool loop = false) {
    // The event goes to the newest context, so this helper suits plays that make a new one. A
    // refused play returns 0 and raises nothing.
    const int id = manager.PlayAudio(item, loop, 0.5f, heard.Begin(), heard.End());
    if (id != 0 && Made() > 0) Context(Made() - 1).RaiseCanplay();
    Frame();
    return id;
  }

  WXAudioManager manager;
  Heard heard;
};

TEST_F(WXAudioManagerTest, TheContextIsMadeFromTheParameterRecord) {
  const int id = PlayReady(Item("boom", 3.0f));
  ASSERT_EQ(Made(), 1);
  const auto& p = Context(0).param;
  EXPECT_EQ(p.src, "boom.wav");
  EXPECT_EQ(p.startTime, 0);
  EXPECT_FALSE(p.autoplay);
  EXPECT_EQ(p.volume, 0.5);
  EXPECT_FALSE(p.loop);
  EXPECT_EQ(p.playbackRate, 1);
  EXPECT_TRUE(p.needDownload);
  EXPECT_EQ(Context(0).canplayHandlers(), 0u);  // removed once ready
  EXPECT_EQ(Context(0).plays(), 1);
  EXPECT_EQ(heard.begins, std::vector<int>{id});
}

TEST_F(WXAudioManagerTest, TheSameConfigurationIsRefusedWhilePlaying) {
  WebGLAudioAssetItem* boom = Item("boom", 3.0f);
  EXPECT_EQ(PlayReady(boom), 1);
  // The group's second player is idle, so it is the repeated record that causes the refusal, and
  // the check below shows that nothing is logged for it.
  EXPECT_EQ(manager.PlayAudio(boom, false, 1.0f, {}, {}), 0);
  EXPECT_EQ(Made(), 1);
  EXPECT_EQ(log.CountContaining(LogType::Error, "WXAudio") + log.CountContaining(LogType::Log, "WXAudio"), 0);
  // Another group's player is free for its own sound.
  WebGLAudioAssetItem* other = Item("click", 1.0f, 0, "ui");
  // The refused call used up no id, and ids run on across groups: 1 for "boom", then 2 here.
  EXPECT_EQ(PlayReady(other), 2);
}

TEST_F(WXAudioManagerTest, AnEndedPlayLeavesItsContextForTheNext) {
  WebGLAudioAssetItem* boom = Item("boom", 3.0f);
  const int first = PlayReady(boom);
  Context(0).RaiseEnded();
  Frame();
  EXPECT_EQ(heard.ends, std::vector<int>{first});
  // Counts contexts kept for reuse, not those in play: 1 after the end, and 0 again once the
  // second play has taken the context.
  EXPECT_EQ(manager.GetAudioClipCount(), 1);
  const int second = manager.PlayAudio(boom, false, 0.5f, heard.Begin(), heard.End());
  // No can-play event is raised this time; a kept context starts within one frame.
  Frame();
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(Made(), 1);  // no new creation
  EXPECT_EQ(Context(0).plays(), 2);
  EXPECT_EQ(heard.begins, (std::vector<int>{first, second}));
  EXPECT_EQ(manager.GetAudioClipCount(), 0);
}

TEST_F(WXAudioManagerTest, AThreeSecondClipStopsAtTwoPointEight) {
  const int id = PlayReady(Item("boom", 3.0f));
  const float started = Now();
  while (heard.ends.empty() && Now() < started + 5.0f) Frame();
  EXPECT_EQ(heard.ends, std::vector<int>{id});
  // 0.125 s frames: 22 of them make 2.75 s, the 23rd (2.875 s) passes 2.8.
  EXPECT_FLOAT_EQ(Now() - started, 2.875f);
  // No ended event was raised, so the player itself stopped the context by the clock.
  EXPECT_EQ(Context(0).stops(), 1);
}

TEST_F(WXAudioManagerTest, ALoopingSoundPlaysUntilStopped) {
  const int id = PlayReady(Item("rain", 1.0f), true);
  EXPECT_TRUE(Context(0).loop);
  // 80 frames of 0.125 s make 10 s, ten times the clip's length, so a loop ended by length would
  // have shown.
  Frames(80);
  EXPECT_TRUE(heard.ends.empty());
  EXPECT_TRUE(Context(0).playing());
  manager.StopAudio(id);
  EXPECT_EQ(heard.ends, std::vector<int>{id});
  EXPECT_FALSE(Context(0).playing());
}

TEST_F(WXAudioManagerTest, NeverReadyEndsAtTenSecondsAndIsDestroyed) {
  const int id = manager.PlayAudio(Item("far", 2.0f), false, 1.0f, heard.Begin(), heard.End());
  Frames(80);  // exactly 10 s: not yet
  EXPECT_TRUE(heard.ends.empty());
  Frame();
  EXPECT_EQ(heard.ends, std::vector<int>{id});
  EXPECT_TRUE(heard.begins.empty());
  EXPECT_TRUE(Context(0).destroyed());
  EXPECT_EQ(manager.GetAudioClipCount(), 0);
}

TEST_F(WXAudioManagerTest, ClipsOverTenSecondsAreNotKept) {
  // At 12 s the clip is over the limit, so the stopped context is destroyed, while the 3 s clips
  // in the other tests leave theirs for reuse.
  const int id = PlayReady(Item("song", 12.0f));
  manager.StopAudio(id);
  EXPECT_EQ(heard.ends, std::vector<int>{id});
  EXPECT_TRUE(Context(0).destroyed());
  EXPECT_EQ(manager.GetAudioClipCount(), 0);
}

TEST_F(WXAudioManagerTest, AKeptLongCachedContextGoesBetweenSixtyAndSixtyThreeSeconds) {
  const int id = PlayReady(Item("theme", 3.0f, 1));
  manager.StopAudio(id);
  // StopAudio ends the play at once, without a frame, so the time the context is kept is measured
  // from here.
  const float stopped = Now();
  ASSERT_EQ(manager.GetAudioClipCount(), 1);
  while (!Context(0).destroyed() && Now() < stopped + 100.0f) Frame();
  EXPECT_GE(Now() - stopped, 60.0f);
  // Clean-ups come once the interval has passed, so one frame past 63 s at worst.
  EXPECT_LE(Now() - stopped, 63.0f + 0.125f);
  EXPECT_EQ(manager.GetAudioClipCount(), 0);
  EXPECT_EQ(Destroyed(), 1);
}

TEST_F(WXAudioManagerTest, ShutdownDuringAPlayIsSilent) {
  PlayReady(Item("boom", 3.0f));
  PlayReady(Item("tick", 3.0f));
  // TearDown calls Shutdown once more, so a second call has to do no harm.
  manager.Shutdown();
  EXPECT_TRUE(heard.ends.empty());
  EXPECT_EQ(Destroyed(), 2);
  EXPECT_EQ(manager.GetAudioClipCount(), 0);
  EXPECT_EQ(manager.Players("sfx"), nullptr);
}

TEST_F(WXAudioManagerTest, UnknownAndFullGroupsAndARepeatedStart) {
  EXPECT_EQ(manager.PlayAudio(Item("x", 1.0f, 0, "none"), false, 1.0f, {}, {}), 0);
  EXPECT_TRUE(log.Has(LogType::Error,
                      "[WXAudioManager.PlayAudio] not valid group name, groupName = 'none', source = 'x'"));
  PlayReady(Item("a", 3.0f));
  PlayReady(Item("b", 3.0f));
  // A third record, because repeating "a" or "b" would be refused without this log line. Both
  // "sfx" players are busy.
  EXPECT_EQ(manager.PlayAudio(Item("c", 3.0f), false, 1.0f, {}, {}), 0);
  EXPECT_TRUE(log.Has(LogType::Log,
                      "[WXAudioManager.PlayAudio] can not find idle audio player, groupName = 'sfx', source = 'c'"));

  // A context asked to start while it plays logs and plays on.
  Platform::WxInnerAudioContextParam param;
  // Made without the manager, so the test owns the context and has to hand it to
  // WXAudioPool::Destroy at the end.
  auto context = WXAudioContext::Create(Item("d", 3.0f), false, 1.0f, param);
  context->Play(false, 1.0f);
  // Asks for a different loop flag and volume, so that the loop check below would show if the
  // refused start had changed the context.
  context->Play(true, 0.25f);
  EXPECT_TRUE(log.Has(LogType::Error, "[WXAudioContext.Play]Audio is playing, should not repeat to start, d"));
  EXPECT_EQ(context->RuntimeContext()->plays(), 1);
  EXPECT_FALSE(context->RuntimeContext()->loop);
  WXAudioPool::Destroy(std::move(context));
}

TEST_F(WXAudioManagerTest, GroupVolumeReachesPlayingContexts) {
  PlayReady(Item("a", 3.0f));
  manager.SetGroupVolume("sfx", 0.25f);
  EXPECT_EQ(Context(0).volume, 0.25);
  // An unknown group is ignored. The value differs from 0.25, so a change reaching "sfx" would be
  // seen.
  manager.SetGroupVolume("nothing", 0.75f);
  EXPECT_EQ(Context(0).volume, 0.25);
}

}  // namespace
}  // namespace AudioTest
