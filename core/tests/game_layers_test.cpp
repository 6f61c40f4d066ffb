/*
 * Checks that the layer accessors find each project layer by name once and then answer from a
 * cache, and that the editor-side names, indexes and masks agree with the same layer table. The
 * cached indexes, the layer names and the lookup counter are process-wide, so the fixture resets
 * them around the tests. Each test therefore names its layers before the first read of the
 * accessors it checks.
 */
#include "core/layer/game_layers.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "runtime/scene/layers.h"

namespace {

using Runtime::LayerMask;

class GameLayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameLayers::ForgetCachedForTests();
    LayerMask::ResetLayerNames();
    LayerMask::ResetLookupCount();
  }
  void TearDown() override {
    GameLayers::ForgetCachedForTests();
    LayerMask::ResetLayerNames();
  }
};

TEST_F(GameLayersTest, EachPropertyReadsItsLayerOnce) {
  // Pairs of property and layer name, in the order All() returns them. They differ only for
  // ImportantCulling1 to 3, which read the ImportantCullingInc layers.
  const char* expected[][2] = {
      {"Walkable", "Walkable"},
      {"Clickable", "Clickable"},
      {"MainRole", "MainRole"},
      {"Role", "Role"},
      {"AreaAtmosphere", "AreaAtmosphere"},
      {"Water", "Water"},
      {"BigBuilding", "BigBuilding"},
      {"SmallBuilding", "SmallBuilding"},
      {"UI3D", "UI3D"},
      {"UI3DEffect", "UI3DEffect"},
      {"UI3DTerrain", "UI3DTerrain"},
      {"UIEffect1", "UIEffect1"},
      {"UIEffect2", "UIEffect2"},
      {"UIEffect3", "UIEffect3"},
      {"UIScene", "UIScene"},
      {"ImportantCullingDec1", "ImportantCullingDec1"},
      {"ImportantCulling1", "ImportantCullingInc1"},
      {"ImportantCulling2", "ImportantCullingInc2"},
      {"ImportantCulling3", "ImportantCullingInc3"},
      {"ImportantCullingMax", "ImportantCullingMax"},
      {"HighPriorityLoad", "HighPriorityLoad"},
      {"ReceiveShadow", "ReceiveShadow"},
      {"CastShadow", "CastShadow"},
      {"Invisible", "Invisible"},
  };
  const auto all = GameLayers::All();
  ASSERT_EQ(all.size(), std::size(expected));
  // Give every project layer an index of its own (Water is built in at 4);
  // decoys under the property names must not be what the Inc layers read.
  int next = 6;
  // The 23 names other than Water take indexes 6 to 28, which leaves 31 free for the decoy below.
  for (const auto& e : all)
    if (std::string(e.layerName) != "Water") LayerMask::SetLayerName(next++, e.layerName);
  LayerMask::SetLayerName(31, "ImportantCulling1");
  LayerMask::ResetLookupCount();
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_STREQ(all[i].property, expected[i][0]);
    EXPECT_STREQ(all[i].layerName, expected[i][1]);
    EXPECT_EQ(all[i].get(), LayerMask::NameToLayer(all[i].layerName)) << all[i].property;
  }
  EXPECT_EQ(GameLayers::Water(), 4);
  EXPECT_NE(GameLayers::ImportantCulling1(), 31);
  // Taken after the loop because its own NameToLayer calls count as lookups too.
  const int lookups = LayerMask::lookupCount();
  for (const auto& e : all) e.get();
  EXPECT_EQ(GameLayers::Default(), 0);
  EXPECT_EQ(LayerMask::lookupCount(), lookups);  // cached, and Default never looks
}

TEST_F(GameLayersTest, MissingLayerStaysMissing) {
  EXPECT_EQ(GameLayers::Invisible(), -1);
  LayerMask::SetLayerName(30, "Invisible");
  // The name exists by now, but the -1 from the first read was cached like any other answer, hence
  // a single lookup.
  EXPECT_EQ(GameLayers::Invisible(), -1);
  EXPECT_EQ(LayerMask::lookupCount(), 1);
}

TEST_F(GameLayersTest, EditorSupportMasksHaveTheirLayersBit) {
  LayerMask::SetLayerName(8, "Walkable");
  EXPECT_STREQ(EditorSupport::LayerName::Walkable, "Walkable");
  EXPECT_STREQ(EditorSupport::LayerName::Water, "Water");
  EXPECT_STREQ(EditorSupport::LayerName::Default, "Default");
  EXPECT_EQ(EditorSupport::LayerDefine::Walkable(), 8);
  EXPECT_EQ(EditorSupport::LayerDefine::Water(), 4);
  EXPECT_EQ(EditorSupport::LayerDefine::Default(), 0);
  EXPECT_EQ(EditorSupport::LayerMask::Walkable(), 1 << 8);
  EXPECT_EQ(EditorSupport::LayerMask::Water(), 1 << 4);
  EXPECT_EQ(EditorSupport::LayerMask::Default(), 1);
  // Computed once: renaming afterwards changes nothing.
  LayerMask::ResetLayerNames();
  EXPECT_EQ(EditorSupport::LayerDefine::Walkable(), 8);
  // A missing layer (-1) gives only bit 31.
  EXPECT_EQ(EditorSupport::LayerMask::MaskOf(-1), INT_MIN);
  // The index acts modulo 32: 33 becomes 1 and gives 1 << 1 = 2, just as -1 becomes 31 above.
  EXPECT_EQ(EditorSupport::LayerMask::MaskOf(33), 2);
}

}  // namespace
