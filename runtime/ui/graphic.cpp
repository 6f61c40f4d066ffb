#include "runtime/ui/graphic.h"

#include "runtime/game_object.h"
#include "runtime/ui/canvas.h"

namespace Runtime::UI {

Canvas* Graphic::canvas() const { return gameObject()->GetComponentInParent<Canvas>(true); }

bool Graphic::IsDrawn() const {
  if (!isActiveAndEnabled() || forceRenderingOff_) return false;
  Canvas* c = canvas();
  return c && c->isActiveAndEnabled();
}

}  // namespace Runtime::UI
