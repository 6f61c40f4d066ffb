// Downloading a clip from the loopback server: a WAV becomes a clip, and a
// missing file, malformed data, an oversized body and a stalled transfer
// each fail with their reason.
#include "runtime/audio/audio_clip_download.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/http/tests/http_fixture.h"
#include "testsupport/pcm_wav.h"

namespace Runtime::Tests {
namespace {

using TestSupport::HttpBehaviour;

using TestSupport::PcmWav;

// Runs a download to its end against the fixture's server and keeps what the callback reported.
class AudioClipDownloadTest : public HttpFixture {
 protected:
  struct Outcome {
    bool called = false;
    AudioClip* clip = nullptr;
    std::string error;
  };
  Outcome Download(const std::string& path, AudioClipDownloadSettings settings = {}) {
    // Declared before the download, since the callback writes into it by reference.
    Outcome out;
    auto download = AudioClipDownload::Start(UrlOf(path), client, settings, [&](AudioClip* clip, const std::string& e) {
      out.called = true;
      out.clip = clip;
      out.error = e;
    });
    // The callback runs while the client is polled, so `out` is filled in only during this wait.
    EXPECT_TRUE(PollUntil([&] { return download->IsDone(); }, 10s));
    return out;
  }
};

TEST_F(AudioClipDownloadTest, AWavBecomesAClip) {
  // 22050 frames at 44100 Hz last 0.5 s; two channels make 44100 samples in all.
  server.SetContent("/a.wav", PcmWav(22050, 2, 44100));
  Outcome out = Download("/a.wav");
  ASSERT_TRUE(out.called);
  ASSERT_NE(out.clip, nullptr) << out.error;
  EXPECT_EQ(out.error, "");
  EXPECT_FLOAT_EQ(out.clip->length(), 0.5f);
  EXPECT_EQ(out.clip->channels(), 2);
  EXPECT_EQ(out.clip->frequency(), 44100);
  EXPECT_EQ(out.clip->data().size(), 44100u);
}

TEST_F(AudioClipDownloadTest, FailuresCarryTheirReason) {
  // The four characters 0000 stand where the RIFF size belongs and read as 0x30303030, far more
  // than the 16 bytes sent.
  server.SetContent("/bad.wav", "RIFF0000WAVEjunk");
  // A thousand mono samples need at least 1000 bytes and the header comes on top, so the 1000-byte
  // bound below is passed.
  server.SetContent("/big.wav", PcmWav(1000, 1, 8000));
  server.SetContent("/slow.wav", PcmWav(10, 1, 8000));
  // Far longer than both the 1 s timeout set below and the 10 s poll, so only the timeout can end
  // this case in time.
  server.SetBehaviour("/slow.wav", HttpBehaviour::Delay(60s));
  struct Case {
    const char* path;
    AudioClipDownloadSettings settings;
    const char* error;
  };
  const Case cases[] = {
      {"/missing.wav", {}, "HTTP/1.1 404 Not Found"},
      {"/bad.wav", {}, "RIFF size past the end"},
      {"/big.wav", {.maxBodyBytes = 1000}, "body over 1000 bytes"},
      {"/slow.wav", {.timeoutSeconds = 1}, "Request timeout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Outcome out = Download(c.path, c.settings);
    ASSERT_TRUE(out.called);
    EXPECT_EQ(out.clip, nullptr);
    EXPECT_EQ(out.error, c.error);
  }
}

}  // namespace
}  // namespace Runtime::Tests
