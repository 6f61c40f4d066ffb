// The module engine's time-sliced job runner: each scheduled job runs a
// bounded number of its iterations per module-engine frame, from a frame
// listener of the module engine's scheduler.
#pragma once

#include <cstdint>
#include <memory>

#include "core/srp_scheduler.h"
#include "core/walk_list.h"

namespace SrpEngine::WebGL {

// One job: Execute(i) is iteration i.
class IWebGLJobParallelFor {
 public:
  virtual ~IWebGLJobParallelFor() = default;
  virtual void Execute(int forIndex) = 0;
};

class WebGLJobHandle {
 public:
  std::shared_ptr<IWebGLJobParallelFor> webGLJobParallelFor;
  std::int32_t curIndex = 0;
  std::int32_t length = 0;
  std::int32_t loopCountInFrame = 0;

  bool IsCompleted() const { return curIndex >= length; }
  // Runs the remaining iterations now, in order; the next frame drops the
  // handle without running any of them again.
  void Complete();
};

class WebGLJobs {
 public:
  // Created on first use and initialised.
  static WebGLJobs& Instance();

  bool isInitialized() const { return isInitialized_; }
  // Once until Dispose: adds Update as a frame listener of the module
  // engine's scheduler.
  void Initialize();
  // When initialised: clears the flag, removes the listener, drops the jobs.
  void Dispose();
  // Drops every scheduled job.
  void Clear() { jobLinkedList_.Clear(); }
  // Appends a job of `length` iterations, at most `loopCountInFrame` of them
  // per frame. A missing job counts as done.
  std::shared_ptr<WebGLJobHandle> Schedule(std::shared_ptr<IWebGLJobParallelFor> webJobParallelFor,
                                           std::int32_t length, std::int32_t loopCountInFrame);
  // One frame's slice of every job, in scheduling order; finished jobs leave.
  void Update();

  std::size_t jobCount() const { return jobLinkedList_.Count(); }

 private:
  WebGLJobs() = default;
  bool isInitialized_ = false;
  Modules::SRPScheduler::ListenerHandle handle_;
  Core::WalkList<std::shared_ptr<WebGLJobHandle>> jobLinkedList_;
};

}  // namespace SrpEngine::WebGL
