/*
 * Finds what a camera can see and turns it into sorted draw lists queued on the render context. A
 * camera fills the culling parameters, Cull tests renderers and lights against them, and
 * DrawRenderers filters one cull's records by layer, queue and pass tag, then sorts them. One
 * static store holds the slots for results, lists and transient renderers, and its frame serial
 * tells which bounds and sightings are current. BeginFrame comes before a frame's culls because it
 * reuses the slots and advances the serial; EndFrame comes after them because it works out
 * visibility from that serial.
 */
#include "runtime/render/culling.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <memory>

#include "runtime/render/camera.h"
#include "runtime/scene/game_object.h"
#include "runtime/render/geometry_utility.h"
#include "runtime/log.h"
#include "runtime/render/draw_list.h"
#include "runtime/render/light.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/scene/transform.h"

namespace Runtime {

// A visible renderer as the cull found it, for the draw lists of the same
// frame. The pointer is not counted: a renderer destroyed this frame nulls
// its records (Culling::Forget), and BeginFrame clears every list.
struct VisibleRecord {
  Renderer* renderer;
  float distance;  // squared, from the origin, for the frame's box
  int layer;       // as of the cull; re-read when any layer changed since
};

// CullingResults is a handle onto one of these, so what it shows lasts until a later frame's cull
// takes the slot again.
struct CullingResults::Data {
  CullingParameters parameters;
  std::vector<VisibleRecord> renderers;
  std::uint64_t layerChanges = 0;  // GameObject::layerChangeCount() at the cull
  // Counted handles made on request only: the frame itself never needs them.
  mutable std::vector<Ref<Renderer>> handles;
  mutable bool handlesMade = false;
  std::vector<VisibleLight> lights;
  std::vector<VisibleReflectionProbe> probes;
  std::vector<int> lightIndexMap;
};

namespace {

// A draw's place in its list as two integers compared in turn: the high
// word holds sorting order, queue and distance bits, the low one instance
// id, slot and pass, each zero where the criteria leave it out.
struct SortKey {
  std::uint64_t high;
  std::uint64_t low;
  std::uint32_t index;  // into the unsorted items
};

// Storage reused frame after frame: results and draw lists are handed out
// from slots that the next frame overwrites, so a steady frame allocates
// nothing once the slots have grown to the frame's needs.
struct CullingStore {
  // Held by unique_ptr because results and lists are handed out by address, which must not change
  // when a further slot is added.
  std::vector<std::unique_ptr<CullingResults::Data>> results;
  std::size_t resultsUsed = 0;
  std::vector<std::unique_ptr<detail::DrawList>> lists;
  std::size_t listsUsed = 0;
  // Renderers carry stamps that are compared with this for equality, so advancing it expires the
  // old bounds and sightings at once, without a walk over the renderers.
  std::uint32_t frameSerial = 1;
  std::vector<Ref<Renderer>> transients;  // the DrawMesh pool
  std::size_t transientsUsed = 0;
  std::vector<Ref<Renderer>> changed;     // visibility changes of a frame
  // Entry 0 is the empty name, so real tags start at 1 and id 0 can stand for no tag.
  std::vector<std::string> tagNames{std::string()};
  // Counts layer changes of pooled renderers, which are written directly and so are not seen by
  // GameObject's counter.
  std::uint64_t transientLayerChanges = 0;
  std::vector<SortKey> keys;               // a draw list's sort, reused
  std::vector<detail::DrawItem> sorted;    // the list in key order, swapped in
};

CullingStore& Store() {
  static CullingStore store;
  return store;
}

// Changes to any renderer's layer so far: scene objects' and transients'.
std::uint64_t LayerChanges() { return GameObject::layerChangeCount() + Store().transientLayerChanges; }

const CullingParameters& EmptyParameters() {
  static const CullingParameters empty;
  return empty;
}

// The first pass whose "LightMode" tag (by the shader's pass tag ids) is `tag`, else -1.
int FindTaggedPass(std::span<const int> ids, ShaderTagId tag) {
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == tag.id) return static_cast<int>(i);
  return -1;
}

bool SphereTouches(std::span<const Plane> planes, Vector3 center, float radius) {
  for (const Plane& p : planes)
    if (p.GetDistanceToPoint(center) < -radius) return false;
  return true;
}

// The range test must come first, because shifting by a negative amount or by 32 and more is
// undefined. It also turns away the -1 that Cull uses for a renderer taking no part.
bool LayerIn(int layer, std::uint32_t mask) {
  return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

// The slower ordering for lists that PackKey cannot express. Both must rank items alike, including
// BackToFront winning when both distance criteria are set, or a list's order would depend on
// whether its values happened to fit.
bool Before(const detail::DrawItem& a, const detail::DrawItem& b, SortingCriteria criteria) {
  if (HasCriteria(criteria, SortingCriteria::SortingLayer) && a.sortingOrder != b.sortingOrder)
    return a.sortingOrder < b.sortingOrder;
  if (HasCriteria(criteria, SortingCriteria::RenderQueue) && a.queue != b.queue) return a.queue < b.queue;
  if (HasCriteria(criteria, SortingCriteria::BackToFront)) {
    if (a.distance != b.distance) return a.distance > b.distance;
  } else if (HasCriteria(criteria, SortingCriteria::QuantizedFrontToBack)) {
    if (a.distance != b.distance) return a.distance < b.distance;
  }
  if (a.id != b.id) return a.id < b.id;
  if (a.slot != b.slot) return a.slot < b.slot;
  return a.pass < b.pass;
}

// The packed key of `item`, or false when a value does not fit its field
// (the list then sorts with Before).
bool PackKey(const detail::DrawItem& item, SortingCriteria criteria, std::uint32_t index, SortKey& key) {
  // Queue, slot, pass and sorting order have 16 bits each in the key. The distance test is written
  // as a negation so that NaN fails along with negative values.
  if (item.queue < 0 || item.queue > 0xffff || item.slot < 0 || item.slot > 0xffff || item.pass < 0 ||
      item.pass > 0xffff || item.sortingOrder < -32768 || item.sortingOrder > 32767 || !(item.distance >= 0.0f))
    return false;
  std::uint64_t high = 0;
  // The offset moves the signed range to 0..65535 so that unsigned comparison keeps its order: -1
  // becomes 32767 and 0 becomes 32768. These top bits outrank the queue, which outranks the
  // distance.
  if (HasCriteria(criteria, SortingCriteria::SortingLayer))
    high |= static_cast<std::uint64_t>(item.sortingOrder + 32768) << 48;
  if (HasCriteria(criteria, SortingCriteria::RenderQueue)) high |= static_cast<std::uint64_t>(item.queue) << 32;
  // Non-negative floats order as their bit patterns; +0 is the only zero here.
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(item.distance + 0.0f);
  // Inverting the bits reverses the order. 1.0 is 0x3f800000 and 4.0 is 0x40800000; inverted they
  // are 0xc07fffff and 0xbf7fffff, so the farther item sorts first. The inversion stays within 32
  // bits and leaves the queue above it alone.
  if (HasCriteria(criteria, SortingCriteria::BackToFront)) high |= ~bits;
  else if (HasCriteria(criteria, SortingCriteria::QuantizedFrontToBack)) high |= bits;
  // Flipping the top bit lets signed ids compare as unsigned: -1 becomes 0x7fffffff and 1 becomes
  // 0x80000001.
  const std::uint32_t id = static_cast<std::uint32_t>(item.id) ^ 0x80000000u;
  key = {high,
         static_cast<std::uint64_t>(id) << 32 | static_cast<std::uint64_t>(item.slot) << 16 |
             static_cast<std::uint64_t>(item.pass),
         index};
  return true;
}

}  // namespace

// The stored pointer is compared but not dereferenced, so this can be asked after the renderer is
// gone: the result is null unless the registry still has that same object under the id.
Renderer* detail::DrawItem::liveRenderer() const {
  return ObjectRegistry::Find(id) == renderer ? renderer : nullptr;
}

// ---- results -------------------------------------------------------------

std::span<const Ref<Renderer>> CullingResults::visibleRenderers() const {
  if (!data_) return {};
  // Built on the first request after a cull and kept until the slot is culled into again. A
  // renderer forgotten before that request gives a null entry, so the positions still match the
  // records.
  if (!data_->handlesMade) {
    data_->handles.clear();
    for (const VisibleRecord& v : data_->renderers) data_->handles.emplace_back(v.renderer);
    data_->handlesMade = true;
  }
  return data_->handles;
}

std::span<const VisibleLight> CullingResults::visibleLights() const {
  return data_ ? std::span<const VisibleLight>(data_->lights) : std::span<const VisibleLight>();
}

std::span<const VisibleReflectionProbe> CullingResults::visibleReflectionProbes() const {
  return data_ ? std::span<const VisibleReflectionProbe>(data_->probes) : std::span<const VisibleReflectionProbe>();
}

std::span<const int> CullingResults::GetLightIndexMap() const {
  return data_ ? std::span<const int>(data_->lightIndexMap) : std::span<const int>();
}

// Const because it writes through the handle into the shared data. The map must have one entry per
// visible light: with three lights, two entries are refused and the old map stays. An empty handle
// refuses even an empty map.
void CullingResults::SetLightIndexMap(std::span<const int> map) const {
  const std::size_t expected = data_ ? data_->lights.size() : 0;
  if (!data_ || map.size() != expected) {
    Debug::LogError(fmt::format("[CullingResults] SetLightIndexMap refused: {} entries for {} visible lights",
                                map.size(), expected));
    return;
  }
  std::copy(map.begin(), map.end(), data_->lightIndexMap.begin());
}

const CullingParameters& CullingResults::parameters() const {
  return data_ ? data_->parameters : EmptyParameters();
}

// ---- settings ------------------------------------------------------------

ShaderTagId::ShaderTagId(std::string_view name) {
  if (name.empty()) return;
  std::vector<std::string>& names = Store().tagNames;
  // Interns the name: a known one gets its earlier id, a new one the next free id. The search
  // skips entry 0, which is reserved for the empty name.
  for (std::size_t i = 1; i < names.size(); ++i)
    if (names[i] == name) {
      id = static_cast<int>(i);
      return;
    }
  names.emplace_back(name);
  id = static_cast<int>(names.size()) - 1;
}

// An id outside the table gives the empty name. The reference lasts until a new tag makes the name
// table grow.
const std::string& ShaderTagId::name() const {
  const std::vector<std::string>& names = Store().tagNames;
  return id > 0 && id < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(id)] : names[0];
}

