/*
 * Adds an underwater full-screen pass to the main camera and simulates bubbles that rise and pop
 * at the water level. Both pass components follow the same life cycle: Awake makes the feature,
 * enabling and disabling register and remove it, and the destructor retires it. Bubbles are made
 * by writing values into a shared template and then copying it, so every write has to come before
 * the copy. The spawner passes speed and water level to each bubble this way, and a bubble passes
 * them on to its small ones.
 */
#include "render/features/underwater.h"

#include "render/features/full_screen_pass.h"
#include "render/pipeline/feature_settings.h"
#include "runtime/clock.h"
#include "runtime/random.h"
#include "runtime/scene/transform.h"

using namespace Qel::Rendering::SRP;
using Runtime::Random;
using Runtime::Vector3;

void UnderWater::Execute(PassEvent, PipelineContext& context) {
  // Without a material nothing is drawn, yet the feature still asks for the depth map through its
  // attribute flag.
  if (!m_material) return;
  FullScreenPass(context, m_material.Get(), 0, "Under Water", RenderBufferAction::ColorOnlyStoreClearAll(), true);
}

namespace {

void LetGo(std::unique_ptr<UnderWater>& feature) {
  if (!feature) return;
  // Removal needs the raw pointer, so it comes before the move that empties the unique_ptr. A
  // second call then finds null and does nothing.
  Features::Instance().RemoveFeature(feature.get());
  Features::Instance().Retire(std::move(feature));
}

void Rise(Runtime::Transform* t, float distance) { t->SetPosition(t->position() + Vector3(0.0f, distance, 0.0f)); }

// A copy of the template at a world position with no rotation.
Runtime::GameObject* Place(const Runtime::GameObject* original, const Vector3& position, Runtime::Transform* parent) {
  Runtime::GameObject* copy = Runtime::Instantiate(original, parent, false);
  if (!copy) return nullptr;
  // Set after parenting and in world space, so the container's own transform does not shift the
  // copy.
  copy->transform()->SetPosition(position);
  copy->transform()->SetRotation(Runtime::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
  return copy;
}

}  // namespace

UnderWaterCom::~UnderWaterCom() { LetGo(underWater); }

// The feature keeps its own reference to the material, so assigning the field after Awake does not
// change what is drawn.
void UnderWaterCom::Awake() { underWater = std::make_unique<UnderWater>(material.Get()); }

void UnderWaterCom::OnEnable() {
  if (underWater)
    Features::Instance().AddFeatureForMainCamera(underWater.get(), PassEvent::AfterRenderingTransparents,
                                                 FeaturesName::UnderWater, true);
}

void UnderWaterCom::OnDisable() {
  if (underWater) Features::Instance().RemoveFeature(underWater.get());
}

UnderWaterStartup::~UnderWaterStartup() { LetGo(underWater); }

void UnderWaterStartup::Awake() {
  underWater = std::make_unique<UnderWater>(material.Get());
  bubbleBehaviour = bubble ? bubble->GetComponent<TqBubbleBehaviour>() : nullptr;
  // With a maximum of 10 this gives 5 to 9, because the upper end is left out.
  maxBubbleCount = Random::Range(maximumBubbleCount / 2, maximumBubbleCount);
}

void UnderWaterStartup::OnEnable() {
  if (underWater)
    Features::Instance().AddFeatureForMainCamera(underWater.get(), PassEvent::AfterRenderingTransparents, true);
}

void UnderWaterStartup::OnDisable() {
  if (underWater) Features::Instance().RemoveFeature(underWater.get());
}

void UnderWaterStartup::Update() {
  if (!spawnBubbles) return;
  if (!bubbleContainer) bubbleContainer = Runtime::GameObject::Create("Bubble Container");
  // Time adds up only while spawning is on, so switching it off pauses the schedule and leaves no
  // backlog.
  t2 += Runtime::Time::deltaTime();
  BubbleSpawner();
}

void UnderWaterStartup::BubbleSpawner() {
  // t2 and bubbleSpawnTimer both only grow, and a bubble is due when the first passes the second.
  // After a long frame the timer lags behind and catches up by one bubble per frame, not in a
  // burst.
  if (!(t2 > bubbleSpawnTimer) || !bubble) return;
  // The order of the random draws is size, speed, x, z, gap; changing it changes what a given seed
  // replays.
  const float s = Random::Range(0.0f, 0.06f);
  if (bubbleBehaviour) {
    bubbleBehaviour->waterLevel = waterLevel;
    // Gives a speed between 0.7 and 1.3, written to the template so that the copy starts with it.
    bubbleBehaviour->averageUpdrift = 1.0f + Random::Range(-0.3f, 0.3f);
  }
  const bool wide = bubbleCount < maxBubbleCount;
  const float spread = wide ? 3.0f : 0.5f;
  Runtime::Transform* bubbleTransform = bubble->transform();
  // The template itself is enlarged, from 0.06 up to at most 0.12, since the copy takes over its
  // scale.
  bubbleTransform->SetLocalScale(bubbleTransform->localScale() + Vector3(s));
  const Vector3 p = transform()->position();
  const float x = p.x + Random::Range(-spread, spread);
  const float z = p.z + Random::Range(-spread, spread);
  Place(bubble.Get(), {x, p.y - 0.4f, z}, bubbleContainer ? bubbleContainer->transform() : nullptr);
  if (wide) {
    // The gap is added to the due time, not to the current time, so late frames do not slow the
    // average rate.
    bubbleSpawnTimer += Random::Range(0.02f, 0.1f);
    ++bubbleCount;
  } else {
    bubbleSpawnTimer += Random::Range(0.02f, 0.2f);
  }
  // Without this reset each random increase would add to the one before and the bubbles would keep
  // growing.
  bubbleTransform->SetLocalScale(Vector3(0.06f));
}

void TqBubbleBehaviour::Start() {
  // The upper end is left out, so this is 1; the <= test in Update lets counts 0 and 1 through,
  // which makes two small bubbles.
  maxSmallBubbleCount = Random::Range(1, 2);
  smallBubbleCount = 0;
  smallBubbleBehaviour = smallBubble ? smallBubble->GetComponent<TqSmallBubbleBehaviour>() : nullptr;
}

void TqBubbleBehaviour::Update() {
  Runtime::Transform* t = transform();
  Rise(t, averageUpdrift * Runtime::Time::deltaTime());
  // One small bubble a frame, two in all.
  if (smallBubbleCount <= maxSmallBubbleCount && smallBubble) {
    Runtime::Transform* small = smallBubble->transform();
    // The small template is shared by the bubbles, so scale, speed and water level are all
    // rewritten right before each copy.
    small->SetLocalScale(t->localScale() * Random::Range(0.05f, 0.2f));
    if (smallBubbleBehaviour) {
      smallBubbleBehaviour->averageUpdrift = averageUpdrift * 0.5f;
      smallBubbleBehaviour->waterLevel = waterLevel;
    }
    const Vector3 p = t->position();
    const float x = p.x + Random::Range(-0.1f, 0.1f);
    const float y = p.y - Random::Range(0.01f, 1.0f);
    const float z = p.z + Random::Range(-0.1f, 0.1f);
    Place(smallBubble.Get(), {x, y, z}, t->parent());
    ++smallBubbleCount;
  }
  // Tested last, so a bubble that surfaces in this frame has already released its small one.
  if (t->position().y > waterLevel) Runtime::Object::Destroy(gameObject());
}

void TqSmallBubbleBehaviour::Start() {
  // The factor is at most three quarters of the average, so the total speed stays between 0.25 and
  // 1.75 times it and a small bubble with a positive average keeps rising.
  updriftFactor = Random::Range(-0.75f * averageUpdrift, 0.75f * averageUpdrift);
}

void TqSmallBubbleBehaviour::Update() {
  Runtime::Transform* t = transform();
  Rise(t, (averageUpdrift + updriftFactor) * Runtime::Time::deltaTime());
  if (t->position().y > waterLevel) Runtime::Object::Destroy(gameObject());
}

void TqGrassPos::Update() {
  const Vector3 p = transform()->position();
  obstaclePositions[0] = Runtime::Vector4(p.x, p.y, p.z, 0.0f);
}
