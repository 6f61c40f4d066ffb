// The recording device and its frame trace. The device executes command
// buffers symbolically: every operation appends one record to the frame's
// trace and updates a content value per colour target, so tests can say
// what ended where ("the back buffer holds clear(0,0,0,1)"). Text is only
// produced when asked. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/render/command_buffer.h"

namespace Runtime {

// Off keeps counters only; Summary keeps frames, cameras, bindings, clears,
// blits and submits; Full keeps every record with its operands.
enum class TraceLevel : int { Off = 0, Summary = 1, Full = 2 };

enum class TraceKind : int {
  Frame,
  End,
  Camera,
  CameraEnd,
  Setup,
  Target,
  Clear,
  Sky,
  Blit,
  Temp,
  Release,
  AutoRelease,
  Global,
  Keyword,
  View,
  Viewport,
  Invert,
  Submit,
  Refused,
  Cull,
  Draw,
  Mesh,
  Procedural,
  Dispatch,
  kCount,
};
// "FRAME", "CAMERA-END", "AUTO-RELEASE"...
const char* TraceKindName(TraceKind kind);

struct TraceRecord {
  TraceKind kind;
  int frame;
  int camera;  // interned name, -1 outside a camera
  int buffer;  // interned name, -1 for the context's own work
  std::string operands;
};

// One draw of a DRAW record (kept at Full level): what the device drew it
// with when the list executed.
struct DrawLine {
  int record = 0;  // index of its DRAW record in records()
  std::string renderer;
  int slot = 0;
  std::string passTag;
  std::string material;
  int pass = 0;
  std::string keywords;  // the material's enabled keywords, space-separated
};

// The temporaries still lent when a camera ended (kept at Full level).
struct CameraTemporaries {
  std::string camera;
  std::vector<std::string> lent;  // RenderStats leak-report lines
};

class FrameTrace {
 public:
  int frame() const { return frame_; }
  TraceLevel level() const { return level_; }
  const std::vector<TraceRecord>& records() const { return records_; }
  // Counted at every level, Off included.
  int Count(TraceKind kind) const { return counts_[static_cast<int>(kind)]; }
  const std::string& Name(int id) const;
  // Target name -> content at frame end; the back buffer is "<screen>".
  const std::map<std::string, std::string>& contents() const { return contents_; }
  // Buffers whose commands were queued and never submitted.
  const std::vector<std::string>& unsubmitted() const { return unsubmitted_; }
  std::span<const DrawLine> drawLines() const { return {drawLines_.data(), drawLineCount_}; }
  // Global shader values as the device held them at frame end (none at Off).
  const std::map<std::string, std::string, std::less<>>& globals() const { return globals_; }
  const std::vector<CameraTemporaries>& temporaries() const { return temporaries_; }
  // Lent temporaries at frame end, as RenderStats reports them.
  const std::vector<std::string>& leaks() const { return leaks_; }
  // One line per record: "FRAME 3", "  [Main] ClearColor: CLEAR depth colour (0,0,0,1)",
  // and "UNSUBMITTED n: names" when work was left queued.
  std::string Text() const;

  // Written by the device. Reset keeps the storage of the records and
  // contents it clears, and the next frame writes into it, so a steady frame
  // of the same work allocates nothing.
  int Intern(std::string_view name);
  void Reset(int frame, TraceLevel level);
  void Bump(TraceKind kind) { ++counts_[static_cast<int>(kind)]; }
  void Append(TraceRecord record) { records_.push_back(std::move(record)); }
  // Appends a record with empty operands for the caller to write.
  std::string& AppendRecord(TraceKind kind, int frame, int camera, int buffer);
  std::string& ContentOf(const std::string& target);
  void SetUnsubmitted(std::vector<std::string> names) { unsubmitted_ = std::move(names); }
  // The slot for the next draw line of the last record; reuses the strings.
  DrawLine& AddDrawLine();
  std::map<std::string, std::string, std::less<>>& mutableGlobals() { return globals_; }
  std::vector<CameraTemporaries>& mutableTemporaries() { return temporaries_; }
  std::vector<std::string>& mutableLeaks() { return leaks_; }