// The pass count reaches up to the highest index set, so setting index 2 on settings with one pass
// gives three. DrawRenderers skips a gap whose tag id is 0. An index out of range is ignored.
void DrawingSettings::SetShaderPassName(int index, ShaderTagId tag) {
  if (index < 0 || index >= maxShaderPasses) return;
  passes_[static_cast<std::size_t>(index)] = tag;
  passCount_ = std::max(passCount_, index + 1);
}

ShaderTagId DrawingSettings::GetShaderPassName(int index) const {
  return index >= 0 && index < maxShaderPasses ? passes_[static_cast<std::size_t>(index)] : ShaderTagId();
}

// ---- camera --------------------------------------------------------------

Matrix4x4 Camera::cullingMatrix() const {
  // Replaces the matrix for culling alone; the screen and world point conversions go on using the
  // projection and view.
  if (customCullingMatrix_) return *customCullingMatrix_;
  return projectionMatrix() * worldToCameraMatrix();
}

bool Camera::TryGetCullingParameters(CullingParameters& parameters) const {
  // On false the caller's parameters are left untouched, so they must not be used without checking
  // the result.
  if (!isActiveAndEnabled() || pixelWidth() <= 0 || pixelHeight() <= 0) return false;
  parameters = CullingParameters{};
  parameters.cullingMatrix = cullingMatrix();
  GeometryUtility::CalculateFrustumPlanes(parameters.cullingMatrix, parameters.planes);
  parameters.cullingPlaneCount = CullingParameters::kMaxPlanes;
  parameters.isOrthographic = orthographic();
  parameters.cullingMask = static_cast<std::uint32_t>(cullingMask());
  const Transform* t = transform();
  // Distances are measured from the transform even when a custom matrix shaped the planes above.
  parameters.origin = t ? t->position() : Vector3(0.0f);
  parameters.cullingOptions =
      CullingOptions::NeedsLighting | CullingOptions::NeedsReflectionProbes | CullingOptions::ShadowCasters;
  if (useOcclusionCulling()) parameters.cullingOptions = parameters.cullingOptions | CullingOptions::OcclusionCull;
  return true;
}

