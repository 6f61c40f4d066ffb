// The sound bridges over the real JVM and the stand-in Java side, whose
// listener calls come from its own Java thread.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "jni_fixture.h"
#include "platform/audio_bridges.h"

namespace {

using PlatformTest::JniFixture;
using Runtime::Android::FakeCall;
using Runtime::Jni::Value;
using Vantor::AudioGVoice;
using Vantor::AudioPlayer;
using Vantor::AudioRecorder;
using Outcome = std::tuple<bool, std::string, std::string>;

// Tests of the voice bridge share the outcome list here. Tests that pass Recorder() as the
// completion get their answers gathered in arrival order and can compare the whole list at once.
class AudioGVoiceTest : public JniFixture {
 protected:
  // The lambda captures this, so the bridge must not call it after the fixture is gone. It checks
  // the thread on each call because the Java side calls its listener from another thread, and
  // heard has no lock of its own.
  AudioGVoice::Complete Recorder() {
    return [this](bool ok, const std::string& a, const std::string& b) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      heard.emplace_back(ok, a, b);
    };
  }
  // One (ok, first text, second text) tuple per completion call. Tests clear it between
  // operations, so each comparison covers one step.
  std::vector<Outcome> heard;
};

TEST_F(AudioGVoiceTest, EachOperationMakesItsJavaCall) {
  AudioGVoice::InitFeesVoice("app", "key", "open", "udp://voice", 3, {});
  AudioGVoice::SpeechToText("file-1", {});
  AudioGVoice::StartRecorder();
  FakeJava::Set("AudioGvoice.startRecorder2", true);
  EXPECT_TRUE(AudioGVoice::StartRecorder2());
  AudioGVoice::StopRecorder({});
  AudioGVoice::StartPlay("file-2", {});
  AudioGVoice::StopPlay();
  // Setting an answer with FakeJava::Set is not a call, so the copied list holds the listener
  // hand-over followed by the seven operations in the order they were made.
  std::vector<FakeCall> calls = FakeJava::Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].name, "AudioGvoice.setListener");  // first use, once
  calls.erase(calls.begin());
  EXPECT_EQ(calls, (std::vector<FakeCall>{
                       {"AudioGvoice.initGvoice", {"app", "key", "open", "udp://voice", "3"}},
                       {"AudioGvoice.voiceToText", {"file-1"}},
                       {"AudioGvoice.startRecorder", {}},
                       {"AudioGvoice.startRecorder2", {}},
                       {"AudioGvoice.stopRecorder", {}},
                       {"AudioGvoice.startPlay", {"file-2"}},
                       {"AudioGvoice.stopPlay", {}},
                   }));
  // With its answer taken away the same Java call yields false, so the true result above came from
  // Java and not from a constant in the bridge.
  FakeJava::Unset("AudioGvoice.startRecorder2");
  EXPECT_FALSE(AudioGVoice::StartRecorder2());
  EXPECT_EQ(FakeJava::CountCalls("AudioGvoice.setListener"), 1);
}

TEST_F(AudioGVoiceTest, AnswersReachTheCompletionsOnTheMainThreadInOrder) {
  AudioGVoice::StartPlay("f", Recorder());
  ASSERT_TRUE(FakeJava::Emit("AudioGvoice", "onPlayerCallback"));
  // Drain and RunFrame are kept apart here, unlike in DrainAndRunFrame, to look at the moment when
  // Java has finished calling but no frame has run.
  ASSERT_TRUE(FakeJava::Drain(std::chrono::seconds(5)));
  EXPECT_TRUE(heard.empty());  // not before the scheduler's pass
  engine->RunFrame();
  // onPlayerCallback carries no arguments, so the bridge fills both texts with "0" itself.
  EXPECT_EQ(heard, (std::vector<Outcome>{{true, "0", "0"}}));

  heard.clear();
  AudioGVoice::InitFeesVoice("app", "key", "player-7", "srv", 1, Recorder());
  ASSERT_TRUE(FakeJava::Emit("AudioGvoice", "onInitCallback", {true, "ready"}));
  ASSERT_TRUE(FakeJava::Emit("AudioGvoice", "onErrorCallback", {"12", "late"}));
  DrainAndRunFrame();
  // The success outcome pairs the third argument of InitFeesVoice, "player-7", with the message
  // Java sent, "ready". The error then reaches the same completion, so a success does not use the
  // completion up.
  EXPECT_EQ(heard, (std::vector<Outcome>{{true, "player-7", "ready"}, {false, "12", "late"}}));

  heard.clear();
  AudioGVoice::StopRecorder(Recorder());
  ASSERT_TRUE(FakeJava::Emit("AudioGvoice", "onRecorderCallback", {"rec-1", "4s"}));
  ASSERT_TRUE(FakeJava::Emit("AudioGvoice", "onErrorCallback", {"ret", "msg"}));
  DrainAndRunFrame();
  // Here both texts come from Java unchanged, and again the late error still finds the completion
  // of StopRecorder.
  EXPECT_EQ(heard, (std::vector<Outcome>{{true, "rec-1", "4s"}, {false, "ret", "msg"}}));

  heard.clear();
  AudioGVoice::SpeechToText("rec-1", Recorder());
  ASSERT_TRUE(FakeJava::Emit("AudioGvoice", "onSpeechToTextCallback", {"rec-1", "你好"}));
  DrainAndRunFrame();
  EXPECT_EQ(heard, (std::vector<Outcome>{{true, "rec-1", "你好"}}));
  EXPECT_TRUE(FakeJava::Errors().empty());
}

