// A small queue of console error texts: repeats are dropped (for the life
// of the process) and at most ten records a second are forwarded, as JSON,
// to the JavaScript SDK bridge for the crash-report service. Nothing in this
// system creates or feeds it; its owner calls Update once per frame.
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>

#include "runtime/field_visitor.h"

namespace WebGL {

class ReportError {
 public:
  static constexpr std::int32_t MAX_REP_SEC_FRAME = 10;

  struct ErrMsgItem {
    std::string report_time;
    std::string errmsg;
  };
  // The forwarded record.
  struct ReportMsgItem {
    std::string account_name;
    std::string plat_name;
    std::int32_t server_id = 0;
    std::string report_time;
    std::string errmsg;
    void VisitFields(Runtime::FieldVisitor& v);
  };

  // Created on first use, kept for the process.
  static ReportError& Instance();

  void ReportUrl(std::string url) { report_url_ = std::move(url); }
  void AccountName(std::string name) { account_name_ = std::move(name); }
  void PlatName(std::string name) { plat_name_ = std::move(name); }
  void ServerID(std::int32_t id) { server_id_ = id; }

  // Queues the text unless it is empty, or empty once a leading "digits...
  // blank" stamp is cut off, or was queued before.
  void AddConsoleErrMsg(std::string_view msg);
  // Advances the one-second window by the frame's duration, then forwards
  // records while the window's count is below the limit.
  void Update();
  // The same with the frame's duration given.
  void Update(float deltaSeconds);
  // Forwards the oldest record, when there is one.
  void PostOneErrMsg();

  // The record as it is forwarded.
  std::string ToJson(const ErrMsgItem& item) const;
  std::size_t pendingCount() const { return reportitems_.size(); }
  // Records forwarded so far.
  std::int64_t forwardedCount() const { return forwarded_; }
  // Back to the state at creation (tests).
  void Reset();

 private:
  std::string report_url_, account_name_, plat_name_;
  std::int32_t server_id_ = 0;
  std::deque<ErrMsgItem> reportitems_;
  std::unordered_set<std::uint32_t> errmsg_set_;
  std::int32_t cur_sec_report_num_ = 0;
  float tot_time_ = 0;
  std::int64_t forwarded_ = 0;
};

}  // namespace WebGL
