/*
 * Gives a loaded template's animators their avatars back and registers the attach component types
 * with the asset type table.
 */
#include "assets/attach/avatar_attach.h"

#include "assets/attach/attach_components.h"
#include "assets/attach/game_object_attach.h"
#include "assets/attach/image_attach.h"
#include "runtime/assets/asset_types.h"

namespace SrpEngine::WebGL {

void AvatarAttach::ApplyAvatars() {
  for (AvatarItem& item : avatars) {
    if (Runtime::Animator* animator = item.animator.Get()) animator->SetAvatar(item.avatar.Get());
  }
}

void RegisterAttachComponents() {
  // The static's initialiser runs on the first call only, so later calls register nothing twice.
  static const bool registered = [] {
    Runtime::AssetTypes::RegisterComponent<AvatarAttach>();
    RegisterRenderAttachComponents();
    RegisterImageAttachComponents();
    Runtime::AssetTypes::RegisterComponent<Game::GameObjectAttach>();
    return true;
  }();
  (void)registered;
}

}  // namespace SrpEngine::WebGL
