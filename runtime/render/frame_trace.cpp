#include "runtime/render/frame_trace.h"

#include <cmath>
#include <fmt/format.h>

#include <cstring>
#include <functional>
#include <set>

#include "runtime/game_object.h"
#include "runtime/log.h"
#include "runtime/profiler_recorder.h"
#include "runtime/render/draw_list.h"
#include "runtime/render/light.h"
#include "runtime/shader_property_ids.h"

namespace Runtime {

namespace {

// A value that prints as zero at the given number of decimals prints without
// a sign, so the text form does not depend on which way rounding went.
float NoNegativeZero(float v, int decimals) {
  const float half = decimals == 3 ? 0.0005f : 0.0000005f;
  return std::fabs(v) < half ? 0.0f : v;
}

constexpr const char* kScreen = "<screen>";

struct Temporary {
  int propertyId;
  Ref<RenderTexture> texture;
};

struct DeviceState {
  FrameTrace current, last;
  TraceLevel level = TraceLevel::Summary;
  bool inFrame = false;
  Ref<Camera> camera;
  int cameraId = -1;
  std::string colorTarget = kScreen;
  std::vector<Temporary> temporaries;  // taken by property id in the current camera
  std::map<std::string, std::string, std::less<>> globals;
  std::set<std::string, std::less<>> keywords;
  std::function<void(const FrameTrace&)> listener;
  std::vector<std::string> watched;
};

DeviceState& State() {
  static DeviceState state;
  return state;
}

bool Keeps(TraceLevel level, TraceKind kind) {
  switch (level) {
    case TraceLevel::Off: return false;
    case TraceLevel::Full: return true;
    case TraceLevel::Summary: break;
  }
  switch (kind) {
    case TraceKind::Frame:
    case TraceKind::End:
    case TraceKind::Camera:
    case TraceKind::CameraEnd:
    case TraceKind::Target:
    case TraceKind::Clear:
    case TraceKind::Sky:
    case TraceKind::Blit:
    case TraceKind::Submit:
    case TraceKind::Refused:
    case TraceKind::Cull:
    case TraceKind::Draw:
    case TraceKind::Mesh:
    case TraceKind::Procedural:
    case TraceKind::Dispatch: return true;
    default: return false;
  }
}

std::string Label(const Texture& texture) {
  return texture.name().empty() ? fmt::format("#{}", texture.GetInstanceID()) : texture.name();
}

std::string Number(float v) {
  return fmt::format("{:g}", v);
}

std::string Cut(std::string content) {
  if (content.size() <= RenderDevice::kContentLimit) return content;
  const std::size_t digest = std::hash<std::string>{}(content);
  content.resize(RenderDevice::kContentLimit);
  return content + fmt::format("…{:08x}", static_cast<std::uint32_t>(digest));
}

}  // namespace

const char* TraceKindName(TraceKind kind) {
  static constexpr const char* names[] = {"FRAME", "END",     "CAMERA",  "CAMERA-END", "SETUP",  "TARGET", "CLEAR",
                                          "SKY",   "BLIT",    "TEMP",    "RELEASE",    "AUTO-RELEASE", "GLOBAL",
                                          "KEYWORD", "VIEW",  "VIEWPORT", "INVERT",    "SUBMIT", "REFUSED",
                                          "CULL",    "DRAW",  "MESH",     "PROCEDURAL", "DISPATCH"};
  static_assert(std::size(names) == static_cast<std::size_t>(TraceKind::kCount));
  return names[static_cast<int>(kind)];
}

const std::string& FrameTrace::Name(int id) const {
  static const std::string none;
  return id >= 0 && id < static_cast<int>(names_.size()) ? names_[static_cast<std::size_t>(id)] : none;
}

int FrameTrace::Intern(std::string_view name) {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<int>(i);
  names_.emplace_back(name);
  return static_cast<int>(names_.size()) - 1;
}

void FrameTrace::Reset(int frame, TraceLevel level) {
  frame_ = frame;
  level_ = level;
  records_.clear();
  for (int& c : counts_) c = 0;
  contents_.clear();
  unsubmitted_.clear();
  drawLineCount_ = 0;
  temporaries_.clear();
  leaks_.clear();
}

DrawLine& FrameTrace::AddDrawLine() {
  if (drawLineCount_ == drawLines_.size()) drawLines_.emplace_back();
  DrawLine& line = drawLines_[drawLineCount_++];
  line.record = static_cast<int>(records_.size()) - 1;
  return line;
}

std::string FrameTrace::Text() const {
  std::string text;
  std::size_t line = 0;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    const TraceRecord& r = records_[i];
    const bool framed = r.kind == TraceKind::Frame || r.kind == TraceKind::End;
    if (!framed) text += r.camera >= 0 ? fmt::format("  [{}] ", Name(r.camera)) : "  ";
    if (r.buffer >= 0) text += Name(r.buffer) + ": ";
    text += TraceKindName(r.kind);
    if (!r.operands.empty()) text += " " + r.operands;
    text += '\n';
    for (; line < drawLineCount_ && drawLines_[line].record == static_cast<int>(i); ++line) {
      const DrawLine& d = drawLines_[line];
      text += fmt::format("      {} #{} {} {}#{}{}{}\n", d.renderer, d.slot, d.passTag, d.material, d.pass,
                          d.keywords.empty() ? "" : " ", d.keywords);
    }
  }
  if (!unsubmitted_.empty()) {
    std::string names;
    for (const std::string& n : unsubmitted_) names += (names.empty() ? "" : ", ") + n;
    text += fmt::format("UNSUBMITTED {}: {}\n", unsubmitted_.size(), names);
  }
  return text;
}

