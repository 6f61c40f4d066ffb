/*
 * Widens letter spacing by shifting mesh vertices after layout, and separately collects fonts
 * whose texture was rebuilt so that their texts are refreshed in one delayed batch. The
 * constructor subscribes to rebuilds, and Update does the refresh once both switches are on.
 */
#include "ui/text_spacing.h"

#include <memory>
#include <utility>
#include <vector>

#include "core/list_pool.h"
#include "runtime/clock.h"
#include "runtime/ui/font_update_tracker.h"
#include "runtime/ui/vertex_helper.h"

using Runtime::UI::UIVertex;
using Runtime::UI::VertexHelper;

void TextSpacing::ModifyMesh(VertexHelper& vh) {
  if (!isActiveAndEnabled() || vh.currentVertCount() == 0) return;
  std::unique_ptr<std::vector<UIVertex>> list = ListPool<UIVertex>::Get();
  std::vector<UIVertex>& stream = *list;
  vh.GetUIVertexStream(stream);
  const int n = vh.currentIndexCount();
  // The stream holds six vertices per quad, two of them repeats, while the mesh holds four. Slots
  // 0 to 2 and 4 write the four corners: k = 10 gives quad 1, slot 4, so mesh vertex 7.
  for (int k = 6; k < n && k < static_cast<int>(stream.size()); ++k) {
    const int q = k / 6, slot = k % 6;
    UIVertex& v = stream[static_cast<std::size_t>(k)];
    v.position.x += _textSpacing * static_cast<float>(q);
    if (slot <= 2) vh.SetUIVertex(v, 4 * q + slot);
    if (slot == 4) vh.SetUIVertex(v, 4 * q + 3);
  }
  ListPool<UIVertex>::Release(std::move(list));
}

FontTextureReBuild::FontTextureReBuild() {
  Runtime::UI::FontUpdateTracker::AddTextureRebuiltListener(
      [this](Runtime::Font* font) { OnFontTextureRebuilt(font); });
}

void FontTextureReBuild::OnFontTextureRebuilt(Runtime::Font* font) {
  if (!isOpen_ || !font) return;
  dirtyFontSet_.insert(font->GetInstanceID());
  // Each new rebuild pushes the time back, so a burst ends in one refresh.
  nextRefreshTime_ = Runtime::Time::time() + 1.0f;
}

void FontTextureReBuild::Update() {
  if (!isOpen_ || !isCanRefresh_ || dirtyFontSet_.empty() || Runtime::Time::time() < nextRefreshTime_) return;
  // The set is emptied even when a refresh fails.
  std::set<Runtime::InstanceId> fonts;
  // Swapping first keeps a rebuild reported during the loop out of the set being walked.
  fonts.swap(dirtyFontSet_);
  for (Runtime::InstanceId id : fonts)
    Runtime::UI::FontUpdateTracker::RebuildForFont(dynamic_cast<Runtime::Font*>(Runtime::ObjectRegistry::Find(id)));
}
