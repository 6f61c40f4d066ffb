/*
 * Hands stored avatars to their animators and registers the attach component types with the
 * runtime.
 */
#include "assets/avatar_attach.h"

#include "assets/attach_components.h"
#include "assets/game_object_attach.h"
#include "assets/image_attach.h"
#include "runtime/assets/asset_types.h"

namespace SrpEngine::WebGL {

void AvatarAttach::ApplyAvatars() {
  for (AvatarItem& item : avatars) {
    // An item whose animator is null is skipped, but a null avatar still reaches SetAvatar.
    if (Runtime::Animator* animator = item.animator.Get()) animator->SetAvatar(item.avatar.Get());
  }
}

void RegisterAttachComponents() {
  // The static's initializer runs on the first call; later calls register nothing.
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
