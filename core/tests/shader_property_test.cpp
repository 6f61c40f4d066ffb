/*
 * Checks the table of shader property ids: the size and ends of the full list, the underscore rule
 * for shader names, the caching of ids, and the shorter list for scripts. Both tests compare each
 * entry's getter with ShaderPropertyIds, the reference for turning a name into an id.
 */
#include "core/shader_ids/shader_property.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "runtime/render/shader_property_ids.h"

namespace {

using Runtime::ShaderPropertyIds;

TEST(ShaderPropertyTest, SixtyOneCachedIdsOfUnderscoreNames) {
  const auto all = ShaderProperty::All();
  ASSERT_EQ(all.size(), 61u);
  EXPECT_STREQ(all.front().property, "SrcBlend");
  EXPECT_STREQ(all[8].property, "DissloveAmount");
  EXPECT_STREQ(all.back().property, "PlanarShadowPosition");
  std::set<int> ids;
  for (const auto& e : all) {
    EXPECT_EQ(std::string(e.shaderName), "_" + std::string(e.property));
    const int id = e.get();
    EXPECT_EQ(id, ShaderPropertyIds::PropertyToID(e.shaderName)) << e.property;
    ids.insert(id);
  }
  // A set drops repeats, so 61 elements mean that no two properties share an id.
  EXPECT_EQ(ids.size(), 61u);
  EXPECT_EQ(ShaderPropertyIds::NameOf(ShaderProperty::MainColor()), "_MainColor");
  // Both spellings exist as separate properties, so neither can be renamed to the other.
  EXPECT_NE(ShaderProperty::DissloveAmount(), ShaderProperty::DissolveAmount());
  EXPECT_EQ(ShaderPropertyIds::NameOf(ShaderProperty::DissloveAmount()), "_DissloveAmount");

  const int lookups = ShaderPropertyIds::lookupCount();
  // Every getter has run once by now, so another round must not add lookups.
  for (const auto& e : all) e.get();
  EXPECT_EQ(ShaderPropertyIds::lookupCount(), lookups);
}

TEST(ShaderPropertyTest, TheTenTheScriptsRead) {
  const char* names[] = {"SrcBlend",       "DstBlend",
                         "MainColor",      "Progress",
                         "DissloveAmount", "EnableOutline",
                         "Value",          "PlanarShadowDirection",
                         "EnableGray",     "PlanarShadowPosition"};
  const auto readable = ShaderProperty::ScriptReadable();
  ASSERT_EQ(readable.size(), std::size(names));
  for (std::size_t i = 0; i < readable.size(); ++i) {
    // Compared by position, so the order of the list is fixed too.
    EXPECT_STREQ(readable[i].property, names[i]);
    EXPECT_EQ(readable[i].get(), ShaderPropertyIds::PropertyToID(readable[i].shaderName));
  }
}

}  // namespace
