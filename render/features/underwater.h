// Underwater scenes: the main camera's image runs through an underwater
// material after the transparents, and a spawner fills the water with
// rising bubbles from an object template, each releasing small bubbles and
// popping at the water level. UnderWaterCom runs the pass under the
// "UnderWater" switch; UnderWaterStartup runs it unnamed and spawns. Every
// random value comes from the runtime's shared generator, in a fixed order,
// so a seed replays a scene. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "render/pipeline/features.h"
#include "runtime/field_visitor.h"
#include "runtime/render/material.h"
#include "runtime/scene/component.h"
#include "runtime/scene/game_object.h"

namespace Qel::Rendering::SRP {

class UnderWater final : public IFeature {
 public:
  using IFeature::Execute;
  explicit UnderWater(Runtime::Material* material = nullptr) : m_material(material) {}
  // Skipped without a material.
  void Execute(PassEvent passEvent, PipelineContext& pipelineContext) override;
  void Execute(ProcessStep, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override { return AttributeFlag::DepthMap; }
  std::string_view featureClassName() const override { return "UnderWater"; }
  Runtime::Material* material() const { return m_material.Get(); }

 private:
  Runtime::Ref<Runtime::Material> m_material;
};

}  // namespace Qel::Rendering::SRP

// The pass under the "UnderWater" switch, for the main camera (held until
// a frame has one), also in edit mode.
class UnderWaterCom final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(UnderWaterCom, Runtime::MonoBehaviour)
 public:
  UnderWaterCom() = default;
  UnderWaterCom(const UnderWaterCom& other) : Runtime::MonoBehaviour(other), material(other.material) {}
  ~UnderWaterCom() override;

  std::unique_ptr<Qel::Rendering::SRP::UnderWater> underWater;
  Runtime::Ref<Runtime::Material> material;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(Runtime::FieldVisitor& v) override { Runtime::Visit(v, "material", material); }
};

class TqSmallBubbleBehaviour final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(TqSmallBubbleBehaviour, Runtime::MonoBehaviour)
 public:
  TqSmallBubbleBehaviour() = default;
  TqSmallBubbleBehaviour(const TqSmallBubbleBehaviour&) = default;
  float averageUpdrift = 0.0f;
  float waterLevel = 0.0f;
  float updriftFactor = 0.0f;

  // updriftFactor in [-0.75, 0.75] x averageUpdrift.
  void Start() override;
  // Rises; destroys its object once above the water level.
  void Update() override;
  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "averageUpdrift", averageUpdrift);
    Runtime::Visit(v, "waterLevel", waterLevel);
    Runtime::Visit(v, "updriftFactor", updriftFactor);
  }
};

class TqBubbleBehaviour final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(TqBubbleBehaviour, Runtime::MonoBehaviour)
 public:
  TqBubbleBehaviour() = default;
  TqBubbleBehaviour(const TqBubbleBehaviour&) = default;
  float averageUpdrift = 0.0f;
  float waterLevel = 0.0f;
  Runtime::Ref<Runtime::GameObject> smallBubble;  // template
  int smallBubbleCount = 0;
  int maxSmallBubbleCount = 0;
  Runtime::Ref<TqSmallBubbleBehaviour> smallBubbleBehaviour;

  void Start() override;
  // Rises, releases at most one small bubble (two in all), pops above the
  // water level.
  void Update() override;
  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "averageUpdrift", averageUpdrift);
    Runtime::Visit(v, "waterLevel", waterLevel);
    Runtime::Visit(v, "smallBubble", smallBubble);
  }
};

class UnderWaterStartup final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(UnderWaterStartup, Runtime::MonoBehaviour)
 public:
  UnderWaterStartup() = default;
  UnderWaterStartup(const UnderWaterStartup& other)
      : Runtime::MonoBehaviour(other),
        material(other.material),
        maximumBubbleCount(other.maximumBubbleCount),
        spawnBubbles(other.spawnBubbles),
        bubble(other.bubble),
        waterLevel(other.waterLevel) {}
  ~UnderWaterStartup() override;

  std::unique_ptr<Qel::Rendering::SRP::UnderWater> underWater;
  Runtime::Ref<Runtime::Material> material;
  int maximumBubbleCount = 10;
  bool spawnBubbles = false;
  Runtime::Ref<TqBubbleBehaviour> bubbleBehaviour;
  Runtime::Ref<Runtime::GameObject> bubble;  // template of one bubble
  float t2 = 0.0f;
  float bubbleSpawnTimer = 0.0f;
  int maxBubbleCount = 0;  // spawned over the wide area
  int bubbleCount = 0;
  Runtime::Ref<Runtime::GameObject> bubbleContainer;
  float waterLevel = 0.0f;

  // Makes the feature; maxBubbleCount in [maximumBubbleCount / 2, maximumBubbleCount).
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  // At most one bubble a frame, once t2 has passed the spawn time.
  void BubbleSpawner();
  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "material", material);
    Runtime::Visit(v, "maximumBubbleCount", maximumBubbleCount);
    Runtime::Visit(v, "spawnBubbles", spawnBubbles);
    Runtime::Visit(v, "bubble", bubble);
    Runtime::Visit(v, "waterLevel", waterLevel);
  }
};

// Records its world position each frame in the first of ten entries.
class TqGrassPos final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(TqGrassPos, Runtime::MonoBehaviour)
 public:
  TqGrassPos() = default;
  TqGrassPos(const TqGrassPos&) = default;
  std::array<Runtime::Vector4, 10> obstaclePositions{};
  void Update() override;
};
