// The browser back end against a loopback server serving WAV files and 404s,
// on the fake clock. Transfers run in real time: WaitForDownloads lets them
// finish without moving the fake clock, so the players' waits are exact.
#include "audio/webgl_audio_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "assets/download/webgl_update_url.h"
#include "audio_backend_fixture.h"
#include "runtime/http/http_client.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"
#include "testsupport/http_test_server.h"

namespace AudioTest {
namespace {

using Runtime::LogType;
using TestSupport::HttpBehaviour;

class WebglAudioManagerTest : public AudioBackendFixture {
 protected:
  void SetUp() override {
    AudioBackendFixture::SetUp();
    ASSERT_TRUE(server.Start());
    WebGLUpdateUrl::Init(server.Url() + "/one/StreamingAssets/Mobile", "", {});
    WebGLAudioPlayer::ResetAudioIdsForTests();
    parent = Runtime::GameObject::Create("Audio");
  }
  void TearDown() override {
    manager.Shutdown();
    WebGLUpdateUrl::Init("", "", {});
    server.Stop();
    AudioBackendFixture::TearDown();
  }

  void Init(std::map<std::string, std::int32_t> groups, std::int32_t loaders = 2) {
    manager.Initialize(parent->transform(), groups, loaders);
  }
  // A record of group "sfx" whose file sits at /one/<source>_m.wav.
  WebGLAudioAssetItem* Item(const std::string& source, std::string group = "sfx", std::uint8_t cacheType = 0,
                            std::int32_t size = 1000) {
    WebGLAudioAssetItemContainer::AddAudioAssetItem(source, group, cacheType, size, false, 0, 0.0f, "m", "lm");
    return WebGLAudioAssetItemContainer::GetAudioAssetItem(source);
  }
  // Serves a clip of `seconds` (8 kHz mono) for the source under /one.
  void Serve(const std::string& source, float seconds) {
    server.SetContent("/one/" + source + "_m.wav", PcmWav(static_cast<std::uint32_t>(seconds * 8000)));
  }

  void UpdateBackend() override { manager.Update(); }
  // Lets every transfer in flight finish (real time), the fake clock standing still.
  static void WaitForDownloads() {
    Runtime::HttpClient& http = Runtime::HttpClient::Main();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // A transfer that ends during a Poll has its callback run by the next one.
    while ((http.InFlightCount() > 0 || http.QueuedCallbackCount() > 0) && std::chrono::steady_clock::now() < until) {
      http.Wait(20);
      http.Poll();
    }
    ASSERT_EQ(http.InFlightCount(), 0u);
    ASSERT_EQ(http.QueuedCallbackCount(), 0u);
  }
  // Frames until the pool has sent its downloads, then until they land.
  void FramesWithDownloads() {
    Frame();  // the player asks, the record is queued
    Frame();  // a loader starts
    WaitForDownloads();
    Frame();  // the clip is cached and the player starts
  }

