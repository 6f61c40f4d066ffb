// A Lua memory profiler fed by the scripts with begin and end marks around
// their own functions. Completed outermost calls queue up with their nested
// calls; reporting turns each call's own memory into a duration handed to
// an empty Sleep, so it has no visible output here.
#pragma once

#include <cstdint>
#include <deque>
#include <stack>
#include <string>
#include <vector>

namespace Qel::Rendering::SRP::Analyze {

class LuaMemProflier {
 public:
  struct LuaMemInfo {
    std::string className;
    std::string funcName;
    double memCount = 0;  // KB at the begin mark, or used between the marks once completed
    std::int32_t depth = 0;
  };
  using InfoStack = std::vector<LuaMemInfo>;  // back() is the top

  static inline bool Open = false;

  static void Begin(const std::string& className, const std::string& funcName, double memCount);
  static void End(const std::string& className, const std::string& funcName, double memCount);
  static void StartNewFrame();
  static void ReportToProflier();
  static double Report(const LuaMemInfo& curInfo, InfoStack& infos);
  // (m / total) x precision, truncated; 0 for a zero total or a quotient
  // that is not finite, saturated at the int64 range.
  static std::int64_t Mem2Time(double memCount);
  static void Sleep(std::int64_t time) { (void)time; }

  // Read-outs.
  static const InfoStack& processingStack() { return processingStack_; }
  static const InfoStack& completeStack() { return completeStack_; }
  static const std::deque<InfoStack>& completeQueue() { return completeQueue_; }
  static std::int32_t depth() { return depth_; }
  static double totalMemCount() { return totalMemCount_; }
  static bool isError() { return isError_; }
  static std::int32_t precision() { return precision_; }
  static void SetPrecisionForTest(std::int32_t precision) { precision_ = precision; }

 private:
  static inline InfoStack processingStack_;
  static inline InfoStack completeStack_;
  static inline std::deque<InfoStack> completeQueue_;
  static inline std::int32_t depth_ = 0;
  static inline double totalMemCount_ = 0;
  static inline bool isError_ = false;
  static inline std::int32_t precision_ = 0;
  static inline std::int32_t runCount_ = 0;
};

}  // namespace Qel::Rendering::SRP::Analyze
