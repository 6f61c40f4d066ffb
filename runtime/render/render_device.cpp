// The recording device: executes command buffers symbolically, appending
// one record per operation to the frame's trace and keeping a content value
// per colour target, the global shader values, keywords and the
// temporaries lent by property id.
#include <cmath>
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "runtime/render/frame_trace.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/profiler_recorder.h"
#include "runtime/render/draw_list.h"
#include "runtime/render/light.h"
#include "runtime/render/shader_property_ids.h"

namespace Runtime {

namespace {

// A value that prints as zero at the given number of decimals prints without
// a sign, so the text form does not depend on which way rounding went.
float NoNegativeZero(float v, int decimals) {
  // Half a unit of the last printed decimal: 3 decimals use 0.0005 and every other argument is
  // treated as 6 decimals. At 3 decimals -0.0004 would print as "-0.000" and becomes 0, while
  // -0.0006 is kept and prints as "-0.001".
  const float half = decimals == 3 ? 0.0005f : 0.0000005f;
  return std::fabs(v) < half ? 0.0f : v;
}

// The contents key for the screen. A camera target resolves to it when there is no camera or the
// camera has no target texture, and EndFrame looks the final image up under it.
constexpr const char* kScreen = "<screen>";

// Held in a list, not a map, so one property id may appear more than once; lookups and releases
// take the earliest entry.
struct Temporary {
  int propertyId;
  Ref<RenderTexture> texture;
};

// A global shader value as set; its text is made only when read.
struct Global {
  // Selects which field below is meaningful. The others may still hold values from an earlier set
  // of a different kind and must not be read.
  RenderCommand::Kind kind = RenderCommand::Kind::SetGlobalFloat;
  Vector4 vector{0.0f};
  Matrix4x4 matrix{1.0f};
  std::vector<Vector4> vectors;
  std::string texture;  // the resolved target of a texture global
};

// Appends only; a caller that wants to replace the text clears it first.
template <class... Args>
void Write(std::string& out, fmt::format_string<Args...> format, Args&&... args) {
  fmt::format_to(std::back_inserter(out), format, std::forward<Args>(args)...);
}

// Appends the value's text as a shader would read it.
void WriteGlobal(std::string& out, const Global& g) {
  using K = RenderCommand::Kind;
  switch (g.kind) {
    // A float global lives in vector.x, and {:g} drops trailing zeros, so 1.0 reads "1".
    case K::SetGlobalFloat: Write(out, "{:g}", g.vector.x); return;
    case K::SetGlobalVector:
      Write(out, "({:.6f}, {:.6f}, {:.6f}, {:.6f})", g.vector.x, g.vector.y, g.vector.z, g.vector.w);
      return;
    case K::SetGlobalMatrix:
      // Prints only the translation column, so two matrices that differ in rotation alone read the
      // same.
      Write(out, "matrix({:.6f}, {:.6f}, {:.6f})", g.matrix[3][0], g.matrix[3][1], g.matrix[3][2]);
      return;
    case K::SetGlobalVectorArray:
      out += '[';
      for (std::size_t i = 0; i < g.vectors.size(); ++i) {
        const Vector4& v = g.vectors[i];
        Write(out, "{}({:.6f}, {:.6f}, {:.6f}, {:.6f})", i ? ", " : "", v.x, v.y, v.z, v.w);
      }
      out += ']';
      return;
    // Texture globals land here. The text is empty when the texture could not be resolved at the
    // time it was set.
    default: out += g.texture; return;
  }
}

std::string GlobalText(const Global& g) {
  std::string text;
  WriteGlobal(text, g);
  return text;
}

struct DeviceState {
  FrameTrace current, last;
  TraceLevel level = TraceLevel::Summary;
  bool inFrame = false;
  Ref<Camera> camera;
  // An id interned in the current trace, or -1 outside a camera.
  int cameraId = -1;
  // A name, not a reference. Empty means no colour target is bound, and the content writers then
  // do nothing.
  std::string colorTarget = kScreen;
  std::vector<Temporary> temporaries;  // taken by property id in the current camera
  std::vector<Temporary> ending;       // the camera's temporaries while they are auto-released
  std::map<std::string, Global, std::less<>> globals;
  // Enabled or not; a keyword switched every frame keeps its entry.
  std::map<std::string, bool, std::less<>> keywords;
  std::function<void(const FrameTrace&)> listener;
  std::vector<std::string> watched;
  // `key` holds the lookup name for ContentOf and `scratch` the text a blit is building. Nothing
  // that must outlive the next content write may point into them.
  std::string key, scratch;  // reused by the content writes
  // Identity view and projection: meshes are drawn in clip space, as a
  // full-screen blit does.
  bool screenSpace = false;
};

// A function-local static is built on first use, so callers do not depend on the order in which
// globals are initialised.
DeviceState& State() {
  static DeviceState state;
  return state;
}

// Decides only whether a record is written; Record counts the operation before asking. Summary
// leaves out the finer steps, such as temporaries, globals, keywords, view and viewport changes.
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

// A texture's name, or "#<instance id>" (written into `scratch`) when it has none.
std::string_view Label(const Texture& texture, std::string& scratch) {
  // The returned view borrows from the texture's name or from `scratch`, so neither may change
  // while the view is in use.
  if (!texture.name().empty()) return texture.name();
  scratch.clear();
  Write(scratch, "#{}", texture.GetInstanceID());
  return scratch;
}

// The digest is taken over the full text before it is shortened, so contents that share a long
// prefix but end differently stay distinct. A cut text is still longer than the limit; after the
// next append it is hashed again, old digest included, so earlier history keeps counting.
void Cut(std::string& content) {
  if (content.size() <= RenderDevice::kContentLimit) return;
  const std::size_t digest = std::hash<std::string>{}(content);
  content.resize(RenderDevice::kContentLimit);
  Write(content, "…{:08x}", static_cast<std::uint32_t>(digest));
}

// Appends a record when the level keeps it; the operands are only made
// then. `operands` either writes into the record's reused text (taking a
// std::string&) or returns the text.
template <class Operands>
void Record(TraceKind kind, std::string_view buffer, Operands&& operands) {
  DeviceState& s = State();
  FrameTrace& t = s.current;
  // Counted before the level check, so the counters are the same at every level.
  t.Bump(kind);
  // `operands` is not called past this point when the record is dropped, so it must only produce
  // text and never change device state.
  if (!Keeps(s.level, kind)) return;
  // An empty buffer name, as used for device events and immediate calls, is stored as -1.
  const int bufferId = buffer.empty() ? -1 : t.Intern(buffer);
  std::string& out = t.AppendRecord(kind, t.frame(), s.cameraId, bufferId);
  if constexpr (std::is_invocable_v<Operands&, std::string&>) operands(out);
  else out = operands();
}

// The name a target is known by in contents; empty when it cannot be
// resolved. Unnamed textures are named in `scratch`.
std::string_view Resolve(const TargetId& id, std::string& scratch) {
  DeviceState& s = State();
  switch (id.kind) {
    case TargetId::Kind::None: return {};
    case TargetId::Kind::CameraTarget: {
      Camera* camera = s.camera.Get();
      // Looked up at each call, so a camera target names whatever texture the camera has now.
      Texture* target = camera ? camera->targetTexture() : nullptr;
      return target ? Label(*target, scratch) : std::string_view(kScreen);
    }
    case TargetId::Kind::Texture: return id.texture ? Label(*id.texture, scratch) : std::string_view();
    // Takes the first entry with this id whose texture still exists. Temporaries are handed back
    // in EndCamera, so an id from an earlier camera no longer resolves.
    case TargetId::Kind::Property:
      for (const Temporary& t : s.temporaries)
        if (t.propertyId == id.value && t.texture) return Label(*t.texture, scratch);
      return {};
  }
  return {};
}

// Logs the error and leaves a Refused record, which Summary also keeps. It returns false in every
// case; the calls in this file ignore the result and return on their own.
bool Refuse(std::string_view buffer, std::string_view what) {
  Debug::LogError(fmt::format("[RenderDevice] {} refused: {}", buffer.empty() ? "command" : buffer, what));
  Record(TraceKind::Refused, buffer, [&] { return std::string(what); });
  return false;
}

// A texture the temporary pool holds again may already be another taker's.
bool InPool(const TargetId& id) {
  // Only direct texture references are tested. A property id is looked up among the temporaries
  // still held, so it needs no such test.
  return id.kind == TargetId::Kind::Texture && RenderTexture::IsPooledTemporary(id.texture.Get());
}

// Copies the name into the reused key because the lookup takes a string. The reference belongs to
// the current trace, so use it before the frame ends.
std::string& ContentOf(std::string_view target) {
  DeviceState& s = State();
  s.key.assign(target);
  return s.current.ContentOf(s.key);
}

// Writes a clear's colour as the contents and the trace show it. Frames
// clear to the same few colours, so the last text is kept.
void WriteColour(std::string& out, const Color& v) {
  static Color last{-1.0f, -1.0f, -1.0f, -1.0f};
  static std::string text;
  // The empty test forces formatting on the first call, whatever colour comes in. Opaque black
  // gives "0,0,0,1".
  if (!(v == last) || text.empty()) {
    text.clear();
    Write(text, "{:g},{:g},{:g},{:g}", v.r, v.g, v.b, v.a);
    last = v;
  }
  out += text;
}

// A draw adds "+<camera>:<name>[n]" to the bound colour target, in place.
void AppendDrawContent(std::string_view buffer, std::size_t count) {
  DeviceState& s = State();
  // An empty draw list leaves the content untouched, so the target does not look drawn to.
  if (s.colorTarget.empty() || count == 0) return;
  std::string& content = ContentOf(s.colorTarget);
  // With camera "Main", buffer "Opaque" and 12 draws this adds "+Main:Opaque[12]".
  Write(content, "+{}:{}[{}]", s.current.Name(s.cameraId), buffer, count);
  Cut(content);
}

// A mesh that fills clip space drawn with identity matrices is a blit: the
// target then shows the material over the texture bound as "_MainTex".
bool CoversTheTarget(const RenderCommand& c) {
  const DeviceState& s = State();
  // Exact comparison: a slightly different matrix makes the mesh an ordinary draw. The caller has
  // already checked that the mesh exists.
  if (!s.screenSpace || c.matrix != Matrix4x4(1.0f)) return false;
  const Bounds& b = c.mesh->bounds();
  // Only x and y count. A triangle with corners (-1,-1), (3,-1) and (-1,3) has bounds from -1 to 3
  // and passes; a quad from -0.5 to 0.5 does not.
  return b.min().x <= -1.0f && b.min().y <= -1.0f && b.max().x >= 1.0f && b.max().y >= 1.0f;
}

// Replaces the bound target's content instead of appending to it. The caller makes sure a colour
// target is bound.
void BlitContent(const RenderCommand& c, const Material& material) {
  // The id is looked up once and reused by later calls.
  static const int mainTexId = ShaderPropertyIds::PropertyToID("_MainTex");
  DeviceState& s = State();
  const auto global = s.globals.find(ShaderPropertyIds::NameView(mainTexId));
  std::string& written = s.scratch;  // the source may be the target
  written.clear();
  const Shader* shader = material.shader();
  // A negative pass on a material with at most one shader pass, or no shader, is written as 0, so
  // both ways of asking for that pass give the same content. With several passes the negative
  // number stays visible.
  const int pass = c.pass < 0 && (!shader || shader->passCount() <= 1) ? 0 : c.pass;
  // With no main texture the brackets stay empty, as in "Fog#0()".
  if (global == s.globals.end() || global->second.texture.empty()) Write(written, "{}#{}()", material.name(), pass);
  else Write(written, "{}#{}({})", material.name(), pass, ContentOf(global->second.texture));
  Cut(written);
  // The swap installs the new text and leaves the old string in `scratch`, where its storage
  // serves the next blit.
  ContentOf(s.colorTarget).swap(written);
}

// Mixes the sixteen elements column by column into 32 bits, so a moved object changes its record
// without the whole matrix being printed. The order of elements matters to the result.
std::string Digest(const Matrix4x4& m) {
  std::uint32_t h = 2166136261u;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      std::uint32_t bits;
      // -0.0f equals 0.0f but has different bits; mapping both to 0.0f gives equal matrices equal
      // digests.
      const float v = m[c][r] == 0.0f ? 0.0f : m[c][r];
      // Copying the bytes is the well-defined way to read a float's bits as an integer.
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
  // Reached only by a value outside the enumerators. Without a default label, a compiler that
  // checks switches can point out a newly added topology.
  return "?";
}

// Matches whole ranges only. An empty result makes the caller print the bounds, for example
// "10..20".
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
  // The lookup fails for a slot that has no list now, and the draw is refused before any content
  // changes.
  const detail::DrawList* list = detail::FindDrawList(slot);
  if (!list) {
    Refuse(buffer, "DRAW of a list from another frame");
    return;
  }
  AppendDrawContent(buffer, list->items.size());
  const Material* override = list->overrideMaterial.Get();
  Record(TraceKind::Draw, buffer, [&](std::string& out) {
    const std::string_view named = QueueRangeName(list->range);
    // Twelve opaque draws give a text such as "12 opaque sort 3 layers 0x1 rendering 0x1",
    // followed by the override material and pass when one is set.
    Write(out, "{} ", list->items.size());
    if (named.empty()) Write(out, "{}..{}", list->range.lowerBound, list->range.upperBound);
    else out += named;
    Write(out, " sort {} layers 0x{:x} rendering 0x{:x}", static_cast<std::uint32_t>(list->criteria),
          static_cast<std::uint32_t>(list->layerMask), list->renderingLayerMask);
    if (override) Write(out, " override {}#{}", override->name(), list->overridePass);
  });
  // The per-draw lines exist only at Full; the content and the summary record above are made
  // regardless of them.
  if (s.level != TraceLevel::Full) return;
  for (const detail::DrawItem& item : list->items) {
    DrawLine& line = s.current.AddDrawLine();
    const Renderer* renderer = item.liveRenderer();
    const GameObject* go = renderer ? renderer->gameObject() : nullptr;
    // Prefers the game object's name, then the renderer's own, then a marker, because either
    // object may have been destroyed since the list was built.
    line.renderer.assign(go ? go->name() : renderer ? renderer->name() : std::string("<gone>"));
    line.slot = item.slot;
    line.passTag.assign(item.tag.name());
    const Material* material = item.material.Get();
    line.material.assign(material ? material->name() : std::string("<gone>"));
    line.pass = item.pass;
    // Cleared before the material test, so a line without a material cannot show keywords left
    // from earlier use.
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
  // Must come before the first Record: after the swap in EndFrame, `current` still holds an older
  // frame. Globals and keywords are not reset and carry over between frames.
  s.current.Reset(frame, s.level);
  Culling::BeginFrame();
  s.inFrame = true;
  s.screenSpace = false;
  // Commands that run before any camera begins draw to the screen.
  s.colorTarget = kScreen;
  Record(TraceKind::Frame, {}, [&](std::string& out) { Write(out, "{}", frame); });
}

void RenderDevice::EndFrame(const std::vector<std::string>& unsubmitted) {
  DeviceState& s = State();
  s.current.SetUnsubmitted(unsubmitted);
  // Globals only ever gain names, so after warm-up this reuses every node.
  // At Off the trace keeps counters only: no texts are made for it.
  auto& globals = s.current.mutableGlobals();
  if (s.level == TraceLevel::Off) globals.clear();
  else
    for (const auto& [name, value] : s.globals) {
      auto it = globals.find(name);
      if (it == globals.end()) it = globals.emplace(name, std::string()).first;
      // Clearing keeps the string's storage, so a global of similar length is rewritten without
      // allocating.
      it->second.clear();
      WriteGlobal(it->second, value);
    }
  if (s.level == TraceLevel::Full) s.current.mutableLeaks() = RenderStats::LeakReport();
  // Recorded before the swap, since Record writes to `current`. A frame might end with "7
  // <screen>=clear(0,0,0,1)+sky"; if the screen was never written, nothing follows the equals
  // sign.
  Record(TraceKind::End, {}, [&](std::string& out) {
    auto it = s.current.contents().find(kScreen);
    Write(out, "{} {}={}", s.current.frame(), kScreen,
          it == s.current.contents().end() ? std::string_view() : std::string_view(it->second));
  });
  s.inFrame = false;
  // Exchanges the two traces instead of copying, so each keeps its storage and is refilled every
  // other frame.
  std::swap(s.last, s.current);
  // Runs after the swap, so a listener that calls lastFrame() sees the same finished frame it was
  // handed.
  if (s.listener) s.listener(s.last);
}

void RenderDevice::BeginCamera(Camera* camera) {
  DeviceState& s = State();
  // Stored first because resolving the camera target below reads it.
  s.camera = camera;
  const GameObject* go = camera ? camera->gameObject() : nullptr;
  // A camera without a game object is called "camera"; no camera at all gives -1.
  s.cameraId = camera ? s.current.Intern(go ? std::string_view(go->name()) : std::string_view("camera")) : -1;
  // Each camera starts on its own target, whatever the previous one had bound.
  s.colorTarget.assign(Resolve(TargetId::CameraTarget(), s.scratch));
  Record(TraceKind::Camera, {}, [&](std::string& out) {
    if (camera) Write(out, "{} {}x{}", go ? std::string_view(go->tag()) : "", camera->pixelWidth(), camera->pixelHeight());
  });
}

void RenderDevice::EndCamera(Camera*) {
  // Works on the camera given to BeginCamera; the argument is not used.
  DeviceState& s = State();
  // Swapped out while released, so a release cannot change the list walked.
  s.ending.swap(s.temporaries);
  for (const Temporary& t : s.ending) {
    if (!t.texture) continue;
    // Recorded before the release, while the texture still belongs to this camera.
    Record(TraceKind::AutoRelease, {}, [&] {
      return fmt::format("{} {}", ShaderPropertyIds::NameView(t.propertyId), DescribeRenderTexture(t.texture->descriptor()));
    });
    RenderTexture::ReleaseTemporary(t.texture.Get());
  }
  // Empties the list but keeps its storage, which the next swap hands back for reuse.
  s.ending.clear();
  // Taken after the releases, so the report shows what is still held once this camera is done.
  if (s.level == TraceLevel::Full) {
    const GameObject* go = s.camera ? s.camera->gameObject() : nullptr;
    s.current.mutableTemporaries().push_back({go ? go->name() : std::string(), RenderStats::LeakReport()});
  }
  // Recorded before the id is reset, so the closing record still carries its camera.
  Record(TraceKind::CameraEnd, {}, [](std::string&) {});
  s.camera.Reset();
  s.cameraId = -1;
  s.colorTarget = kScreen;
}

void RenderDevice::RecordCull(int renderers, int lights) {
  Record(TraceKind::Cull, {}, [&](std::string& out) { Write(out, "renderers {} lights {}", renderers, lights); });
}

// Called after the commands have executed, so this record closes the batch whose size it gives.
void RenderDevice::RecordSubmit(int executed) {
  Record(TraceKind::Submit, {}, [&](std::string& out) { Write(out, "{}", executed); });
}

// Cases that validate operands do so before changing state, so a refused command leaves targets
// and contents as they were and the commands after it still run.
void RenderDevice::Execute(const RenderCommand& c, std::string_view buffer) {
  DeviceState& s = State();
  using K = RenderCommand::Kind;
  switch (c.kind) {
    case K::SetRenderTarget: {
      // Checked before resolving, because a pooled texture still has a name and would resolve
      // normally.
      if (InPool(c.color) || InPool(c.depth)) {
        Refuse(buffer, "TARGET names a temporary that is back in the pool");
        return;
      }
      std::string colorName;
      const std::string_view color = Resolve(c.color, colorName);
      // Kind None also resolves to an empty name but is a valid request: it binds no colour
      // target, as for a depth-only pass.
      if (color.empty() && c.color.kind != TargetId::Kind::None) {
        Refuse(buffer, "TARGET names a texture that does not exist");
        return;
      }
      s.colorTarget.assign(color);
      Record(TraceKind::Target, buffer, [&](std::string& out) {
        std::string depthName;
        Write(out, "{} {}/{} depth {} {}/{}", s.colorTarget, static_cast<int>(c.colorLoad),
              static_cast<int>(c.colorStore), Resolve(c.depth, depthName), static_cast<int>(c.depthLoad),
              static_cast<int>(c.depthStore));
      });
      return;
    }
    case K::ClearRenderTarget: {
      const Color& v = c.clearValue;
      // A colour clear discards everything the content had gathered. A depth-only clear leaves it
      // alone.
      if (c.clearColor && !s.colorTarget.empty()) {
        std::string& content = ContentOf(s.colorTarget);
        content.assign("clear(");
        WriteColour(content, v);
        content += ')';
      }
      Record(TraceKind::Clear, buffer, [&](std::string& out) {
        out += s.colorTarget;
        if (c.clearDepth) out += " depth";
        if (c.clearColor) {
          out += " colour (";
          WriteColour(out, v);
          out += ')';
        }
      });
      return;
    }
    case K::GetTemporaryRT: {
      RenderTexture* texture = RenderTexture::GetTemporary(c.desc, buffer);
      if (!texture) {
        Refuse(buffer, "TEMP " + DescribeRenderTexture(c.desc));
        return;
      }
      const std::string_view name = ShaderPropertyIds::NameView(c.propertyId);
      // The property's name becomes the texture's name, which is also its contents key. It is
      // compared first so that a texture already so named costs no new string.
      if (texture->name() != name) texture->SetName(std::string(name));
      texture->SetFilterMode(c.filter);
      // Appended even when the id is already held. Each entry then needs its own release, and the
      // earlier one is found first.
      s.temporaries.push_back({c.propertyId, texture});
      auto global = s.globals.find(name);
      if (global == s.globals.end()) global = s.globals.emplace(std::string(name), Global()).first;
      // Getting a temporary also binds it as the global texture of the same name, so a later
      // blit-like draw can find it as its source.
      global->second.kind = RenderCommand::Kind::SetGlobalTexture;
      global->second.texture.assign(name);
      Record(TraceKind::Temp, buffer, [&] { return fmt::format("{} {}", name, DescribeRenderTexture(c.desc)); });
      return;
    }
    case K::ReleaseTemporaryRT: {
      for (auto it = s.temporaries.begin(); it != s.temporaries.end(); ++it) {
        if (it->propertyId != c.propertyId) continue;
        // Taken out before the erase, which destroys the entry. The texture goes back to the pool
        // last, when no entry found by this id refers to it through that slot.
        RenderTexture* texture = it->texture.Get();
        s.temporaries.erase(it);
        Record(TraceKind::Release, buffer, [&](std::string& out) { out += ShaderPropertyIds::NameView(c.propertyId); });
        RenderTexture::ReleaseTemporary(texture);
        return;
      }
      Refuse(buffer, "RELEASE of " + ShaderPropertyIds::NameOf(c.propertyId) + ", which is not held");
      return;
    }
    case K::Blit: {
      // A blit carries its source in `color` and its destination in `depth`.
      if (InPool(c.color) || InPool(c.depth)) {
        Refuse(buffer, "BLIT with a temporary that is back in the pool");
        return;
      }
      // Separate strings, because `scratch` is overwritten below while both names are still needed
      // for the record.
      std::string sourceName, destName;
      const std::string_view source = Resolve(c.color, sourceName);
      const std::string_view dest = Resolve(c.depth, destName);
      if (source.empty() || dest.empty()) {
        Refuse(buffer, "BLIT between targets that do not exist");
        return;
      }
      Material* material = c.material.Get();
      // Written aside first: the source may be the destination.
      std::string& written = s.scratch;
      written.clear();
      const std::string& from = ContentOf(source);
      // Contents nest: a source holding "clear(0,0,0,1)" drawn with material "Tone" pass 2 becomes
      // "Tone#2(clear(0,0,0,1))", and without a material "copy(clear(0,0,0,1))". The bound colour
      // target does not change.
      if (material) Write(written, "{}#{}({})", material->name(), c.pass, from);
      else Write(written, "copy({})", from);
      Cut(written);
      ContentOf(dest).swap(written);
      Record(TraceKind::Blit, buffer, [&](std::string& out) {
        Write(out, "{} -> {}", source, dest);
        if (!material) return;
        Write(out, " {}#{}", material->name(), c.pass);
        for (const std::string& w : s.watched) {
          // A watched name is tried as a vector first and otherwise read as a float.
          if (material->HasVector(w)) {
            const Vector4 v = material->GetVector(w);
            Write(out, " {}=({:g}, {:g}, {:g}, {:g})", w, v.x, v.y, v.z, v.w);
          } else {
            Write(out, " {}={:g}", w, material->GetFloat(w));
          }
        }
      });
      return;
    }
    case K::SetGlobalFloat:
    case K::SetGlobalVector:
    case K::SetGlobalTexture:
    case K::SetGlobalMatrix:
    case K::SetGlobalVectorArray: {
      const std::string_view name = ShaderPropertyIds::NameView(c.propertyId);
      auto it = s.globals.find(name);
      if (it == s.globals.end()) it = s.globals.emplace(std::string(name), Global()).first;
      Global& global = it->second;
      // Setting a name again with another kind changes how it reads; the last set wins.
      global.kind = c.kind;
      if (c.kind == K::SetGlobalTexture) {
        std::string textureName;
        // An unresolved texture is not refused here; the global simply becomes empty.
        global.texture.assign(Resolve(c.color, textureName));
      } else if (c.kind == K::SetGlobalMatrix) {
        global.matrix = c.matrix;
      } else if (c.kind == K::SetGlobalVectorArray) {
        global.vectors.assign(c.vectors.begin(), c.vectors.end());
      } else {
        global.vector = c.vector;
      }
      Record(TraceKind::Global, buffer, [&](std::string& out) {
        Write(out, "{} = ", name);
        WriteGlobal(out, global);
      });
      return;
    }
    case K::EnableKeyword:
    case K::DisableKeyword: {
      const bool on = c.kind == K::EnableKeyword;
      // Disabling a keyword that was never enabled adds no entry, since a missing one already
      // reads as disabled.
      auto it = s.keywords.find(c.text);
      if (it != s.keywords.end()) it->second = on;
      else if (on) s.keywords.emplace(c.text, true);
      Record(TraceKind::Keyword, buffer, [&](std::string& out) { Write(out, "{} {} global", on ? "on" : "off", c.text); });
      return;
    }
    case K::SetViewProjection:
      // Both matrices must be exactly identity. This decides whether later meshes can count as
      // full-screen blits.
      s.screenSpace = c.matrix == Matrix4x4(1.0f) && c.matrix2 == Matrix4x4(1.0f);
      Record(TraceKind::View, buffer, [&](std::string& out) {
        // Rounds at the same 3 decimals as the format, so tiny negative offsets print as 0.000.
        Write(out, "eye ({:.3f}, {:.3f}, {:.3f})", NoNegativeZero(c.matrix[3][0], 3), NoNegativeZero(c.matrix[3][1], 3),
              NoNegativeZero(c.matrix[3][2], 3));
      });
      return;
    case K::SetViewport: Record(TraceKind::Viewport, buffer, [&] { return ToString(c.rect); }); return;
    case K::SetInvertCulling:
      Record(TraceKind::Invert, buffer, [&](std::string& out) { out += c.flag ? "on" : "off"; });
      return;
    case K::SetupCameraProperties:
      // The camera's own matrices apply again, so a following mesh is an ordinary draw.
      s.screenSpace = false;
      Record(TraceKind::Setup, buffer, [&](std::string& out) {
        Camera* camera = c.camera.Get();
        if (camera && camera->gameObject()) out += camera->gameObject()->name();
      });
      return;
    case K::DrawSkybox: {
      if (!s.colorTarget.empty()) {
        std::string& content = ContentOf(s.colorTarget);
        content += "+sky";
        Cut(content);
      }
      Record(TraceKind::Sky, buffer, [](std::string& out) {
        // Read when the command executes, so a skybox changed after queuing is the one shown.
        const Material* sky = RenderSettings::skybox();
        out += sky ? std::string_view(sky->name()) : std::string_view("none");
      });
      return;
    }
    // For this kind `propertyId` carries the draw list's slot, not a shader property.
    case K::DrawRenderers: ExecuteDrawList(c.propertyId, buffer); return;
    case K::DrawMesh: {
      Material* material = c.material.Get();
      if (!c.mesh || !material) {
        Refuse(buffer, "MESH with a mesh or material that does not exist");
        return;
      }
      // A covering mesh replaces the target's content, while any other adds one draw to it. With
      // no colour target neither writes, but the mesh is still recorded.
      if (!CoversTheTarget(c)) AppendDrawContent(buffer, 1);
      else if (!s.colorTarget.empty()) BlitContent(c, *material);
      Record(TraceKind::Mesh, buffer, [&](std::string& out) {
        Write(out, "{} sub {} {}#{} {}", c.mesh->name(), c.subMesh, material->name(), c.pass, Digest(c.matrix));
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
      Record(TraceKind::Procedural, buffer, [&](std::string& out) {
        Write(out, "{} {} x{} {}#{} {}", TopologyName(c.topology), c.subMesh, c.instanceCount, material->name(), c.pass,
              Digest(c.matrix));
      });
      return;
    }
    case K::SetComputeTexture: {
      std::string textureName;
      const std::string_view texture = Resolve(c.color, textureName);
      if (!c.compute || texture.empty()) {
        Refuse(buffer, "compute texture with a shader or texture that does not exist");
        return;
      }
      Record(TraceKind::Global, buffer, [&] {
        return fmt::format("{}[{}].{} = {}", c.compute->name(), c.compute->KernelName(c.pass),
                           ShaderPropertyIds::NameView(c.propertyId), texture);
      });
      return;
    }
    case K::DispatchCompute: {
      ComputeShader* shader = c.compute.Get();
      // `pass` is the kernel index here, valid from 0 to kernelCount - 1.
      if (!shader || c.pass < 0 || c.pass >= shader->kernelCount()) {
        Refuse(buffer, "DISPATCH of a kernel that does not exist");
        return;
      }
      Record(TraceKind::Dispatch, buffer, [&](std::string& out) {
        Write(out, "{} {} {}x{}x{}", shader->name(), shader->KernelName(c.pass), c.groups[0], c.groups[1], c.groups[2]);
      });
      return;
    }
  }
}

// Takes effect at once, ahead of commands still queued in a RenderContext. Going through Execute
// gives it the same storage and trace record as a buffered set, with no buffer name.
void Shader::SetGlobalVector(int nameId, const Vector4& value) {
  RenderCommand c;
  c.kind = RenderCommand::Kind::SetGlobalVector;
  c.propertyId = nameId;
  c.vector = value;
  RenderDevice::Execute(c, {});
}

void Shader::SetGlobalFloat(int nameId, float value) {
  RenderCommand c;
  c.kind = RenderCommand::Kind::SetGlobalFloat;
  c.propertyId = nameId;
  // The value goes in x, the only component a float global is read from.
  c.vector = Vector4(value, 0.0f, 0.0f, 0.0f);
  RenderDevice::Execute(c, {});
}

void Shader::SetGlobalFloat(std::string_view name, float value) {
  SetGlobalFloat(ShaderPropertyIds::PropertyToID(name), value);
}

TraceLevel RenderDevice::level() {
  return State().level;
}

void RenderDevice::SetLevel(TraceLevel level) {
  // Applies from the next operation on, even in the middle of a frame.
  State().level = level;
}

const FrameTrace& RenderDevice::currentFrame() {
  return State().current;
}

// The reference stays valid, but what it shows is replaced at each EndFrame.
const FrameTrace& RenderDevice::lastFrame() {
  return State().last;
}

void RenderDevice::SetFrameEndListener(std::function<void(const FrameTrace&)> listener) {
  // There is a single listener: a new one replaces the old, and an empty function turns the call
  // off.
  State().listener = std::move(listener);
}

std::string RenderDevice::GlobalValue(std::string_view name) {
  // Reads the value as it is now, not as it was at the end of the last frame. An unknown name
  // gives an empty string.
  const auto& globals = State().globals;
  auto it = globals.find(name);
  return it == globals.end() ? std::string() : GlobalText(it->second);
}

bool RenderDevice::IsGlobalKeywordEnabled(std::string_view keyword) {
  const auto& keywords = State().keywords;
  auto it = keywords.find(keyword);
  return it != keywords.end() && it->second;
}

void RenderDevice::WatchMaterialFloat(std::string_view name) {
  // Names are not checked for duplicates, so one added twice is printed twice in each blit that
  // has a material.
  State().watched.emplace_back(name);
}

void RenderDevice::Reset() {
  DeviceState& s = State();
  // Releases what is still lent before the list is dropped; clearing alone would not return the
  // textures to the pool.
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