std::vector<TraceReader::Pass> TraceReader::Passes() const {
  std::vector<Pass> passes;
  for (const TraceRecord& r : trace_.records())
    if (r.camera >= 0) passes.push_back({trace_.Name(r.camera), trace_.Name(r.buffer), TraceKindName(r.kind)});
  return passes;
}

std::vector<TraceReader::Binding> TraceReader::Bindings(std::string_view camera) const {
  // Operands read "<colour> <load>/<store> depth <depth> <load>/<store>".
  auto split = [](std::string_view part, std::string& name, auto& load, auto& store) {
    const std::size_t space = part.rfind(' ');
    const std::size_t slash = part.rfind('/');
    if (space == std::string_view::npos || slash == std::string_view::npos || slash < space) return;
    name = std::string(part.substr(0, space));
    load = static_cast<std::remove_reference_t<decltype(load)>>(std::stoi(std::string(part.substr(space + 1))));
    store = static_cast<std::remove_reference_t<decltype(store)>>(std::stoi(std::string(part.substr(slash + 1))));
  };
  std::vector<Binding> bindings;
  for (const TraceRecord& r : trace_.records()) {
    if (r.kind != TraceKind::Target || trace_.Name(r.camera) != camera) continue;
    const std::string_view text = r.operands;
    const std::size_t mark = text.rfind(" depth ");
    if (mark == std::string_view::npos) continue;
    Binding b;
    b.buffer = trace_.Name(r.buffer);
    split(text.substr(0, mark), b.color, b.colorLoad, b.colorStore);
    split(text.substr(mark + 7), b.depth, b.depthLoad, b.depthStore);
    bindings.push_back(std::move(b));
  }
  return bindings;
}

std::vector<std::string> TraceReader::Lines(TraceKind kind) const {
  std::vector<std::string> lines;
  for (const TraceRecord& r : trace_.records())
    if (r.kind == kind) lines.push_back(r.operands);
  return lines;
}

std::vector<TraceReader::Draw> TraceReader::DrawsIn(std::string_view camera, std::string_view bufferName) const {
  std::vector<Draw> draws;
  const auto& records = trace_.records();
  for (const DrawLine& d : trace_.drawLines()) {
    const TraceRecord& r = records[static_cast<std::size_t>(d.record)];
    if (trace_.Name(r.camera) != camera || trace_.Name(r.buffer) != bufferName) continue;
    draws.push_back({d.renderer, d.passTag, d.material, d.keywords, d.slot, d.pass});
  }
  return draws;
}

std::string TraceReader::Global(std::string_view name) const {
  auto it = trace_.globals().find(name);
  return it == trace_.globals().end() ? std::string() : it->second;
}

std::string TraceReader::Content(std::string_view target) const {
  auto it = trace_.contents().find(std::string(target));
  return it == trace_.contents().end() ? std::string() : it->second;
}

