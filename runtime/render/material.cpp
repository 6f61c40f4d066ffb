/*
 * Implements shaders as lists of passes, tags and property names, and materials as one list of
 * named slots per value type, searched linearly. A material's setters change the slot first and
 * then append to a bounded write log, whether or not the value differs. The overloads taking an id
 * turn it into a name and forward, so a write is logged once and under its name. Strings let go by
 * the log and the keyword list go to spare lists, from which later writes take their storage.
 */
#include "runtime/render/material.h"

#include <algorithm>

#include "runtime/render/culling.h"
#include "runtime/render/shader_property_ids.h"

namespace Runtime {

namespace {

int& DestroyedMaterials() {
  static int count = 0;
  return count;
}

// Works on const and mutable lists alike: `auto*` becomes a pointer to const for the getters. The
// pointer is good only until the list next grows. Setters append only when this returns null,
// which keeps the names they add unique.
template <class Slots>
auto* FindSlot(Slots& slots, std::string_view name) {
  auto it = std::find_if(slots.begin(), slots.end(), [&](const auto& s) { return s.name == name; });
  return it == slots.end() ? nullptr : &*it;
}

}  // namespace

Shader* Shader::Find(std::string_view name) {
  for (Object* o : ObjectRegistry::Snapshot()) {
    // A shader waiting to be destroyed is passed over, so a newer one of the same name can be
    // found.
    if (o->IsExactly<Shader>() && !o->IsDestroyPending() && o->name() == name) return static_cast<Shader*>(o);
  }
  return nullptr;
}

std::string Shader::FindPassTagValue(int pass, std::string_view tag) const {
  // The range check comes before the cast, which would turn a negative pass into a huge index.
  if (pass < 0 || pass >= passCount()) return {};
  for (const ShaderTag& t : passes_[static_cast<std::size_t>(pass)].tags)
    if (t.key == tag) return t.value;
  return {};
}

const std::vector<int>& Shader::passLightModeIds() const {
  // The cache counts as current when it holds one id per pass. Size alone can't reveal an edited
  // pass, so code that changes `passes_` must also clear the cache, as AddPass and VisitFields do.
  if (lightModeIds_.size() != passes_.size()) {
    lightModeIds_.clear();
    for (const ShaderPass& pass : passes_) {
      // For passes tagged "ShadowCaster" and untagged, the list holds the id of "ShadowCaster" and
      // then that of this default. The first "LightMode" tag wins.
      std::string_view mode = "SRPDefaultUnlit";
      for (const ShaderTag& t : pass.tags)
        if (t.key == "LightMode") {
          mode = t.value;
          break;
        }
      lightModeIds_.push_back(ShaderTagId(mode).id);
    }
  }
  return lightModeIds_;
}

void Shader::AddProperty(std::string_view name) {
  if (!HasProperty(name)) properties_.emplace_back(name);
}

bool Shader::HasProperty(std::string_view name) const {
  return std::find(properties_.begin(), properties_.end(), name) != properties_.end();
}

bool Shader::HasProperty(int id) const {
  const std::string name = ShaderPropertyIds::NameOf(id);
  // An id that resolves to an empty name counts as undeclared.
  return !name.empty() && HasProperty(name);
}

int Shader::FindPass(std::string_view passName) const {
  for (std::size_t i = 0; i < passes_.size(); ++i)
    if (passes_[i].name == passName) return static_cast<int>(i);
  return -1;
}

// The log, its dropped count and the spare strings are deliberately not in this list, so they
// start empty. A new value list has to be added both here and in CopyPropertiesFrom.
Material::Material(const Material& other)
    : Object(other),
      shader_(other.shader_),
      renderQueue_(other.renderQueue_),
      keywords_(other.keywords_),
      textures_(other.textures_),
      floats_(other.floats_),
      colors_(other.colors_),
      vectors_(other.vectors_),
      ints_(other.ints_),
      matrices_(other.matrices_),
      buffers_(other.buffers_) {
  Record(Write::Kind::CopiedFrom, other.name());
}

void Material::Record(Write::Kind kind, std::string_view name, Object* value) {
  // Dropping half at a time keeps the shifting rare: at 1024 entries the oldest 512 go, and the
  // next trim comes 512 writes later.
  if (writes_.size() >= kMaxWrites) {
    // The older half goes; its names keep their storage for the writes to
    // come, and the log's own storage stays as it is.
    const std::size_t drop = kMaxWrites / 2;
    if (spareNames_.capacity() < drop) spareNames_.reserve(drop);
    // The names must be moved out before the erase, which overwrites these entries with the later
    // ones.
    for (std::size_t i = 0; i < drop; ++i) spareNames_.push_back(std::move(writes_[i].name));
    writes_.erase(writes_.begin(), writes_.begin() + static_cast<std::ptrdiff_t>(drop));
    droppedWrites_ += drop;
  }
  std::string text;
  if (!spareNames_.empty()) {
    // The reused string still holds its old name until the assign below replaces it.
    text = std::move(spareNames_.back());
    spareNames_.pop_back();
  }
  // Room for any usual property name: a reused name then never grows, so a
  // material written with names of mixed lengths also records without
  // allocating once the log has filled.
  if (text.capacity() < kNameRoom) text.reserve(kNameRoom);
  text.assign(name);
  writes_.push_back({kind, std::move(text), value});
}

// Hands the names to the spare list, so the writes that follow can reuse them. `droppedWrites_` is
// left alone: it counts only entries pushed out by the limit.
void Material::ClearWrites() {
  for (Write& w : writes_) spareNames_.push_back(std::move(w.name));
  writes_.clear();
}

void Material::SetShader(Shader* shader) {
  shader_ = shader;
  Record(Write::Kind::Shader, shader ? shader->name() : std::string());
}

int Material::renderQueue() const {
  // Any negative queue means "none", so SetRenderQueue(-1) hands the choice back to the shader.
  // Without a shader the result is 2000, the same as a new Shader's default.
  if (renderQueue_ >= 0) return renderQueue_;
  return shader_ ? shader_->renderQueue() : 2000;
}

void Material::SetRenderQueue(int queue) {
  renderQueue_ = queue;
  Record(Write::Kind::RenderQueue, std::to_string(queue));
}

// Setting null on a new name still creates a slot: GetTexture returns null, yet HasProperty is
// true and the name is listed among the texture properties.
void Material::SetTexture(std::string_view name, Texture* texture) {
  if (auto* slot = FindSlot(textures_, name)) {
    slot->texture = texture;
  } else {
    textures_.push_back({std::string(name), Ref<Texture>(texture)});
  }
  Record(Write::Kind::Texture, name, texture);
}

void Material::SetTexture(int id, Texture* texture) {
  SetTexture(ShaderPropertyIds::NameView(id), texture);
}

Texture* Material::GetTexture(std::string_view name) const {
  const auto* slot = FindSlot(textures_, name);
  return slot ? slot->texture.Get() : nullptr;
}

Texture* Material::GetTexture(int id) const {
  return GetTexture(ShaderPropertyIds::NameView(id));
}

std::vector<std::string> Material::GetTexturePropertyNames() const {
  std::vector<std::string> names;
  for (const auto& slot : textures_) names.push_back(slot.name);
  return names;
}

void Material::SetFloat(std::string_view name, float value) {
  if (auto* slot = FindSlot(floats_, name)) {
    slot->value = value;
  } else {
    floats_.push_back({std::string(name), value});
  }
  Record(Write::Kind::Float, name);
}

float Material::GetFloat(std::string_view name) const {
  const auto* slot = FindSlot(floats_, name);
  return slot ? slot->value : 0.0f;
}

void Material::SetColor(std::string_view name, const Color& value) {
  // Held as a vec4 because that is the type the slot passes to the field visitor.
  glm::vec4 v{value.r, value.g, value.b, value.a};
  if (auto* slot = FindSlot(colors_, name)) {
    slot->value = v;
  } else {
    colors_.push_back({std::string(name), v});
  }
  Record(Write::Kind::Color, name);
}

Color Material::GetColor(std::string_view name) const {
  const auto* slot = FindSlot(colors_, name);
  if (!slot) return {0, 0, 0, 1};
  return {slot->value.x, slot->value.y, slot->value.z, slot->value.w};
}

namespace {

// The shared set-or-append step for the ValueSlot lists; it does not log, so the caller must call
// Record afterwards.
template <class Slots, class T>
void Store(Slots& slots, std::string_view name, const T& value) {
  if (auto* slot = FindSlot(slots, name)) {
    slot->value = value;
  } else {
    slots.push_back({std::string(name), value});
  }
}

}  // namespace

void Material::SetVector(std::string_view name, const Vector4& value) {
  Store(vectors_, name, value);
  Record(Write::Kind::Vector, name);
}
void Material::SetVector(int id, const Vector4& value) { SetVector(ShaderPropertyIds::NameView(id), value); }
Vector4 Material::GetVector(std::string_view name) const {
  // Each value type has its own list, so one name can hold a colour and a vector at once, and a
  // value set with SetColor is not found here.
  const auto* slot = FindSlot(vectors_, name);
  return slot ? slot->value : Vector4(0.0f);
}
Vector4 Material::GetVector(int id) const { return GetVector(ShaderPropertyIds::NameView(id)); }
bool Material::HasVector(std::string_view name) const { return FindSlot(vectors_, name) != nullptr; }

void Material::SetInt(std::string_view name, int value) {
  Store(ints_, name, value);
  Record(Write::Kind::Int, name);
}
void Material::SetInt(int id, int value) { SetInt(ShaderPropertyIds::NameView(id), value); }
int Material::GetInt(std::string_view name) const {
  const auto* slot = FindSlot(ints_, name);
  return slot ? slot->value : 0;
}
int Material::GetInt(int id) const { return GetInt(ShaderPropertyIds::NameView(id)); }

void Material::SetMatrix(std::string_view name, const Matrix4x4& value) {
  Store(matrices_, name, value);
  Record(Write::Kind::Matrix, name);
}
void Material::SetMatrix(int id, const Matrix4x4& value) { SetMatrix(ShaderPropertyIds::NameView(id), value); }
Matrix4x4 Material::GetMatrix(std::string_view name) const {
  const auto* slot = FindSlot(matrices_, name);
  return slot ? slot->value : Matrix4x4(1.0f);
}
Matrix4x4 Material::GetMatrix(int id) const { return GetMatrix(ShaderPropertyIds::NameView(id)); }

void Material::SetBuffer(std::string_view name, GraphicsBuffer* buffer) {
  // Wrapped in a Ref first, since Store needs the slot's own value type to append a new slot.
  Store(buffers_, name, Ref<GraphicsBuffer>(buffer));
  Record(Write::Kind::Buffer, name, buffer);
}
void Material::SetBuffer(int id, GraphicsBuffer* buffer) { SetBuffer(ShaderPropertyIds::NameView(id), buffer); }
GraphicsBuffer* Material::GetBuffer(std::string_view name) const {
  const auto* slot = FindSlot(buffers_, name);
  return slot ? slot->value.Get() : nullptr;
}
GraphicsBuffer* Material::GetBuffer(int id) const { return GetBuffer(ShaderPropertyIds::NameView(id)); }

bool Material::HasProperty(std::string_view name) const {
  // The shader's declarations are asked first; after that a slot of any type is enough, even one
  // holding null or zero.
  if (shader_ && shader_->HasProperty(name)) return true;
  return FindSlot(textures_, name) || FindSlot(floats_, name) || FindSlot(colors_, name) ||
         FindSlot(vectors_, name) || FindSlot(ints_, name) || FindSlot(matrices_, name) || FindSlot(buffers_, name);
}

int Material::FindPass(std::string_view passName) const {
  const Shader* shader = shader_.Get();
  return shader ? shader->FindPass(passName) : -1;
}

int Material::passCount() const {
  const Shader* shader = shader_.Get();
  return shader ? shader->passCount() : 0;
}

void Material::SetShaderKeywords(std::vector<std::string> keywords) {
  keywords_ = std::move(keywords);
  // Only the fact of the replacement is logged, with an empty name; the new list itself has to be
  // read from shaderKeywords().
  Record(Write::Kind::Keywords, {});
}

void Material::EnableKeyword(std::string_view keyword) {
  // The check keeps a keyword from being listed twice, but the call is logged even when the
  // keyword was already on.
  if (!IsKeywordEnabled(keyword)) {
    // A keyword switched off and on again every frame reuses its storage.
    if (!spareKeywords_.empty()) {
      keywords_.push_back(std::move(spareKeywords_.back()));
      spareKeywords_.pop_back();
      keywords_.back().assign(keyword);
    } else {
      keywords_.emplace_back(keyword);
    }
  }
  Record(Write::Kind::KeywordOn, keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
  auto it = std::find(keywords_.begin(), keywords_.end(), keyword);
  if (it != keywords_.end()) {
    // Moved out before the erase so that its storage survives for EnableKeyword. The erase keeps
    // the order of the remaining keywords.
    spareKeywords_.push_back(std::move(*it));
    keywords_.erase(it);
  }
  Record(Write::Kind::KeywordOff, keyword);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

void Material::CopyPropertiesFrom(const Material& other) {
  // Without this, copying a material onto itself would log a write that changed nothing.
  if (&other == this) return;
  shader_ = other.shader_;
  renderQueue_ = other.renderQueue_;
  keywords_ = other.keywords_;
  textures_ = other.textures_;
  floats_ = other.floats_;
  colors_ = other.colors_;
  vectors_ = other.vectors_;
  ints_ = other.ints_;
  matrices_ = other.matrices_;
  buffers_ = other.buffers_;
  // The material keeps its own log and adds to it; the log of `other` is not taken over.
  Record(Write::Kind::CopiedFrom, other.name());
}

// Counts only entries still in the log, so the result can fall. After 1024 writes of one texture
// property it is 1024; one more write trims the log and makes it 513.
int Material::TextureWriteCount(std::string_view name) const {
  return static_cast<int>(std::count_if(writes_.begin(), writes_.end(), [&](const Write& w) {
    return w.kind == Write::Kind::Texture && w.name == name;
  }));
}

int Material::destroyedCount() { return DestroyedMaterials(); }

// The count lives outside the materials, so it outlasts them and only ever grows.
void Material::OnObjectDestroy() { ++DestroyedMaterials(); }

// The members are visited directly rather than through the setters, so values filled in by a
// visitor leave no entry in the write log.
void Material::VisitFields(FieldVisitor& v) {
  Visit(v, "shader", shader_);
  Visit(v, "renderQueue", renderQueue_);
  Visit(v, "keywords", keywords_);
  Visit(v, "textures", textures_);
  Visit(v, "floats", floats_);
  Visit(v, "colors", colors_);
}

}  // namespace Runtime
