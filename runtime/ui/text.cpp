/*
 * Lays out a text's string as glyph quads and keeps the text known to the font tracker while it is
 * enabled. Mesh building and width measuring take their settings from one function, so both follow
 * the same font, size and spacing.
 */
#include "runtime/ui/text.h"

#include "runtime/ui/font_update_tracker.h"
#include "runtime/ui/rect_transform.h"
#include "runtime/ui/vertex_helper.h"

namespace Runtime::UI {

TextGenerationSettings Text::GetGenerationSettings(Vector2 extents) const {
  TextGenerationSettings settings;
  settings.font = font();
  settings.fontSize = fontSize_;
  settings.lineSpacing = lineSpacing_;
  settings.scaleFactor = 1.0f;
  settings.richText = richText_;
  settings.textAnchor = static_cast<std::int32_t>(alignment_);
  settings.generationExtents = {extents.x, extents.y};
  const RectTransform* rt = rectTransform();
  if (rt) settings.pivot = {rt->pivot().x, rt->pivot().y};
  settings.color = color();
  return settings;
}

void Text::OnEnable() {
  MaskableGraphic::OnEnable();
  FontUpdateTracker::TrackText(this);
}

void Text::OnDisable() {
  FontUpdateTracker::UntrackText(this);
  MaskableGraphic::OnDisable();
}

void Text::OnDestroy() {
  // Untracks here as well as in OnDisable, so that the tracker holds no pointer to a destroyed
  // text.
  FontUpdateTracker::UntrackText(this);
  MaskableGraphic::OnDestroy();
}

float Text::preferredWidth() const {
  // A local generator keeps the layout of the last mesh rebuild in generator_ intact.
  TextGenerator generator;
  if (!generator.Populate(text_, GetGenerationSettings({0, 0}))) return 0;
  return generator.preferredWidth();
}

void Text::OnPopulateMesh(VertexHelper& vh) {
  // Cleared first, so the early returns below leave an empty mesh instead of the old glyphs.
  vh.Clear();
  const RectTransform* rt = rectTransform();
  if (!rt || !font()) return;
  const Rect r = rt->rect();
  if (!generator_.Populate(text_, GetGenerationSettings({r.width, r.height}))) return;
  const std::vector<UIVertex>& verts = generator_.verts();
  // Takes four vertices per quad; the i + 3 bound skips an incomplete last group and handles an
  // empty list.
  for (std::size_t i = 0; i + 3 < verts.size(); i += 4) {
    const UIVertex quad[4] = {verts[i], verts[i + 1], verts[i + 2], verts[i + 3]};
    vh.AddUIVertexQuad(quad);
  }
}

}  // namespace Runtime::UI
