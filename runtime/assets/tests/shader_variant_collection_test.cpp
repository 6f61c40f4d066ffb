// Shader-variant collections read from a bundle, and the preparations they record.
#include "runtime/assets/shader_variant_collection.h"

#include "assets_test_support.h"
#include "runtime/assets/bundle_file.h"

namespace AssetsTest {
namespace {

using CollectionTest = AssetsFixture;

AssetBundle* OpenCollectionBundle() {
  BundleFile::Contents contents;
  contents.bundleName = "shaders";
  contents.entries.push_back({"role.shader", "Shader", R"({"name": "Role/Body"})", {}});
  contents.entries.push_back({"map.shader", "Shader", R"({"name": "Map"})", {}});
  contents.entries.push_back({"allvariants.shadervariants",
                              "ShaderVariantCollection",
                              R"({"shaders": [
            {"shader": {"asset": "role.shader"},
             "variants": [{"passType": 0, "keywords": ["FOG"]}, {"passType": 8, "keywords": []}]},
            {"shader": {"asset": "map.shader"}, "variants": [{"passType": 0}]}]})",
                              {}});
  const auto bytes = BundleFile::Encode(contents);
  return AssetBundle::LoadFromMemory(bytes);
}

TEST_F(CollectionTest, ReadFromABundleWithItsShaders) {
  ShaderVariantCollection::RegisterAssetKind();
  AssetBundle* bundle = OpenCollectionBundle();
  ASSERT_NE(bundle, nullptr);
  auto* collection = bundle->LoadAsset<ShaderVariantCollection>("allvariants.shadervariants");
  ASSERT_NE(collection, nullptr);
  auto* role = bundle->LoadAsset<Shader>("role.shader");
  auto* map = bundle->LoadAsset<Shader>("map.shader");
  ASSERT_NE(role, nullptr);
  ASSERT_EQ(collection->shaders().size(), 2u);
  EXPECT_EQ(collection->shaders()[0].shader.Get(), role);
  EXPECT_EQ(collection->shaders()[0].variants[0].keywords, std::vector<std::string>{"FOG"});
  EXPECT_EQ(collection->shaders()[0].variants[1].passType, 8);
  EXPECT_EQ(collection->VariantCount(role), 2);
  EXPECT_EQ(collection->VariantCount(map), 1);
  EXPECT_EQ(collection->variantCount(), 3);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(CollectionTest, WarmUpRecordsShaderLayoutAndPreparedVariants) {
  ShaderVariantCollection::RegisterAssetKind();
  AssetBundle* bundle = OpenCollectionBundle();
  ASSERT_NE(bundle, nullptr);
  auto* collection = bundle->LoadAsset<ShaderVariantCollection>("allvariants.shadervariants");
  auto* role = bundle->LoadAsset<Shader>("role.shader");
  Shader* unlisted = New<Shader>("Unlisted");
  const std::vector<VertexAttributeDescriptor> layout = {
      {VertexAttribute::Position, VertexAttributeFormat::Float16, 4, 0},
      {VertexAttribute::Color, VertexAttributeFormat::UNorm8, 4, 1}};

  std::vector<std::string> observed;
  ShaderVariantCollection::SetWarmUpObserver(
      [&](const ShaderVariantCollection& c, const ShaderVariantCollection::WarmUpRecord& r) {
        EXPECT_EQ(&c, collection);
        observed.push_back(r.shaderName);
      });
  EXPECT_EQ(collection->WarmUpShader(*role, layout), 2);
  EXPECT_EQ(collection->WarmUpShader(*unlisted, layout), 0);
  ShaderVariantCollection::SetWarmUpObserver({});
  collection->WarmUpShader(*role, std::span<const VertexAttributeDescriptor>());

  ASSERT_EQ(collection->warmUps().size(), 3u);
  EXPECT_EQ(collection->warmUps()[0].shaderName, "Role/Body");
  EXPECT_EQ(collection->warmUps()[0].shaderId, role->GetInstanceID());
  EXPECT_EQ(collection->warmUps()[0].layout, layout);
  EXPECT_EQ(collection->warmUps()[1].variantCount, 0);
  EXPECT_TRUE(collection->warmUps()[2].layout.empty());
  EXPECT_EQ(observed, (std::vector<std::string>{"Role/Body", "Unlisted"}));
  collection->ClearWarmUps();
  EXPECT_TRUE(collection->warmUps().empty());
}

TEST_F(CollectionTest, MadeInCodeCountsVariantsPerShader) {
  auto* collection = New<ShaderVariantCollection>();
  Shader* a = New<Shader>("A");
  Shader* b = New<Shader>("B");
  collection->Add(a, {0, {"X"}});
  collection->Add(b, {0, {}});
  collection->Add(a, {1, {}});
  EXPECT_EQ(collection->shaders().size(), 2u);
  EXPECT_EQ(collection->VariantCount(a), 2);
  EXPECT_EQ(collection->VariantCount(b), 1);
  EXPECT_EQ(collection->variantCount(), 3);
}

}  // namespace
}  // namespace AssetsTest
