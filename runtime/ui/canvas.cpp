/*
 * Finds the outermost canvas by walking the entire parent chain on every call, without checking
 * whether the canvases it meets are enabled.
 */
#include "runtime/ui/canvas.h"

#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace Runtime::UI {

bool Canvas::isRootCanvas() const { return rootCanvas() == this; }

Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  for (Transform* t = transform()->parent(); t; t = t->parent()) {
    if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) root = c;
  }
  return root;
}

}  // namespace Runtime::UI
