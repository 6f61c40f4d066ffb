// Authoring aids shipped with the actor code: a component that poses its
// animator at one moment of one state when the scene's gizmos are drawn,
// and the run-time helpers of the toon vertex-colour painter. Nothing in
// the game calls them.
#pragma once

#include <string>
#include <string_view>

#include "runtime/math.h"
#include "runtime/scene/component.h"

namespace Runtime {
class Animator;
class Mesh;
class GameObject;
}  // namespace Runtime

class AnimEffectDebuger final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(AnimEffectDebuger, Runtime::MonoBehaviour)
 public:
  AnimEffectDebuger() = default;
  AnimEffectDebuger(const AnimEffectDebuger& other)
      : MonoBehaviour(other), AnimName(other.AnimName), AnimTime(other.AnimTime) {}
  std::string AnimName = "stand";
  float AnimTime = 0.0f;  // normalised
  void Start() override;
  // The editor's gizmo pass: plays the state at AnimTime and shows the pose at once.
  void OnDrawGizmos();
  void VisitFields(Runtime::FieldVisitor& v) override;

 private:
  Runtime::Ref<Runtime::Animator> m_animator;
};

namespace ToonCharacterVertexPainter {

enum class PaintType : int { All = 0, R = 1, G = 2, B = 3, A = 4, Smooth = 5 };

class ToonCharacterVertexPainterObject final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(ToonCharacterVertexPainterObject, Runtime::MonoBehaviour)
 public:
  ToonCharacterVertexPainterObject() = default;
  ToonCharacterVertexPainterObject(const ToonCharacterVertexPainterObject& other) : MonoBehaviour(other) {}
};

struct ToonCharacterVertexPainterUtils {
  static Runtime::Mesh* GetMesh(const Runtime::GameObject* aGO);
  static float LinearFalloff(float distance, float brushRadius);
  static Runtime::Color VertexColorLerp(Runtime::Color colorA, Runtime::Color colorB, float value);
  static Runtime::Color VertexOneChannelLerp(Runtime::Color colorA, float intensity, float value, PaintType channel);
  // A display-name helper only: nothing builds a path from its result.
  static std::string SanitizeForFileName(std::string_view name);
};

}  // namespace ToonCharacterVertexPainter
