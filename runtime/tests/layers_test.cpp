/*
 * Checks three static lookup tables: layer names to indices and masks, shader property names to
 * ids, and the GPU capability record. Their contents and lookup counters persist between tests.
 * The tests therefore reset them, restore a saved value or compare a counter with its earlier
 * reading.
 */
#include "runtime/scene/layers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/render/shader_property_ids.h"
#include "runtime/render/system_info.h"

namespace {

using namespace Runtime;

TEST(LayersTest, NamesToIndicesAndCountedLookups) {
  LayerMask::ResetLayerNames();
  LayerMask::ResetLookupCount();
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
  EXPECT_EQ(LayerMask::NameToLayer("Walkable"), -1);
  EXPECT_EQ(LayerMask::NameToLayer(""), -1);  // unnamed layers do not match the empty name
  LayerMask::SetLayerName(31, "Walkable");
  LayerMask::SetLayerName(32, "Nowhere");
  EXPECT_EQ(LayerMask::NameToLayer("Walkable"), 31);
  EXPECT_EQ(LayerMask::NameToLayer("walkable"), -1);
  EXPECT_EQ(LayerMask::LayerToName(31), "Walkable");
  EXPECT_EQ(LayerMask::LayerToName(-1), "");
  // Counts the six NameToLayer calls above, failed ones included. SetLayerName and LayerToName add
  // nothing.
  EXPECT_EQ(LayerMask::lookupCount(), 6);
  LayerMask::ResetLayerNames();
  EXPECT_EQ(LayerMask::NameToLayer("Walkable"), -1);
}

TEST(LayersTest, MaskOfNamesSetsOneBitPerKnownName) {
  LayerMask::ResetLayerNames();
  LayerMask::SetLayerName(9, "CastShadow");
  LayerMask::SetLayerName(31, "Walkable");
  struct Case {
    std::vector<std::string> names;
    int mask;
  };
  // Bits are or-ed, not added, so a repeated name still gives 1 << 9 = 512 and not 1024. Layer 31
  // lands on the sign bit, which is why its mask is built unsigned and then cast to a negative
  // int.
  const Case cases[] = {
      {{}, 0},
      {{"CastShadow"}, 1 << 9},
      {{"Default", "UI"}, 1 | (1 << 5)},
      {{"Walkable"}, static_cast<int>(1u << 31)},
      {{"NoSuchLayer", "CastShadow", ""}, 1 << 9},  // unknown and empty names give no bit
      {{"castshadow"}, 0},                          // names are exact
      {{"CastShadow", "CastShadow"}, 1 << 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LayerMask::GetMask(c.names), c.mask) << c.names.size() << " names";
  }
  EXPECT_EQ(LayerMask::GetMask({"UI", "Water"}), (1 << 5) | (1 << 4));
  LayerMask::ResetLayerNames();
  EXPECT_EQ(LayerMask::GetMask({"CastShadow"}), 0);
}

TEST(ShaderPropertyIdsTest, OneStableIdPerName) {
  // Taken as a baseline because earlier lookups in the same process are already in the count. The
  // three PropertyToID calls raise it by 3, and NameOf leaves it alone.
  const int before = ShaderPropertyIds::lookupCount();
  const int a = ShaderPropertyIds::PropertyToID("_MainTex");
  const int b = ShaderPropertyIds::PropertyToID("_MainColor");
  EXPECT_NE(a, b);
  EXPECT_NE(a, 0);
  EXPECT_EQ(ShaderPropertyIds::PropertyToID("_MainTex"), a);
  EXPECT_EQ(ShaderPropertyIds::NameOf(b), "_MainColor");
  EXPECT_EQ(ShaderPropertyIds::NameOf(-7), "");
  EXPECT_EQ(ShaderPropertyIds::lookupCount() - before, 3);
}

TEST(SystemInfoTest, AnswersComeFromTheSetRecordAndAreCounted) {
  // The record is shared by the whole process, so it is put back at the end or later tests would
  // see these altered limits.
  const GpuCapabilities saved = SystemInfo::capabilities();
  GpuCapabilities caps;
  caps.supportsComputeShaders = false;
  caps.maxComputeWorkGroupSizeZ = 16;
  SystemInfo::SetCapabilities(caps);
  // Reset after the record is set, so that the count covers just the two queries below.
  SystemInfo::ResetQueryCount();
  EXPECT_FALSE(SystemInfo::supportsComputeShaders());
  EXPECT_EQ(SystemInfo::maxComputeWorkGroupSizeZ(), 16);
  EXPECT_EQ(SystemInfo::queryCount(), 2);
  SystemInfo::SetCapabilities(saved);
}

}  // namespace
