// Attach components for materials, meshes and fonts: a template carries them
// in place of stripped references. Enabled, a component asks the pools for
// what it names; disabled, it cancels or gives back; destroyed, it gives
// back everything. They load only in asset-bundle mode. Main thread only.
#pragma once

#include <array>
#include <map>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "assets/load_types.h"
#include "assets/pools/material_pools.h"
#include "core/object_pools.h"
#include "runtime/scene/component.h"
#include "runtime/field_visitor.h"
#include "runtime/render/renderer.h"
#include "runtime/ui/text.h"

namespace SrpEngine::WebGL {

class MaterialAttach final : public Runtime::Behaviour {
  RUNTIME_OBJECT(MaterialAttach, Runtime::Behaviour)
 public:
  // Who wants a material's textures.
  enum EnableTriggerFlag : std::int32_t { SRPEffect = 1, Actor = 2, UIEffect = 4 };

  struct PropertyItem {
    std::int32_t nameId = 0;
    std::int32_t assetGuidStrId = 0;
    std::int32_t assetGuidStrIdLod1 = -1;
    void VisitFields(Runtime::FieldVisitor& v) {
      Runtime::Visit(v, "nameId", nameId);
      Runtime::Visit(v, "assetGuidStrId", assetGuidStrId);
      Runtime::Visit(v, "assetGuidStrIdLod1", assetGuidStrIdLod1);
    }
  };
  struct MaterialItem {
    Runtime::Ref<Runtime::Material> material;
    std::vector<PropertyItem> properties;
    bool isAutoEnable = true;
    void VisitFields(Runtime::FieldVisitor& v) {
      Runtime::Visit(v, "material", material);
      Runtime::Visit(v, "properties", properties);
      Runtime::Visit(v, "isAutoEnable", isAutoEnable);
    }
  };

  // One group of materials, each held at most once.
  struct AttachItem final : IPoolItem {
    enum class MatState : std::int32_t { None = 0, Disable = 1, Enable = 2 };
    std::vector<MaterialItem> materials;
    std::vector<MatState> enableStates;
    std::vector<std::int32_t> enableTriggerFlags;
    std::unordered_map<const Runtime::Material*, int> matIndexDic;
    bool useLOD = false;

    void Setup(const std::vector<MaterialItem>& list, bool lod);
    void Enable(Runtime::Material* material, std::int32_t flag, LoadPriority priority);
    void EnableAll(LoadPriority priority);
    void Disable(Runtime::Material* material, std::int32_t flag);
    void DisableAll();
    bool MayDraw(const Runtime::Material* material) const;
    void RaisePriority(LoadPriority priority);
    void Clear() override;

   private:
    void Request(int index, LoadPriority priority);
  };

  MaterialAttach() = default;
  MaterialAttach(const MaterialAttach& other)
      : Runtime::Behaviour(other), materials(other.materials), loadPriority(other.loadPriority) {}

  void EnableMaterial(Runtime::Material* material, EnableTriggerFlag flag);
  void DisableMaterial(Runtime::Material* material, EnableTriggerFlag flag);
  bool IsMaterialCanRendering(const Runtime::Material* material) const;
  void SetLoadPriority(LoadPriority priority);
  bool UseLOD() const { return useLOD; }
  void SetUseLOD(bool value);
  void AddAttachItem(std::int32_t id, const std::vector<MaterialItem>& list);
  void RemoveAttachItem(std::int32_t id);
  std::vector<std::vector<std::int32_t>> GetEnableStates() const;
  void GetAttachABNames(std::set<std::string>& names) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "materials", materials);
    Runtime::Visit(v, "loadPriority", loadPriority);
  }

  std::vector<MaterialItem> materials;
  LoadPriority loadPriority = LoadPriority::Normal;
  bool useLOD = false;
  bool lodEnabled = true;

 private:
  void TryInitialize();
  bool isInitialized = false;
  bool isActive = false;
  std::map<std::int32_t, AttachItem*> attachGroupDic;
  std::unordered_map<Runtime::Material*, std::int32_t> waitEnableDic;
};

