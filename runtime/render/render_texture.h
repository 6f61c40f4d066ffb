// Render textures, their descriptors and the engine's temporary pool.
//
// Nothing is rasterised: a render texture is a descriptor plus a "created"
// flag. Creation checks the format against the device profile
// (SystemInfo::SupportsRenderTextureFormat), so a pipeline whose format
// fallback misses a supported format fails loudly rather than silently.
// Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/profiler_recorder.h"
#include "runtime/render/texture.h"

namespace Runtime {

// The engine's render-texture format numbers.
enum class RenderTextureFormat : int {
  ARGB32 = 0,
  Depth = 1,
  ARGBHalf = 2,
  Shadowmap = 3,
  RGB565 = 4,
  ARGB4444 = 5,
  ARGB1555 = 6,
  Default = 7,
  ARGB2101010 = 8,
  DefaultHDR = 9,
  ARGB64 = 10,
  ARGBFloat = 11,
  RGFloat = 12,
  RGHalf = 13,
  RFloat = 14,
  RHalf = 15,
  R8 = 16,
  ARGBInt = 17,
  RGInt = 18,
  RInt = 19,
  BGRA32 = 20,
  RGB111110Float = 22,
  RG32 = 23,
  RGBAUShort = 24,
  RG16 = 25,
};

// "ARGBHalf"; "" for a number that is not a format.
const char* RenderTextureFormatName(RenderTextureFormat format);
bool IsRenderTextureFormatId(int id);

enum class TextureDimension : int { Tex2D = 2, Tex3D = 3, Cube = 4, Tex2DArray = 5 };

struct RenderTextureDesc {
  int width = 0;
  int height = 0;
  RenderTextureFormat colorFormat = RenderTextureFormat::Default;
  int depthBufferBits = 0;
  int msaaSamples = 1;
  TextureDimension dimension = TextureDimension::Tex2D;
  int volumeDepth = 1;
  bool useMipMap = false;
  bool autoGenerateMips = false;
  bool enableRandomWrite = false;
  bool useDynamicScale = false;

  bool operator==(const RenderTextureDesc&) const = default;
};

// "1334x768 Default d24" plus " rw", " mips" and " msaa<n>" when set.
std::string DescribeRenderTexture(const RenderTextureDesc& desc);

class RenderTexture : public Texture {
  RUNTIME_OBJECT(RenderTexture, Texture)
 public:
  // Largest width or height accepted at creation.
  static constexpr int kMaxSize = 16384;
  // A pooled temporary unused for this many frames is destroyed.
  static constexpr int kUnusedTemporaryFrames = 15;

  explicit RenderTexture(const RenderTextureDesc& desc, std::string name = {});
  RenderTexture(const RenderTexture& other);

  const RenderTextureDesc& descriptor() const { return desc_; }
  RenderTextureFormat format() const { return desc_.colorFormat; }
  int depth() const { return desc_.depthBufferBits; }
  bool enableRandomWrite() const { return desc_.enableRandomWrite; }

  // Makes the device side. Refused with an error line (and false) for a
  // size outside 1..kMaxSize, a format the device cannot render to, or
  // random write on a format that does not allow it.
  bool Create();
  bool IsCreated() const { return created_; }
  // Drops the device side; the object stays.
  void Release() { created_ = false; }

  // A created texture from the pool: the newest released one with an equal
  // descriptor, else a new one. Null (after Create's error line) when the
  // device refuses the descriptor. `owner` names the taker in LeakReport.
  static RenderTexture* GetTemporary(const RenderTextureDesc& desc, std::string_view owner = {});
  static RenderTexture* GetTemporary(int width, int height, int depthBufferBits = 0,
                                     RenderTextureFormat format = RenderTextureFormat::Default);
  // Back to the pool. Null is ignored; a texture that is not lent (never
  // was, or already given back) is refused with an error line.
  static void ReleaseTemporary(RenderTexture* texture);
  static bool IsLentTemporary(const RenderTexture* texture);
  // Given back and not lent again: nobody may draw into or read it.
  static bool IsPooledTemporary(const RenderTexture* texture);
  // Destroys the pool entries released kUnusedTemporaryFrames or more
  // frames before `frame`. The frame driver calls it once per frame.
  static void CollectUnusedTemporaries(int frame);

 protected:
  void OnObjectDestroy() override;

 private:
  RenderTextureDesc desc_;
  bool created_ = false;
};

}  // namespace Runtime
