// Shader warm-up: has the engine prepare the variants of the shader bundle's
// warm-up materials, group by group, before the game first draws with them.
// Initialize already works the whole list off (a deliberate stall at boot);
// the time-sliced operations stay for lists refilled later. Main thread
// only; all state is static. Times: the module engine's frame time for the
// slice schedule, real time since start-up for the slice length.
//
// Log lines are error-level "【<real time>】<message> ".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "assets/shader_warmup_setting.h"
#include "runtime/assets/shader_variant_collection.h"

namespace Runtime {
class AssetBundle;
class Material;
}  // namespace Runtime

namespace SrpEngine::WebGL {

class ShaderWarmup {
 public:
  using Callback = std::function<void()>;

  static constexpr const char* kCollectionName = "allvariants.shadervariants";
  static constexpr const char* kSettingName = "shaderwarmup.asset";
  // Longest real time a slice starts new materials in.
  static constexpr float kSliceSeconds = 0.3f;

  // Reads the collection and the setting from the shader bundle, loads each
  // variant's warm-up material once, fills the list by group, then warms
  // every material at once and runs the completion. A missing bundle or
  // setting, or a shader named twice in the groups, stops it with a log line.
  static void Initialize(Runtime::AssetBundle* bundle);
  // Starts time-sliced warm-up unless it runs or the list is empty: first
  // slice at frame time + delay, then every interval seconds.
  static void StartWarmup(float delay, float interval);
  // Stops slicing; the list stays.
  static void StopWarmup();
  static bool IsAllWamupComplete();
  // Restarts slicing at once with a 0.01 s interval and stores the callback,
  // which runs once when the list becomes empty (at once when it is empty).
  static void WamrupAll(Callback callback);
  // One slice when running and due: at least one material, then more until
  // kSliceSeconds of real time have passed or the list is empty.
  static void Update();
  // Back to the cleared state; the collection object is kept until the next Initialize.
  static void Clear();

  // "w_" + the shader name lower-cased with '/' turned into '_'.
  static std::string GetWarmupMaterialName(std::string_view shaderName);
  // The vertex layout every shader is prepared for.
  static const std::array<Runtime::VertexAttributeDescriptor, 6>& VertexLayout();

  // For inspection.
  static bool IsInitialized();
  static bool IsWarmuping();
  static int WaitCount();
  static std::int32_t TotalVariantCount();
  static bool IsWarmuped(std::string_view shaderName);
  static int MaterialCount(ShaderGroup group);
  static Runtime::ShaderVariantCollection* collection();
};

}  // namespace SrpEngine::WebGL
