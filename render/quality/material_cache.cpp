/*
 * Hands out one material clone per origin, render queue and keyword set, and finds it again
 * through a hash of the three. Keywords travel as a 32-bit mask and become shader keyword names
 * when a clone is made. Entries are weak, so a lookup may meet a dead clone and replace it.
 */
#include "render/quality/material_cache.h"

#include <array>

namespace Vantor {

namespace {
std::array<std::string, ShaderKeywords::MaxKeywordCount>& KeywordNames() {
  // Allocated once and not destroyed, so names stay readable during static destruction.
  static auto* names = new std::array<std::string, ShaderKeywords::MaxKeywordCount>();
  return *names;
}
}  // namespace

void ShaderKeywords::SetKeywordName(int keyword, const std::string& name) { KeywordNames()[keyword & 31] = name; }

const std::string& ShaderKeywords::GetKeywordName(int keyword) { return KeywordNames()[keyword & 31]; }

bool ShaderKeywords::KeyworkdEnumerator::MoveNext() {
  while (++index_ < MaxKeywordCount)
    if (keywords_ & (1u << index_)) return true;
  index_ = MaxKeywordCount;
  return false;
}

// Id 1, queue 2000, mask 3: 397 ^ 2000 = 1629, times 397 = 646713, ^ 3 = 646714. Unsigned
// arithmetic makes the wrap well defined.
std::int32_t RendererMaterialCache::CacheKeyComparer::Hash(const CacheKey& key) {
  std::uint32_t h = static_cast<std::uint32_t>(key.MaterialID) * 397u;
  h ^= static_cast<std::uint32_t>(key.RenderQueue);
  h = h * 397u;
  h ^= static_cast<std::uint32_t>(key.Keywords.keywords);
  return static_cast<std::int32_t>(h);
}

Runtime::Material* RendererMaterialCache::GetMaterial(Runtime::Material* origin, int renderQueue,
                                                      ShaderKeywords keywords) {
  if (!origin) return nullptr;
  const CacheKey key{origin->GetInstanceID(), renderQueue, keywords};
  auto it = cache_.find(key);
  if (it != cache_.end()) {
    // A live clone is returned as it is; later changes to the origin are not copied into it.
    if (Runtime::Material* alive = it->second.Get()) return alive;
    cache_.erase(it);
  }
  Runtime::Material* clone = CreateMaterial(origin, renderQueue, keywords);
  cache_[key] = clone;
  // Keys asked for once never come back to find their dead clone: sweep
  // whenever the cache has doubled since the last sweep.
  if (cache_.size() >= 2 * std::max<std::size_t>(sweptAtSize_, 8)) SweepDeadEntries();
  return clone;
}

void RendererMaterialCache::SweepDeadEntries() {
  std::erase_if(cache_, [](const auto& entry) { return entry.second.Get() == nullptr; });
  sweptAtSize_ = cache_.size();
}

Runtime::Material* RendererMaterialCache::CreateMaterial(const Runtime::Material* origin, int renderQueue,
                                                         ShaderKeywords keywords) {
  auto* clone = static_cast<Runtime::Material*>(Runtime::CloneAsset(origin));
  clone->SetHideFlags(clone->hideFlags() | Runtime::HideFlags::DontSave);
  // -1 keeps the queue the clone took over from its origin.
  if (renderQueue != -1) clone->SetRenderQueue(renderQueue);
  auto e = keywords.GetEnumerator();
  while (e.MoveNext()) clone->EnableKeyword(ShaderKeywords::GetKeywordName(e.Current()));
  return clone;
}

}  // namespace Vantor
