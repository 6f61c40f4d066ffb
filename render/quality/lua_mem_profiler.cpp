/*
 * Pairs begin and end marks into completed calls and turns their memory into durations. Begin
 * pushes a mark, End pops it and stores the memory used, and an outermost call moves with its
 * nested calls into the queue that ReportToProflier walks. The state is static and belongs to one
 * frame, so StartNewFrame must come before the frame's first mark.
 */
#include "render/quality/lua_mem_profiler.h"

#include <cmath>
#include <limits>

#include "render/pipeline/pipeline_asset.h"
#include "runtime/log.h"
#include "runtime/math.h"
#include "runtime/render/render_pipeline.h"

namespace Qel::Rendering::SRP::Analyze {

void LuaMemProflier::Begin(const std::string& className, const std::string& funcName, double memCount) {
  if (!Open) return;
  processingStack_.push_back({className, funcName, memCount, depth_});
  ++depth_;
}

void LuaMemProflier::End(const std::string& className, const std::string& funcName, double memCount) {
  if (!Open) return;
  --depth_;
  if (processingStack_.empty()) {
    isError_ = true;
    Runtime::Debug::LogError(Runtime::Format("[LuaMemProflier] stack已经为空! {0}:{1}", className, funcName));
    return;
  }
  LuaMemInfo begun = std::move(processingStack_.back());
  processingStack_.pop_back();
  // Marks must nest strictly. A mismatch drops the popped mark and sets the error flag, which
  // blocks reporting until the next frame.
  if (begun.className != className || begun.funcName != funcName) {
    isError_ = true;
    Runtime::Debug::LogError(Runtime::Format("[LuaMemProflier] stack异常! {0}:{1} --- {2}:{3}", className, funcName,
                                             begun.className, begun.funcName));
    return;
  }
  const double used = memCount - begun.memCount;
  // A call completes after those nested in it, so children lie below their parent and the
  // outermost call ends at the back.
  completeStack_.push_back({std::move(begun.className), std::move(begun.funcName), used, begun.depth});
  if (processingStack_.empty()) {
    completeQueue_.push_back(std::move(completeStack_));
    // A moved-from vector has no specified content, so a fresh one is assigned.
    completeStack_ = InfoStack();
    // Outermost calls alone count, as their use already includes the nested calls.
    totalMemCount_ += used;
  }
}

void LuaMemProflier::StartNewFrame() {
  if (!Open) return;
  // Open marks are dropped too: begin and end must fall within the same frame.
  processingStack_ = InfoStack();
  completeStack_ = InfoStack();
  completeQueue_.clear();
  depth_ = 0;
  totalMemCount_ = 0;
  isError_ = false;
}

void LuaMemProflier::ReportToProflier() {
  if (!Open || isError_) return;
  // The share of the memory range the frame used picks a point of the
  // precision range: more memory, finer durations.
  float lowP = 1000, highP = 100000, lowM = 8, highM = 512;
  if (const auto* asset = dynamic_cast<const QelRenderPipelineAsset*>(Runtime::Graphics::currentRenderPipelineAsset())) {
    const auto& s = asset->analyzeSetting.luaMemorySetting;
    lowP = s.precisionRange.min;
    highP = s.precisionRange.max;
    lowM = s.memoryRange.min;
    highM = s.memoryRange.max;
  }
  const double span = highM - lowM;
  double t = span > 0 ? (totalMemCount_ - lowM) / span : 0;
  // Written as a negation so that NaN also becomes 0.
  if (!(t >= 0)) t = 0;
  if (t > 1) t = 1;
  // With the defaults, 260 KB gives t = (260 - 8) / 504 = 0.5 and a precision of 50500.
  precision_ = static_cast<std::int32_t>(lowP + (highP - lowP) * t);
  for (InfoStack& stack : completeQueue_) {
    if (stack.empty()) continue;
    LuaMemInfo top = stack.back();
    stack.pop_back();
    Report(top, stack);
  }
}

double LuaMemProflier::Report(const LuaMemInfo& curInfo, InfoStack& infos) {
  if (Mem2Time(curInfo.memCount) <= 0) return curInfo.memCount;
  const std::string label =
      Runtime::Format("{0}:{1} ({2}KB)", curInfo.className, curInfo.funcName, Runtime::FormatFixed(static_cast<float>(curInfo.memCount), 1));
  (void)label;  // no profiler shows it here
  double childSum = 0;
  // Greater depth means nested in this call; the first entry that is not belongs to a caller
  // further up.
  while (!infos.empty() && infos.back().depth > curInfo.depth) {
    LuaMemInfo child = infos.back();
    infos.pop_back();
    childSum += Report(child, infos);
  }
  // Only the call's own share: with precision 50500, a 260 KB call with a 65 KB child gets 37875
  // and the child 12625.
  Sleep(Mem2Time(curInfo.memCount - childSum));
  return curInfo.memCount;
}

std::int64_t LuaMemProflier::Mem2Time(double memCount) {
  if (totalMemCount_ == 0) return 0;
  const double t = memCount / totalMemCount_ * precision_;
  if (!std::isfinite(t)) return 0;
  // As a double this rounds up to 2^63, one past the int64 maximum, hence >= before the cast.
  constexpr double kMax = 9223372036854775807.0;
  if (t >= kMax) return std::numeric_limits<std::int64_t>::max();
  if (t <= -kMax) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(t);
}

}  // namespace Qel::Rendering::SRP::Analyze
