#include "runtime/render/frame_trace.h"

#include <fmt/format.h>

#include <functional>
#include <set>

#include "runtime/game_object.h"
#include "runtime/log.h"
#include "runtime/shader_property_ids.h"

namespace Runtime {

namespace {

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
    case TraceKind::Refused: return true;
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
                                          "KEYWORD", "VIEW",  "VIEWPORT", "INVERT",    "SUBMIT", "REFUSED"};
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
}

std::string FrameTrace::Text() const {
  std::string text;
  for (const TraceRecord& r : records_) {
    const bool framed = r.kind == TraceKind::Frame || r.kind == TraceKind::End;
    if (!framed) text += r.camera >= 0 ? fmt::format("  [{}] ", Name(r.camera)) : "  ";
    if (r.buffer >= 0) text += Name(r.buffer) + ": ";
    text += TraceKindName(r.kind);
    if (!r.operands.empty()) text += " " + r.operands;
    text += '\n';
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

std::vector<std::string> TraceReader::Lines(TraceKind kind) const {
  std::vector<std::string> lines;
  for (const TraceRecord& r : trace_.records())
    if (r.kind == kind) lines.push_back(r.operands);
  return lines;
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
  Record(TraceKind::CameraEnd, {}, [] { return std::string(); });
  s.camera.Reset();
  s.cameraId = -1;
  s.colorTarget = kScreen;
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
        return fmt::format("eye ({:.3f}, {:.3f}, {:.3f})", c.matrix[3][0], c.matrix[3][1], c.matrix[3][2]);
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
      Record(TraceKind::Sky, buffer, [] { return std::string(); });
      return;
    }
  }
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
