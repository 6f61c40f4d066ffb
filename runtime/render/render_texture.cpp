/*
 * Tracks render textures and lends temporaries from one process-wide pool. GetTemporary moves a
 * matching entry from the pooled list to the lent list or creates a texture, ReleaseTemporary
 * moves it back stamped with the current frame, and CollectUnusedTemporaries destroys entries left
 * unused too long. The RenderStats queries read the same lists, dropping entries whose texture has
 * since been destroyed.
 */
#include "runtime/render/render_texture.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "runtime/clock.h"
#include "runtime/log.h"
#include "runtime/render/system_info.h"

namespace Runtime {

namespace {

struct Lent {
  Ref<RenderTexture> texture;
  const std::string* owner;  // interned: a texture taken every frame builds no string
};

// Set nodes never move and names are never removed, so the returned pointer stays valid while
// others are added. The transparent comparator looks up a string_view without building a string;
// only a new name allocates.
const std::string* InternOwner(std::string_view owner) {
  static std::set<std::string, std::less<>> owners;
  auto it = owners.find(owner);
  if (it == owners.end()) it = owners.emplace(owner).first;
  return &*it;
}
struct Pooled {
  Ref<RenderTexture> texture;
  int releasedFrame;
};

struct TemporaryPool {
  std::vector<Lent> lent;      // in lending order
  std::vector<Pooled> pooled;  // newest at the back
  // Counts RenderTexture objects, temporary or not: both constructors raise it and OnObjectDestroy
  // lowers it.
  int live = 0;
};

TemporaryPool& Pool() {
  static TemporaryPool pool;
  return pool;
}

template <class Entries>
void DropDead(Entries& entries) {
  std::erase_if(entries, [](const auto& e) { return !e.texture; });
}

std::string Label(const RenderTexture& texture) {
  return texture.name().empty() ? Format("#{0}", texture.GetInstanceID()) : texture.name();
}

}  // namespace

// The switch has no default, so a number without an enumerator, such as 21, reaches the empty
// string that IsRenderTextureFormatId tests for.
const char* RenderTextureFormatName(RenderTextureFormat format) {
  switch (format) {
#define RT_FORMAT_NAME(n) \
  case RenderTextureFormat::n: return #n;
    RT_FORMAT_NAME(ARGB32) RT_FORMAT_NAME(Depth) RT_FORMAT_NAME(ARGBHalf) RT_FORMAT_NAME(Shadowmap)
    RT_FORMAT_NAME(RGB565) RT_FORMAT_NAME(ARGB4444) RT_FORMAT_NAME(ARGB1555) RT_FORMAT_NAME(Default)
    RT_FORMAT_NAME(ARGB2101010) RT_FORMAT_NAME(DefaultHDR) RT_FORMAT_NAME(ARGB64) RT_FORMAT_NAME(ARGBFloat)
    RT_FORMAT_NAME(RGFloat) RT_FORMAT_NAME(RGHalf) RT_FORMAT_NAME(RFloat) RT_FORMAT_NAME(RHalf) RT_FORMAT_NAME(R8)
    RT_FORMAT_NAME(ARGBInt) RT_FORMAT_NAME(RGInt) RT_FORMAT_NAME(RInt) RT_FORMAT_NAME(BGRA32)
    RT_FORMAT_NAME(RGB111110Float) RT_FORMAT_NAME(RG32) RT_FORMAT_NAME(RGBAUShort) RT_FORMAT_NAME(RG16)
#undef RT_FORMAT_NAME
  }
  return "";
}

bool IsRenderTextureFormatId(int id) {
  return *RenderTextureFormatName(static_cast<RenderTextureFormat>(id)) != '\0';
}

std::string DescribeRenderTexture(const RenderTextureDesc& d) {
  std::string text = Format("{0}x{1} {2} d{3}", d.width, d.height, RenderTextureFormatName(d.colorFormat),
                            d.depthBufferBits);
  if (d.enableRandomWrite) text += " rw";
  if (d.useMipMap) text += " mips";
  if (d.msaaSamples > 1) text += Format(" msaa{0}", d.msaaSamples);
  return text;
}

RenderTexture::RenderTexture(const RenderTextureDesc& desc, std::string name)
    : Texture(std::move(name)), desc_(desc) {
  width_ = desc.width;
  height_ = desc.height;
  ++Pool().live;
}

// created_ is not copied, so a copy starts without a device side and needs its own Create.
RenderTexture::RenderTexture(const RenderTexture& other) : Texture(other), desc_(other.desc_) {
  ++Pool().live;
}

// Size is checked first, then format, then random write; the first failure is logged and leaves
// created_ false.
bool RenderTexture::Create() {
  if (created_) return true;
  const int format = static_cast<int>(desc_.colorFormat);
  if (desc_.width < 1 || desc_.height < 1 || desc_.width > kMaxSize || desc_.height > kMaxSize) {
    Debug::LogError(Format("[RenderTexture] Create: size {0} x {1} is out of range ({2})", desc_.width,
                           desc_.height, Label(*this)));
    return false;
  }
  if (!SystemInfo::SupportsRenderTextureFormat(format)) {
    Debug::LogError(Format("[RenderTexture] Create: the device cannot render to {0} ({1})",
                           RenderTextureFormatName(desc_.colorFormat), Label(*this)));
    return false;
  }
  if (desc_.enableRandomWrite && !SystemInfo::SupportsRandomWriteOnRenderTextureFormat(format)) {
    Debug::LogError(Format("[RenderTexture] Create: the device cannot random-write {0} ({1})",
                           RenderTextureFormatName(desc_.colorFormat), Label(*this)));
    return false;
  }
  created_ = true;
  return true;
}

void RenderTexture::OnObjectDestroy() {
  TemporaryPool& pool = Pool();
  --pool.live;
  // Takes the texture out of whichever list holds it, so code that destroys textures must not be
  // iterating over these lists.
  std::erase_if(pool.lent, [this](const Lent& e) { return e.texture.Get() == this; });
  std::erase_if(pool.pooled, [this](const Pooled& e) { return e.texture.Get() == this; });
}

RenderTexture* RenderTexture::GetTemporary(const RenderTextureDesc& desc, std::string_view owner) {
  TemporaryPool& pool = Pool();
  DropDead(pool.pooled);
  for (auto it = pool.pooled.rbegin(); it != pool.pooled.rend(); ++it) {
    // The whole descriptor must match: a request for 4 samples does not reuse a single-sample
    // texture of the same size.
    if (it->texture->descriptor() != desc) continue;
    RenderTexture* texture = it->texture.Get();
    // A reverse iterator's base() is one element past what it points at, so stepping once first
    // erases the entry just matched. The rest keep their age order.
    pool.pooled.erase(std::next(it).base());
    pool.lent.push_back({texture, InternOwner(owner)});
    return texture;
  }
  auto* texture = New<RenderTexture>(desc);
  if (!texture->Create()) {
    // A refused texture reaches neither list, and destroying it takes it off the live count again.
    Object::DestroyImmediate(texture);
    return nullptr;
  }
  pool.lent.push_back({texture, InternOwner(owner)});
  return texture;
}

RenderTexture* RenderTexture::GetTemporary(int width, int height, int depthBufferBits, RenderTextureFormat format) {
  RenderTextureDesc desc;
  desc.width = width;
  desc.height = height;
  desc.depthBufferBits = depthBufferBits;
  desc.colorFormat = format;
  return GetTemporary(desc);
}

bool RenderTexture::IsLentTemporary(const RenderTexture* texture) {
  const auto& lent = Pool().lent;
  // The null test matters because a dead entry's Get() is also null and would match.
  return texture && std::any_of(lent.begin(), lent.end(), [&](const Lent& e) { return e.texture.Get() == texture; });
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
  if (!texture) return;
  TemporaryPool& pool = Pool();
  auto it = std::find_if(pool.lent.begin(), pool.lent.end(), [&](const Lent& e) { return e.texture.Get() == texture; });
  if (it == pool.lent.end()) {
    const bool pooled = std::any_of(pool.pooled.begin(), pool.pooled.end(),
                                    [&](const Pooled& e) { return e.texture.Get() == texture; });
    Debug::LogError(Format(pooled ? "[RenderTexture] ReleaseTemporary: {0} was already given back"
                                  : "[RenderTexture] ReleaseTemporary: {0} is not a lent temporary",
                           Label(*texture)));
    return;
  }
  pool.lent.erase(it);
  // Appending keeps the newest at the back, where GetTemporary starts its search, and the frame
  // stamp restarts the wait before collection.
  pool.pooled.push_back({texture, Time::frameCount()});
}

void RenderTexture::CollectUnusedTemporaries(int frame) {
  TemporaryPool& pool = Pool();
  DropDead(pool.pooled);
  // Gathered first and destroyed afterwards, since OnObjectDestroy erases from pool.pooled. With a
  // limit of 15, an entry released in frame 100 survives frame 114 and goes in frame 115.
  std::vector<RenderTexture*> expired;
  for (const Pooled& e : pool.pooled)
    if (frame - e.releasedFrame >= kUnusedTemporaryFrames) expired.push_back(e.texture.Get());
  for (RenderTexture* texture : expired) Object::DestroyImmediate(texture);
}

int RenderStats::liveTextures() {
  return Pool().live;
}

int RenderStats::lentTemporaries() {
  DropDead(Pool().lent);
  return static_cast<int>(Pool().lent.size());
}

int RenderStats::pooledTemporaries() {
  DropDead(Pool().pooled);
  return static_cast<int>(Pool().pooled.size());
}

std::vector<std::string> RenderStats::LeakReport() {
  // Dead entries must go first, as the loop dereferences each texture. An unnamed one with id 42
  // and no owner reads like "#42 512x512 Default d0 taken by ?".
  DropDead(Pool().lent);
  std::vector<std::string> lines;
  for (const Lent& e : Pool().lent)
    lines.push_back(Format("{0} {1} taken by {2}", Label(*e.texture), DescribeRenderTexture(e.texture->descriptor()),
                           e.owner->empty() ? std::string("?") : *e.owner));
  return lines;
}

}  // namespace Runtime