// ---- the render context's culling and draw lists -------------------------

CullingResults RenderContext::Cull(const CullingParameters& parameters) {
  CullingStore& store = Store();
  if (store.resultsUsed == store.results.size()) store.results.push_back(std::make_unique<CullingResults::Data>());
  // Each cull of a frame takes its own slot, so the results of several cameras can be held side by
  // side. The slot still has its former contents, hence the field-by-field reset below.
  CullingResults::Data& data = *store.results[store.resultsUsed++];
  data.parameters = parameters;
  data.renderers.clear();
  data.handles.clear();
  data.handlesMade = false;
  data.layerChanges = LayerChanges();
  data.lights.clear();
  data.probes.clear();
  data.lightIndexMap.clear();

  // The count comes from the caller's parameters, so it is kept within the plane array before the
  // span is made.
  const int planeCount = std::clamp(parameters.cullingPlaneCount, 0, CullingParameters::kMaxPlanes);
  const std::span<const Plane> planes(parameters.planes.data(), static_cast<std::size_t>(planeCount));
  // The layer a renderer culls on, or -1 when it takes no part in culling
  // (a transient renderer always does, on its own layer).
  const auto cullLayer = [](const Renderer& r) {
    if (r.transientLayer_ >= 0) return r.transientLayer_;
    if (r.IsDestroyPending() || !r.enabled()) return -1;
    const GameObject* go = r.gameObject();
    return go && go->activeInHierarchy() ? go->layer() : -1;
  };
  const Vector3 origin = parameters.origin;
  for (Renderer* r : Renderer::allRenderers()) {
    const int layer = cullLayer(*r);
    if (!LayerIn(layer, parameters.cullingMask)) continue;
    const Bounds& box = Culling::FrameBounds(*r);
    if (!GeometryUtility::TestPlanesAABB(planes, box)) continue;
    // The squared distance orders the same as the true one and needs no root: a centre offset by
    // (3, 0, 4) is stored as 25.
    const Vector3 d = box.center - origin;
    data.renderers.push_back({r, glm::dot(d, d), layer});
    // Forget and EndFrame read this stamp to tell whether some cull of the frame found the
    // renderer.
    r->seenInFrame_ = store.frameSerial;
  }

  if (HasOption(parameters.cullingOptions, CullingOptions::NeedsLighting)) {
    for (Light* light : Light::allLights()) {
      if (light->IsDestroyPending() || !light->isActiveAndEnabled()) continue;
      const Transform* t = light->transform();
      const Matrix4x4 placement = t ? t->localToWorldMatrix() : Matrix4x4(1.0f);
      // A directional light is kept whatever its position. Other types are tested by a sphere of
      // their range, so a spot light pointing away from the view can still be listed.
      if (light->type() != LightType::Directional &&
          !SphereTouches(planes, Vector3(placement[3]), std::max(light->range(), 0.0f)))
        continue;
      VisibleLight& v = data.lights.emplace_back();
      v.lightType = light->type();
      v.finalColor = light->finalColor();
      v.localToWorldMatrix = placement;
      v.range = light->range();
      v.spotAngle = light->spotAngle();
      v.light = light;
    }
  }
  // Starts as the identity, 0, 1, 2 for three lights. It also gives the map the size that
  // SetLightIndexMap copies into.
  for (std::size_t i = 0; i < data.lights.size(); ++i) data.lightIndexMap.push_back(static_cast<int>(i));

  RenderDevice::RecordCull(static_cast<int>(data.renderers.size()), static_cast<int>(data.lights.size()));
  return CullingResults(&data);
}