 private:
  using Contents = std::map<std::string, std::string>;
  std::vector<std::string> spareOperands_;
  std::vector<Contents::node_type> spareContents_;
  int frame_ = 0;
  TraceLevel level_ = TraceLevel::Summary;
  std::vector<TraceRecord> records_;
  int counts_[static_cast<int>(TraceKind::kCount)] = {};
  std::vector<std::string> names_;
  std::map<std::string, std::string> contents_;
  std::vector<std::string> unsubmitted_;
  std::vector<DrawLine> drawLines_;
  std::size_t drawLineCount_ = 0;
  std::map<std::string, std::string, std::less<>> globals_;
  std::vector<CameraTemporaries> temporaries_;
  std::vector<std::string> leaks_;
};

// Reads the facts a behaviour is about out of a trace.
class TraceReader {
 public:
  explicit TraceReader(const FrameTrace& trace) : trace_(trace) {}
  struct Pass {
    std::string camera, buffer, kind;
    bool operator==(const Pass&) const = default;
  };
  // Every record inside cameras, in order, as (camera, buffer, kind).
  std::vector<Pass> Passes() const;
  // One TARGET record: the buffer that bound it, the colour and depth
  // targets by name ("" for none) and their actions.
  struct Binding {
    std::string buffer, color, depth;
    RenderBufferLoadAction colorLoad = RenderBufferLoadAction::Load, depthLoad = RenderBufferLoadAction::Load;
    RenderBufferStoreAction colorStore = RenderBufferStoreAction::Store, depthStore = RenderBufferStoreAction::Store;
  };
  // The bindings made while that camera rendered, in order.
  std::vector<Binding> Bindings(std::string_view camera) const;
  // The operand texts of every record of a kind, in order.
  std::vector<std::string> Lines(TraceKind kind) const;
  std::string Content(std::string_view target) const;
  std::string BackBuffer() const { return Content("<screen>"); }
  struct Draw {
    std::string renderer, passTag, material, keywords;
    int slot = 0, pass = 0;
    bool operator==(const Draw&) const = default;
  };
  // The draws of every DRAW record of that camera and name, in order
  // (the trace must be at Full level).
  std::vector<Draw> DrawsIn(std::string_view camera, std::string_view bufferName) const;
  // Global shader values at frame end; "" for one never set.
  const std::map<std::string, std::string, std::less<>>& Globals() const { return trace_.globals(); }
  std::string Global(std::string_view name) const;
  struct TemporaryReport {
    std::vector<CameraTemporaries> afterCamera;  // Full level only
    std::vector<std::string> leaks;              // lent at frame end
  };
  TemporaryReport Temporaries() const { return {trace_.temporaries(), trace_.leaks()}; }

 private:
  const FrameTrace& trace_;
};

// The device the render contexts submit to.
class RenderDevice {
 public:
  // Longest content kept before it is cut with "…" and a digest.
  static constexpr std::size_t kContentLimit = 240;

  static void BeginFrame(int frame);
  // Closes the frame's trace, hands it to the frame listener and keeps it as lastFrame().
  static void EndFrame(const std::vector<std::string>& unsubmitted);
  static void BeginCamera(Camera* camera);
  // Releases the temporaries taken by property id during this camera.
  static void EndCamera(Camera* camera);
  static void Execute(const RenderCommand& command, std::string_view bufferName);
  static void RecordSubmit(int executed);
  // Immediate work of the render context: the cull's counts.
  static void RecordCull(int renderers, int lights);

  static TraceLevel level();
  static void SetLevel(TraceLevel level);
  static const FrameTrace& currentFrame();
  static const FrameTrace& lastFrame();
  static void SetFrameEndListener(std::function<void(const FrameTrace&)> listener);
  // The value a shader would read: "1.5", "(1.000000, ...)", a content, or "" when unset.
  static std::string GlobalValue(std::string_view name);
  static bool IsGlobalKeywordEnabled(std::string_view keyword);
  // Blit records name these material values (a vector when the material
  // holds one under the name, else a float), read when the blit executes.
  static void WatchMaterialFloat(std::string_view name);
  // Back to start-up: no trace, globals, keywords or temporaries.
  static void Reset();
};

}  // namespace Runtime
