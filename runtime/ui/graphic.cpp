/*
 * Turns change requests on a UI element into vertices and a material on its canvas renderer. A
 * setter raises a dirty flag and queues the graphic with the canvas update registry; Rebuild later
 * clears the flags and does the pending work. Geometry starts in OnPopulateMesh and passes through
 * the mesh modifiers, while the material passes through the material modifiers. Both passes share
 * static scratch storage, which suits a single thread only.
 */
#include "runtime/ui/graphic.h"

#include <vector>

#include "runtime/assets/asset_types.h"
#include "runtime/render/material.h"
#include "runtime/scene/game_object.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/skeleton_graphic.h"
#include "runtime/ui/canvas_group.h"
#include "runtime/ui/canvas_scaler.h"
#include "runtime/ui/clipping.h"
#include "runtime/ui/graphic_raycaster.h"
#include "runtime/ui/canvas_renderer.h"
#include "runtime/ui/canvas_update.h"
#include "runtime/ui/image.h"
#include "runtime/ui/mesh_modifier.h"
#include "runtime/ui/raw_image.h"
#include "runtime/ui/rect_transform.h"
#include "runtime/ui/vertex_helper.h"

namespace Runtime::UI {

namespace {
// One helper for every rebuild: its storage is kept between graphics.
VertexHelper& SharedVertexHelper() {
  static VertexHelper helper;
  return helper;
}
// The modifiers on an object, into a list kept between rebuilds so that a
// steady frame's rebuilds allocate nothing; a rebuild started from inside a
// modifier takes a list of its own.
template <class T>
class ModifierList {
 public:
  // Both initialisers read busy_ before the body sets it, so they agree on who owns the shared
  // list. An outer pass takes shared_; one nested inside it sees busy_ set, fills own_ instead,
  // and leaves the flag up when it ends. The statics exist once per T, so material and mesh passes
  // do not compete.
  explicit ModifierList(const GameObject* go) : list_(busy_ ? own_ : shared_), outer_(!busy_) {
    busy_ = true;
    list_.clear();
    go->GetComponents(list_);
  }
  ~ModifierList() {
    if (outer_) busy_ = false;
  }
  const std::vector<T*>& items() const { return list_; }

 private:
  static inline std::vector<T*> shared_;
  static inline bool busy_ = false;
  std::vector<T*> own_;
  std::vector<T*>& list_;
  bool outer_;
};

}  // namespace

Graphic::Graphic(const Graphic& other)
    : MonoBehaviour(other), color_(other.color_), material_(other.material_), raycastTarget_(other.raycastTarget_),
      forceRenderingOff_(other.forceRenderingOff_) {}

Canvas* Graphic::canvas() const { return gameObject()->GetComponentInParent<Canvas>(true); }

CanvasRenderer* Graphic::canvasRenderer() const { return gameObject()->GetComponent<CanvasRenderer>(); }

RectTransform* Graphic::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }

Material* Graphic::defaultGraphicMaterial() {
  static Ref<Material> material;
  if (!material.Get()) {
    material.Reset(New<Material>());
    material.Get()->SetName("Default UI Material");
  }
  return material.Get();
}

Material* Graphic::material() const {
  Material* own = material_.Get();
  return own ? own : defaultGraphicMaterial();
}

void Graphic::SetMaterial(Material* material) {
  // Setting the same material again, or null when none is set, queues no rebuild.
  if (material_.Get() == material) return;
  material_.Reset(material);
  SetMaterialDirty();
}

Material* Graphic::materialForRendering() const {
  Material* current = material();
  // A modifier may add or remove components: walk a copy.
  const ModifierList<IMaterialModifier> modifiers(gameObject());
  for (IMaterialModifier* modifier : modifiers.items()) current = modifier->GetModifiedMaterial(current);
  return current;
}

bool Graphic::IsDrawn() const {
  if (!isActiveAndEnabled() || forceRenderingOff_) return false;
  // Only the nearest canvas counts: if it is disabled the graphic is not drawn, even under an
  // active outer canvas.
  Canvas* c = canvas();
  return c && c->isActiveAndEnabled();
}

void Graphic::SetVerticesDirty() {
  verticesDirty_ = true;
  // Counts requests, not rebuilds: two colour changes before an update add 2 here, yet the single
  // flag leads to one geometry pass.
  ++vertexRebuildRequests_;
  CanvasUpdateRegistry::RegisterGraphicForRebuild(this);
}