namespace {

// Appends a record when the level keeps it; the operands are only made then.
template <class Operands>
void Record(TraceKind kind, std::string_view buffer, Operands&& operands) {
  DeviceState& s = State();
  FrameTrace& t = s.current;
  t.Bump(kind);
  if (!Keeps(s.level, kind)) return;
  const int bufferId = buffer.empty() ? -1 : t.Intern(buffer);
  t.Append({kind, t.frame(), s.cameraId, bufferId, operands()});
}

// The name a target is known by in contents; empty when it cannot be resolved.
std::string Resolve(const TargetId& id) {
  DeviceState& s = State();
  switch (id.kind) {
    case TargetId::Kind::None: return {};
    case TargetId::Kind::CameraTarget: {
      Camera* camera = s.camera.Get();
      Texture* target = camera ? camera->targetTexture() : nullptr;
      return target ? Label(*target) : kScreen;
    }
    case TargetId::Kind::Texture: return id.texture ? Label(*id.texture) : std::string();
    case TargetId::Kind::Property:
      for (const Temporary& t : s.temporaries)
        if (t.propertyId == id.value && t.texture) return Label(*t.texture);
      return {};
  }
  return {};
}

bool Refuse(std::string_view buffer, std::string_view what) {
  Debug::LogError(fmt::format("[RenderDevice] {} refused: {}", buffer.empty() ? "command" : buffer, what));
  Record(TraceKind::Refused, buffer, [&] { return std::string(what); });
  return false;
}

std::string& ContentOf(const std::string& target) {
  return State().current.ContentOf(target);
}

// A draw adds "+<camera>:<name>[n]" to the bound colour target.
void AppendDrawContent(std::string_view buffer, std::size_t count) {
  DeviceState& s = State();
  if (s.colorTarget.empty() || count == 0) return;
  std::string& content = ContentOf(s.colorTarget);
  content = Cut(fmt::format("{}+{}:{}[{}]", content, s.current.Name(s.cameraId), buffer, count));
}

std::string Digest(const Matrix4x4& m) {
  std::uint32_t h = 2166136261u;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      std::uint32_t bits;
      const float v = m[c][r] == 0.0f ? 0.0f : m[c][r];
      std::memcpy(&bits, &v, sizeof bits);
      h = (h ^ bits) * 16777619u;
    }
  return fmt::format("m{:08x}", h);
}

const char* TopologyName(MeshTopology topology) {
  switch (topology) {
    case MeshTopology::Triangles: return "triangles";
    case MeshTopology::Quads: return "quads";
    case MeshTopology::Lines: return "lines";
    case MeshTopology::LineStrip: return "linestrip";
    case MeshTopology::Points: return "points";
  }
  return "?";
}

std::string_view QueueRangeName(const RenderQueueRange& range) {
  if (range == RenderQueueRange::opaque()) return "opaque";
  if (range == RenderQueueRange::transparent()) return "transparent";
  if (range == RenderQueueRange::all()) return "all";
  return {};
}

// A draw list executes: its DRAW record with one line per draw, read now
// (names and keywords as they are at execution).
void ExecuteDrawList(int slot, std::string_view buffer) {
  DeviceState& s = State();
  const detail::DrawList* list = detail::FindDrawList(slot);
  if (!list) {
    Refuse(buffer, "DRAW of a list from another frame");
    return;
  }
  AppendDrawContent(buffer, list->items.size());
  const Material* override = list->overrideMaterial.Get();
  Record(TraceKind::Draw, buffer, [&] {
    const std::string_view named = QueueRangeName(list->range);
    return fmt::format("{} {} sort {} layers 0x{:x} rendering 0x{:x}{}{}", list->items.size(),
                       named.empty() ? fmt::format("{}..{}", list->range.lowerBound, list->range.upperBound)
                                     : std::string(named),
                       static_cast<std::uint32_t>(list->criteria), static_cast<std::uint32_t>(list->layerMask),
                       list->renderingLayerMask, override ? " override " : "",
                       override ? fmt::format("{}#{}", override->name(), list->overridePass) : std::string());
  });
  if (s.level != TraceLevel::Full) return;
  for (const detail::DrawItem& item : list->items) {
    DrawLine& line = s.current.AddDrawLine();
    const Renderer* renderer = item.renderer.Get();
    const GameObject* go = renderer ? renderer->gameObject() : nullptr;
    line.renderer.assign(go ? go->name() : renderer ? renderer->name() : std::string("<gone>"));
    line.slot = item.slot;
    line.passTag.assign(item.tag.name());
    const Material* material = item.material.Get();
    line.material.assign(material ? material->name() : std::string("<gone>"));
    line.pass = item.pass;
    line.keywords.clear();
    if (material)
      for (const std::string& k : material->shaderKeywords()) {
        if (!line.keywords.empty()) line.keywords += ' ';
        line.keywords += k;
      }
  }
}

}  // namespace

