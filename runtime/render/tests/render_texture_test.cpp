// Render textures and the temporary pool: reuse by descriptor, refusals,
// the leak report and the device's format checks.
#include <gtest/gtest.h>

#include "runtime/log.h"
#include "runtime/render/render_texture.h"
#include "runtime/render/system_info.h"
#include "runtime/tests/test_engine.h"

namespace {

using namespace Runtime;

// The capabilities are static and one test replaces them, so they are put back to the defaults
// both before and after each test.
class RenderTextureTest : public RuntimeTest::EngineTest {
 protected:
  void SetUp() override { SystemInfo::SetCapabilities(GpuCapabilities{}); }
  void TearDown() override {
    SystemInfo::SetCapabilities(GpuCapabilities{});
    RuntimeTest::EngineTest::TearDown();
  }
  // Short form for descriptors. Fields not set here keep their defaults, so two calls with equal
  // arguments describe equal textures and can share a pool entry.
  static RenderTextureDesc Desc(int w, int h, RenderTextureFormat f = RenderTextureFormat::Default, int depth = 0) {
    RenderTextureDesc d;
    d.width = w;
    d.height = h;
    d.colorFormat = f;
    d.depthBufferBits = depth;
    return d;
  }
};

// Follows textures from lent to pooled to destroyed, and checks the counters at each stage.
TEST_F(RenderTextureTest, EqualDescriptorsAreReusedNewestFirst) {
  const int baseline = RenderStats::liveTextures();
  RenderTexture* a = RenderTexture::GetTemporary(Desc(64, 32));
  RenderTexture* b = RenderTexture::GetTemporary(Desc(64, 32));
  ASSERT_TRUE(a && b);
  // A texture that is still lent is not handed out again, even for an equal descriptor.
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->IsCreated());
  EXPECT_EQ(a->width(), 64);
  EXPECT_EQ(RenderStats::lentTemporaries(), 2);
  RenderTexture::ReleaseTemporary(a);
  // `b` goes back last, which makes it the newest in the pool and the first to be handed out again
  // below.
  RenderTexture::ReleaseTemporary(b);
  EXPECT_EQ(RenderStats::pooledTemporaries(), 2);

  // Another depth is another descriptor: a new texture, the pool untouched.
  RenderTexture* c = RenderTexture::GetTemporary(Desc(64, 32, RenderTextureFormat::Default, 24));
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  EXPECT_EQ(RenderStats::pooledTemporaries(), 2);
  EXPECT_EQ(RenderTexture::GetTemporary(Desc(64, 32)), b);
  EXPECT_EQ(RenderTexture::GetTemporary(Desc(64, 32)), a);
  EXPECT_EQ(RenderStats::pooledTemporaries(), 0);
  // Five requests made three textures: `a`, `b` and `c` were new, and the last two requests were
  // served from the pool.
  EXPECT_EQ(RenderStats::liveTextures(), baseline + 3);

  for (RenderTexture* t : {a, b, c}) RenderTexture::ReleaseTemporary(t);
  // One frame short of the limit all three stay; at the limit, two lines down, all are destroyed
  // and the live count returns to the baseline.
  RenderTexture::CollectUnusedTemporaries(Time::frameCount() + RenderTexture::kUnusedTemporaryFrames - 1);
  EXPECT_EQ(RenderStats::pooledTemporaries(), 3);
  RenderTexture::CollectUnusedTemporaries(Time::frameCount() + RenderTexture::kUnusedTemporaryFrames);
  EXPECT_EQ(RenderStats::pooledTemporaries(), 0);
  EXPECT_EQ(RenderStats::liveTextures(), baseline);
  EXPECT_EQ(RenderStats::lentTemporaries(), 0);
}

// Giving back a texture that is not out on loan logs an error and changes nothing, and the message
// tells a repeated release from a texture that was never lent.
TEST_F(RenderTextureTest, ReleasingWhatIsNotLentIsRefusedWithAnErrorLine) {
  LogCapture log;
  RenderTexture* lent = RenderTexture::GetTemporary(Desc(16, 16));
  lent->SetName("Lent");
  auto* own = New<RenderTexture>(Desc(16, 16), "Own");
  ASSERT_TRUE(own->Create());

  // Null is ignored without an error line, so only two errors are expected below.
  RenderTexture::ReleaseTemporary(nullptr);
  RenderTexture::ReleaseTemporary(lent);
  RenderTexture::ReleaseTemporary(lent);
  RenderTexture::ReleaseTemporary(own);
  EXPECT_EQ(log.Texts(LogType::Error),
            (std::vector<std::string>{"[RenderTexture] ReleaseTemporary: Lent was already given back",
                                      "[RenderTexture] ReleaseTemporary: Own is not a lent temporary"}));
  // The refused second release did not put the texture in the pool twice.
  EXPECT_EQ(RenderStats::pooledTemporaries(), 1);
  EXPECT_EQ(RenderTexture::GetTemporary(Desc(16, 16)), lent);
  // The pool held one entry, so this second request has to make a new texture. A double entry
  // would have lent the same one to two users.
  EXPECT_NE(RenderTexture::GetTemporary(Desc(16, 16)), lent);
}

