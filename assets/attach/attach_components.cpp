/*
 * Requests the material textures, meshes and default font of scene objects when they are enabled.
 * Materials go through groups, one for the component's own list and one per added id, where a
 * state per slot pairs each pool request with one release. Meshes use one pooled record per entry,
 * and an answer finds its component through the static pending_ map, keyed by request serial.
 * Fonts are shared by all components: one download serves the waiting texts, and a generation
 * number turns away answers that started before a restart.
 */
#include "assets/attach/attach_components.h"

#include <algorithm>

#include "assets/attach/avatar_attach.h"
#include "assets/pools/pool_records.h"
#include "assets/attach/render_attach.h"
#include "assets/pools/string_pool.h"
#include "assets/pools/typed_asset_pools.h"
#include "assets/download/webgl_bundle_cache.h"
#include "assets/download/webgl_load_utility.h"
#include "assets/webgl_memory.h"
#include "core/device/system_infos.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/assets/asset_types.h"
#include "runtime/assets/resources.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/ui/text_generator.h"

namespace SrpEngine::WebGL {

using Runtime::Debug;
using Runtime::Format;
using Runtime::Material;

namespace {

// Both outputs are cleared before the checks, so an id out of range or a missing database leaves
// them empty. LoadMeshes ignores the result and relies on this.
bool GuidBundle(std::int32_t id, std::string& bundle, std::string& asset) {
  bundle.clear();
  asset.clear();
  if (id < 0 || id >= static_cast<std::int32_t>(StringPool::strings.size())) return false;
  const WebGLAssetDatabase* database = WebGLBundleCache::database.Get();
  return database && database->GuidToPath(StringPool::StringAt(id), bundle, asset) && !bundle.empty();
}

std::vector<MaterialTextureEntry> Entries(const std::vector<MaterialAttach::PropertyItem>& properties) {
  std::vector<MaterialTextureEntry> out;
  out.reserve(properties.size());
  for (const auto& p : properties) out.push_back({p.nameId, p.assetGuidStrId, p.assetGuidStrIdLod1});
  return out;
}

}  // namespace

// ---- material groups ----

void MaterialAttach::AttachItem::Setup(const std::vector<MaterialItem>& list, bool lod) {
  materials = list;
  matIndexDic.clear();
  // A material listed twice keeps its first index: for {A, B, A}, A maps to 0, and slot 2 is
  // reached just by the walks over all slots, such as EnableAll and DisableAll. Null materials get
  // no index.
  for (std::size_t i = 0; i < materials.size(); ++i)
    if (const Material* m = materials[i].material.Get()) matIndexDic.try_emplace(m, static_cast<int>(i));
  // The arrays grow but never shrink, so a reused record may have more states than materials.
  // Loops must therefore be bounded by materials.size().
  if (enableStates.size() < materials.size()) enableStates.resize(materials.size());
  if (enableTriggerFlags.size() < materials.size()) enableTriggerFlags.resize(materials.size());
  std::fill(enableStates.begin(), enableStates.end(), MatState::None);
  std::fill(enableTriggerFlags.begin(), enableTriggerFlags.end(), 0);
  useLOD = lod;
}

// Asks the pool once for this slot. Callers check that the state is not Enable yet; a second call
// without that check would take a second request that the single release in Disable does not
// match.
void MaterialAttach::AttachItem::Request(int i, LoadPriority priority) {
  enableStates[i] = MatState::Enable;
  const std::vector<MaterialTextureEntry> entries = Entries(materials[i].properties);
  MaterialPools::Instance().TryGetMatAssets(materials[i].material.Get(), entries, priority, useLOD);
}

void MaterialAttach::AttachItem::Enable(Material* material, std::int32_t flag, LoadPriority priority) {
  auto it = matIndexDic.find(material);
  if (it == matIndexDic.end()) return;
  // Flags are the separate reasons to keep a material. Enabling with 1 and then 2 stores 3 but
  // makes one request; disabling 1 leaves 2 and keeps the textures, and disabling 2 leaves 0 and
  // releases them.
  enableTriggerFlags[it->second] |= flag;
  if (enableStates[it->second] != MatState::Enable) Request(it->second, priority);
}

void MaterialAttach::AttachItem::EnableAll(LoadPriority priority) {
  for (std::size_t i = 0; i < materials.size(); ++i) {
    if (!materials[i].material) continue;
    // A slot that was enabled before is in state Disable, not None, so it is requested again even
    // without isAutoEnable. This brings back what DisableAll released when the component was
    // switched off.
    if ((materials[i].isAutoEnable || enableStates[i] != MatState::None) && enableStates[i] != MatState::Enable)
      Request(static_cast<int>(i), priority);
  }
}

void MaterialAttach::AttachItem::Disable(Material* material, std::int32_t flag) {
  auto it = matIndexDic.find(material);
  if (it == matIndexDic.end() || enableStates[it->second] != MatState::Enable) return;
  enableTriggerFlags[it->second] &= ~flag;
  // A slot enabled by EnableAll alone has no flags, so disabling it with any flag releases it at
  // once.
  if (enableTriggerFlags[it->second] == 0) {
    enableStates[it->second] = MatState::Disable;
    MaterialPools::Instance().ReleaseMatAssets(material);
  }
}

// Leaves the trigger flags as they are: after the next EnableAll, Disable still has to take off
// the same flags before it releases the material.
void MaterialAttach::AttachItem::DisableAll() {
  for (std::size_t i = 0; i < materials.size(); ++i) {
    if (enableStates[i] != MatState::Enable) continue;
    enableStates[i] = MatState::Disable;
    MaterialPools::Instance().ReleaseMatAssets(materials[i].material.Get());
  }
}

bool MaterialAttach::AttachItem::MayDraw(const Material* material) const {
  auto it = matIndexDic.find(material);
  // A material this group does not list is none of its business, so it does not block drawing.
  if (it == matIndexDic.end()) return true;
  return enableStates[it->second] == MatState::Enable && MaterialPools::Instance().IsMatAssetLoaded(material);
}

void MaterialAttach::AttachItem::RaisePriority(LoadPriority priority) {
  for (std::size_t i = 0; i < materials.size(); ++i)
    if (enableStates[i] == MatState::Enable)
      MaterialPools::Instance().TryChangeLoadPriority(materials[i].material.Get(), priority);
}

// Just resets the record. DisableAll must have run before, because once the list is gone nothing
// here knows which materials to release.
void MaterialAttach::AttachItem::Clear() {
  materials.clear();
  matIndexDic.clear();
  std::fill(enableStates.begin(), enableStates.end(), MatState::None);
  std::fill(enableTriggerFlags.begin(), enableTriggerFlags.end(), 0);
  useLOD = false;
}

// ---- MaterialAttach ----

void MaterialAttach::TryInitialize() {
  if (isInitialized) return;
  isInitialized = true;
  AttachItem* group = TakeRecord<AttachItem>();
  group->Setup(materials, useLOD);
  // Key -1 is the component's own list. Added groups have ids from 0 up, so they can never replace
  // it.
  attachGroupDic[-1] = group;
}

void MaterialAttach::OnEnable() {
  TryInitialize();
  isActive = true;
  // Replays what EnableMaterial collected while the component was inactive. The stored flags are
  // split into single bits; the first one makes the request and the others are just added to the
  // slot's flags.
  for (auto& [material, flags] : waitEnableDic) {
    for (auto& [id, group] : attachGroupDic) {
      group->useLOD = useLOD;
      for (std::int32_t bit = 1; bit <= UIEffect; bit <<= 1)
        if (flags & bit) group->Enable(material, bit, loadPriority);
    }
  }
  waitEnableDic.clear();
  for (auto& [id, group] : attachGroupDic) group->EnableAll(loadPriority);
}

void MaterialAttach::OnDisable() {
  isActive = false;
  waitEnableDic.clear();
  for (auto& [id, group] : attachGroupDic) group->DisableAll();
}

void MaterialAttach::OnDestroy() {
  for (auto& [id, group] : attachGroupDic) {
    group->DisableAll();  // nothing stays requested for a destroyed component
    GiveRecord(group);
  }
  attachGroupDic.clear();
}

void MaterialAttach::EnableMaterial(Material* material, EnableTriggerFlag flag) {
  if (!material) return;
  if (isActive) {
    TryInitialize();
    for (auto& [id, group] : attachGroupDic) group->Enable(material, flag, loadPriority);
  } else {
    // Nothing is loaded for an inactive component; the flags wait here for OnEnable.
    waitEnableDic[material] |= flag;
  }
}

void MaterialAttach::DisableMaterial(Material* material, EnableTriggerFlag flag) {
  if (!isInitialized || !material) return;
  // Flags still waiting are taken off too, otherwise the next OnEnable would enable a material
  // that was disabled in the meantime.
  if (auto it = waitEnableDic.find(material); it != waitEnableDic.end()) {
    it->second &= ~flag;
    if (it->second == 0) waitEnableDic.erase(it);
  }
  for (auto& [id, group] : attachGroupDic) group->Disable(material, flag);
}

bool MaterialAttach::IsMaterialCanRendering(const Material* material) const {
  if (!isInitialized || !material) return false;
  // All groups must agree: one group still loading the material's textures holds it back, while a
  // material listed in no group may draw.
  return std::all_of(attachGroupDic.begin(), attachGroupDic.end(),
                     [&](const auto& entry) { return entry.second->MayDraw(material); });
}

void MaterialAttach::SetLoadPriority(LoadPriority priority) {
  // Running requests can be raised but not lowered; a lower value counts for later requests.
  if (static_cast<int>(priority) > static_cast<int>(loadPriority))
    for (auto& [id, group] : attachGroupDic) group->RaisePriority(priority);
  loadPriority = priority;
}

void MaterialAttach::SetUseLOD(bool value) {
  if (!lodEnabled || value == useLOD) return;
  if (isInitialized) {
    waitEnableDic.clear();
    for (auto& [id, group] : attachGroupDic) {
      // The release must come first: EnableAll skips slots still in state Enable, so without it
      // they would keep the textures of the old LOD choice.
      group->DisableAll();
      group->useLOD = value;
      group->EnableAll(loadPriority);
    }
  }
  useLOD = value;
}

void MaterialAttach::AddAttachItem(std::int32_t id, const std::vector<MaterialItem>& list) {
  if (id < 0) return;
  TryInitialize();
  // Adding an id again replaces its group. Without this the old record would be overwritten in the
  // map with its requests still held.
  RemoveAttachItem(id);
  AttachItem* group = TakeRecord<AttachItem>();
  group->Setup(list, useLOD);
  attachGroupDic[id] = group;
  group->EnableAll(loadPriority);
}

void MaterialAttach::RemoveAttachItem(std::int32_t id) {
  if (id < 0 || !isInitialized) return;
  auto it = attachGroupDic.find(id);
  if (it == attachGroupDic.end()) return;
  it->second->DisableAll();
  GiveRecord(it->second);
  attachGroupDic.erase(it);
}

std::vector<std::vector<std::int32_t>> MaterialAttach::GetEnableStates() const {
  std::vector<std::vector<std::int32_t>> out;
  for (const auto& [id, group] : attachGroupDic) {
    std::vector<std::int32_t> states;
    // Counts by materials, since enableStates may be longer after the record served a bigger list.
    for (std::size_t i = 0; i < group->materials.size(); ++i) states.push_back(static_cast<std::int32_t>(group->enableStates[i]));
    out.push_back(std::move(states));
  }
  return out;
}

void MaterialAttach::GetAttachABNames(std::set<std::string>& names) const {
  std::string bundle, asset;
  for (const MaterialItem& item : materials)
    for (const PropertyItem& p : item.properties) {
      // With useLOD, ids 12 and 30 give 30, while 12 and -1 give 12. Groups added by id are not
      // covered, just the component's own list.
      const std::int32_t id = useLOD && p.assetGuidStrIdLod1 >= 0 ? p.assetGuidStrIdLod1 : p.assetGuidStrId;
      if (GuidBundle(id, bundle, asset)) names.insert(bundle);
    }
}

// ---- MeshAttach ----

void MeshAttach::MeshLoadedItem::Clear() {
  usingGuidStrId = -1;
  abName.clear();
  assetName.clear();
  loadState = LoadState::None;
  meshItemIndex = 0;
  attach = nullptr;
  loadingSerialId = 0;
}

void MeshAttach::TryInitialize() {
  if (isInitialized) return;
  isInitialized = true;
  // Runs parallel to meshs: the record at index j belongs to entry j, and LoadMeshes relies on
  // both having the same size.
  loadedMeshAssets.assign(meshs.size(), nullptr);
  // Loading starts by itself unless some entry has a LOD1 mesh. LOD1 ids {-1, 0} load on enable;
  // {-1, 7} wait for TryStartLoad, so that the LOD choice can be made first.
  if (loadState == LoadState::None && !canLoad)
    canLoad = std::none_of(meshs.begin(), meshs.end(), [](const MeshItem& m) { return m.guidStrIdLod1 > 0; });
}

void MeshAttach::OnEnable() {
  TryInitialize();
  if (loadState == LoadState::None && canLoad) LoadMeshes();
}

void MeshAttach::TryStartLoad() {
  if (loadState != LoadState::None || canLoad) return;
  // Set before TryInitialize, which then skips its own LOD1 check. It stays set, so later OnEnable
  // calls load without another TryStartLoad.
  canLoad = true;
  TryInitialize();
  LoadMeshes();
}

// Brings each record in line with its entry: picks the id, gives back what a different earlier id
// held, resolves the new names and requests the mesh if it is not there. It can be called again
// after an LOD or id change; records whose id is the same keep their mesh.
void MeshAttach::LoadMeshes() {
  if (!SystemInfos::GetIsAssetBundle()) return;
  for (std::size_t j = 0; j < meshs.size(); ++j) {
    MeshLoadedItem*& record = loadedMeshAssets[j];
    if (!record) {
      record = TakeRecord<MeshLoadedItem>();
      record->attach = this;
    }
    const MeshItem& item = meshs[j];
    const std::int32_t id = useLOD && item.guidStrIdLod1 > 0 ? item.guidStrIdLod1 : item.guidStrId;
    // Must run before the names are overwritten below, because the old mesh is released by the
    // names stored in the record.
    if (record->usingGuidStrId != -1 && record->usingGuidStrId != id) {
      if (record->loadState == LoadState::Loaded) MeshPools::Instance().ReleaseLoadMesh(record->abName, record->assetName);
      else if (record->loadState == LoadState::Loading) {
        // Once the serial is gone from pending_, the callback turns away a late answer for the old
        // mesh.
        pending_.erase(record->loadingSerialId);
        MeshPools::Instance().CancleLoadMesh(record->loadingSerialId);
        record->loadingSerialId = 0;
      }
      record->loadState = LoadState::None;
    }
    if (record->usingGuidStrId != id) {
      record->usingGuidStrId = id;
      std::string bundle, asset;
      GuidBundle(id, bundle, asset);
      record->abName = bundle;
      record->assetName = asset;
      // CheckLoadState counts UnNeedLoad as finished, so an id that resolves to nothing does not
      // keep the component waiting.
      if (bundle.empty() || asset.empty()) record->loadState = LoadState::UnNeedLoad;
    }
    // For an entry with a renderer, just None and LoadFail lead to a request. Calling again thus
    // retries failures but does not ask twice for a mesh that is held or on its way.
    if (!item.renderer) {
      record->loadState = LoadState::UnNeedLoad;
    } else if (record->loadState == LoadState::None || record->loadState == LoadState::LoadFail) {
      record->loadState = LoadState::Loading;
      record->meshItemIndex = static_cast<int>(j);
      record->loadingSerialId = WebGLRes::ApplyForSerialId();
      // Entered before LoadAsset is called: an answer arriving inside that call would otherwise
      // not find its serial and be turned away.
      pending_[record->loadingSerialId] = record;
      MeshPools::Instance().pools.LoadAsset(
          record->loadingSerialId, record->abName, record->assetName, loadPriority, true,
          [](std::uint64_t serial, const std::string& bundle, const std::string& asset, Runtime::Object* object,
             const std::any& userData) {
            auto* const* carried = std::any_cast<MeshLoadedItem*>(&userData);
            // The carried pointer alone proves nothing, since records are reused and it may now
            // serve another component. The serial must still lead to this very record.
            auto it = pending_.find(serial);
            if (!carried || it == pending_.end() || it->second != *carried || !(*carried)->attach) {
              // No record will account for this mesh, so its reference is given back here.
              if (object) MeshPools::Instance().ReleaseLoadMesh(bundle, asset);
              Debug::LogError(Format(
                  "[MeshAttach] StaticLoadMeshCallback user data is not MeshLoadedItem or mesh attach had been destroyed {0}, {1}, {2}",
                  bundle, asset, carried ? "MeshLoadedItem" : "null"));
              return;
            }
            (*carried)->attach->OnMeshAnswer(serial, bundle, asset, object, userData);
          },
          record);
    }
  }
  // Needed although each answer checks as well: if no entry needs loading no answer comes, and an
  // answer inside the loop may still find null records behind its own.
  CheckLoadState();
}

void MeshAttach::OnMeshAnswer(std::uint64_t serial, const std::string& bundle, const std::string& asset,
                              Runtime::Object* object, const std::any& userData) {
  MeshLoadedItem* record = std::any_cast<MeshLoadedItem*>(userData);
  pending_.erase(serial);
  Runtime::Mesh* mesh = nullptr;
  if (!object) {
    Debug::LogError(Format("[MeshAttach] StaticLoadMeshCallback callback asset is null {0}, {1}", bundle, asset));
  } else if (!object->IsExactly<Runtime::Mesh>()) {
    Debug::LogError(Format("[MeshAttach] StaticLoadMeshCallback callback asset is not mesh {0}, {1}, {2}", bundle,
                           asset, object->name()));
    MeshPools::Instance().ReleaseLoadMesh(bundle, asset);
  } else {
    mesh = static_cast<Runtime::Mesh*>(object);
  }
  record->loadingSerialId = 0;
  if (!mesh) {
    record->loadState = LoadState::LoadFail;
  } else {
    // Means that a reference is held, not that the mesh is shown. It is set even if the index is
    // bad, the renderer is gone or refuses the mesh, so that ReleaseAll still gives the mesh back.
    record->loadState = LoadState::Loaded;
    const int index = record->meshItemIndex;
    if (index < 0 || index >= static_cast<int>(meshs.size())) {
      Debug::LogError(Format("[MeshAttach] OnLoadMeshCallback mesh item index is out of bound {0}, {1}, {2}, {3}",
                             gameObject() ? gameObject()->name() : "", index, bundle, asset));
    } else if (Runtime::Renderer* renderer = meshs[index].renderer.Get()) {
      if (!PutMeshOnRenderer(renderer, mesh)) {
        Debug::LogError(Format("[MeshAttach]ApplyMesh, 不支持的Renderer类似应该在脚本生成时剔除, {0}, {1}",
                               gameObject() ? gameObject()->name() : "", renderer->name()));
      }
    }
  }
  CheckLoadState();
}

// The first record that is None or Loading decides; Loaded, LoadFail and UnNeedLoad count as
// finished. {Loaded, Loading, None} gives Loading, and {Loaded, LoadFail, UnNeedLoad} gives
// Loaded, so Loaded does not promise that every mesh arrived.
void MeshAttach::CheckLoadState() {
  if (!isInitialized) return;
  if (meshs.empty()) {
    loadState = LoadState::Loaded;
    return;
  }
  for (const MeshLoadedItem* record : loadedMeshAssets) {
    if (!record || record->loadState == LoadState::None) {
      loadState = LoadState::None;
      return;
    }
    if (record->loadState == LoadState::Loading) {
      loadState = LoadState::Loading;
      return;
    }
  }
  loadState = LoadState::Loaded;
}

void MeshAttach::ReleaseAll() {
  for (MeshLoadedItem*& record : loadedMeshAssets) {
    if (!record) continue;
    if (record->loadState == LoadState::Loaded) MeshPools::Instance().ReleaseLoadMesh(record->abName, record->assetName);
    else if (record->loadState == LoadState::Loading) {
      pending_.erase(record->loadingSerialId);
      MeshPools::Instance().CancleLoadMesh(record->loadingSerialId);
    }
    GiveRecord(record);
    // The slot stays but empty, so a second call finds nothing to release and the next LoadMeshes
    // takes a new record.
    record = nullptr;
  }
}

void MeshAttach::OnDisable() {
  if (WebGLMemory::memoryCapacity == WebGLMemory::MemoryCapacity::Low) {
    ReleaseAll();
  } else {
    // With more memory just the pending requests are cancelled. Loaded meshes stay held until
    // OnDestroy or an id change, so enabling again does not fetch them a second time.
    for (MeshLoadedItem* record : loadedMeshAssets) {
      if (!record || record->loadState != LoadState::Loading) continue;
      pending_.erase(record->loadingSerialId);
      MeshPools::Instance().CancleLoadMesh(record->loadingSerialId);
      record->loadingSerialId = 0;
      record->loadState = LoadState::None;
    }
  }
  // Reset even if meshes were kept, because OnEnable starts LoadMeshes from None alone.
  loadState = LoadState::None;
}

void MeshAttach::OnDestroy() { ReleaseAll(); }

void MeshAttach::SetUseLOD(bool value) {
  if (value == useLOD) return;
  useLOD = value;
  // Before the first load the choice is just stored. Afterwards LoadMeshes swaps the entries whose
  // id differs; those without a LOD1 mesh are left alone.
  if (loadState != LoadState::None) LoadMeshes();
}

void MeshAttach::SetLoadPriority(LoadPriority priority) {
  if (static_cast<int>(priority) > static_cast<int>(loadPriority))
    for (MeshLoadedItem* record : loadedMeshAssets)
      if (record && record->loadState == LoadState::Loading)
        MeshPools::Instance().TryChangeLoadPriority(record->abName, record->assetName, priority);
  loadPriority = priority;
}

const MeshAttach::MeshItem* MeshAttach::GetMeshItem(const Runtime::Renderer* renderer) const {
  for (const MeshItem& item : meshs)
    if (item.renderer.Get() == renderer) return &item;
  return nullptr;
}

void MeshAttach::ChangeRendererUseMeshData(const Runtime::Renderer* renderer, std::int32_t id, std::int32_t lod1) {
  bool changed = false;
  for (MeshItem& item : meshs) {
    // One renderer may have several entries, so the walk goes on after a match. Entries that
    // already have both ids do not count as a change and cause no reload.
    if (item.renderer.Get() != renderer || (item.guidStrId == id && item.guidStrIdLod1 == lod1)) continue;
    item.guidStrId = id;
    item.guidStrIdLod1 = lod1;
    changed = true;
  }
  if (changed && loadState != LoadState::None) LoadMeshes();
}

// Changes the stored ids alone. The record keeps its mesh until the next LoadMeshes sees the
// different id or the component releases everything.
void MeshAttach::ClearRendererUseMeshData(const Runtime::Renderer* renderer) {
  for (MeshItem& item : meshs) {
    if (item.renderer.Get() != renderer) continue;
    item.guidStrId = 0;
    item.guidStrIdLod1 = -1;
  }
}

void MeshAttach::GetAttachABNames(std::set<std::string>& names) const {
  std::string bundle, asset;
  for (const MeshItem& item : meshs)
    if (GuidBundle(item.guidStrId, bundle, asset)) names.insert(bundle);
}

// ---- fonts ----

void FontAttach::OnEnable() {
  if (FontAttachs::IsExistFont(fontType)) return;
  FontAttachs::TryLoadFont(fontType, gameObject() ? gameObject()->GetComponent<Runtime::UI::Text>() : nullptr);
}

bool FontAttachs::IsExistFont(FontAttach::FontType type) {
  return fontLoadStates[static_cast<int>(type)] == LoadState::Loaded;
}

void FontAttachs::TryLoadFont(FontAttach::FontType type, Runtime::UI::Text* text) {
  if (type != FontAttach::FontType::DefaultTTF) return;
  // Queued even when a download is already running, and at most once per text; the answer serves
  // the whole list.
  if (text && std::find(waitFontTextSet.begin(), waitFontTextSet.end(), text) == waitFontTextSet.end())
    waitFontTextSet.emplace_back(text);
  LoadDefaultFont();
}

void FontAttachs::LoadDefaultFont() {
  auto& state = fontLoadStates[static_cast<int>(FontAttach::FontType::DefaultTTF)];
  // One download at a time. A failed one sets the state back to None, so the next text that is
  // enabled tries again, and the texts already waiting stay queued.
  if (state != LoadState::None || !SystemInfos::GetIsAssetBundle()) return;
  state = LoadState::Loading;
  const int generation = generation_;
  WebGLLoadUtility::DownloadAssetBundle(
      kFontBundle,
      [generation](Runtime::AssetBundle* bundle, LoadResult) {
        auto& s = fontLoadStates[static_cast<int>(FontAttach::FontType::DefaultTTF)];
        // Started at generation 3 and answered at 4, the download belongs to the stopped game. It
        // gives its bundle back and leaves the state alone, which may already describe a newer
        // download.
        if (generation != generation_) {  // a restart came in between
          if (bundle) WebGLBundleCache::ReleaseAssetBundle(kFontBundle);
          return;
        }
        if (!bundle) {
          s = LoadState::None;
          return;
        }
        s = LoadState::Loaded;
        Runtime::Font* font = bundle->LoadAsset<Runtime::Font>(kFontAsset);
        if (font) {
          fontSet.emplace_back(font);
          Runtime::FontData::SetDefaultFont(font);
        }
        // Comes after LoadAsset, which needs the bundle; the font is kept in fontSet from then on.
        WebGLBundleCache::TryAssetBundleUnloadFalse(kFontBundle);
        for (auto& text : waitFontTextSet) {
          // A text may have been destroyed while it waited.
          if (!text) continue;
          text->SetFont(font);
          text->SetAllDirty();
        }
        waitFontTextSet.clear();
      },
      LoadPriority::High);
}

void FontAttachs::OnGameStop() {
  // Makes a download still under way count as outdated, so that its answer cannot fill the state
  // reset below.
  ++generation_;
  fontLoadStates = {LoadState::None, LoadState::None};
  // Must precede the clear, which drops the handles needed for unloading.
  for (auto& font : fontSet)
    if (font) Runtime::Resources::UnloadAsset(font.Get());
  fontSet.clear();
  waitFontTextSet.clear();
}

void RegisterRenderAttachComponents() {
  // The initialiser of a function-local static runs once, so repeated calls register nothing
  // twice.
  static const bool registered = [] {
    Runtime::AssetTypes::RegisterComponent<MaterialAttach>();
    Runtime::AssetTypes::RegisterComponent<MeshAttach>();
    Runtime::AssetTypes::RegisterComponent<FontAttach>();
    return true;
  }();
  (void)registered;
}

}  // namespace SrpEngine::WebGL