void RenderDevice::BeginFrame(int frame) {
  DeviceState& s = State();
  s.current.Reset(frame, s.level);
  s.inFrame = true;
  s.colorTarget = kScreen;
  Record(TraceKind::Frame, {}, [&] { return std::to_string(frame); });
}

void RenderDevice::EndFrame(const std::vector<std::string>& unsubmitted) {
  DeviceState& s = State();
  s.current.SetUnsubmitted(unsubmitted);
  // Globals only ever gain names, so after warm-up this reuses every node.
  auto& globals = s.current.mutableGlobals();
  for (const auto& [name, value] : s.globals) {
    auto it = globals.find(name);
    if (it == globals.end()) globals.emplace(name, value);
    else it->second.assign(value);
  }
  if (s.level == TraceLevel::Full) s.current.mutableLeaks() = RenderStats::LeakReport();
  Record(TraceKind::End, {}, [&] {
    auto it = s.current.contents().find(kScreen);
    return fmt::format("{} {}={}", s.current.frame(), kScreen, it == s.current.contents().end() ? "" : it->second);
  });
  s.inFrame = false;
  std::swap(s.last, s.current);
  if (s.listener) s.listener(s.last);
}

void RenderDevice::BeginCamera(Camera* camera) {
  DeviceState& s = State();
  s.camera = camera;
  s.cameraId = camera ? s.current.Intern(camera->gameObject() ? camera->gameObject()->name() : std::string("camera")) : -1;
  s.colorTarget = Resolve(TargetId::CameraTarget());
  Record(TraceKind::Camera, {}, [&] {
    const GameObject* go = camera ? camera->gameObject() : nullptr;
    return camera ? fmt::format("{} {}x{}", go ? go->tag() : "", camera->pixelWidth(), camera->pixelHeight())
                  : std::string();
  });
}

void RenderDevice::EndCamera(Camera*) {
  DeviceState& s = State();
  std::vector<Temporary> held;
  held.swap(s.temporaries);
  for (const Temporary& t : held) {
    if (!t.texture) continue;
    Record(TraceKind::AutoRelease, {}, [&] {
      return fmt::format("{} {}", ShaderPropertyIds::NameOf(t.propertyId), DescribeRenderTexture(t.texture->descriptor()));
    });
    RenderTexture::ReleaseTemporary(t.texture.Get());
  }
  if (s.level == TraceLevel::Full) {
    const GameObject* go = s.camera ? s.camera->gameObject() : nullptr;
    s.current.mutableTemporaries().push_back({go ? go->name() : std::string(), RenderStats::LeakReport()});
  }
  Record(TraceKind::CameraEnd, {}, [] { return std::string(); });
  s.camera.Reset();
  s.cameraId = -1;
  s.colorTarget = kScreen;
}

void RenderDevice::RecordCull(int renderers, int lights) {
  Record(TraceKind::Cull, {}, [&] { return fmt::format("renderers {} lights {}", renderers, lights); });
}

void RenderDevice::RecordSubmit(int executed) {
  Record(TraceKind::Submit, {}, [&] { return std::to_string(executed); });
}