  TestSupport::HttpTestServer server;
  Runtime::GameObject* parent = nullptr;
  WebglAudioManager manager;
  Heard heard;
};

TEST_F(WebglAudioManagerTest, UnknownAndFullGroups) {
  Init({{"sfx", 2}});
  WebGLAudioAssetItem* lost = Item("lost", "nowhere");
  EXPECT_EQ(manager.PlayAudio(lost, false, 1.0f, {}, {}), 0);
  EXPECT_TRUE(log.Has(LogType::Error,
                      "[WebglAudioManager.PlayAudio] not valid group name, groupName = 'nowhere', source = 'lost'"));

  WebGLAudioAssetItem* a = Item("a");
  EXPECT_EQ(manager.PlayAudio(a, false, 1.0f, {}, {}), 1);
  EXPECT_EQ(manager.PlayAudio(a, false, 1.0f, {}, {}), 2);
  EXPECT_EQ(manager.PlayAudio(a, false, 1.0f, {}, {}), 0);
  EXPECT_TRUE(log.Has(LogType::Log,
                      "[WebglAudioManager.PlayAudio] can not find idle audio player, groupName = 'sfx', source = 'a'"));
  // Players were made once, named by group and index, under the parent.
  ASSERT_EQ(parent->transform()->childCount(), 2);
  EXPECT_EQ(parent->transform()->GetChild(1)->gameObject()->name(), "AudioSource-sfx-1");
}

TEST_F(WebglAudioManagerTest, ASoundThatNeverArrivesEndsAfterTenSeconds) {
  Init({{"sfx", 1}});
  const int id = manager.PlayAudio(Item("absent"), false, 1.0f, heard.Begin(), heard.End());
  // 80 frames make exactly 10 s; the wait must exceed it.
  Frames(80);
  EXPECT_TRUE(heard.ends.empty());
  Frame();
  EXPECT_EQ(heard.ends, std::vector<int>{id});
  EXPECT_TRUE(heard.begins.empty());
  EXPECT_TRUE(manager.Players("sfx")->at(0)->Idle());
}

// The end notification comes after the player is idle again, so it may
// start the next sound on the same player.
TEST_F(WebglAudioManagerTest, AnEndNotificationMayPlayAgain) {
  Init({{"sfx", 1}});
  WebGLAudioAssetItem* absent = Item("absent");
  int again = -1;
  const int id = manager.PlayAudio(absent, false, 1.0f, {}, [&](int) {
    again = manager.PlayAudio(absent, false, 1.0f, {}, {});
  });
  manager.StopAudio(id);
  EXPECT_EQ(again, id + 1);
  EXPECT_FALSE(manager.Players("sfx")->at(0)->Idle());
  EXPECT_EQ(manager.Players("sfx")->at(0)->AudioID(), again);
}

TEST_F(WebglAudioManagerTest, NonLoopingEndsAtClipLengthLoopingAtStop) {
  Init({{"sfx", 2}});
  Serve("half", 0.5f);
  WebGLAudioAssetItem* half = Item("half");
  const int once = manager.PlayAudio(half, false, 0.5f, heard.Begin(), heard.End());
  const int looped = manager.PlayAudio(half, true, 0.5f, heard.Begin(), heard.End());
  FramesWithDownloads();
  EXPECT_EQ(heard.begins, (std::vector<int>{once, looped}));
  EXPECT_EQ(server.Hits("/one/half_m.wav"), 1);  // one download for both
  Runtime::AudioSource* source = manager.Players("sfx")->at(1)->Source();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_TRUE(source->loop());
  EXPECT_FLOAT_EQ(source->volume(), 0.5f);

  Frames(3);  // 0.375 s played
  EXPECT_TRUE(heard.ends.empty());
  Frame();  // 0.5 s
  EXPECT_EQ(heard.ends, std::vector<int>{once});
  Frames(80);
  EXPECT_EQ(heard.ends, std::vector<int>{once});
  EXPECT_TRUE(source->isPlaying());
  manager.StopAudio(looped);
  EXPECT_EQ(heard.ends, (std::vector<int>{once, looped}));
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->clip(), nullptr);
}

TEST_F(WebglAudioManagerTest, ShutdownDuringAPlayIsSilent) {
  Init({{"sfx", 1}});
  Serve("long", 2.0f);
  manager.PlayAudio(Item("long"), false, 1.0f, heard.Begin(), heard.End());
  FramesWithDownloads();
  ASSERT_EQ(heard.begins.size(), 1u);
  Runtime::AudioSource* source = manager.Players("sfx")->at(0)->Source();
  manager.Shutdown();
  EXPECT_TRUE(heard.ends.empty());
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(manager.GetAudioClipCount(), 0);
  EXPECT_EQ(manager.Players("sfx"), nullptr);
}

// Failures alternate the base URL when a second one is set.
TEST_F(WebglAudioManagerTest, FailuresSwitchBetweenTheUpdateUrls) {
  WebGLUpdateUrl::Init(server.Url() + "/one/StreamingAssets", server.Url() + "/two/Mobile", {});
  Init({{"sfx", 1}});
  manager.PlayAudio(Item("gone"), false, 1.0f, {}, {});
  std::vector<std::string> tries;
  for (int attempt = 0; attempt < 3; ++attempt) {
    Frame();
    Frame();
    WaitForDownloads();
    tries.push_back(std::to_string(server.Hits("/one/gone_m.wav")) + "," + std::to_string(server.Hits("/two/gone_m.wav")));
  }
  EXPECT_EQ(tries, (std::vector<std::string>{"1,0", "1,1", "2,1"}));
  Frame();
  EXPECT_EQ(manager.Pool()->LoadAudioClipFailedCount(), 3);
  EXPECT_TRUE(log.Has(LogType::Error, "Download audio clip failure, url = " + server.Url() +
                                          "/two/gone_m.wav, error = HTTP/1.1 404 Not Found"));
}

TEST_F(WebglAudioManagerTest, OrdinarySoundsLeaveBetweenFiveAndEightSeconds) {
  Init({{"sfx", 1}});
  Serve("blip", 0.25f);
  manager.PlayAudio(Item("blip"), false, 1.0f, {}, heard.End());
  FramesWithDownloads();
  Frames(2);
  ASSERT_EQ(heard.ends.size(), 1u);
  const float stopped = Now();
  ASSERT_EQ(manager.GetAudioClipCount(), 1);
  float gone = 0.0f;
  while (Now() < stopped + 20.0f && manager.GetAudioClipCount() == 1) Frame();
  gone = Now();
  EXPECT_GE(gone - stopped, 5.0f);
  // Clean-ups run once the interval has passed, so one frame past 8 s at worst.
  EXPECT_LE(gone - stopped, 8.0f + 0.125f);
  EXPECT_EQ(manager.Pool()->TotalCachedAudioAssetSize(), 0);
}

TEST_F(WebglAudioManagerTest, LongCachedSoundsStayUnderTheBudget) {
  AudioComponent::Instance().SetLongCachedAudioAssetLifeTime(5.0f);
  AudioComponent::Instance().SetCachedAudioAssetSize(1500);
  Init({{"sfx", 1}});
  Serve("theme", 0.25f);
  manager.PlayAudio(Item("theme", "sfx", 1, 1000), false, 1.0f, {}, {});
  FramesWithDownloads();
  Frames(2);
  Frames(20 * 8);  // 20 s, far past its life time
  EXPECT_EQ(manager.GetAudioClipCount(), 1);
  EXPECT_EQ(manager.Pool()->TotalCachedAudioAssetSize(), 1000);

  // A budget the cache meets: out at the next clean-up.
  AudioComponent::Instance().SetCachedAudioAssetSize(1000);
  Frames(4 * 8);
  EXPECT_EQ(manager.GetAudioClipCount(), 0);
}

TEST_F(WebglAudioManagerTest, DownloadUrlTexts) {
  WebGLAudioAssetItem low("s", "g", 0, 1, true, 7, 1.0f, "M", "L");
  EXPECT_EQ(low.GetDownloadUrl1("http://cdn/a"), "http://cdn/a/s_low_L.wav");
  WebGLAudioAssetItem plain("s", "g", 0, 1, false, 7, 1.0f, "M", "L");
  EXPECT_EQ(plain.GetDownloadUrl2("http://cdn/b"), "http://cdn/b/s_M.wav");
  // Kept from the first call.
  EXPECT_EQ(plain.GetDownloadUrl2("http://other"), "http://cdn/b/s_M.wav");
  WebGLAudioAssetItem wx("s", "g", 0, 1, false, 7, 1.0f, "M", "L");
  EXPECT_EQ(wx.GetWXSource(), "s.wav");
}

TEST_F(WebglAudioManagerTest, RegistryIdsAndRepeats) {
  WebGLAudioAssetItemContainer::AddAudioAssetItem("x", "g", 0, 1, false, 0, 1.0f);
  WebGLAudioAssetItemContainer::AddAudioAssetItem("y", "g", 0, 1, false, 0, 1.0f);
  WebGLAudioAssetItemContainer::AddAudioAssetItem("z", "g", 0, 1, false, 40, 1.0f);
  EXPECT_EQ(WebGLAudioAssetItemContainer::GetAudioAssetItem("x")->ConfigId(), 1);
  EXPECT_EQ(WebGLAudioAssetItemContainer::GetAudioAssetItem("y")->ConfigId(), 2);
  EXPECT_EQ(WebGLAudioAssetItemContainer::GetAudioAssetItem("z")->ConfigId(), 40);
  WebGLAudioAssetItemContainer::AddAudioAssetItem("x", "other", 0, 1, false, 9, 1.0f);
  EXPECT_TRUE(log.Has(LogType::Error,
                      "[WebGLAudioAssetItemContainer.AddAudioAssetItem] Audio asset item is already exists in "
                      "container, x"));
  EXPECT_EQ(WebGLAudioAssetItemContainer::GetAudioAssetItem("x")->GroupName(), "g");
  EXPECT_EQ(WebGLAudioAssetItemContainer::GetAudioAssetItem("w"), nullptr);
}

// A stalled transfer, an oversized body and malformed data are failed
// downloads, logged with their reason and counted.
TEST_F(WebglAudioManagerTest, BadTransfersFailWithTheirReason) {
  AudioComponent::Instance().SetAudioDownloadTimeoutSeconds(1);
  AudioComponent::Instance().SetAudioDownloadMaxBytes(4000);
  server.SetContent("/one/stall_m.wav", PcmWav(100));
  server.SetBehaviour("/one/stall_m.wav", HttpBehaviour::Delay(std::chrono::seconds(60)));
  server.SetContent("/one/big_m.wav", PcmWav(8000));
  server.SetContent("/one/junk_m.wav", "RIFF0000WAVEjunk");
  struct Case {
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      {"stall", "Request timeout"},
      {"big", "body over 4000 bytes"},
      {"junk", "RIFF size past the end"},
  };
  Init({{"sfx", 1}});
  int failures = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const int id = manager.PlayAudio(Item(c.source), false, 1.0f, heard.Begin(), heard.End());
    FramesWithDownloads();
    EXPECT_EQ(manager.Pool()->LoadAudioClipFailedCount(), ++failures);
    EXPECT_TRUE(log.Has(LogType::Error, "Download audio clip failure, url = " + server.Url() + "/one/" + c.source +
                                            "_m.wav, error = " + c.error));
    manager.StopAudio(id);
  }
  EXPECT_TRUE(heard.begins.empty());
  EXPECT_EQ(manager.GetAudioClipCount(), 0);
}

TEST_F(WebglAudioManagerTest, InstanceIsForgottenAtShutdown) {
  WebglAudioManager& first = WebglAudioManager::Instance();
  EXPECT_EQ(&WebglAudioManager::Instance(), &first);
  first.Shutdown();
  EXPECT_NE(&WebglAudioManager::Instance(), &first);
  WebglAudioManager::Instance().Shutdown();
}

}  // namespace
}  // namespace AudioTest
