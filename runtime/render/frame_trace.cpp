// The frame trace as the device writes it and as tests read it: its records,
// their text and the reader of the facts a behaviour is about.
#include "runtime/render/frame_trace.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <type_traits>

namespace Runtime {

// Stores one frame's trace as records, draw lines and per-target contents, prints it as text and
// extracts facts from it. Records hold cameras and buffers as interned ids, which Name turns back
// into strings, with -1 reading as the empty name. Reset starts a frame by moving the old operand
// strings and content nodes to spare lists, from which AppendRecord and ContentOf draw. Draw lines
// point at records by index, so a record must be appended before its draw lines. TraceReader
// copies what it finds into its results.
const char* TraceKindName(TraceKind kind) {
  static constexpr const char* names[] = {"FRAME", "END",     "CAMERA",  "CAMERA-END", "SETUP",  "TARGET", "CLEAR",
                                          "SKY",   "BLIT",    "TEMP",    "RELEASE",    "AUTO-RELEASE", "GLOBAL",
                                          "KEYWORD", "VIEW",  "VIEWPORT", "INVERT",    "SUBMIT", "REFUSED",
                                          "CULL",    "DRAW",  "MESH",     "PROCEDURAL", "DISPATCH"};
  // Checks the number of names only; their order must follow TraceKind by hand.
  static_assert(std::size(names) == static_cast<std::size_t>(TraceKind::kCount));
  return names[static_cast<int>(kind)];
}

// The reference points into names_, so an Intern that adds a name may invalidate it.
const std::string& FrameTrace::Name(int id) const {
  static const std::string none;
  return id >= 0 && id < static_cast<int>(names_.size()) ? names_[static_cast<std::size_t>(id)] : none;
}

// An id is the name's index in names_. Reset leaves that list alone, so ids stay valid from frame
// to frame.
int FrameTrace::Intern(std::string_view name) {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<int>(i);
  names_.emplace_back(name);
  return static_cast<int>(names_.size()) - 1;
}

void FrameTrace::Reset(int frame, TraceLevel level) {
  frame_ = frame;
  level_ = level;
  for (TraceRecord& r : records_) spareOperands_.push_back(std::move(r.operands));
  records_.clear();
  for (int& c : counts_) c = 0;
  while (!contents_.empty()) spareContents_.push_back(contents_.extract(contents_.begin()));
  unsubmitted_.clear();
  // Only the count drops; the DrawLine objects stay, so their strings can be written over.
  drawLineCount_ = 0;
  temporaries_.clear();
  leaks_.clear();
}

// The returned reference lasts until records_ reallocates or is reset. Counts are not touched
// here; Bump does that.
std::string& FrameTrace::AppendRecord(TraceKind kind, int frame, int camera, int buffer) {
  // The spare list grows with the records, so that the Reset that fills it
  // later never allocates.
  if (records_.size() == records_.capacity()) {
    records_.reserve(std::max<std::size_t>(16, records_.capacity() * 2));
    spareOperands_.reserve(records_.capacity());
  }
  std::string operands;
  if (!spareOperands_.empty()) {
    operands = std::move(spareOperands_.back());
    spareOperands_.pop_back();
    // A moved-back string still holds last frame's text; clearing it typically keeps its buffer.
    operands.clear();
  }
  return records_.emplace_back(TraceRecord{kind, frame, camera, buffer, std::move(operands)}).operands;
}

// An unknown target gets an empty content. Map nodes don't move, so the reference survives later
// insertions, until Reset extracts the node.
std::string& FrameTrace::ContentOf(const std::string& target) {
  auto it = contents_.find(target);
  if (it != contents_.end()) return it->second;
  if (spareContents_.empty()) {
    // Keeps room for every node Reset will extract: the first target reserves 4, and the fifth,
    // finding 4 in use, reserves 12.
    if (spareContents_.capacity() <= contents_.size()) spareContents_.reserve(contents_.size() * 2 + 4);
    return contents_[target];
  }
  Contents::node_type node = std::move(spareContents_.back());
  spareContents_.pop_back();
  // A key can be changed only while its node is outside the map. The find above missed, so the
  // insert cannot meet a duplicate.
  node.key().assign(target);
  node.mapped().clear();
  return contents_.insert(std::move(node)).position->second;
}

// A reused line still carries its old values, so the caller must write every field except record.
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
    // One cursor serves all records, which works because draw lines are added in record order.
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
    // Searching from the end lets a name contain spaces or slashes. For "tex 0/1" the space is at
    // 3 and the slash at 5, giving "tex", 0 and 1; stoi stops at the slash. Text without this
    // shape leaves the binding's defaults.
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
    // 7 is the length of " depth ".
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

// An empty buffer name selects draws recorded with buffer -1, since Name gives "" for it.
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
  // Unlike globals, this map has no transparent comparator, so the lookup needs a std::string.
  auto it = trace_.contents().find(std::string(target));
  return it == trace_.contents().end() ? std::string() : it->second;
}

}  // namespace Runtime
