/*
 * Reworks the vertices of UI graphics before they are drawn. The gradient, letter spacing, text
 * expansion and image mirror take the mesh as a triangle stream of six vertices per quad, change
 * it in a borrowed list and write it back with Put; returning before Put leaves the mesh as it
 * was. UIFlippable and VerticalText edit the indexed vertices in place, and UIClipModifier
 * replaces the material instead. The text modifiers walk the source string in step with the quads,
 * so their counters must agree on which characters have one.
 */
#include "ui/mesh_modifiers.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <string_view>

#include "runtime/assets/asset_types.h"
#include "runtime/log.h"
#include "runtime/scene/game_object.h"
#include "runtime/ui/image.h"
#include "runtime/ui/rect_transform.h"
#include "runtime/ui/text.h"
#include "runtime/ui/text_generator.h"
#include "runtime/ui/utf8.h"

namespace Vantor {

using Runtime::Color;
using Runtime::Color32;
using Runtime::UI::UIVertex;
using Runtime::UI::VertexHelper;

namespace {

std::unique_ptr<std::vector<UIVertex>>& Spare() {
  static auto* spare = new std::unique_ptr<std::vector<UIVertex>>();
  return *spare;
}

// The mesh as a triangle stream in the spare list; Put writes it back.
struct Stream {
  // The destructor returns the list on early exits as well. A second Stream alive at the same time
  // finds no spare and gets a new list.
  std::unique_ptr<std::vector<UIVertex>> list = UIVertexListPool::Get();
  explicit Stream(const VertexHelper& vh) { vh.GetUIVertexStream(*list); }
  ~Stream() { UIVertexListPool::Release(std::move(list)); }
  void Put(VertexHelper& vh) const {
    vh.Clear();
    vh.AddUIVertexTriangleStream(*list);
  }
  std::vector<UIVertex>& v() { return *list; }
};

// Clamping comes first because additive blending can pass 1: 1.5 becomes 255. 0.5 gives 127.5,
// which rounds to 128.
std::uint8_t ToByte(float value) {
  const float clamped = std::clamp(value, 0.0f, 1.0f) * 255.0f;
  return static_cast<std::uint8_t>(std::nearbyint(clamped));  // the default mode rounds halves to even
}

int CodePoints(std::string_view s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size();) {
    Runtime::UI::Utf8::Next(s, i);
    ++n;
  }
  return n;
}

Color ToColor(Color32 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

float SquaredDifference(const Color& a, const Color& b) {
  const float r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b, al = a.a - b.a;
  return r * r + g * g + bl * bl + al * al;
}

bool Active(const Runtime::Behaviour& b, const VertexHelper& vh) {
  return b.isActiveAndEnabled() && vh.currentVertCount() > 0;
}

}  // namespace

std::unique_ptr<std::vector<UIVertex>> UIVertexListPool::Get() {
  if (Spare()) return std::move(Spare());
  return std::make_unique<std::vector<UIVertex>>();
}

void UIVertexListPool::Release(std::unique_ptr<std::vector<UIVertex>> list) {
  // With the slot taken, the incoming list is freed when the parameter goes out of scope. Contents
  // are not cleared, so a list from Get can still hold old vertices.
  if (!Spare()) Spare() = std::move(list);
}

bool UIVertexListPool::hasSpare() { return Spare() != nullptr; }

Color32 ToColor32(const Color& c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

// ---- UIGradient ----

void UIGradient::SetGradientMode(GradientModeEnum value) {
  if (value == gradientMode) return;
  gradientMode = value;
  MarkGraphicDirty();
}
void UIGradient::SetGradientDirection(GradientDirectionEnum value) {
  if (value == gradientDirection) return;
  gradientDirection = value;
  MarkGraphicDirty();
}
void UIGradient::SetColorMode(ColorModeEnum value) {
  if (value == colorMode) return;
  colorMode = value;
  MarkGraphicDirty();
}
void UIGradient::SetColor1(Color value) {
  // Colours closer than 0.00001 count as equal and cause no rebuild; one byte step in a channel,
  // about 0.0039, is far above that.
  if (SquaredDifference(value, vertex1) < 1e-10f) return;
  vertex1 = value;
  MarkGraphicDirty();
}
void UIGradient::SetColor2(Color value) {
  if (SquaredDifference(value, vertex2) < 1e-10f) return;
  vertex2 = value;
  MarkGraphicDirty();
}
void UIGradient::SetUseGraphicAlpha(bool value) {
  if (value == useGraphicAlpha) return;
  useGraphicAlpha = value;
  MarkGraphicDirty();
}

Color UIGradient::CalculateColor(Color initial, Color gradient, ColorModeEnum mode) {
  if (mode == ColorModeEnum::Multiply)
    return {initial.r * gradient.r, initial.g * gradient.g, initial.b * gradient.b, initial.a * gradient.a};
  if (mode == ColorModeEnum::Additive)
    return {initial.r + gradient.r, initial.g + gradient.g, initial.b + gradient.b, initial.a + gradient.a};
  // Any other mode replaces the vertex colour, alpha included; useGraphicAlpha in Blend then
  // brings the graphic's own fade back in.
  return gradient;
}

Color32 UIGradient::Blend(Color32 vertex, Color gradient) const {
  Color32 out = ToColor32(CalculateColor(ToColor(vertex), gradient, colorMode));
  // Integer arithmetic that rounds down: a blended alpha of 128 on a vertex alpha of 128 gives
  // 16384 / 255 = 64.
  if (useGraphicAlpha) out.a = static_cast<std::uint8_t>(out.a * vertex.a / 255);
  return out;
}

void UIGradient::ModifyMesh(VertexHelper& vh) {
  if (!Active(*this, vh)) return;
  Stream stream(vh);
  std::vector<UIVertex>& verts = stream.v();
  if (gradientMode == GradientModeEnum::GlobalFullRect || gradientMode == GradientModeEnum::GlobalTextArea) {
    float left = 0, bottom = 0, width = 0, height = 0;
    if (gradientMode == GradientModeEnum::GlobalFullRect) {
      const Runtime::RectTransform* rt = gameObject()->GetComponent<Runtime::RectTransform>();
      if (!rt) return;
      const Runtime::Rect r = rt->rect();
      left = r.xMin();
      bottom = r.yMin();
      width = r.width;
      height = r.height;
    } else {
      // Starting from a real vertex rather than zero keeps the origin from stretching the area.
      float minX = verts.front().position.x, maxX = minX, minY = verts.front().position.y, maxY = minY;
      for (const UIVertex& v : verts) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
      }
      left = minX;
      bottom = minY;
      width = maxX - minX;
      height = maxY - minY;
    }
    const bool horizontal = gradientDirection == GradientDirectionEnum::Horizontal;
    // A degenerate area has no gradient: the mesh stays.
    if ((horizontal ? width : height) == 0) return;
    const float top = bottom + height;
    for (UIVertex& v : verts) {
      // Runs from 0 at the left or top to 1 at the right or bottom. With bottom 0, height 100 and
      // y 75, t is 0.25: three quarters vertex1. The clamp holds vertices outside the rect at the
      // end colours.
      const float t = std::clamp(horizontal ? (v.position.x - left) / width : (top - v.position.y) / height, 0.0f, 1.0f);
      const Color g{vertex1.r + t * (vertex2.r - vertex1.r), vertex1.g + t * (vertex2.g - vertex1.g),
                    vertex1.b + t * (vertex2.b - vertex1.b), vertex1.a + t * (vertex2.a - vertex1.a)};
      v.color = Blend(v.color, g);
    }
  } else {
    // Text and other graphics list their quad corners in a different order, so the same stream
    // position is a different corner and each needs its own tables.
    const bool text = dynamic_cast<Runtime::UI::Text*>(graphic()) != nullptr;
    // Stream positions (of 6) that take the first colour.
    static constexpr bool kTextVertical[6] = {true, true, false, false, false, true};
    // For text the stream goes top left, top right, bottom right, bottom right, bottom left, top
    // left, so 0, 4 and 5 are the left edge.
    static constexpr bool kTextHorizontal[6] = {true, false, false, false, true, true};
    // Here the stream goes bottom left, top left, top right, top right, bottom right, bottom left,
    // so 1, 2 and 3 are the top edge.
    static constexpr bool kOtherVertical[6] = {false, true, true, true, false, false};
    static constexpr bool kOtherHorizontal[6] = {true, true, false, false, false, true};
    const bool* first = nullptr;
    if (gradientDirection == GradientDirectionEnum::Vertical) first = text ? kTextVertical : kOtherVertical;
    if (gradientDirection == GradientDirectionEnum::Horizontal) first = text ? kTextHorizontal : kOtherHorizontal;
    for (std::size_t i = 0; i < verts.size(); ++i) {
      UIVertex& v = verts[i];
      if (first) {
        v.color = Blend(v.color, first[i % 6] ? vertex1 : vertex2);
      } else if (useGraphicAlpha) {
        // Another direction keeps the colour; only the alpha rule applies.
        v.color.a = static_cast<std::uint8_t>(v.color.a * v.color.a / 255);
      }
    }
  }
  stream.Put(vh);
}

void UIGradient::VisitFields(Runtime::FieldVisitor& v) {
  BaseMeshModifier::VisitFields(v);
  Runtime::Visit(v, "gradientMode", gradientMode);
  Runtime::Visit(v, "gradientDirection", gradientDirection);
  Runtime::Visit(v, "colorMode", colorMode);
  Runtime::Visit(v, "useGraphicAlpha", useGraphicAlpha);
}

// ---- text modifiers ----

float TextModifier::AlignmentFactor(const Runtime::UI::Text& text) {
  // Alignment values run left, centre, right within each row of three: value 5 gives column 2 and
  // factor 1, right-aligned.
  const int column = static_cast<int>(text.alignment()) % 3;
  return column == 1 ? 0.5f : column == 2 ? 1.0f : 0.0f;
}

namespace {

// Moves the 6 stream vertices of quad `q` along x.
void MoveQuad(std::vector<UIVertex>& verts, int q, float dx) {
  for (int k = 0; k < 6; ++k) verts[static_cast<std::size_t>(6 * q + k)].position.x += dx;
}

}  // namespace

void UILetterSpacing::SetSpacing(float value) {
  if (value == spacing) return;
  spacing = value;
  MarkGraphicDirty();
}

// Moves the character at place p of a line by p letter offsets, plus a line offset that shares out
// the added width by alignment. That offset needs the line's length, so each line is walked twice:
// once to measure, once to move.
void UILetterSpacing::ModifyMesh(VertexHelper& vh) {
  if (!Active(*this, vh)) return;
  auto* text = gameObject()->GetComponent<Runtime::UI::Text>();
  if (!text) {
    Runtime::Debug::LogWarning("LetterSpacing: Missing Text component");
    return;
  }
  Stream stream(vh);
  std::vector<UIVertex>& verts = stream.v();
  const std::string& s = text->text();
  const auto& lines = text->cachedTextGenerator().lines();
  const float letterOffset = spacing * static_cast<float>(text->fontSize());
  const float factor = TextModifier::AlignmentFactor(*text);
  tags_.clear();
  if (text->supportRichText()) Runtime::TextGenerator::InterpretedTags(s, tags_);
  const int quads = static_cast<int>(verts.size() / 6);
  // The generator makes quads only for display characters: walk those.
  std::size_t byte = 0, tag = 0;
  int charIndex = 0, g = 0;
  for (std::size_t line = 0; line < lines.size() || (lines.empty() && line == 0); ++line) {
    // Line starts are compared in code points, not bytes. The last line has no successor, so its
    // end is set out of reach.
    const int end = line + 1 < lines.size() ? lines[line + 1].startCharIdx : 1 << 30;
    // Pass one: the line's display characters and whether it ends in a space or line feed.
    std::size_t b = byte, t = tag;
    int c = charIndex, length = 0;
    char32_t last = 0;
    while (b < s.size() && c < end) {
      // Tags have no quad and take no place in the line, but their characters still advance c,
      // because it is compared with line starts that count them.
      if (t < tags_.size() && static_cast<int>(b) == tags_[t].first) {
        while (b < static_cast<std::size_t>(tags_[t].second)) {
          Runtime::UI::Utf8::Next(s, b);
          ++c;
        }
        ++t;
        continue;
      }
      last = Runtime::UI::Utf8::Next(s, b);
      ++c;
      ++length;
    }
    // A closing space or line feed is left out of the alignment width. For centred abc and a line
    // feed with a letter offset of 2, length is 4 and flag 1, so lineOffset is -2 and the letters
    // move by -2, 0 and 2.
    const int flag = (last == U' ' || last == U'\n') ? 1 : 0;
    const float lineOffset = -factor * letterOffset * static_cast<float>(length - 1 - flag);
    // Pass two: move each glyph quad.
    int p = 0;
    while (byte < s.size() && charIndex < end) {
      if (tag < tags_.size() && static_cast<int>(byte) == tags_[tag].first) {
        while (byte < static_cast<std::size_t>(tags_[tag].second)) {
          Runtime::UI::Utf8::Next(s, byte);
          ++charIndex;
        }
        ++tag;
        continue;
      }
      const char32_t ch = Runtime::UI::Utf8::Next(s, byte);
      ++charIndex;
      // These have no quad, so g stands still, but they do take a place in the line.
      if (ch == U'\n' || ch == U'\t') {
        ++p;
        continue;
      }
      // The mesh can hold fewer quads than the text has characters, for instance when the text is
      // cut off at the bottom.
      if (g >= quads) break;
      MoveQuad(verts, g, lineOffset + letterOffset * static_cast<float>(p));
      ++g;
      ++p;
    }
  }
  stream.Put(vh);
}

bool UITextExpand::IsSkip(int j, int length) const {
  for (std::int32_t s : skips) {
    if (s >= 0 && s == j) return true;
    // Negative entries count back from the line's last index: in a line of 5, -1 is j = 3, the
    // last character with a gap after it.
    if (s < 0 && length - 1 + s == j) return true;
  }
  return false;
}

void UITextExpand::ModifyMesh(VertexHelper& vh) {
  if (!Active(*this, vh)) return;
  auto* text = gameObject()->GetComponent<Runtime::UI::Text>();
  if (!text) {
    Runtime::Debug::LogWarning("LetterSpacing: Missing Text component");
    return;
  }
  const Runtime::RectTransform* rt = gameObject()->GetComponent<Runtime::RectTransform>();
  if (!rt) {
    Runtime::Debug::LogWarning("LetterSpacing: Missing RectTransform component");
    return;
  }
  const float width = fitWidth > 0 ? fitWidth : rt->rect().width;
  const float extra = width - text->preferredWidth();
  if (extra < 0) return;
  const std::string& s = text->text();
  const int textLength = CodePoints(s);
  // A skipped character opens no gap after it, and the last character has none. 5 characters with
  // the one skip -1 and 30 units free leave 3 gaps of 10, so left-aligned letters move by 0, 10,
  // 20, 30 and 30.
  const int gaps = textLength - static_cast<int>(skips.size()) - 1;
  if (gaps <= 0) return;
  const float fontSize = static_cast<float>(text->fontSize());
  const float spacingPerSize = extra / static_cast<float>(gaps) / fontSize;
  const float factor = TextModifier::AlignmentFactor(*text);

  Stream stream(vh);
  std::vector<UIVertex>& verts = stream.v();
  const int quads = static_cast<int>(verts.size() / 6);
  // Line feeds make no quad: the running quad index c does not count them.
  int c = 0;
  std::size_t begin = 0;
  while (begin <= s.size()) {
    std::size_t endByte = s.find('\n', begin);
    if (endByte == std::string::npos) endByte = s.size();
    const std::string_view line(s.data() + begin, endByte - begin);
    const int length = CodePoints(line);
    int p = 0;
    for (int j = 0; j < length; ++j, ++c) {
      if (c >= quads) return;  // the mesh stays as it was
      MoveQuad(verts, c, fontSize * spacingPerSize * static_cast<float>(p) -
                             factor * fontSize * spacingPerSize * static_cast<float>(length - 1));
      if (!IsSkip(j, length)) ++p;
    }
    if (endByte == s.size()) break;
    begin = endByte + 1;
  }
  stream.Put(vh);
}

// ---- UIImageMirror ----

void UIImageMirror::SetMirrorMode(MirrorModeType value) {
  if (value == mirrorMode) return;
  mirrorMode = value;
  MarkGraphicDirty();
}

Runtime::UI::Image* UIImageMirror::Image_() {
  if (!image_.Get()) image_.Reset(gameObject()->GetComponent<Runtime::UI::Image>());
  return image_.Get();
}

void UIImageMirror::OnEnable() {
  if (const Runtime::RectTransform* rt = gameObject()->GetComponent<Runtime::RectTransform>())
    xy = rt->sizeDelta();
  BaseMeshModifier::OnEnable();
}

// Shifts the vertices from start to end by corner: x2 goes to right corners and x1 to left ones,
// y1 to top corners and y2 to bottom ones. Unless self is set, an unshifted copy of each is
// appended first, ready for the next pass.
void UIImageMirror::ApplyMirrorDouble(std::vector<UIVertex>& verts, int start, int end, float x1, float y1, float x2,
                                      float y2, bool self) {
  verts.reserve(verts.size() * 2);
  for (int i = start; i < end; ++i) {
    if (!self) verts.push_back(verts[static_cast<std::size_t>(i)]);
    // Taken after push_back, since growing the vector would invalidate an earlier reference.
    UIVertex& v = verts[static_cast<std::size_t>(i)];
    const int k = i % 6;
    v.position.x += (k >= 2 && k <= 4) ? x2 : x1;
    v.position.y += (k >= 1 && k <= 3) ? y1 : y2;
  }
}

void UIImageMirror::ModifyMesh(VertexHelper& vh) {
  if (!Active(*this, vh)) return;
  const Runtime::RectTransform* rt = gameObject()->GetComponent<Runtime::RectTransform>();
  if (rt) xy = {rt->rect().width, rt->rect().height};
  Runtime::UI::Image* image = Image_();
  // The shifts below fit a quad that spans the rect; other image types lay out their quads
  // differently.
  if (!image || image->type() != Runtime::UI::Image::Type::Simple) return;
  Stream stream(vh);
  std::vector<UIVertex>& verts = stream.v();
  const int n = static_cast<int>(verts.size());
  const float w = xy.x, h = xy.y;
  switch (mirrorMode) {
    case MirrorModeType::Horizontal:
      // With w 100 and x from -50 to 50, the first pass squeezes the quad into -50 to 0. The
      // second moves the copy's left edge to 50 and its right edge to 0, which mirrors the picture
      // in the other half.
      ApplyMirrorDouble(verts, 0, n, 0, 0, -w / 2, 0, false);
      ApplyMirrorDouble(verts, n, 2 * n, w, 0, -w / 2, 0, true);
      break;
    case MirrorModeType::Vertical:
      ApplyMirrorDouble(verts, 0, n, 0, 0, 0, h / 2, false);
      ApplyMirrorDouble(verts, n, 2 * n, 0, -h, 0, h / 2, true);
      break;
    case MirrorModeType::Quad:
      // Order matters: each pass copies its block before shifting it, so the next pass starts from
      // the original corners. The blocks end as top left, top right, bottom left and bottom right.
      ApplyMirrorDouble(verts, 0, n, 0, 0, -w / 2, h / 2, false);
      ApplyMirrorDouble(verts, n, 2 * n, w, 0, -w / 2, h / 2, false);
      ApplyMirrorDouble(verts, 2 * n, 3 * n, 0, -h, -w / 2, h / 2, false);
      ApplyMirrorDouble(verts, 3 * n, 4 * n, w, -h, -w / 2, h / 2, true);
      break;
  }
  stream.Put(vh);
}

float UIImageMirror::preferredWidth() {
  Runtime::UI::Image* image = Image_();
  if (!image) return 0;
  // The sprite fills half the mirrored axis, so the natural size there is twice the image's.
  const bool doubled = mirrorMode == MirrorModeType::Horizontal || mirrorMode == MirrorModeType::Quad;
  return image->preferredWidth() * (doubled ? 2.0f : 1.0f);
}

float UIImageMirror::preferredHeight() {
  Runtime::UI::Image* image = Image_();
  if (!image) return 0;
  const bool doubled = mirrorMode == MirrorModeType::Vertical || mirrorMode == MirrorModeType::Quad;
  return image->preferredHeight() * (doubled ? 2.0f : 1.0f);
}

// ---- UIFlippable ----

void UIFlippable::ModifyMesh(VertexHelper& vh) {
  const Runtime::RectTransform* rt = gameObject()->GetComponent<Runtime::RectTransform>();
  if (!rt) return;
  const Runtime::Rect r = rt->rect();
  const float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  UIVertex v;
  for (int i = 0; i < vh.currentVertCount(); ++i) {
    vh.PopulateUIVertex(v, i);
    // Reflects about the rect's centre, not the pivot: with a rect from 0 to 100, x 10 becomes 90.
    if (horizontal) v.position.x = 2 * cx - v.position.x;
    if (veritical) v.position.y = 2 * cy - v.position.y;
    vh.SetUIVertex(v, i);
  }
}

// ---- UIClipModifier ----

Runtime::Material* UIClipModifier::GetModifiedMaterial(Runtime::Material* baseMaterial) {
  if (!baseMaterial) return baseMaterial;
  // The keyword goes on a private copy, so other graphics sharing the base are unaffected. The
  // copy is reused until a different base comes in, and the old one is destroyed before its
  // reference is overwritten.
  if (!material_.Get() || base_.Get() != baseMaterial) {
    if (Runtime::Material* old = material_.Get()) Runtime::Object::Destroy(old);
    material_.Reset(Runtime::New<Runtime::Material>(*baseMaterial));
    material_.Get()->EnableKeyword("ENABLE_UI_CLIP");
    base_.Reset(baseMaterial);
  }
  return material_.Get();
}

void UIClipModifier::OnDestroy() {
  if (Runtime::Material* m = material_.Get()) Runtime::Object::Destroy(m);
  material_.Reset(nullptr);
  base_.Reset(nullptr);
}

void RegisterMeshModifierComponents() {
  // The static's initialiser runs on the first call alone, so repeated calls register nothing
  // twice.
  static const bool registered = [] {
    using Runtime::AssetTypes;
    AssetTypes::RegisterComponent<UIGradient>();
    AssetTypes::RegisterComponent<UILetterSpacing>();
    AssetTypes::RegisterComponent<UITextExpand>();
    AssetTypes::RegisterComponent<UIFlippable>();
    AssetTypes::RegisterComponent<UIClipModifier>();
    AssetTypes::RegisterComponent<UIImageMirror>();
    AssetTypes::RegisterComponent<VirticalText>();
    return true;
  }();
  (void)registered;
}

}  // namespace Vantor

