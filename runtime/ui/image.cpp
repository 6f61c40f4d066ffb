#include "runtime/ui/image.h"

#include "runtime/ui/raw_image.h"
#include "runtime/ui/vertex_helper.h"

namespace Runtime::UI {
namespace {

// A quad over `r` with texture coordinates from (u0, v0) to (u1, v1).
void AddQuad(VertexHelper& vh, const Rect& r, Color32 c, float u0, float v0, float u1, float v1) {
  vh.Clear();
  vh.AddVert({r.xMin(), r.yMin(), 0}, c, {u0, v0, 0, 0});
  vh.AddVert({r.xMin(), r.yMax(), 0}, c, {u0, v1, 0, 0});
  vh.AddVert({r.xMax(), r.yMax(), 0}, c, {u1, v1, 0, 0});
  vh.AddVert({r.xMax(), r.yMin(), 0}, c, {u1, v0, 0, 0});
  vh.AddTriangle(0, 1, 2);
  vh.AddTriangle(2, 3, 0);
}

}  // namespace

void Image::OnPopulateMesh(VertexHelper& vh) {
  const RectTransform* rt = rectTransform();
  if (!rt) {
    vh.Clear();
    return;
  }
  // Without a sprite the whole (white) texture.
  const Vector4 uv = sprite_.Get() ? sprite_.Get()->outerUV() : Vector4{0, 0, 1, 1};
  AddQuad(vh, rt->rect(), Color32::FromColor(color()), uv.x, uv.y, uv.z, uv.w);
}

void RawImage::OnPopulateMesh(VertexHelper& vh) {
  const RectTransform* rt = rectTransform();
  if (!rt) {
    vh.Clear();
    return;
  }
  AddQuad(vh, rt->rect(), Color32::FromColor(color()), uvRect_.xMin(), uvRect_.yMin(), uvRect_.xMax(),
          uvRect_.yMax());
}

}  // namespace Runtime::UI