void RenderContext::DrawRenderers(const CullingResults& results, const DrawingSettings& drawing,
                                  const FilteringSettings& filtering, std::string_view name) {
  CullingStore& store = Store();
  if (store.listsUsed == store.lists.size()) store.lists.push_back(std::make_unique<detail::DrawList>());
  // The queued command carries this number, not the list, and FindDrawList turns it back. The
  // queue therefore has to be executed before BeginFrame or Reset takes the slots back.
  const int slot = static_cast<int>(store.listsUsed);
  detail::DrawList& list = *store.lists[store.listsUsed++];
  if (!name.empty()) list.name.assign(name);
  else if (!lastBuffer_.empty()) list.name.assign(lastBuffer_);
  else list.name.assign("DrawRenderers");
  list.range = filtering.renderQueueRange;
  list.criteria = drawing.sortingSettings.criteria;
  list.layerMask = filtering.layerMask;
  list.renderingLayerMask = filtering.renderingLayerMask;
  list.overrideMaterial = drawing.overrideMaterial;
  list.overridePass = drawing.overrideMaterialPassIndex;
  list.items.clear();

  const Vector3 origin = results.parameters().origin;
  Material* override = drawing.overrideMaterial;
  const CullingResults::Data* data = results.data_;
  const std::span<const VisibleRecord> visible =
      data ? std::span<const VisibleRecord>(data->renderers) : std::span<const VisibleRecord>();
  // While no layer has changed since the cull, the recorded layers hold and the renderers need not
  // be asked again. One change anywhere makes this list re-read them all.
  const bool layersAsCulled = data && data->layerChanges == LayerChanges();
  const std::uint32_t serial = store.frameSerial;
  for (const VisibleRecord& v : visible) {
    Renderer* r = v.renderer;
    if (!r || r->forceRenderingOff()) continue;
    if (!LayerIn(layersAsCulled ? v.layer : r->layer(), static_cast<std::uint32_t>(filtering.layerMask))) continue;
    if ((r->renderingLayerMask() & filtering.renderingLayerMask) == 0) continue;
    float distance = v.distance;
    // Only the distance is refreshed: the renderer stays in the list even if its new bounds have
    // left the planes.
    if (r->boundsFrame_ != serial) {  // its bounds were set since the cull
      const Vector3 d = Culling::FrameBounds(*r).center - origin;
      distance = glm::dot(d, d);
    }
    const int slots = r->materialCount();
    for (int s = 0; s < slots; ++s) {
      Material* material = r->materials_[static_cast<std::size_t>(s)].Get();
      Shader* shader = material ? material->shader() : nullptr;
      if (!shader) continue;
      // Queue filtering and sorting use the slot's own material, even when an override material
      // will be drawn in its place.
      const int queue = material->renderQueue();
      if (!filtering.renderQueueRange.Contains(queue)) continue;
      const std::span<const int> tagIds = shader->passLightModeIds();
      // A slot adds one item for each requested tag its shader has, so a shader matching two tags
      // is drawn twice. With an override the first match ends the loop.
      for (int p = 0; p < drawing.passCount(); ++p) {
        const ShaderTagId tag = drawing.GetShaderPassName(p);
        if (tag.id == 0) continue;
        const int pass = FindTaggedPass(tagIds, tag);
        if (pass < 0) continue;
        detail::DrawItem& item = list.items.emplace_back();
        item.renderer = r;
        item.slot = s;
        item.tag = tag;
        item.queue = queue;
        item.sortingOrder = r->sortingOrder();
        item.distance = distance;
        item.id = r->GetInstanceID();
        if (override) {
          item.material = override;
          item.pass = drawing.overrideMaterialPassIndex;
          break;  // the override draws once per slot, whichever tag matched
        }
        item.material = material;
        item.pass = pass;
      }
    }
  }
  // Sort packed keys, then move the items into their order once.
  const SortingCriteria criteria = list.criteria;
  std::vector<SortKey>& keys = store.keys;
  keys.resize(list.items.size());
  // One item that does not fit sends the whole list to Before, since packed and unpacked items
  // cannot be compared with each other.
  bool packed = true;
  for (std::size_t i = 0; i < list.items.size() && packed; ++i)
    packed = PackKey(list.items[i], criteria, static_cast<std::uint32_t>(i), keys[i]);
  if (packed) {
    // std::sort does not keep equal items in order, which is why the keys end in id, slot and
    // pass: they make the order repeatable from frame to frame.
    std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
      return a.high != b.high ? a.high < b.high : a.low < b.low;
    });
  } else {
    // Packing stopped at the first misfit, so the later keys still hold indices from an earlier
    // list and are all written afresh.
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i].index = static_cast<std::uint32_t>(i);
    std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
      return Before(list.items[a.index], list.items[b.index], criteria);
    });
  }
  std::vector<detail::DrawItem>& sorted = store.sorted;
  sorted.clear();
  for (const SortKey& k : keys) sorted.push_back(std::move(list.items[k.index]));
  // Moved back rather than swapped, so each list keeps the storage it grew.
  std::move(sorted.begin(), sorted.end(), list.items.begin());
  sorted.clear();

  Queued& q = Push();
  q.command.Reset(RenderCommand::Kind::DrawRenderers);
  q.command.propertyId = slot;
  q.buffer.assign(list.name);
}

