/*
 * Makes the UI's component classes known to the runtime's asset types, listing most of them
 * directly and leaving the mesh modifiers to their own function. Repeated calls are harmless, as
 * the work runs once.
 */
#include "ui/ui_components.h"

#include "runtime/assets/asset_types.h"
#include "ui/circle_image.h"
#include "ui/mesh_modifiers.h"
#include "ui/text_spacing.h"
#include "ui/ui3d_model.h"
#include "ui/ui_effect.h"
#include "ui/ui_material_effect.h"
#include "ui/ui_override_order.h"

void RegisterUIOrderComponents() {
  // The initializer of a local static runs on the first call only, and the language makes
  // concurrent first callers wait for it.
  static const bool registered = [] {
    using Runtime::AssetTypes;
    AssetTypes::RegisterComponent<UIOverrideOrder>();
    AssetTypes::RegisterComponent<UI3DModel>();
    AssetTypes::RegisterComponent<UI3DShadow>();
    AssetTypes::RegisterComponent<UIEffect>();
    AssetTypes::RegisterComponent<UIEffectStencil>();
    AssetTypes::RegisterComponent<ClearMaskGraphic>();
    AssetTypes::RegisterComponent<Vantor::UIMaterialEffect>();
    AssetTypes::RegisterComponent<Vantor::UIGrayscale>();
    AssetTypes::RegisterComponent<UIGrey>();
    AssetTypes::RegisterComponent<Vantor::CircleImage>();
    AssetTypes::RegisterComponent<Vantor::CircleRawImage>();
    AssetTypes::RegisterComponent<TextSpacing>();
    Vantor::RegisterMeshModifierComponents();
    return true;
  }();
  (void)registered;
}
