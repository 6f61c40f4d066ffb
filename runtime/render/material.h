// Shaders and materials: what the loading code and the render features read
// and write. Nothing is compiled or drawn; every write to a material is
// recorded in order, so tests can say what changed and when. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/field_visitor.h"
#include "runtime/math.h"
#include "runtime/render/compute.h"
#include "runtime/render/texture.h"
#include "runtime/scene/object.h"

namespace Runtime {

struct ShaderTag {
  std::string key;
  std::string value;
  void VisitFields(FieldVisitor& v) {
    Visit(v, "key", key);
    Visit(v, "value", value);
  }
};

// A pass placeholder: a name and its tags ("LightMode").
struct ShaderPass {
  std::string name;
  std::vector<ShaderTag> tags;
  void VisitFields(FieldVisitor& v) {
    Visit(v, "name", name);
    Visit(v, "tags", tags);
  }
};

class Shader final : public Object {
  RUNTIME_OBJECT(Shader, Object)
 public:
  // The engine-wide shader LOD limit the pipeline sets every frame.
  static inline int globalMaximumLOD = 0x7fffffff;
  // Sets a global value on the device at once, outside any command buffer
  // (a GLOBAL record without a buffer name).
  static void SetGlobalVector(int nameId, const Vector4& value);
  static void SetGlobalFloat(int nameId, float value);
  static void SetGlobalFloat(std::string_view name, float value);
  explicit Shader(std::string name = {}) : Object(std::move(name)) {}
  Shader(const Shader&) = default;

  // The first live shader of that name, among those made so far (bundles
  // and tests alike); null when none.
  static Shader* Find(std::string_view name);

  int renderQueue() const { return renderQueue_; }
  void SetRenderQueue(int queue) { renderQueue_ = queue; }
  int passCount() const { return static_cast<int>(passes_.size()); }
  const std::vector<ShaderPass>& passes() const { return passes_; }
  void AddPass(ShaderPass pass) {
    passes_.push_back(std::move(pass));
    lightModeIds_.clear();
  }
  // The index of the pass of that name; -1 when there is none.
  int FindPass(std::string_view passName) const;
  // The ShaderTagId of each pass's "LightMode" tag ("SRPDefaultUnlit" when
  // it has none), made once: draw lists match passes by it.
  const std::vector<int>& passLightModeIds() const;
  // The tag's value on pass `pass`; "" for an unknown pass or tag.
  std::string FindPassTagValue(int pass, std::string_view tag) const;

  // Declared properties, by name and by their process-wide id.
  void AddProperty(std::string_view name);
  bool HasProperty(std::string_view name) const;
  bool HasProperty(int id) const;
  const std::vector<std::string>& properties() const { return properties_; }

  void VisitFields(FieldVisitor& v) override {
    Visit(v, "renderQueue", renderQueue_);
    Visit(v, "passes", passes_);
    Visit(v, "properties", properties_);
    lightModeIds_.clear();
  }

 private:
  int renderQueue_ = 2000;
  std::vector<ShaderPass> passes_;
  mutable std::vector<int> lightModeIds_;
  std::vector<std::string> properties_;
};

class Material final : public Object {
  RUNTIME_OBJECT(Material, Object)
 public:
  // One recorded change of a material.
  struct Write {
    enum class Kind : std::uint8_t {
      Texture,
      Float,
      Color,
      KeywordOn,
      KeywordOff,
      Keywords,     // the whole keyword list replaced
      RenderQueue,
      Shader,
      CopiedFrom,   // made as a copy of `name`, or CopyPropertiesFrom(`name`)
      Vector,
      Int,
      Matrix,
      Buffer,
    };
    Kind kind;
    std::string name;      // property, keyword, shader or source material
    Object* value = nullptr;  // the texture or buffer of the write (not owned; may be dead)
  };

  explicit Material(Shader* shader = nullptr) : shader_(shader) {}
  // A copy (CloneAsset) shares the shader and textures and copies the
  // values; its record starts with the copy.
  Material(const Material& other);

  Shader* shader() const { return shader_.Get(); }
  void SetShader(Shader* shader);
  // The material's own queue, or the shader's while it has none (-1).
  int renderQueue() const;
  void SetRenderQueue(int queue);

  // Texture properties by name or by id (ShaderPropertyIds); null when unset.
  void SetTexture(std::string_view name, Texture* texture);
  void SetTexture(int id, Texture* texture);
  Texture* GetTexture(std::string_view name) const;
  Texture* GetTexture(int id) const;
  // The "_MainTex" property.
  Texture* mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(Texture* texture) { SetTexture("_MainTex", texture); }
  // Names of the texture properties set so far, in first-set order.
  std::vector<std::string> GetTexturePropertyNames() const;