void RenderDevice::Execute(const RenderCommand& c, std::string_view buffer) {
  DeviceState& s = State();
  using K = RenderCommand::Kind;
  switch (c.kind) {
    case K::SetRenderTarget: {
      std::string color = Resolve(c.color);
      if (color.empty() && c.color.kind != TargetId::Kind::None) {
        Refuse(buffer, "TARGET names a texture that does not exist");
        return;
      }
      s.colorTarget = color;
      Record(TraceKind::Target, buffer, [&] {
        return fmt::format("{} {}/{} depth {} {}/{}", color, static_cast<int>(c.colorLoad),
                           static_cast<int>(c.colorStore), Resolve(c.depth), static_cast<int>(c.depthLoad),
                           static_cast<int>(c.depthStore));
      });
      return;
    }
    case K::ClearRenderTarget: {
      const Color& v = c.clearValue;
      if (c.clearColor && !s.colorTarget.empty())
        ContentOf(s.colorTarget) = fmt::format("clear({},{},{},{})", Number(v.r), Number(v.g), Number(v.b), Number(v.a));
      Record(TraceKind::Clear, buffer, [&] {
        std::string text = s.colorTarget;
        if (c.clearDepth) text += " depth";
        if (c.clearColor) text += fmt::format(" colour ({},{},{},{})", Number(v.r), Number(v.g), Number(v.b), Number(v.a));
        return text;
      });
      return;
    }
    case K::GetTemporaryRT: {
      RenderTexture* texture = RenderTexture::GetTemporary(c.desc, buffer);
      if (!texture) {
        Refuse(buffer, "TEMP " + DescribeRenderTexture(c.desc));
        return;
      }
      const std::string name = ShaderPropertyIds::NameOf(c.propertyId);
      texture->SetName(name);
      texture->SetFilterMode(c.filter);
      s.temporaries.push_back({c.propertyId, texture});
      s.globals[name] = name;
      Record(TraceKind::Temp, buffer, [&] { return name + " " + DescribeRenderTexture(c.desc); });
      return;
    }
    case K::ReleaseTemporaryRT: {
      for (auto it = s.temporaries.begin(); it != s.temporaries.end(); ++it) {
        if (it->propertyId != c.propertyId) continue;
        RenderTexture* texture = it->texture.Get();
        s.temporaries.erase(it);
        Record(TraceKind::Release, buffer, [&] { return ShaderPropertyIds::NameOf(c.propertyId); });
        RenderTexture::ReleaseTemporary(texture);
        return;
      }
      Refuse(buffer, "RELEASE of " + ShaderPropertyIds::NameOf(c.propertyId) + ", which is not held");
      return;
    }
    case K::Blit: {
      const std::string source = Resolve(c.color);
      const std::string dest = Resolve(c.depth);
      if (source.empty() || dest.empty()) {
        Refuse(buffer, "BLIT between targets that do not exist");
        return;
      }
      Material* material = c.material.Get();
      const std::string from = ContentOf(source);
      ContentOf(dest) = Cut(material ? fmt::format("{}#{}({})", material->name(), c.pass, from) : "copy(" + from + ")");
      Record(TraceKind::Blit, buffer, [&] {
        std::string text =
            fmt::format("{} -> {}{}", source, dest, material ? fmt::format(" {}#{}", material->name(), c.pass) : "");
        if (material)
          for (const std::string& w : s.watched) text += fmt::format(" {}={}", w, Number(material->GetFloat(w)));
        return text;
      });
      return;
    }
    case K::SetGlobalFloat:
    case K::SetGlobalVector:
    case K::SetGlobalTexture:
    case K::SetGlobalMatrix: {
      const std::string name = ShaderPropertyIds::NameOf(c.propertyId);
      std::string value;
      if (c.kind == K::SetGlobalFloat) value = Number(c.vector.x);
      else if (c.kind == K::SetGlobalVector)
        value = fmt::format("({:.6f}, {:.6f}, {:.6f}, {:.6f})", c.vector.x, c.vector.y, c.vector.z, c.vector.w);
      else if (c.kind == K::SetGlobalTexture) value = Resolve(c.color);
      else value = fmt::format("matrix({:.6f}, {:.6f}, {:.6f})", c.matrix[3][0], c.matrix[3][1], c.matrix[3][2]);
      s.globals[name] = value;
      Record(TraceKind::Global, buffer, [&] { return name + " = " + value; });
      return;
    }
    case K::EnableKeyword:
    case K::DisableKeyword: {
      const bool on = c.kind == K::EnableKeyword;
      if (on) s.keywords.insert(c.text);
      else s.keywords.erase(c.text);
      Record(TraceKind::Keyword, buffer, [&] { return fmt::format("{} {} global", on ? "on" : "off", c.text); });
      return;
    }
    case K::SetViewProjection:
      Record(TraceKind::View, buffer, [&] {
        return fmt::format("eye ({:.3f}, {:.3f}, {:.3f})", NoNegativeZero(c.matrix[3][0], 3),
                           NoNegativeZero(c.matrix[3][1], 3), NoNegativeZero(c.matrix[3][2], 3));
      });
      return;
    case K::SetViewport: Record(TraceKind::Viewport, buffer, [&] { return ToString(c.rect); }); return;
    case K::SetInvertCulling: Record(TraceKind::Invert, buffer, [&] { return std::string(c.flag ? "on" : "off"); }); return;
    case K::SetupCameraProperties:
      Record(TraceKind::Setup, buffer, [&] {
        Camera* camera = c.camera.Get();
        return camera && camera->gameObject() ? camera->gameObject()->name() : std::string();
      });
      return;
    case K::DrawSkybox: {
      if (!s.colorTarget.empty()) ContentOf(s.colorTarget) = Cut(ContentOf(s.colorTarget) + "+sky");
      Record(TraceKind::Sky, buffer, [] {
        const Material* sky = RenderSettings::skybox();
        return sky ? sky->name() : std::string("none");
      });
      return;
    }
    case K::DrawRenderers: ExecuteDrawList(c.propertyId, buffer); return;
    case K::DrawMesh: {
      Material* material = c.material.Get();
      if (!c.mesh || !material) {
        Refuse(buffer, "MESH with a mesh or material that does not exist");
        return;
      }
      AppendDrawContent(buffer, 1);
      Record(TraceKind::Mesh, buffer, [&] {
        return fmt::format("{} sub {} {}#{} {}", c.mesh->name(), c.subMesh, material->name(), c.pass, Digest(c.matrix));
      });
      return;
    }
    case K::DrawProcedural: {
      Material* material = c.material.Get();
      if (!material) {
        Refuse(buffer, "PROCEDURAL with a material that does not exist");
        return;
      }
      AppendDrawContent(buffer, 1);
      Record(TraceKind::Procedural, buffer, [&] {
        return fmt::format("{} {} x{} {}#{} {}", TopologyName(c.topology), c.subMesh, c.instanceCount, material->name(),
                           c.pass, Digest(c.matrix));
      });
      return;
    }
    case K::SetComputeTexture: {
      const std::string texture = Resolve(c.color);
      if (!c.compute || texture.empty()) {
        Refuse(buffer, "compute texture with a shader or texture that does not exist");
        return;
      }
      Record(TraceKind::Global, buffer, [&] {
        return fmt::format("{}[{}].{} = {}", c.compute->name(), c.compute->KernelName(c.pass),
                           ShaderPropertyIds::NameOf(c.propertyId), texture);
      });
      return;
    }
    case K::DispatchCompute: {
      ComputeShader* shader = c.compute.Get();
      if (!shader || c.pass < 0 || c.pass >= shader->kernelCount()) {
        Refuse(buffer, "DISPATCH of a kernel that does not exist");
        return;
      }
      Record(TraceKind::Dispatch, buffer, [&] {
        return fmt::format("{} {} {}x{}x{}", shader->name(), shader->KernelName(c.pass), c.groups[0], c.groups[1],
                           c.groups[2]);
      });
      return;
    }
    case K::SetGlobalVectorArray: {
      const std::string name = ShaderPropertyIds::NameOf(c.propertyId);
      std::string value = "[";
      for (std::size_t i = 0; i < c.vectors.size(); ++i) {
        const Vector4& v = c.vectors[i];
        value += fmt::format("{}({:.6f}, {:.6f}, {:.6f}, {:.6f})", i ? ", " : "", v.x, v.y, v.z, v.w);
      }
      value += "]";
      Record(TraceKind::Global, buffer, [&] { return name + " = " + value; });
      s.globals[name] = std::move(value);
      return;
    }
  }
}