// Gives null for a slot not taken this frame, even though its old list is still in storage.
const detail::DrawList* detail::FindDrawList(int slot) {
  const CullingStore& store = Store();
  return slot >= 0 && static_cast<std::size_t>(slot) < store.listsUsed ? store.lists[static_cast<std::size_t>(slot)].get()
                                                                         : nullptr;
}

// ---- transient renderers and visibility ----------------------------------

void Graphics::DrawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int layer, int subMeshIndex,
                        bool castShadows, bool receiveShadows) {
  if (!mesh || layer < 0 || layer >= 32) return;
  // The index is checked against the count only when the mesh reports submeshes; with a count of
  // zero, an index of 0 or more is accepted.
  if (subMeshIndex < 0 || (mesh->subMeshCount() > 0 && subMeshIndex >= mesh->subMeshCount())) return;
  CullingStore& store = Store();
  // Pooled renderers may have been destroyed since. Once their empty handles are gone the used
  // count is cut to fit: with three used of three and one lost, it becomes two of two and a new
  // renderer is made.
  std::erase_if(store.transients, [](const Ref<Renderer>& r) { return !r; });
  store.transientsUsed = std::min(store.transientsUsed, store.transients.size());
  if (store.transientsUsed == store.transients.size()) {
    auto* made = New<MeshRenderer>();
    made->SetName("DrawMesh");
    store.transients.emplace_back(made);
  }
  Renderer* r = store.transients[store.transientsUsed++].Get();
  // A layer of 0 or more is what makes Cull accept this renderer; EndFrame puts it back to -1.
  r->transientLayer_ = layer;
  ++store.transientLayerChanges;
  r->SetSharedMaterial(material);
  r->SetShadowCastingMode(castShadows ? ShadowCastingMode::On : ShadowCastingMode::Off);
  r->SetReceiveShadows(receiveShadows);
  r->SetBounds(detail::TransformBounds(mesh->bounds(), matrix));
}

