/*
 * Spreads indexed jobs over frames. Schedule queues a handle, and the frame listener added by
 * Initialize calls Update, which runs one slice of each queued job and unlinks it once curIndex
 * reaches length. Caller and list share the handle, so Complete can finish a job by moving that
 * same curIndex, and Update then finds it done.
 */
#include "core/webgl_jobs.h"

namespace SrpEngine::WebGL {

void WebGLJobHandle::Complete() {
  if (!webGLJobParallelFor) {
    if (curIndex < length) curIndex = length;
    return;
  }
  while (curIndex < length) {
    // Advanced before Execute, so a nested Complete from inside the iteration goes on with the
    // next index instead of repeating this one.
    std::int32_t index = curIndex++;
    webGLJobParallelFor->Execute(index);
  }
}

WebGLJobs& WebGLJobs::Instance() {
  // Never deleted, so no destructor runs at process exit.
  static WebGLJobs* const impl = [] {
    auto* jobs = new WebGLJobs();
    jobs->Initialize();
    return jobs;
  }();
  return *impl;
}

void WebGLJobs::Initialize() {
  if (isInitialized_) return;
  isInitialized_ = true;
  handle_ = Modules::SRPScheduler::Instance().AddFrameListener([this] { Update(); });
}

void WebGLJobs::Dispose() {
  if (!isInitialized_) return;
  isInitialized_ = false;
  Modules::SRPScheduler::Instance().RemoveFrameListener(handle_);
  handle_.reset();
  Clear();
}

std::shared_ptr<WebGLJobHandle> WebGLJobs::Schedule(std::shared_ptr<IWebGLJobParallelFor> webJobParallelFor,
                                                    std::int32_t length, std::int32_t loopCountInFrame) {
  auto handle = std::make_shared<WebGLJobHandle>();
  handle->webGLJobParallelFor = std::move(webJobParallelFor);
  handle->length = length;
  handle->loopCountInFrame = loopCountInFrame;
  jobLinkedList_.PushBack(handle);
  return handle;
}

void WebGLJobs::Update() {
  if (jobLinkedList_.Empty()) return;
  jobLinkedList_.Walk([this](std::shared_ptr<WebGLJobHandle>& slot, auto* node) {
    std::shared_ptr<WebGLJobHandle> job = slot;  // the job may be dropped while it runs
    if (!job || !job->webGLJobParallelFor || job->curIndex >= job->length) {
      jobLinkedList_.Remove(node);
      return;
    }
    for (std::int32_t n = 0; n < job->loopCountInFrame; ++n) {
      std::int32_t index = job->curIndex++;
      job->webGLJobParallelFor->Execute(index);
      // Tested after each iteration: length 5 at 2 per frame runs 2, 2, then 1, and leaves in the
      // third frame.
      if (job->curIndex >= job->length) {
        jobLinkedList_.Remove(node);
        return;
      }
    }
  });
}

}  // namespace SrpEngine::WebGL
