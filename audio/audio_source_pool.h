// Recycled audio sources under two parents: sources in use hang under
// usingRoot, free ones (inactive, renamed "Free Audio Source", without clip
// or output group) under cacheRoot. Free sources are reused last freed
// first; the pool never destroys a source. A free source destroyed with its
// parent is skipped. Shared by the scripts (AudioSourcePool.New) and the
// controllers, which keep their pool alive until they are finished.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/audio/audio_source.h"
#include "runtime/scene/transform.h"

namespace Vantor {

class AudioSourcePool {
 public:
  static constexpr const char* kFreeName = "Free Audio Source";

  AudioSourcePool(Runtime::Transform* usingRoot, Runtime::Transform* cacheRoot);
  ~AudioSourcePool();
  AudioSourcePool(const AudioSourcePool&) = delete;
  AudioSourcePool& operator=(const AudioSourcePool&) = delete;

  // The last freed source that is still alive, renamed `name`, else a new
  // scene object `name` with a source; put under usingRoot (keeping its
  // world placement) and activated.
  Runtime::AudioSource* Allocate(const std::string& name);
  // Renames, parents under cacheRoot, clears clip and output group,
  // deactivates and keeps the source for reuse. Null or a source already
  // free: nothing.
  void Free(Runtime::AudioSource* source);

  Runtime::Transform* usingRoot() const { return usingRoot_.Get(); }
  Runtime::Transform* cacheRoot() const { return cacheRoot_.Get(); }
  // Live free sources of this pool, and of every pool.
  int FreeCount() const;
  static int AllFreeCount();

 private:
  Runtime::Ref<Runtime::Transform> usingRoot_;
  Runtime::Ref<Runtime::Transform> cacheRoot_;
  std::vector<Runtime::Ref<Runtime::AudioSource>> cache_;  // top: the last freed
};

}  // namespace Vantor