void Shader::SetGlobalVector(int nameId, const Vector4& value) {
  RenderCommand c;
  c.kind = RenderCommand::Kind::SetGlobalVector;
  c.propertyId = nameId;
  c.vector = value;
  RenderDevice::Execute(c, {});
}

TraceLevel RenderDevice::level() {
  return State().level;
}

void RenderDevice::SetLevel(TraceLevel level) {
  State().level = level;
}

const FrameTrace& RenderDevice::currentFrame() {
  return State().current;
}

const FrameTrace& RenderDevice::lastFrame() {
  return State().last;
}

void RenderDevice::SetFrameEndListener(std::function<void(const FrameTrace&)> listener) {
  State().listener = std::move(listener);
}

std::string RenderDevice::GlobalValue(std::string_view name) {
  const auto& globals = State().globals;
  auto it = globals.find(name);
  return it == globals.end() ? std::string() : it->second;
}

bool RenderDevice::IsGlobalKeywordEnabled(std::string_view keyword) {
  return State().keywords.contains(keyword);
}

void RenderDevice::WatchMaterialFloat(std::string_view name) {
  State().watched.emplace_back(name);
}

void RenderDevice::Reset() {
  DeviceState& s = State();
  for (const Temporary& t : s.temporaries)
    if (t.texture) RenderTexture::ReleaseTemporary(t.texture.Get());
  s.temporaries.clear();
  s.current = FrameTrace{};
  s.last = FrameTrace{};
  s.globals.clear();
  s.keywords.clear();
  s.camera.Reset();
  s.cameraId = -1;
  s.colorTarget = kScreen;
  s.inFrame = false;
  s.listener = nullptr;
  s.watched.clear();
  s.level = TraceLevel::Summary;
}

}  // namespace Runtime
