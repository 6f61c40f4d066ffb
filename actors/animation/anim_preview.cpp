/*
 * Poses an animator at a chosen state and time during the gizmo pass, and supplies stateless
 * helpers for vertex painting: finding a mesh, brush falloff, colour blending and name clean-up.
 */
#include "actors/animation/anim_preview.h"

#include <algorithm>

#include "runtime/anim/animator.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/game_object.h"

void AnimEffectDebuger::Start() { m_animator = gameObject()->GetComponent<Runtime::Animator>(); }

void AnimEffectDebuger::OnDrawGizmos() {
  // Looked up again here because the gizmo pass may come before Start has run.
  if (!m_animator.Get()) m_animator = gameObject()->GetComponent<Runtime::Animator>();
  Runtime::Animator* a = m_animator.Get();
  if (!a) return;
  a->Play(AnimName, 0, AnimTime);
  // A zero step evaluates the pose that Play selected without moving time on.
  a->Update(0.0f);
}

void AnimEffectDebuger::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "AnimName", AnimName);
  Runtime::Visit(v, "AnimTime", AnimTime);
}

namespace ToonCharacterVertexPainter {

Runtime::Mesh* ToonCharacterVertexPainterUtils::GetMesh(const Runtime::GameObject* aGO) {
  if (!aGO) return nullptr;
  auto* filter = aGO->GetComponent<Runtime::MeshFilter>();
  auto* skinned = aGO->GetComponent<Runtime::SkinnedMeshRenderer>();
  // An object with both components, or with neither, is ambiguous and yields null.
  if (filter && !skinned) return filter->sharedMesh();
  if (skinned && !filter) return skinned->sharedMesh();
  return nullptr;
}

float ToonCharacterVertexPainterUtils::LinearFalloff(float distance, float brushRadius) {
  // At distance 1 with radius 4 the result is 0.75; from the radius outwards it is 0.
  return std::clamp(1.0f - distance / brushRadius, 0.0f, 1.0f);
}

Runtime::Color ToonCharacterVertexPainterUtils::VertexColorLerp(Runtime::Color a, Runtime::Color b, float value) {
  if (value > 1) return b;
  if (value < 0) return a;
  return {a.r + (b.r - a.r) * value, a.g + (b.g - a.g) * value, a.b + (b.b - a.b) * value,
          a.a + (b.a - a.a) * value};
}

Runtime::Color ToonCharacterVertexPainterUtils::VertexOneChannelLerp(Runtime::Color colorA, float intensity,
                                                                     float value, PaintType channel) {
  float* c = nullptr;
  switch (channel) {
    case PaintType::R: c = &colorA.r; break;
    case PaintType::G: c = &colorA.g; break;
    case PaintType::B: c = &colorA.b; break;
    case PaintType::A: c = &colorA.a; break;
    // All and Smooth name no single channel, so they return this fixed colour whatever the value.
    default: return {0, 1, 1, 1};
  }
  // A channel at 0.2 with intensity 1 and value 0.5 becomes 0.6; a negative value leaves it
  // unchanged.
  if (value > 1)
    *c = intensity;
  else if (value >= 0)
    *c = *c + (intensity - *c) * value;
  return colorA;
}

std::string ToonCharacterVertexPainterUtils::SanitizeForFileName(std::string_view name) {
  std::string out(name);
  for (char& ch : out)
    if (std::string_view("\\/:*?<>|\"").find(ch) != std::string_view::npos) ch = '_';
  return out;
}

}  // namespace ToonCharacterVertexPainter