  void SetFloat(std::string_view name, float value);
  // 0 when unset.
  float GetFloat(std::string_view name) const;
  void SetColor(std::string_view name, const Color& value);
  // Opaque black when unset.
  Color GetColor(std::string_view name) const;
  // Zero when unset.
  void SetVector(std::string_view name, const Vector4& value);
  void SetVector(int id, const Vector4& value);
  Vector4 GetVector(std::string_view name) const;
  Vector4 GetVector(int id) const;
  // A vector value is set under the name.
  bool HasVector(std::string_view name) const;
  // 0 when unset.
  void SetInt(std::string_view name, int value);
  void SetInt(int id, int value);
  int GetInt(std::string_view name) const;
  int GetInt(int id) const;
  // Identity when unset.
  void SetMatrix(std::string_view name, const Matrix4x4& value);
  void SetMatrix(int id, const Matrix4x4& value);
  Matrix4x4 GetMatrix(std::string_view name) const;
  Matrix4x4 GetMatrix(int id) const;
  // A GPU buffer the shader reads; null when unset or gone.
  void SetBuffer(std::string_view name, GraphicsBuffer* buffer);
  void SetBuffer(int id, GraphicsBuffer* buffer);
  GraphicsBuffer* GetBuffer(std::string_view name) const;
  GraphicsBuffer* GetBuffer(int id) const;
  // The shader declares it, or the material holds a value under it.
  bool HasProperty(std::string_view name) const;
  // The shader's passes: FindPass(name) is the index of the pass of that
  // name, -1 when absent (or without a shader); passCount 0 without one.
  int FindPass(std::string_view passName) const;
  int passCount() const;

  const std::vector<std::string>& shaderKeywords() const { return keywords_; }
  void SetShaderKeywords(std::vector<std::string> keywords);
  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;

  // Takes the shader, queue, keywords and values of `other`.
  void CopyPropertiesFrom(const Material& other);

  // The writes since the material was made, in order: at most the last
  // kMaxWrites, so that a material written every frame does not grow without
  // end; droppedWrites() counts the ones let go. Once the log has filled, a
  // write reuses the storage of one let go: a material written every frame
  // ("_ProjectionMatrix") then records without allocating.
  static constexpr std::size_t kMaxWrites = 1024;
  const std::vector<Write>& writes() const { return writes_; }
  std::size_t droppedWrites() const { return droppedWrites_; }
  void ClearWrites();
  // Texture writes of one property so far.
  int TextureWriteCount(std::string_view name) const;

  // Materials destroyed in this process so far.
  static int destroyedCount();

  void VisitFields(FieldVisitor& v) override;

 protected:
  void OnObjectDestroy() override;

 private:
  struct TextureSlot {
    std::string name;
    Ref<Texture> texture;
    void VisitFields(FieldVisitor& v) {
      Visit(v, "name", name);
      Visit(v, "texture", texture);
    }
  };
  struct FloatSlot {
    std::string name;
    float value = 0;
    void VisitFields(FieldVisitor& v) {
      Visit(v, "name", name);
      Visit(v, "value", value);
    }
  };
  struct ColorSlot {
    std::string name;
    glm::vec4 value{0, 0, 0, 1};
    void VisitFields(FieldVisitor& v) {
      Visit(v, "name", name);
      Visit(v, "value", value);
    }
  };
  // Set at run time only: bundles carry textures, floats and colours.
  template <class T>
  struct ValueSlot {
    std::string name;
    T value{};
  };
  void Record(Write::Kind kind, std::string_view name, Object* value = nullptr);

  Ref<Shader> shader_;
  int renderQueue_ = -1;
  std::vector<std::string> keywords_;
  std::vector<TextureSlot> textures_;
  std::vector<FloatSlot> floats_;
  std::vector<ColorSlot> colors_;
  std::vector<ValueSlot<Vector4>> vectors_;
  std::vector<ValueSlot<int>> ints_;
  std::vector<ValueSlot<Matrix4x4>> matrices_;
  std::vector<ValueSlot<Ref<GraphicsBuffer>>> buffers_;
  std::vector<Write> writes_;
  // The names of writes let go, kept for the writes to come.
  std::vector<std::string> spareNames_;
  static constexpr std::size_t kNameRoom = 32;
  // Keywords switched off, kept for the next EnableKeyword.
  std::vector<std::string> spareKeywords_;
  std::size_t droppedWrites_ = 0;
};

}  // namespace Runtime
