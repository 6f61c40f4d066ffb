// The quality settings a tier writes: each keeps its value, and the write
// log keeps every write in order, repeats included.
#include <gtest/gtest.h>

#include "runtime/render/render_pipeline.h"

namespace {

using namespace Runtime;

// The settings and their log are static and outlive a test. Resetting before and after gives each
// test the start values and an empty log, and leaves no writes behind for others.
class QualitySinkTest : public ::testing::Test {
 protected:
  void SetUp() override { Graphics::Reset(); }
  void TearDown() override { Graphics::Reset(); }
};

TEST_F(QualitySinkTest, EveryWriteIsLoggedInOrderWithItsValue) {
  EXPECT_TRUE(QualitySettings::writeLog().empty());
  // A whole tier in the order a tier applies it, the buffer size before the time slice.
  QualitySettings::SetAnisotropicFiltering(AnisotropicFiltering::ForceEnable);
  // Four is not the start value, so the checks further down can tell a kept value from a reset
  // one.
  QualitySettings::SetAntiAliasing(4);
  QualitySettings::SetBillboardsFaceCameraPosition(false);
  QualitySettings::SetSkinWeights(SkinWeights::Unlimited);
  QualitySettings::SetVSyncCount(0);
  QualitySettings::SetLodBias(0.7f);
  QualitySettings::SetMaximumLODLevel(2);
  QualitySettings::SetParticleRaycastBudget(4096);
  QualitySettings::SetMaxQueuedFrames(3);
  QualitySettings::SetAsyncUploadBufferSize(4);
  QualitySettings::SetAsyncUploadTimeSlice(2);
  QualitySettings::SetRealtimeReflectionProbes(true);
  // Writing the same value again is a write too.
  QualitySettings::SetAntiAliasing(4);

  // Twelve setters and one repeat give thirteen entries. Each value is logged as a number whatever
  // its type: false is 0, true is 1, and the enums use their own numbers, such as 2 for
  // ForceEnable.
  const std::vector<QualitySettingWrite> expected = {
      {"anisotropicFiltering", 2},  {"antiAliasing", 4},          {"billboardsFaceCameraPosition", 0},
      {"skinWeights", 255},         {"vSyncCount", 0},            {"lodBias", 0.7f},
      {"maximumLODLevel", 2},       {"particleRaycastBudget", 4096}, {"maxQueuedFrames", 3},
      {"asyncUploadBufferSize", 4}, {"asyncUploadTimeSlice", 2},  {"realtimeReflectionProbes", 1},
      {"antiAliasing", 4},
  };
  // Comparing whole lists checks order, count, names and values at once. A skipped repeat or two
  // swapped writes would fail here.
  EXPECT_EQ(QualitySettings::writeLog(), expected);

  // The getters answer in the setting's own type, so the numbers in the log do not replace the
  // typed values.
  EXPECT_EQ(QualitySettings::anisotropicFiltering(), AnisotropicFiltering::ForceEnable);
  EXPECT_EQ(QualitySettings::antiAliasing(), 4);
  EXPECT_FALSE(QualitySettings::billboardsFaceCameraPosition());
  EXPECT_EQ(QualitySettings::skinWeights(), SkinWeights::Unlimited);
  EXPECT_EQ(QualitySettings::vSyncCount(), 0);
  EXPECT_FLOAT_EQ(QualitySettings::lodBias(), 0.7f);
  EXPECT_EQ(QualitySettings::maximumLODLevel(), 2);
  EXPECT_EQ(QualitySettings::particleRaycastBudget(), 4096);
  EXPECT_EQ(QualitySettings::maxQueuedFrames(), 3);
  EXPECT_EQ(QualitySettings::asyncUploadBufferSize(), 4);
  EXPECT_EQ(QualitySettings::asyncUploadTimeSlice(), 2);
  EXPECT_TRUE(QualitySettings::realtimeReflectionProbes());

  // Clearing the log keeps the values; a reset brings back the start values.
  QualitySettings::ClearWriteLog();
  EXPECT_TRUE(QualitySettings::writeLog().empty());
  // Only the log was emptied: the setting still holds the 4 written above.
  EXPECT_EQ(QualitySettings::antiAliasing(), 4);
  Graphics::Reset();
  // Reset undoes the tier: 4 goes back to 0, ForceEnable to Enable, and Unlimited to TwoBones.
  EXPECT_EQ(QualitySettings::antiAliasing(), 0);
  EXPECT_EQ(QualitySettings::anisotropicFiltering(), AnisotropicFiltering::Enable);
  EXPECT_EQ(QualitySettings::skinWeights(), SkinWeights::TwoBones);
  // Going back to the start values leaves no entries of its own in the log.
  EXPECT_TRUE(QualitySettings::writeLog().empty());
}

TEST_F(QualitySinkTest, EnumsAreLoggedByTheEngineNumbers) {
  // The numbers are bone counts, not positions in the enum: FourBones is third in this list but
  // logs 4, and Unlimited logs 255. Renumbering the enum would change what the log says.
  for (auto w : {SkinWeights::OneBone, SkinWeights::TwoBones, SkinWeights::FourBones, SkinWeights::Unlimited})
    QualitySettings::SetSkinWeights(w);
  for (auto mode : {AnisotropicFiltering::Disable, AnisotropicFiltering::Enable})
    QualitySettings::SetAnisotropicFiltering(mode);
  const std::vector<QualitySettingWrite> expected = {{"skinWeights", 1},          {"skinWeights", 2},
                                                     {"skinWeights", 4},          {"skinWeights", 255},
                                                     {"anisotropicFiltering", 0}, {"anisotropicFiltering", 1}};
  EXPECT_EQ(QualitySettings::writeLog(), expected);
}

TEST_F(QualitySinkTest, PipelineAssetsAreLoggedByInstanceId) {
  // The quality level is an argument of the call but does not show in the log entry, which has
  // only the setting's name and the asset's id. A null asset is logged as id 0.
  QualitySettings::SetRenderPipeline(QualitySettings::GetQualityLevel(), nullptr);
  // This setter belongs to Graphics, yet its write lands in the same log under a name of its own,
  // so the order between the two is kept.
  Graphics::SetRenderPipelineAsset(nullptr);
  const std::vector<QualitySettingWrite> expected = {{"renderPipeline", 0}, {"renderPipelineAsset", 0}};
  EXPECT_EQ(QualitySettings::writeLog(), expected);
}

}  // namespace
