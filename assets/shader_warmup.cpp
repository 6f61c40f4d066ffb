/*
 * Turns the variant records of the shader bundle's setting into a list of warm-up materials and
 * passes their shaders to the variant collection. Initialize sorts the materials into group lists,
 * joins these into one wait list and drains it; StartWarmup, WamrupAll and Update work on the same
 * list in slices. The list is given InternalWarmup as its work step and OnWarmupComplete as its
 * end step. Everything shares the one State behind S(), so a call builds on what earlier calls
 * left there until Clear resets it, apart from the collection.
 */
#include "assets/shader_warmup.h"

#include <array>
#include <utility>
#include <vector>

#include "assets/pools/string_keys.h"
#include "assets/warmup_list.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/render/material.h"
#include "runtime/clock.h"
#include "runtime/log.h"

namespace SrpEngine::WebGL {
namespace {

using Runtime::Material;
using Runtime::Ref;
using Runtime::VertexAttribute;
using Runtime::VertexAttributeFormat;

void InternalWarmup(Ref<Material>& material);
void OnWarmupComplete();

struct State {
  bool isInitialized = false;
  Ref<Runtime::ShaderVariantCollection> collection;
  // Indexed by the ShaderGroup value, so kShaderGroupCount has to stay one above the highest
  // value: Other is 5, the array has 6 lists.
  std::array<std::vector<Ref<Material>>, kShaderGroupCount> materialsDic;
  WarmupList<Ref<Material>> list{ShaderWarmup::kSliceSeconds, &InternalWarmup, &OnWarmupComplete};
  StringSet warmupedSet;
  std::int32_t totalVariantCount = 0;
};

State& S() {
  // Created at the first call and never deleted, so no destructor runs on it at exit, when the
  // runtime objects it refers to may be gone.
  static auto* state = new State();
  return *state;
}

template <class... Args>
void Log(std::string_view pattern, const Args&... args) {
  Runtime::Debug::LogFormat(Runtime::LogType::Error, "【{0}】{1} ", Runtime::Time::realtimeSinceStartup(),
                            Runtime::Format(pattern, args...));
}

void InternalWarmup(Ref<Material>& material) {
  State& s = S();
  Runtime::ShaderVariantCollection* collection = s.collection.Get();
  Runtime::Shader* shader = material ? material->shader() : nullptr;
  if (!collection || !shader) {
    // When both flags print false, the collection and the material exist and it is the material
    // that has no shader.
    Log("[ShaderWarmup] InternalWarmup Fail,  {0} {1}", collection == nullptr, material == nullptr);
    return;
  }
  // Several materials can share a shader; the second one stops here. The set outlives another
  // Initialize, since only Clear empties it.
  if (!s.warmupedSet.insert(shader->name()).second) return;
  const auto& layout = ShaderWarmup::VertexLayout();
  collection->WarmUpShader(*shader, layout);
}

void OnWarmupComplete() {
  Log("[ShaderWarmup] 所有Shader烘焙完成");
}

}  // namespace

// Maps byte by byte: "Custom/RoleA" becomes "w_custom_rolea". Only ASCII capitals and '/' change,
// whatever the locale, so the bytes of UTF-8 characters pass through. Different shader names can
// meet in one result: "A/B" and "a_b" both give "w_a_b".
std::string ShaderWarmup::GetWarmupMaterialName(std::string_view shaderName) {
  std::string name = "w_";
  name.reserve(shaderName.size() + 2);
  for (char c : shaderName) {
    if (c == '/') {
      name += '_';
    } else if (c >= 'A' && c <= 'Z') {
      name += static_cast<char>(c - 'A' + 'a');
    } else {
      name += c;
    }
  }
  return name;
}

const std::array<Runtime::VertexAttributeDescriptor, 6>& ShaderWarmup::VertexLayout() {
  static const std::array<Runtime::VertexAttributeDescriptor, 6> layout = {{
      {VertexAttribute::Position, VertexAttributeFormat::Float16, 4, 0},
      {VertexAttribute::TexCoord0, VertexAttributeFormat::Float16, 2, 1},
      {VertexAttribute::TexCoord1, VertexAttributeFormat::Float16, 2, 1},
      {VertexAttribute::Normal, VertexAttributeFormat::SNorm8, 4, 1},
      {VertexAttribute::Tangent, VertexAttributeFormat::SNorm8, 4, 1},
      {VertexAttribute::Color, VertexAttributeFormat::UNorm8, 4, 1},
  }};
  return layout;
}

void ShaderWarmup::Initialize(Runtime::AssetBundle* bundle) {
  State& s = S();
  s.isInitialized = true;
  for (auto& list : s.materialsDic) list.clear();
  s.list.waitList.clear();
  if (!bundle) {
    Log("[ShaderWarmup] Initialize Fail, no shader bundle");
    return;
  }
  Runtime::ShaderVariantCollection::RegisterAssetKind();
  // A missing collection does not end Initialize; InternalWarmup checks for it at each material.
  s.collection = bundle->LoadAsset<Runtime::ShaderVariantCollection>(kCollectionName);
  const Ref<ShaderWarmupSetting> setting = bundle->LoadAsset<ShaderWarmupSetting>(kSettingName);
  if (!setting) {
    Log("[ShaderWarmup] Initialize Fail, {0} is missing in {1}", kSettingName, bundle->name());
    return;
  }

  StringMap<ShaderGroup> groupByMaterial;
  for (const auto& item : setting->materialGroups) {
    // Compares the mapped names, so two entries that differ only in case also count as the same
    // shader.
    if (!groupByMaterial.emplace(GetWarmupMaterialName(item.name), item.group).second) {
      // A malformed setting: the build names each shader once.
      Log("[ShaderWarmup] Initialize Fail, shader named twice in materialGroups: {0}", item.name);
      return;
    }
  }

  StringSet loaded;
  for (const auto& variant : setting->shaderVariants) {
    // Counts every record, including repeats and those whose material does not load, and stays at
    // the maximum instead of overflowing.
    if (s.totalVariantCount < INT32_MAX) ++s.totalVariantCount;
    std::string name = GetWarmupMaterialName(variant.shaderName);
    if (loaded.contains(name)) continue;
    Material* material = bundle->LoadAsset<Material>(name + ".mat");
    if (!material) continue;  // tried again at the shader's next variant record
    auto group = ShaderGroup::Other;
    if (auto it = groupByMaterial.find(name); it != groupByMaterial.end()) group = it->second;
    const auto index = static_cast<std::size_t>(group);
    // The group is a number read from the setting and may lie outside the enum. A 9 goes to Other,
    // and so does -1, which turns into a huge index in the unsigned cast.
    s.materialsDic[index < s.materialsDic.size() ? index : static_cast<std::size_t>(ShaderGroup::Other)]
        .emplace_back(material);
    loaded.insert(std::move(name));
  }
  auto& waitList = s.list.waitList;
  // Joining the lists in index order puts RolePhong first and Other last. The group lists keep
  // their references, so MaterialCount still answers after the wait list is drained.
  for (const auto& list : s.materialsDic) waitList.insert(waitList.end(), list.begin(), list.end());

  Log("[Initialize] WaitWarmUpShader数:{0}，变种数:{1}", waitList.size(), s.totalVariantCount);
  // The loop below does nothing for an empty list, so the completion is called directly here.
  if (waitList.empty()) {
    s.list.Complete();
    return;
  }
  while (!waitList.empty()) s.list.WarmFirst();
}

void ShaderWarmup::StartWarmup(float delay, float interval) {
  S().list.Start(delay, interval);
}

void ShaderWarmup::StopWarmup() {
  S().list.Stop();
}

bool ShaderWarmup::IsAllWamupComplete() {
  return S().list.IsAllComplete();
}

void ShaderWarmup::WamrupAll(Callback callback) {
  S().list.WarmupAll(std::move(callback));
}

void ShaderWarmup::Update() {
  S().list.Update();
}

void ShaderWarmup::Clear() {
  State& s = S();
  s.isInitialized = false;
  for (auto& list : s.materialsDic) list.clear();
  s.list.Reset();
  s.warmupedSet.clear();
  s.totalVariantCount = 0;
}

bool ShaderWarmup::IsInitialized() {
  return S().isInitialized;
}
bool ShaderWarmup::IsWarmuping() {
  return S().list.isWarmuping;
}
int ShaderWarmup::WaitCount() {
  return static_cast<int>(S().list.waitList.size());
}
std::int32_t ShaderWarmup::TotalVariantCount() {
  return S().totalVariantCount;
}
// Takes the shader's own name, as InternalWarmup stores it, not the mapped "w_" material name.
bool ShaderWarmup::IsWarmuped(std::string_view shaderName) {
  return S().warmupedSet.contains(shaderName);
}
int ShaderWarmup::MaterialCount(ShaderGroup group) {
  const auto index = static_cast<std::size_t>(group);
  return index < S().materialsDic.size() ? static_cast<int>(S().materialsDic[index].size()) : 0;
}
Runtime::ShaderVariantCollection* ShaderWarmup::collection() {
  return S().collection.Get();
}

}  // namespace SrpEngine::WebGL
