/*
 * AddConsoleErrMsg filters and time-stamps texts into a queue, and Update drains it oldest first
 * through PostOneErrMsg within a per-window limit. Account, platform and server are read when a
 * record is sent, not when it is queued, so set them before the Update that should carry them.
 */
#include "platform/report_error.h"

#include <cctype>
#include <ctime>
#include <exception>

#include "core/json_util.h"
#include "platform/viraz_manager_handler.h"
#include "runtime/clock.h"
#include "runtime/log.h"

namespace WebGL {
namespace {

// 32-bit FNV-1a of the UTF-8 text.
std::uint32_t HashCode(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  // The unsigned type keeps bytes above 127 from being sign-extended, which would change the hash
  // of non-ASCII text.
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

std::string LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace

void ReportError::ReportMsgItem::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "account_name", account_name);
  Runtime::Visit(v, "plat_name", plat_name);
  Runtime::Visit(v, "server_id", server_id);
  Runtime::Visit(v, "report_time", report_time);
  Runtime::Visit(v, "errmsg", errmsg);
}

ReportError& ReportError::Instance() {
  static ReportError* instance = new ReportError();
  return *instance;
}

void ReportError::AddConsoleErrMsg(std::string_view msg) {
  try {
    if (msg.empty()) return;
    if (std::isdigit(static_cast<unsigned char>(msg.front()))) {
      // Without this cut the changing stamp would defeat the repeat check: "10:00:01 Null ref" and
      // "10:00:02 Null ref" both become "Null ref" and are queued once.
      if (auto blank = msg.find(' '); blank != std::string_view::npos) msg.remove_prefix(blank + 1);
    }
    if (msg.empty()) return;
    if (!errmsg_set_.insert(HashCode(msg)).second) return;
    reportitems_.push_back({LocalNow(), std::string(msg)});
  } catch (const std::exception& e) {
    Runtime::Debug::LogWarning(std::string("AddConsoleErrMsg error ") + e.what());
  }
}

void ReportError::Update() {
  Update(Runtime::Time::deltaTime());
}

void ReportError::Update(float deltaSeconds) {
  tot_time_ += deltaSeconds;
  if (tot_time_ >= 1.0f) {
    cur_sec_report_num_ = 0;
    tot_time_ = 0;
  }
  // With 25 records waiting in a fresh window, 10 go out now, 10 after the next reset and 5 after
  // the one following.
  while (!reportitems_.empty() && cur_sec_report_num_ < MAX_REP_SEC_FRAME) {
    ++cur_sec_report_num_;
    PostOneErrMsg();
  }
}

std::string ReportError::ToJson(const ErrMsgItem& item) const {
  // Filled by position, so the order here must match the member order of ReportMsgItem.
  const ReportMsgItem record{account_name_, plat_name_, server_id_, item.report_time, item.errmsg};
  return JsonUtil::ToJson(&record);
}

void ReportError::PostOneErrMsg() {
  if (reportitems_.empty()) return;
  // Moved out before pop_front, which destroys the queue's element.
  const ErrMsgItem item = std::move(reportitems_.front());
  reportitems_.pop_front();
  const std::string json = ToJson(item);
  ++forwarded_;
  if (auto* handler = ViRAZ::ViRAZManagerHandler::Instance()) handler->SetBuglyMsg(json);
}

void ReportError::Reset() {
  *this = ReportError();
}

}  // namespace WebGL
