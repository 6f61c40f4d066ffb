// Material variants per (source material, render queue, keyword set): one
// clone per combination, shared by every caller and held weakly, so that a
// clone nobody uses any more goes and is made again on the next request.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/singleton.h"
#include "runtime/render/material.h"

namespace Vantor {

class ShaderKeywords {
 public:
  static constexpr std::int32_t MaxKeywordCount = 32;

  static void SetKeywordName(int keyword, const std::string& name);
  static const std::string& GetKeywordName(int keyword);

  void SetKeyword(int keyword) { keywords |= Bit(keyword); }
  void UnsetKeyword(int keyword) { keywords &= ~Bit(keyword); }
  void ToggleKeyword(int keyword) { keywords ^= Bit(keyword); }
  bool HasKeyword(int keyword) const { return (keywords & Bit(keyword)) != 0; }
  void Merge(ShaderKeywords other) { keywords |= other.keywords; }
  bool IsEmpty() const { return keywords == 0; }
  bool Equals(ShaderKeywords other) const { return keywords == other.keywords; }
  std::int32_t GetHashCode() const { return keywords; }
  bool operator==(const ShaderKeywords& other) const = default;

  // The indices of the set bits, ascending.
  class KeyworkdEnumerator {
   public:
    explicit KeyworkdEnumerator(std::int32_t keywords) : keywords_(static_cast<std::uint32_t>(keywords)) {}
    bool MoveNext();
    int Current() const { return index_; }
    void Reset() { index_ = -1; }

   private:
    std::uint32_t keywords_;
    int index_ = -1;
  };
  KeyworkdEnumerator GetEnumerator() const { return KeyworkdEnumerator(keywords); }

  std::int32_t keywords = 0;

 private:
  static std::int32_t Bit(int keyword) {
    return static_cast<std::int32_t>(std::uint32_t{1} << (static_cast<unsigned>(keyword) & 31u));
  }
};

class RendererMaterialCache : public Singleton<RendererMaterialCache> {
 public:
  struct CacheKey {
    std::int32_t MaterialID = 0;
    std::int32_t RenderQueue = -1;
    ShaderKeywords Keywords;
    bool operator==(const CacheKey& other) const = default;
  };
  struct CacheKeyComparer {
    // ((id * 397) ^ queue) * 397 ^ keywords, wrapping in 32 bits.
    std::size_t operator()(const CacheKey& key) const { return static_cast<std::uint32_t>(Hash(key)); }
    static std::int32_t Hash(const CacheKey& key);
  };

  Runtime::Material* GetMaterial(Runtime::Material* origin, int renderQueue, ShaderKeywords keywords);
  static Runtime::Material* CreateMaterial(const Runtime::Material* origin, int renderQueue, ShaderKeywords keywords);

  int cacheSize() const { return static_cast<int>(cache_.size()); }
  // Drops the entries whose clone is gone.
  void SweepDeadEntries();

 private:
  friend class Singleton<RendererMaterialCache>;
  RendererMaterialCache() = default;
  std::unordered_map<CacheKey, Runtime::Ref<Runtime::Material>, CacheKeyComparer> cache_;
  std::size_t sweptAtSize_ = 0;
};

}  // namespace Vantor