// One error slot serves every operation: the newest one hears it.
TEST_F(AudioGVoiceTest, AnOlderOperationsLateErrorReachesTheNewer) {
  // Separate lists show which completion was called. A shared list would hold the same tuple
  // whichever of the two had heard the error.
  std::vector<Outcome> first, second;
  AudioGVoice::StopRecorder([&](bool ok, const std::string& a, const std::string& b) { first.emplace_back(ok, a, b); });
  AudioGVoice::StartPlay("f", [&](bool ok, const std::string& a, const std::string& b) { second.emplace_back(ok, a, b); });
  ASSERT_TRUE(FakeJava::Emit("AudioGvoice", "onErrorCallback", {"5", "recorder failed"}));
  DrainAndRunFrame();
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second, (std::vector<Outcome>{{false, "5", "recorder failed"}}));
}

TEST_F(AudioGVoiceTest, ACallbackWithNoDelegateDoesNothing) {
  AudioGVoice::StartRecorder();  // hands the listener over, sets no delegate
  // The arguments must fit the Java method called: none for onPlayerCallback, two texts for
  // onErrorCallback, a flag and a text for onInitCallback.
  for (const char* method : {"onPlayerCallback", "onErrorCallback", "onInitCallback"}) {
    std::vector<Value> args;
    if (std::string(method) == "onErrorCallback") args = {"1", "x"};
    if (std::string(method) == "onInitCallback") args = {true, "x"};
    ASSERT_TRUE(FakeJava::Emit("AudioGvoice", method, args));
  }
  DrainAndRunFrame();
  EXPECT_TRUE(FakeJava::Errors().empty());
  // An empty completion sets delegates that do nothing.
  AudioGVoice::StartPlay("f", {});
  ASSERT_TRUE(FakeJava::Emit("AudioGvoice", "onPlayerCallback"));
  DrainAndRunFrame();
  EXPECT_TRUE(heard.empty());
}

class AudioNativeBridgesTest : public JniFixture {};

TEST_F(AudioNativeBridgesTest, PlayerCompletesOnce) {
  int completions = 0;
  AudioPlayer::Play("file:///sdcard/a.amr", [&] {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    ++completions;
  });
  // Stop is called before Java reports completion and does not drop the callback, since the
  // onComplete sent below still raises the count to 1.
  AudioPlayer::Stop();
  EXPECT_EQ(FakeJava::CallsNamed("AudioPlayer.play"),
            (std::vector<FakeCall>{{"AudioPlayer.play", {"file:///sdcard/a.amr"}}}));
  EXPECT_EQ(FakeJava::CountCalls("AudioPlayer.stop"), 1);
  EXPECT_EQ(FakeJava::CountCalls("AudioPlayer.setListener"), 1);
  ASSERT_TRUE(FakeJava::Emit("AudioPlayer", "onComplete"));
  DrainAndRunFrame();
  EXPECT_EQ(completions, 1);
  // A further frame with no new Java call must leave the count at 1, so the queued completion is
  // not run again.
  engine->RunFrame();
  EXPECT_EQ(completions, 1);
}

TEST_F(AudioNativeBridgesTest, RecorderCompletionGoesToTheLatestCallback) {
  using Heard = std::vector<std::tuple<std::string, bool, int, std::string>>;
  Heard heard;
  // The returned lambda keeps its own copy of the name because it is called long after named has
  // returned. The list is held by reference and must outlive the last frame run here.
  auto named = [&](std::string name) {
    return [&heard, name](bool status, std::int32_t error, const std::string& msg) {
      heard.emplace_back(name, status, error, msg);
    };
  };
  // An answer is set for start but not for startRecorder, so the first call gives true and the
  // second false. The second still takes over the callback, as the single outcome below shows.
  FakeJava::Set("AudioRecorder.start", true);
  EXPECT_TRUE(AudioRecorder::Start(named("start")));
  EXPECT_FALSE(AudioRecorder::StartRecorder(named("startRecorder")));
  ASSERT_TRUE(FakeJava::Emit("AudioRecorder", "onComplete", {false, 3, "no microphone"}));
  DrainAndRunFrame();
  EXPECT_EQ(heard, (Heard{{"startRecorder", false, 3, "no microphone"}}));

  heard.clear();
  // A finished recording does not block the next one: a new Start puts its own callback in place,
  // and the next answer goes to "again".
  AudioRecorder::Start(named("again"));
  ASSERT_TRUE(FakeJava::Emit("AudioRecorder", "onComplete", {false, 3, "busy"}));
  DrainAndRunFrame();
  EXPECT_EQ(heard, (Heard{{"again", false, 3, "busy"}}));
  AudioRecorder::StopRecorder();
  EXPECT_EQ(FakeJava::CountCalls("AudioRecorder.stopRecorder"), 1);
  EXPECT_EQ(FakeJava::CountCalls("AudioRecorder.setListener"), 1);
}

TEST_F(AudioNativeBridgesTest, RecorderStopReturnsTheJavaText) {
  struct Case {
    std::optional<std::string> java;
    std::string expected;
  };
  // An empty Java string and a null one both come out as "", so a caller of Stop cannot tell them
  // apart.
  const Case cases[] = {{"/sdcard/rec.amr", "/sdcard/rec.amr"}, {"", ""}, {std::nullopt, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.java.value_or("<null>"));
    if (c.java) {
      FakeJava::Set("AudioRecorder.stop", *c.java);
    } else {
      FakeJava::Unset("AudioRecorder.stop");  // the stand-in answers null
    }
    EXPECT_EQ(AudioRecorder::Stop(), c.expected);
  }
  // Three cases make three Java calls, so no result is remembered from the case before.
  EXPECT_EQ(FakeJava::CountCalls("AudioRecorder.stop"), 3);
}

}  // namespace