// Reads the renderer's bounds once per serial and caches them on it, so several culls and draw
// lists of a frame share one computation.
const Bounds& Culling::FrameBounds(Renderer& r) {
  const std::uint32_t serial = Store().frameSerial;
  if (r.boundsFrame_ != serial) {
    r.frameBounds_ = r.bounds();
    r.boundsFrame_ = serial;
  }
  return r.frameBounds_;
}

// To be called while the renderer still exists, as it reads its stamp. Several culls may have
// recorded it, so every result in use is searched. Records are nulled, not erased, and their
// readers skip or pass on the null.
void Culling::Forget(Renderer& renderer) {
  CullingStore& store = Store();
  if (renderer.seenInFrame_ != store.frameSerial) return;  // in no result of this frame
  for (std::size_t i = 0; i < store.resultsUsed; ++i)
    for (VisibleRecord& v : store.results[i]->renderers)
      if (v.renderer == &renderer) v.renderer = nullptr;
}

void Culling::BeginFrame() {
  CullingStore& store = Store();
  // Has to happen as the serial advances: Forget returns early for a renderer last seen under an
  // older serial, so a record left here could outlive its renderer.
  for (auto& data : store.results) data->renderers.clear();
  store.resultsUsed = 0;
  store.listsUsed = 0;
  ++store.frameSerial;
}

void Culling::EndFrame() {
  CullingStore& store = Store();
  // Changes are gathered as handles first, so SetVisible runs outside the walk over allRenderers,
  // and a renderer destroyed by an earlier call is skipped.
  store.changed.clear();
  for (Renderer* r : Renderer::allRenderers()) {
    const bool seen = r->seenInFrame_ == store.frameSerial;
    if (seen != r->isVisible_) store.changed.emplace_back(r);
  }
  for (Ref<Renderer>& ref : store.changed)
    if (Renderer* r = ref.Get()) r->SetVisible(r->seenInFrame_ == store.frameSerial);
  store.changed.clear();
  // Retired renderers stay in the pool for the next DrawMesh. Without a layer of their own, Cull
  // puts them through the ordinary enabled and game object tests.
  for (std::size_t i = 0; i < store.transientsUsed && i < store.transients.size(); ++i)
    if (Renderer* r = store.transients[i].Get()) r->transientLayer_ = -1;
  ++store.transientLayerChanges;
  store.transientsUsed = 0;
}

// Empties the slots but keeps their storage. The serial and the tag names stay as they are, so
// ShaderTagIds already made still mean the same names. Unlike EndFrame, it retires the whole
// transient pool and reports no visibility changes.
void Culling::Reset() {
  CullingStore& store = Store();
  store.resultsUsed = store.listsUsed = 0;
  for (auto& data : store.results) data->renderers.clear();
  for (auto& list : store.lists) list->items.clear();
  store.transientsUsed = 0;
  for (Ref<Renderer>& r : store.transients) if (r) r->transientLayer_ = -1;
  ++store.transientLayerChanges;
}

}  // namespace Runtime