void Graphic::SetMaterialDirty() {
  materialDirty_ = true;
  ++materialRebuildRequests_;
  CanvasUpdateRegistry::RegisterGraphicForRebuild(this);
}

void Graphic::Rebuild() {
  const bool vertices = verticesDirty_, material = materialDirty_;
  // The flags are cleared before the work, so a request made during the rebuild stays set for a
  // later one instead of being wiped at the end.
  verticesDirty_ = materialDirty_ = false;
  if (vertices) UpdateGeometry();
  if (material) UpdateMaterial();
  OnGraphicUpdateComplete();
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  const Rect r = rt->rect();
  const Color32 c = Color32::FromColor(color_);
  // Corners run from bottom left through top left and top right to bottom right. A rectangle from
  // (-50, -25) to (50, 25) gives (-50, -25), (-50, 25), (50, 25), (50, -25), and the two triangles
  // share the diagonal between vertices 0 and 2.
  vh.AddVert({r.xMin(), r.yMin(), 0}, c, {0, 0, 0, 0});
  vh.AddVert({r.xMin(), r.yMax(), 0}, c, {0, 1, 0, 0});
  vh.AddVert({r.xMax(), r.yMax(), 0}, c, {1, 1, 0, 0});
  vh.AddVert({r.xMax(), r.yMin(), 0}, c, {1, 0, 0, 0});
  vh.AddTriangle(0, 1, 2);
  vh.AddTriangle(2, 3, 0);
}

void Graphic::UpdateGeometry() {
  VertexHelper& vh = SharedVertexHelper();
  // The helper still holds the previous graphic's mesh, so it is emptied here for overrides that
  // only add vertices.
  vh.Clear();
  OnPopulateMesh(vh);
  const ModifierList<IMeshModifier> modifiers(gameObject());
  for (IMeshModifier* modifier : modifiers.items()) {
    auto* behaviour = dynamic_cast<Behaviour*>(modifier);
    // A disabled modifier is skipped; one that is not a Behaviour has no enabled state and runs
    // regardless.
    if (behaviour && !behaviour->enabled()) continue;
    modifier->ModifyMesh(vh);
  }
  if (CanvasRenderer* cr = canvasRenderer()) vh.GetUIVertexStream(cr->mutableVertices());
}

void Graphic::UpdateMaterial() {
  Material* m = materialForRendering();
  if (CanvasRenderer* cr = canvasRenderer()) cr->SetMaterial(m, 0);
}

void Graphic::OnEnable() { SetAllDirty(); }

void Graphic::OnDisable() {}

void Graphic::OnDestroy() {}

void Graphic::VisitFields(FieldVisitor& v) {
  // The colour goes through a local vector and is written back, so a visitor can read or replace
  // it. The fields are set directly, without marking anything dirty.
  glm::vec4 c(color_.r, color_.g, color_.b, color_.a);
  Visit(v, "color", c);
  color_ = Color{c.x, c.y, c.z, c.w};
  Visit(v, "raycastTarget", raycastTarget_);
  Visit(v, "material", material_);
}

Graphic* BaseMeshModifier::graphic() const { return gameObject()->GetComponent<Graphic>(); }

void BaseMeshModifier::MarkGraphicDirty() {
  if (Graphic* g = graphic()) g->SetVerticesDirty();
}

void BaseMeshModifier::OnEnable() { MarkGraphicDirty(); }

// Disabling needs a rebuild too, since the mesh has to be regenerated without this modifier's
// changes.
void BaseMeshModifier::OnDisable() { MarkGraphicDirty(); }

void RegisterUIComponents() {
  AssetTypes::RegisterComponent<Image>();
  AssetTypes::RegisterComponent<RawImage>();
  AssetTypes::RegisterComponent<SkeletonGraphic>();
  AssetTypes::RegisterComponent<RectTransform>();
  AssetTypes::RegisterComponent<Canvas>();
  AssetTypes::RegisterComponent<CanvasScaler>();
  AssetTypes::RegisterComponent<CanvasGroup>();
  AssetTypes::RegisterComponent<CanvasRenderer>();
  AssetTypes::RegisterComponent<GraphicRaycaster>();
  AssetTypes::RegisterComponent<RectMask2D>();
  AssetTypes::RegisterComponent<Mask>();
}

}  // namespace Runtime::UI
