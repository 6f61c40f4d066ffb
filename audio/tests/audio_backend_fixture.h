// The sound back ends' bed: an engine on a fake clock (1/8 s a frame), the
// module engine's frame counter raised each frame (so the back ends' frame
// time moves on), the cache settings at their defaults, fresh id counters
// and an empty configuration registry.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/audio_component.h"
#include "audio/webgl_audio_asset_item.h"
#include "core/srp_time.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "testsupport/pcm_wav.h"

namespace AudioTest {

using TestSupport::PcmWav;

// What the notifications heard: (begin or end, id).
struct Heard {
  std::vector<int> begins, ends;
  PlayAudioBegin Begin() {
    return [this](int id) { begins.push_back(id); };
  }
  PlayAudioEnd End() {
    return [this](int id) { ends.push_back(id); };
  }
};

class AudioBackendFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioComponent& s = AudioComponent::Instance();
    s.SetAudioAssetLifeTime(5.0f);
    s.SetLongCachedAudioAssetLifeTime(900.0f);
    s.SetAudioAssetReleaseInterval(3.0f);
    s.SetCachedAudioAssetSize(20971520);
    s.SetAudioDownloadTimeoutSeconds(30);
    s.SetAudioDownloadMaxBytes(16u * 1024u * 1024u);
    WebGLAudioAssetItemContainer::Shutdown();
    WebGLAudioAssetItemContainer::sConfigId = 0;
    engine->Start();
    engine->RunFrame();
    SrpEngine::Modules::SRPTime::Update();
  }
  void TearDown() override {
    WebGLAudioAssetItemContainer::Shutdown();
    engine.reset();
  }

  // One engine frame, the module engine's counter and the back end's Update.
  void Frame() {
    engine->RunFrame();
    SrpEngine::Modules::SRPTime::Update();
    UpdateBackend();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  virtual void UpdateBackend() = 0;

  // The back end's frame time now.
  static float Now() { return SrpEngine::Modules::SRPTime::GetFrameTime(); }

  Runtime::LogCapture log;
  Runtime::FakeClock clock{0.125};
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
};

}  // namespace AudioTest