class MeshAttach final : public Runtime::Behaviour {
  RUNTIME_OBJECT(MeshAttach, Runtime::Behaviour)
 public:
  enum class LoadState : std::int32_t { None = 0, Loading = 1, Loaded = 2, UnNeedLoad = 3, LoadFail = 4 };
  struct MeshItem {
    Runtime::Ref<Runtime::Renderer> renderer;
    std::int32_t guidStrId = 0;
    std::int32_t guidStrIdLod1 = -1;
    void VisitFields(Runtime::FieldVisitor& v) {
      Runtime::Visit(v, "renderer", renderer);
      Runtime::Visit(v, "guidStrId", guidStrId);
      Runtime::Visit(v, "guidStrIdLod1", guidStrIdLod1);
    }
  };
  struct MeshLoadedItem final : IPoolItem {
    std::int32_t usingGuidStrId = -1;
    std::string abName, assetName;
    LoadState loadState = LoadState::None;
    int meshItemIndex = 0;
    Runtime::Ref<MeshAttach> attach;
    std::uint64_t loadingSerialId = 0;
    void Clear() override;
  };

  MeshAttach() = default;
  MeshAttach(const MeshAttach& other)
      : Runtime::Behaviour(other), meshs(other.meshs), loadPriority(other.loadPriority) {}

  void TryStartLoad();
  bool UseLOD() const { return useLOD; }
  void SetUseLOD(bool value);
  void SetLoadPriority(LoadPriority priority);
  bool IsCanRendering() const { return loadState == LoadState::Loaded; }
  const MeshItem* GetMeshItem(const Runtime::Renderer* renderer) const;
  void ChangeRendererUseMeshData(const Runtime::Renderer* renderer, std::int32_t guidStrId, std::int32_t guidStrIdLod1);
  void ClearRendererUseMeshData(const Runtime::Renderer* renderer);
  void GetAttachABNames(std::set<std::string>& names) const;
  LoadState summary() const { return loadState; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "meshs", meshs);
    Runtime::Visit(v, "loadPriority", loadPriority);
  }

  std::vector<MeshItem> meshs;
  LoadPriority loadPriority = LoadPriority::Normal;

 private:
  void TryInitialize();
  void LoadMeshes();
  void CheckLoadState();
  void ReleaseAll();
  void OnMeshAnswer(std::uint64_t serial, const std::string& bundle, const std::string& asset,
                    Runtime::Object* object, const std::any& userData);
  std::vector<MeshLoadedItem*> loadedMeshAssets;
  bool isInitialized = false;
  bool useLOD = false;
  bool canLoad = false;
  LoadState loadState = LoadState::None;
  // Outstanding requests by serial id, so that an answer for a record given
  // back is recognised as stale.
  static inline std::unordered_map<std::uint64_t, MeshLoadedItem*> pending_;
};

class FontAttach final : public Runtime::Behaviour {
  RUNTIME_OBJECT(FontAttach, Runtime::Behaviour)
 public:
  enum class FontType : std::int32_t { DefaultTTF = 0, ArtFont = 1 };
  FontAttach() = default;
  FontAttach(const FontAttach& other) : Runtime::Behaviour(other), fontType(other.fontType) {}
  void OnEnable() override;
  void VisitFields(Runtime::FieldVisitor& v) override { Runtime::Visit(v, "fontType", fontType); }
  FontType fontType = FontType::DefaultTTF;
};

// The fonts the font attaches share: the default font comes in its own
// bundle once, and every text waiting for it takes it on arrival.
class FontAttachs {
 public:
  enum class LoadState : std::int32_t { None = 0, Loading = 1, Loaded = 2 };
  static constexpr const char* kFontBundle = "font_ttfs";
  static constexpr const char* kFontAsset = "fzlthk.ttf";

  static bool IsExistFont(FontAttach::FontType type);
  static void TryLoadFont(FontAttach::FontType type, Runtime::UI::Text* text);
  static void LoadDefaultFont();
  // The host's restart calls it, so that the next game loads and applies the
  // downloaded font again; waiting texts of the old game are forgotten.
  static void OnGameStop();
  static LoadState State(FontAttach::FontType type) { return fontLoadStates[static_cast<int>(type)]; }
  static int WaitingTextCount() { return static_cast<int>(waitFontTextSet.size()); }

 private:
  static inline std::array<LoadState, 2> fontLoadStates{LoadState::None, LoadState::None};
  static inline std::vector<Runtime::Ref<Runtime::Font>> fontSet;
  static inline std::vector<Runtime::Ref<Runtime::UI::Text>> waitFontTextSet;
  static inline int generation_ = 0;  // a stop makes answers of the old game stale
};

// Makes the attach components nameable by templates; safe to call again.
void RegisterRenderAttachComponents();

}  // namespace SrpEngine::WebGL
