// Wider letter spacing for a UI graphic's quads, and the service that makes
// the texts of a font regenerate a second after the engine last rebuilt the
// font's glyph texture. Main thread only.
#pragma once

#include <set>

#include "core/singleton.h"
#include "runtime/assets/media_assets.h"
#include "runtime/ui/mesh_modifier.h"

class TextSpacing final : public Runtime::UI::BaseMeshModifier {
  RUNTIME_OBJECT(TextSpacing, Runtime::UI::BaseMeshModifier)
 public:
  TextSpacing() = default;
  TextSpacing(const TextSpacing& other) : BaseMeshModifier(other), _textSpacing(other._textSpacing) {}

  // Extra horizontal distance per quad, in UI units.
  float _textSpacing = 1.0f;

  // Quad q moves right by q times the spacing; the first keeps its place.
  void ModifyMesh(Runtime::UI::VertexHelper& vh) override;
  void VisitFields(Runtime::FieldVisitor& v) override {
    BaseMeshModifier::VisitFields(v);
    Runtime::Visit(v, "_textSpacing", _textSpacing);
  }
};

class FontTextureReBuild final : public Vantor::Singleton<FontTextureReBuild> {
 public:
  void SetIsOpen(bool isOpen) { isOpen_ = isOpen; }
  void SetCanRefresh(bool isCanRefresh) { isCanRefresh_ = isCanRefresh; }
  // Refreshes the collected fonts' texts once their time has come.
  void Update();
  void OnGameStop() { dirtyFontSet_.clear(); }

  bool isOpen() const { return isOpen_; }
  bool isCanRefresh() const { return isCanRefresh_; }
  float nextRefreshTime() const { return nextRefreshTime_; }
  std::size_t dirtyFontCount() const { return dirtyFontSet_.size(); }

 private:
  friend class Vantor::Singleton<FontTextureReBuild>;
  FontTextureReBuild();
  void OnFontTextureRebuilt(Runtime::Font* font);

  bool isOpen_ = false;
  bool isCanRefresh_ = false;
  float nextRefreshTime_ = 0;
  std::set<Runtime::InstanceId> dirtyFontSet_;  // ids: a font may go before the refresh
};