// The report has one line for each texture still out, in the order they were taken here.
TEST_F(RenderTextureTest, LeakReportNamesEveryLentTextureAndItsTaker) {
  RenderTexture* a = RenderTexture::GetTemporary(Desc(128, 64, RenderTextureFormat::ARGBHalf, 24), "Bloom");
  a->SetName("_BloomMip0");
  // With neither a name nor a taker, the report falls back to the instance id after "#" and to "?"
  // for the taker.
  RenderTexture* b = RenderTexture::GetTemporary(Desc(8, 8));
  RenderTexture* c = RenderTexture::GetTemporary(Desc(4, 4), "Grab");
  // Given back before the report, so it has no line there.
  RenderTexture::ReleaseTemporary(c);
  EXPECT_EQ(RenderStats::LeakReport(),
            (std::vector<std::string>{"_BloomMip0 128x64 ARGBHalf d24 taken by Bloom",
                                      Format("#{0} 8x8 Default d0 taken by ?", b->GetInstanceID())}));
  // A destroyed temporary leaves the books.
  Object::DestroyImmediate(a);
  // Two were still lent and one was destroyed without being released, which leaves only `b`.
  EXPECT_EQ(RenderStats::lentTemporaries(), 1);
}

// Each case breaks one limit of a small device, and Create must fail with exactly the matching
// error.
TEST_F(RenderTextureTest, TheDeviceRefusesFormatsAndSizesItCannotRender) {
  GpuCapabilities gles2;
  // The bit position is the format's id. ARGB32 can be rendered to here but is in no random-write
  // mask, so its case fails on random write alone.
  gles2.renderTextureFormats = (1u << 0) | (1u << 1) | (1u << 7);  // ARGB32, Depth, Default
  gles2.randomWriteFormats = 0;
  SystemInfo::SetCapabilities(gles2);
  struct Case {
    RenderTextureFormat format;
    bool randomWrite;
    int width;
    const char* error;  // null: created
  } cases[] = {
      {RenderTextureFormat::Default, false, 32, nullptr},
      {RenderTextureFormat::ARGBHalf, false, 32, "[RenderTexture] Create: the device cannot render to ARGBHalf (T)"},
      {RenderTextureFormat::RGB111110Float, false, 32,
       "[RenderTexture] Create: the device cannot render to RGB111110Float (T)"},
      {RenderTextureFormat::ARGB32, true, 32, "[RenderTexture] Create: the device cannot random-write ARGB32 (T)"},
      {RenderTextureFormat::Default, false, 0, "[RenderTexture] Create: size 0 x 8 is out of range (T)"},
      {RenderTextureFormat::Default, false, RenderTexture::kMaxSize + 1,
       "[RenderTexture] Create: size 16385 x 8 is out of range (T)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(RenderTextureFormatName(c.format));
    // Made anew in each round, so a case sees only its own errors.
    LogCapture log;
    // The height stays 8, which is why the messages read "0 x 8" and "16385 x 8".
    RenderTextureDesc d = Desc(c.width, 8, c.format);
    d.enableRandomWrite = c.randomWrite;
    auto* texture = New<RenderTexture>(d, "T");
    EXPECT_EQ(texture->Create(), c.error == nullptr);
    EXPECT_EQ(texture->IsCreated(), c.error == nullptr);
    EXPECT_EQ(log.Texts(LogType::Error),
              c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
  }
  // A refused temporary gives null and leaves nothing behind.
  const int live = RenderStats::liveTextures();
  LogCapture log;
  // RHalf is not among the three formats this device renders to.
  EXPECT_EQ(RenderTexture::GetTemporary(Desc(8, 8, RenderTextureFormat::RHalf)), nullptr);
  EXPECT_EQ(RenderStats::liveTextures(), live);
  EXPECT_EQ(RenderStats::lentTemporaries(), 0);
}

TEST_F(RenderTextureTest, DefaultProfileAndFormatNames) {
  for (auto f : {RenderTextureFormat::ARGB32, RenderTextureFormat::Default, RenderTextureFormat::DefaultHDR,
                 RenderTextureFormat::ARGBHalf, RenderTextureFormat::RGB565, RenderTextureFormat::RGB111110Float,
                 RenderTextureFormat::RHalf, RenderTextureFormat::RFloat, RenderTextureFormat::R8})
    EXPECT_TRUE(SystemInfo::SupportsRenderTextureFormat(static_cast<int>(f))) << RenderTextureFormatName(f);
  // Not every float format is supported by default: ARGBHalf is and ARGBFloat is not.
  EXPECT_FALSE(SystemInfo::SupportsRenderTextureFormat(static_cast<int>(RenderTextureFormat::ARGBFloat)));
  // Ids arrive as plain ints, so values that name no format, below or above the range, must answer
  // false.
  EXPECT_FALSE(SystemInfo::SupportsRenderTextureFormat(-1));
  EXPECT_FALSE(SystemInfo::SupportsRenderTextureFormat(64));
  EXPECT_TRUE(SystemInfo::SupportsRandomWriteOnRenderTextureFormat(static_cast<int>(RenderTextureFormat::RHalf)));
  // Being able to render to a format does not imply random write: Default passed the loop above
  // and is refused here.
  EXPECT_FALSE(SystemInfo::SupportsRandomWriteOnRenderTextureFormat(static_cast<int>(RenderTextureFormat::Default)));
  // Ids have gaps: 22 names a format and its neighbour 21 does not, so checking against a highest
  // id would not be enough.
  EXPECT_TRUE(IsRenderTextureFormatId(22));
  EXPECT_FALSE(IsRenderTextureFormatId(21));
  EXPECT_STREQ(RenderTextureFormatName(RenderTextureFormat::RGB111110Float), "RGB111110Float");
}

}  // namespace
