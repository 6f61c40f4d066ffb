/*
 * Builds the meshes of two disc-shaped graphics as a fan of quads around the local origin. Both
 * populate methods read the rectangle and pivot through Sizes, work out a linear map from local
 * position to texture coordinate, and pass these to Build, which replaces the helper's contents.
 * They differ in that map: one spans the sprite's outer UV rectangle, the other the whole texture.
 */
#include "ui/circle_image.h"

#include <cmath>

#include "runtime/ui/rect_transform.h"

namespace Vantor {

using Runtime::UI::UIVertex;
using Runtime::UI::VertexHelper;

void CircleMesh::Build(VertexHelper& vh, const Runtime::Rect& rect, float pivotX, std::int32_t segmentCount,
                       std::int32_t fillPercent, const UvMap& uv, Runtime::Color32 color) {
  vh.Clear();
  if (segmentCount + 1 < 1) return;
  // Negative, so the rim starts left of the pivot: width 100 and pivot 0.5 give -50 and a first
  // rim point of (-50, 0).
  const float r = -(pivotX * rect.width);
  const float step = static_cast<float>(fillPercent) / 100.0f * 6.2831855f / static_cast<float>(segmentCount);
  // One quad's vertices, reused: the vertices of each quad are written anew.
  UIVertex quad[4];
  auto place = [&](UIVertex& v, float x, float y) {
    v.position = {x, y, 0};
    v.color = color;
    v.uv0 = {uv.cx + uv.sx * x, uv.cy + uv.sy * y, 0, 0};
  };
  float prevX = 0, prevY = 0, angle = 0;
  // The first pass moves prevX and prevY from the centre to the rim, which the next quad needs. 36
  // segments at 100 percent step 10 degrees.
  for (std::int32_t i = 1; i <= segmentCount + 1; ++i) {
    const float curX = std::cos(angle) * r, curY = std::sin(angle) * r;
    place(quad[0], prevX, prevY);
    place(quad[1], curX, curY);
    place(quad[2], 0, 0);
    place(quad[3], 0, 0);
    vh.AddUIVertexQuad(quad);
    prevX = curX;
    prevY = curY;
    angle += step;
  }
}

namespace {
void Sizes(const Runtime::UI::Graphic& g, Runtime::Rect& rect, float& pivotX) {
  const Runtime::RectTransform* rt = g.rectTransform();
  rect = rt ? rt->rect() : Runtime::Rect{};
  pivotX = rt ? rt->pivot().x : 0.0f;
}
}  // namespace

void CircleImage::OnPopulateMesh(VertexHelper& vh) {
  Runtime::Rect rect;
  float pivotX = 0;
  Sizes(*this, rect, pivotX);
  const Runtime::Vector4 outer = sprite() ? sprite()->outerUV() : Runtime::Vector4{0, 0, 0, 0};
  CircleMesh::UvMap uv;
  uv.cx = (outer.x + outer.z) / 2;
  uv.cy = (outer.y + outer.w) / 2;
  // Scale 0 for an empty width avoids a division by zero and pins u to the centre.
  uv.sx = rect.width != 0 ? (outer.z - outer.x) / rect.width : 0;
  uv.sy = rect.height != 0 ? (outer.w - outer.y) / rect.height : 0;
  CircleMesh::Build(vh, rect, pivotX, segmentCount, fillPercent, uv, Runtime::Color32::FromColor(color()));
}

void CircleRawImage::OnPopulateMesh(VertexHelper& vh) {
  Runtime::Rect rect;
  float pivotX = 0;
  Sizes(*this, rect, pivotX);
  CircleMesh::UvMap uv;
  uv.cx = 0.5f;
  uv.cy = 0.5f;
  uv.sx = rect.width != 0 ? 1.0f / rect.width : 0;
  uv.sy = rect.height != 0 ? 1.0f / rect.height : 0;
  CircleMesh::Build(vh, rect, pivotX, segmentCount, fillPercent, uv, Runtime::Color32::FromColor(color()));
}

}  // namespace Vantor
