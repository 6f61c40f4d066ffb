// Materials, shaders and renderers: what the pools and the material manager
// rely on.
#include <gtest/gtest.h>

#include "runtime/scene/game_object.h"
#include "runtime/render/material.h"
#include "runtime/render/renderer.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/tests/test_engine.h"

namespace {

using namespace Runtime;
using Kind = Material::Write::Kind;
using RenderObjectsTest = RuntimeTest::EngineTest;

// A material keeps a journal of its writes next to the values themselves, and a clone starts a
// fresh journal while still carrying the values over.
TEST_F(RenderObjectsTest, MaterialRecordsEveryWriteInOrderAndItsCopies) {
  auto* shader = New<Shader>("Role/Phong");
  shader->AddProperty("_MainTex");
  auto* material = New<Material>(shader);
  material->SetName("hero");
  auto* texture = New<Texture2D>(4, 4);
  material->SetTexture("_MainTex", texture);
  material->SetFloat("_Cutoff", 0.5f);
  material->SetColor("_Color", Color{1, 0, 0, 1});
  material->EnableKeyword("RIM");
  material->DisableKeyword("RIM");
  material->SetRenderQueue(3000);
  // SetName leaves no entry. The six are texture, float, colour, keyword on, keyword off and
  // queue, which puts the keyword pair at indexes 3 and 4.
  ASSERT_EQ(material->writes().size(), 6u);
  EXPECT_EQ(material->writes()[0].kind, Kind::Texture);
  EXPECT_EQ(material->writes()[0].name, "_MainTex");
  EXPECT_EQ(material->writes()[0].value, texture);
  EXPECT_EQ(material->writes()[3].kind, Kind::KeywordOn);
  EXPECT_EQ(material->writes()[4].kind, Kind::KeywordOff);
  EXPECT_EQ(material->TextureWriteCount("_MainTex"), 1);
  EXPECT_TRUE(material->HasProperty("_MainTex"));
  // The shader declares only _MainTex, so _Cutoff counts as present because it was written;
  // _BumpMap was neither declared nor written.
  EXPECT_TRUE(material->HasProperty("_Cutoff"));
  EXPECT_FALSE(material->HasProperty("_BumpMap"));

  auto* copy = static_cast<Material*>(CloneAsset(material));
  // The six entries of the source are not inherited: the single CopiedFrom entry stands for them
  // and names the source.
  ASSERT_EQ(copy->writes().size(), 1u);
  EXPECT_EQ(copy->writes()[0].kind, Kind::CopiedFrom);
  EXPECT_EQ(copy->writes()[0].name, "hero");
  EXPECT_EQ(copy->GetTexture("_MainTex"), texture);
  EXPECT_EQ(copy->renderQueue(), 3000);

  auto* other = New<Material>();
  other->CopyPropertiesFrom(*material);
  // `other` was made without a shader, so copying properties must bring the shader along too.
  EXPECT_EQ(other->shader(), shader);
  EXPECT_EQ(other->GetFloat("_Cutoff"), 0.5f);

  // The counter is static and shared by the whole process, so only the difference from this
  // reading means anything.
  const int destroyed = Material::destroyedCount();
  Object::DestroyImmediate(copy);
  EXPECT_EQ(Material::destroyedCount(), destroyed + 1);
}

TEST_F(RenderObjectsTest, AMaterialWrittenEveryFrameKeepsOnlyItsLatestWrites) {
  auto* material = New<Material>();
  // Far more writes than the journal holds. With a limit of 100, for example, this would be 305
  // writes, and entries kept plus entries dropped must still add up to 305.
  const std::size_t total = Material::kMaxWrites * 3 + 5;
  for (std::size_t i = 0; i < total; ++i) material->SetFloat("_Fade", static_cast<float>(i));
  EXPECT_LE(material->writes().size(), Material::kMaxWrites);
  EXPECT_EQ(material->writes().size() + material->droppedWrites(), total);
  // Dropping old journal entries must not touch the stored value: the last write, total - 1, still
  // reads back.
  EXPECT_EQ(material->GetFloat("_Fade"), static_cast<float>(total - 1));
}

TEST_F(RenderObjectsTest, ShaderFindsByNameAndAnswersPropertiesById) {
  auto* shader = New<Shader>("UI/Default");
  shader->AddProperty("_MainTex");
  shader->AddProperty("_MainTex");
  // Declaring the same name twice leaves one property.
  EXPECT_EQ(shader->properties().size(), 1u);
  EXPECT_EQ(Shader::Find("UI/Default"), shader);
  EXPECT_EQ(Shader::Find("UI/Other"), nullptr);
  EXPECT_TRUE(shader->HasProperty(ShaderPropertyIds::PropertyToID("_MainTex")));
  EXPECT_FALSE(shader->HasProperty(ShaderPropertyIds::PropertyToID("_Stencil")));
  // Destruction also takes the shader out of the name lookup, so Find answers null and not a dead
  // object.
  Object::DestroyImmediate(shader);
  EXPECT_EQ(Shader::Find("UI/Default"), nullptr);
}

TEST_F(RenderObjectsTest, PerRendererMaterialsAreCopiedOnceUntilSharedOnesAreSetAgain) {
  auto* a = New<Material>();
  a->SetName("a");
  auto* b = New<Material>();
  b->SetName("b");
  GameObject* go = GameObject::Create("R");
  auto* renderer = go->AddComponent<MeshRenderer>();
  // The null in the middle checks that an empty slot keeps its position.
  Material* const shared[] = {a, nullptr, b};
  renderer->SetSharedMaterials(shared);
  const int before = Renderer::instancedMaterialCount();
  std::vector<Material*> first = renderer->materials();
  ASSERT_EQ(first.size(), 3u);
  EXPECT_NE(first[0], a);
  EXPECT_EQ(first[1], nullptr);
  EXPECT_EQ(first[0]->name(), "a (Instance)");
  // The first materials() call replaced the shared materials with copies, so a second call gives
  // the same pointers and sharedMaterials() now shows the copies as well.
  EXPECT_EQ(renderer->materials(), first);
  EXPECT_EQ(renderer->sharedMaterials(), first);
  // Two copies for three slots: the null slot is not copied.
  EXPECT_EQ(Renderer::instancedMaterialCount(), before + 2);

  renderer->SetSharedMaterial(b);
  EXPECT_EQ(renderer->sharedMaterial(), b);
  // Setting a shared material ends the copied state, so the next material() call copies again.
  EXPECT_NE(renderer->material(), b);
  // A copy of the object draws with the same materials and owns none of them.
  renderer->SetSharedMaterials(shared);
  GameObject* clone = Instantiate(go);
  auto* cloned = clone->GetComponent<MeshRenderer>();
  EXPECT_EQ(cloned->sharedMaterial(), a);
  // Asking the clone for its own material makes a copy for the clone and leaves `a` shared.
  EXPECT_NE(cloned->material(), a);
}

TEST_F(RenderObjectsTest, RendererSwitchesAndSortingOrderRange) {
  auto* renderer = GameObject::Create("R")->AddComponent<SkinnedMeshRenderer>();
  // Values outside the signed 16-bit range are clamped, not wrapped: 40000 becomes 32767 and
  // -40000 becomes -32768.
  renderer->SetSortingOrder(40000);
  EXPECT_EQ(renderer->sortingOrder(), 32767);
  renderer->SetSortingOrder(-40000);
  EXPECT_EQ(renderer->sortingOrder(), -32768);
  renderer->SetForceRenderingOff(true);
  EXPECT_TRUE(renderer->forceRenderingOff());
  renderer->SetEnabled(false);
  EXPECT_FALSE(renderer->isActiveAndEnabled());
  EXPECT_TRUE(renderer->IsA<Renderer>());
}

}  // namespace