// ---- VirticalText ----

using Runtime::UI::UIVertex;
using Runtime::UI::VertexHelper;

// Moves quad q so that its centre lands on the given point; y comes before x in the parameters.
// Vertices 0 and 2 are opposite corners, so their average is the centre.
void VirticalText::ModifyText(VertexHelper& vh, int q, float y, float x) {
  UIVertex a, c, v;
  vh.PopulateUIVertex(a, 4 * q);
  vh.PopulateUIVertex(c, 4 * q + 2);
  const float dx = x - (a.position.x + c.position.x) / 2, dy = y - (a.position.y + c.position.y) / 2;
  for (int k = 0; k < 4; ++k) {
    vh.PopulateUIVertex(v, 4 * q + k);
    v.position = {v.position.x + dx, v.position.y + dy, 0};
    vh.SetUIVertex(v, 4 * q + k);
  }
}

void VirticalText::ModifyMesh(VertexHelper& vh) {
  if (!isActiveAndEnabled()) return;
  auto* text = gameObject()->GetComponent<Runtime::UI::Text>();
  const Runtime::RectTransform* rt = gameObject()->GetComponent<Runtime::RectTransform>();
  if (!text || !rt) return;
  const int F = text->fontSize();
  lineSpacing = text->lineSpacing() * static_cast<float>(F);
  textSpacing = spacing * static_cast<float>(F);
  const Runtime::Vector2 size = rt->sizeDelta();
  // Puts the first cell's centre half a glyph inside the edge of a rect centred on the origin:
  // height 200 and size 20 give 90. F / 2 is an integer division, so 25 gives 12.
  xOffset = size.x / 2 - static_cast<float>(F / 2);
  yOffset = size.y / 2 - static_cast<float>(F / 2);
  // A zero row pitch or a column of no rows has no layout: the mesh stays.
  if (textSpacing == 0) return;
  const int perColumn = static_cast<int>(size.y / textSpacing);
  // A negative pitch ends here too, so the divisions by perColumn below have a positive divisor.
  if (perColumn <= 0) return;
  const std::string& s = text->text();
  tags_.clear();
  if (text->supportRichText()) Runtime::TextGenerator::InterpretedTags(s, tags_);
  const int quads = vh.currentVertCount() / 4;
  // The generator makes quads only for display characters: q counts those.
  int r = 0, breaks = 0, wrapped = 0, q = 0;
  char32_t previous = 0;
  std::size_t byte = 0, tag = 0;
  while (byte < s.size()) {
    if (tag < tags_.size() && static_cast<int>(byte) == tags_[tag].first) {
      byte = static_cast<std::size_t>(tags_[tag].second);
      ++tag;
      continue;
    }
    const char32_t ch = Runtime::UI::Utf8::Next(s, byte);
    if (ch == U'\n') {
      // When the characters have just filled a column, r / perColumn already names the next one,
      // so the line feed is swallowed; a break there would leave an empty column. A second line
      // feed in a row does break.
      if (!(r >= 1 && r % perColumn == 0 && previous != U'\n')) {
        // Banks the full columns of this line before r restarts. With 8 rows, 11 characters and a
        // line feed give wrapped 1 and breaks 1, so the next character opens column 2.
        wrapped += r / perColumn;
        r = 0;
        ++breaks;
      }
      previous = ch;
      continue;
    }
    previous = ch;
    // A tab has no quad and takes no row, so neither q nor r moves.
    if (ch == U'\t') continue;
    if (q >= quads) break;
    const int column = breaks + wrapped + r / perColumn, row = r % perColumn;
    const float y = yOffset - static_cast<float>(row) * textSpacing;
    // Columns step right from the left edge, or left from the right edge.
    const float x = orientation == PosType::leftToRight ? static_cast<float>(column) * lineSpacing - xOffset
                                                        : xOffset - static_cast<float>(column) * lineSpacing;
    ModifyText(vh, q, y, x);
    ++q;
    ++r;
  }
}
