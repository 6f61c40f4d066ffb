/*
 * Gives UI graphics effect materials that are shared between all users of equal settings. A
 * UIMaterialEffect holds a key; when its graphic asks for a material, the cache returns a counted
 * one for that key, and disabling, destroying or changing the key gives the share back.
 * UIGrayscale works by editing the key of the effect beside it. UIGrey is separate: it puts a
 * material from its caller on the graphics below it.
 */
#include "ui/ui_material_effect.h"

#include <functional>
#include <unordered_map>

#include "core/layer/game_layers.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/render/material.h"
#include "runtime/scene/game_object.h"
#include "runtime/ui/graphic.h"
#include "runtime/ui/maskable_graphic.h"
#include "ui/ui_effect.h"

namespace Vantor {

namespace {

// Compares the squared length of the difference, so vectors less than about 0.00001 apart are
// equal. A gap of 0.000001 in one component passes, one of 0.001 does not.
bool NearlyEqual(Runtime::Vector4 a, Runtime::Vector4 b) {
  const Runtime::Vector4 d = a - b;
  return glm::dot(d, d) < 1e-10f;
}
Runtime::Vector4 AsVector(Runtime::Color c) { return {c.r, c.g, c.b, c.a}; }

void Combine(std::size_t& hash, std::size_t value) { hash = (hash * 397) ^ value; }

// materials finds a shared material by its settings; lookup leads from a material back to its key,
// which Free needs. Get fills both and Free erases from both.
struct Cache {
  std::unordered_map<UIEffectMaterialKey, UIEffectMaterials::MaterialRef, UIEffectMaterialKeyHash> materials;
  std::unordered_map<const Runtime::Material*, UIEffectMaterialKey> lookup;
};
Cache& State() {
  static Cache cache;
  return cache;
}

}  // namespace

bool UIEffectMaterialKey::Equals(const UIEffectMaterialKey& o) const {
  return BlurDistance == o.BlurDistance && OverlaySpeed == o.OverlaySpeed &&
         OverlayTexture.Get() == o.OverlayTexture.Get() && OverlayColorMode == o.OverlayColorMode &&
         HighlightColorMode == o.HighlightColorMode && ShadowColorMode == o.ShadowColorMode &&
         GrayScale == o.GrayScale && EnableInnerBevel == o.EnableInnerBevel &&
         NearlyEqual(AsVector(HighlightColor), AsVector(o.HighlightColor)) &&
         NearlyEqual(AsVector(ShadowColor), AsVector(o.ShadowColor)) &&
         NearlyEqual({HighlightOffset, 0, 0}, {o.HighlightOffset, 0, 0});
}

// The colours and the highlight offset are left out on purpose: Equals accepts small differences
// in them, and keys that compare equal must have equal hashes. Keys that differ only there share a
// bucket and Equals tells them apart.
std::size_t UIEffectMaterialKey::GetHashCode() const {
  std::size_t hash = std::hash<float>{}(BlurDistance);
  if (const Runtime::Texture2D* texture = OverlayTexture.Get()) Combine(hash, std::hash<const void*>{}(texture));
  Combine(hash, static_cast<std::size_t>(OverlayColorMode));
  Combine(hash, std::hash<float>{}(OverlaySpeed));
  Combine(hash, EnableInnerBevel ? 1 : 0);
  Combine(hash, static_cast<std::size_t>(HighlightColorMode));
  Combine(hash, static_cast<std::size_t>(ShadowColorMode));
  Combine(hash, GrayScale);
  return hash;
}

Runtime::Material* UIEffectMaterialKey::CreateMaterial() const {
  // With no blur, overlay, bevel or grey there is nothing to draw differently, so no material is
  // made and the caller uses its base material. Bevel colours alone do not count.
  if (BlurDistance == 0 && !OverlayTexture.Get() && !EnableInnerBevel && GrayScale == 0) return nullptr;
  Runtime::Shader* shader = Runtime::Shader::Find("UI/Effect");
  if (!shader) {
    Runtime::Debug::LogError("Can not found shader: 'UI/Effect'");
    return nullptr;
  }
  auto* m = Runtime::New<Runtime::Material>(shader);
  m->SetName("UI/Effect");
  if (BlurDistance > 0) {
    m->EnableKeyword("UIEFFECT_BLUR");
    m->SetFloat("_BlurDistance", BlurDistance);
  }
  if (Runtime::Texture2D* texture = OverlayTexture.Get()) {
    // One of the two overlay keywords is enabled, never both; the speed is set only for the
    // animated one.
    if (OverlaySpeed > 0) {
      m->EnableKeyword("UIEFFECT_OVERLAY_ANIMATION");
      m->SetFloat("_OverlaySpeed", OverlaySpeed);
    } else {
      m->EnableKeyword("UIEFFECT_OVERLAY");
    }
    m->SetTexture("_OverlayTex", texture);
    m->SetInt("_OverlayColorMode", static_cast<int>(OverlayColorMode));
  }
  if (EnableInnerBevel) {
    m->EnableKeyword("UIEFFECT_INNER_BEVEL");
    m->SetColor("_HighlightColor", HighlightColor);
    m->SetInt("_HighlightColorMode", static_cast<int>(HighlightColorMode));
    m->SetColor("_ShadowColor", ShadowColor);
    m->SetInt("_ShadowColorMode", static_cast<int>(ShadowColorMode));
    m->SetVector("_HighlightOffset", {HighlightOffset.x, HighlightOffset.y, 0, 0});
  }
  // Full grey has its own keyword and needs no blend value. Between the ends, _GrayLerp falls as
  // GrayScale rises: 51 gives 0.8 and 204 gives 0.2.
  if (GrayScale == 255) {
    m->EnableKeyword("UIEFFECT_GRAYSCALE");
  } else if (GrayScale > 0) {
    m->EnableKeyword("UIEFFECT_GRAYSCALE_LERP");
    m->SetFloat("_GrayLerp", 1.0f - static_cast<float>(GrayScale) / 255.0f);
  }
  return m;
}

// Each non-null result is one share that the caller must hand back through Free. A null result is
// not cached or counted.
Runtime::Material* UIEffectMaterials::Get(const UIEffectMaterialKey& key) {
  Cache& c = State();
  // An entry whose material has been destroyed elsewhere does not count as a hit; a new material
  // with a count of 1 replaces it.
  if (auto it = c.materials.find(key); it != c.materials.end() && it->second.Material.Get()) {
    ++it->second.RefCount;
    return it->second.Material.Get();
  }
  Runtime::Material* m = key.CreateMaterial();
  if (!m) return nullptr;
  c.materials[key] = MaterialRef{Runtime::Ref<Runtime::Material>(m), 1};
  c.lookup[m] = key;
  return m;
}

// Accepts only materials that came from Get; for others, null included, it logs an error and
// changes nothing.
void UIEffectMaterials::Free(Runtime::Material* material) {
  Cache& c = State();
  auto key = c.lookup.find(material);
  if (key == c.lookup.end()) {
    Runtime::Debug::LogError("Can not find the material key.");
    return;
  }
  auto ref = c.materials.find(key->second);
  if (ref == c.materials.end()) {
    Runtime::Debug::LogError("Can not find the material reference.");
    return;
  }
  // With two users the first Free lowers the count to 1 and stops here; the second reaches 0 and
  // destroys the material.
  if (--ref->second.RefCount > 0) return;
  if (Runtime::Application::isPlaying())
    Runtime::Object::Destroy(material);
  else
    Runtime::Object::DestroyImmediate(material);
  c.materials.erase(ref);
  c.lookup.erase(key);
}

int UIEffectMaterials::count() { return static_cast<int>(State().lookup.size()); }

int UIEffectMaterials::RefCountOf(const Runtime::Material* material) {
  Cache& c = State();
  auto key = c.lookup.find(material);
  if (key == c.lookup.end()) return 0;
  auto ref = c.materials.find(key->second);
  return ref == c.materials.end() ? 0 : ref->second.RefCount;
}

// --- the material effect ---

void UIMaterialEffect::ReleaseMaterial() {
  // Resetting after the release makes repeated calls harmless, as when OnDisable is followed by
  // OnDestroy.
  if (Runtime::Material* m = material_.Get()) UIEffectMaterials::Free(m);
  material_.Reset();
}

// Only drops the old material; the new one is fetched when the graphic next asks. The caller has
// to call MarkDirty for that to happen, as UIGrayscale does.
void UIMaterialEffect::SetMaterialKey(const UIEffectMaterialKey& key) {
  if (key.Equals(materialKey_)) return;
  materialKey_ = key;
  ReleaseMaterial();
}

void UIMaterialEffect::MarkDirty() {
  if (Runtime::UI::Graphic* g = graphic_.Get()) g->SetMaterialDirty();
}

Runtime::Material* UIMaterialEffect::GetModifiedMaterial(Runtime::Material* baseMaterial) {
  if (!isActiveAndEnabled()) return baseMaterial;
  // Fetched on demand, so a key without any effect leaves material_ empty and the base material
  // goes through.
  if (!material_.Get()) material_.Reset(UIEffectMaterials::Get(materialKey_));
  Runtime::Material* result = material_.Get() ? material_.Get() : baseMaterial;
  // The graphic's own modification is applied on top of the effect material, so that stencil
  // masking still works with it.
  if (auto* maskable = dynamic_cast<Runtime::UI::MaskableGraphic*>(graphic_.Get()))
    return maskable->GetModifiedMaterial(result);
  return result;
}

void UIMaterialEffect::Awake() { graphic_.Reset(gameObject()->GetComponent<Runtime::UI::Graphic>()); }

void UIMaterialEffect::OnEnable() { MarkDirty(); }

void UIMaterialEffect::OnDisable() {
  // A disabled effect holds no share of the material.
  ReleaseMaterial();
  // Makes the graphic ask again; GetModifiedMaterial then returns the base material, as this
  // component is off.
  MarkDirty();
}

void UIMaterialEffect::OnDestroy() { ReleaseMaterial(); }

// --- the greyscale switch ---

void UIGrayscale::SetGrayScale(std::int32_t value) {
  if (value == grayscale_) return;
  grayscale_ = value;
  Refresh();
}

void UIGrayscale::Refresh() {
  auto* effect = gameObject()->GetOrAddComponent<UIMaterialEffect>();
  UIEffectMaterialKey key = effect->MaterialKey();
  // Works on a copy of the key, so the other settings survive. Only the low 8 bits are kept: 255
  // stays 255 but 256 becomes 0.
  key.GrayScale = static_cast<std::uint8_t>(grayscale_ & 0xFF);
  effect->SetMaterialKey(key);
  effect->MarkDirty();
}

void UIGrayscale::OnDestroy() {
  // Looks the effect up without adding one, as a new component is not wanted during destruction.
  // The effect itself stays, with only its grey part switched off.
  auto* effect = gameObject()->GetComponent<UIMaterialEffect>();
  if (!effect || effect->IsDestroyPending()) return;
  UIEffectMaterialKey key = effect->MaterialKey();
  key.GrayScale = 0;
  effect->SetMaterialKey(key);
  effect->MarkDirty();
}

}  // namespace Vantor

void UIGrey::SetIsGrey(bool isGrey, Runtime::Material* greyMaterial) {
  // Greying without a material is refused before the flag changes, so a later call with one still
  // works. Going back needs no material.
  if (isGrey == isGrey_ || (isGrey && !greyMaterial)) return;
  isGrey_ = isGrey;
  std::vector<Runtime::UI::Graphic*> graphics;
  gameObject()->GetComponentsInChildren(graphics, true);
  const int effectLayer = GameLayers::UIEffect1(), effect3DLayer = GameLayers::UI3DEffect();
  for (Runtime::UI::Graphic* g : graphics) {
    const Runtime::GameObject* go = g->gameObject();
    // Particle effects are left out, by type, by tag or by layer. A negative layer number is not
    // compared.
    if (dynamic_cast<UIEffect*>(g) || go->CompareTag("UIEffect")) continue;
    if ((effectLayer >= 0 && go->layer() == effectLayer) || (effect3DLayer >= 0 && go->layer() == effect3DLayer))
      continue;
    // Null puts the graphic back on its default material; what it used before greying is not
    // recorded here.
    g->SetMaterial(isGrey ? greyMaterial : nullptr);
  }
}
