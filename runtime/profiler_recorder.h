// The engine profiler's counters of the last rendered frame and samplers
// over them, headless: nothing renders here, so the figures are whatever the
// render pipeline (or a test) last stored. A sampler reads its counter's
// current figure while it is valid. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Runtime {

enum class RenderCounter : int { SetPassCalls = 0, DrawCalls = 1, Triangles = 2 };

class RenderStats {
 public:
  static std::int64_t Get(RenderCounter counter) { return values_[static_cast<int>(counter)]; }
  static void Set(RenderCounter counter, std::int64_t value) { values_[static_cast<int>(counter)] = value; }
  static void Reset() { values_[0] = values_[1] = values_[2] = 0; }
  // Samplers alive now.
  static int liveRecorders() { return liveRecorders_; }

  // Render textures (runtime/render/render_texture.cpp): alive, temporaries
  // or not; temporaries taken and not given back; given back and kept.
  static int liveTextures();
  static int lentTemporaries();
  static int pooledTemporaries();
  // One line per lent temporary, in lending order: "<name or #id> <descriptor> taken by <owner>".
  static std::vector<std::string> LeakReport();

 private:
  friend class ProfilerRecorder;
  static inline std::int64_t values_[3] = {0, 0, 0};
  static inline int liveRecorders_ = 0;
};

class ProfilerRecorder {
 public:
  ProfilerRecorder() = default;
  static ProfilerRecorder StartNew(RenderCounter counter) { return ProfilerRecorder(counter); }
  ProfilerRecorder(const ProfilerRecorder&) = delete;
  ProfilerRecorder& operator=(const ProfilerRecorder&) = delete;
  ProfilerRecorder(ProfilerRecorder&& other) noexcept : counter_(other.counter_), valid_(other.valid_) {
    other.valid_ = false;
  }
  ProfilerRecorder& operator=(ProfilerRecorder&& other) noexcept {
    if (this != &other) {
      Dispose();
      counter_ = other.counter_;
      valid_ = other.valid_;
      other.valid_ = false;
    }
    return *this;
  }
  ~ProfilerRecorder() { Dispose(); }

  bool Valid() const { return valid_; }
  // The counter's figure of the last frame; 0 once disposed.
  std::int64_t LastValue() const { return valid_ ? RenderStats::Get(counter_) : 0; }
  void Dispose() {
    if (!valid_) return;
    valid_ = false;
    --RenderStats::liveRecorders_;
  }

 private:
  explicit ProfilerRecorder(RenderCounter counter) : counter_(counter), valid_(true) {
    ++RenderStats::liveRecorders_;
  }
  RenderCounter counter_ = RenderCounter::SetPassCalls;
  bool valid_ = false;
};

// The managed heap's bytes in use. Headless there is no managed runtime: the
// figure is what was last stored (0 unless a test sets it).
class ManagedHeap {
 public:
  static inline std::int64_t usedBytes = 0;
};

}  // namespace Runtime
