// The mini-game runtime's inner-audio contexts: the kept parameter record,
// events raised by the test with can-play handlers removable from inside,
// the writable fields, and the counts; a destroyed context is silent.
#include <gtest/gtest.h>

#include "platform/wx_runtime.h"

namespace {

using Platform::WxInnerAudioContext;
using Platform::WxInnerAudioContextParam;
using Platform::WxRuntime;

TEST(WxInnerAudioTest, ContextsKeepTheirRecordAndRaiseEventsUntilDestroyed) {
  WxRuntime::Reset();
  WxRuntime& wx = WxRuntime::Current();
  WxInnerAudioContextParam param{.src = "hit.wav", .volume = 0.5, .loop = true, .needDownload = true};
  WxInnerAudioContext* c = wx.CreateInnerAudioContext(param);
  param.src = "changed.wav";  // the record is reused by its owner
  EXPECT_EQ(c->param.src, "hit.wav");
  EXPECT_TRUE(c->param.needDownload);
  EXPECT_TRUE(c->loop);
  EXPECT_DOUBLE_EQ(c->volume, 0.5);

  int canplay = 0, ended = 0;
  c->OnCanplay([&] {
    ++canplay;
    c->OffCanplay();
  });
  c->OnCanplay([&] { ++canplay; });
  c->OnEnded([&] { ++ended; });
  c->RaiseCanplay();
  EXPECT_EQ(canplay, 2);  // both ran although the first removed them
  EXPECT_EQ(c->canplayHandlers(), 0u);
  c->RaiseCanplay();
  EXPECT_EQ(canplay, 2);

  c->loop = false;
  c->volume = 0.25;
  c->Play();
  EXPECT_TRUE(c->playing());
  c->RaiseEnded();
  EXPECT_FALSE(c->playing());
  EXPECT_EQ(ended, 1);
  c->Play();
  c->Stop();
  EXPECT_EQ(c->plays(), 2);
  EXPECT_EQ(c->stops(), 1);

  WxInnerAudioContext* other = wx.CreateInnerAudioContext(param);
  c->Destroy();
  c->RaiseEnded();
  c->Play();
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(c->playing());
  EXPECT_EQ(other->param.src, "changed.wav");
  EXPECT_EQ(wx.innerAudioContextsMade(), 2);
  EXPECT_EQ(wx.innerAudioContextsDestroyed(), 1);

  WxRuntime::Reset();
  EXPECT_EQ(WxRuntime::Current().innerAudioContextsMade(), 0);
}

}  // namespace
