#include "runtime/ui/graphic.h"

#include "runtime/assets/asset_types.h"
#include "runtime/render/material.h"
#include "runtime/scene/game_object.h"
#include "runtime/ui/image.h"
#include "runtime/ui/raw_image.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/skeleton_graphic.h"

namespace Runtime::UI {

Canvas* Graphic::canvas() const { return gameObject()->GetComponentInParent<Canvas>(true); }

Material* Graphic::defaultGraphicMaterial() {
  static Ref<Material> material;
  if (!material.Get()) {
    material.Reset(New<Material>());
    material.Get()->SetName("Default UI Material");
  }
  return material.Get();
}

bool Graphic::IsDrawn() const {
  if (!isActiveAndEnabled() || forceRenderingOff_) return false;
  Canvas* c = canvas();
  return c && c->isActiveAndEnabled();
}

void RegisterUIComponents() {
  AssetTypes::RegisterComponent<Image>();
  AssetTypes::RegisterComponent<RawImage>();
  AssetTypes::RegisterComponent<SkeletonGraphic>();
}

}  // namespace Runtime::UI
