/*
 * Checks two reporting paths: load steps posted by ReportMgr and console errors queued by
 * ReportError. For a step, the name is looked up as an id, the target URL comes from the stored
 * response, and a tab-separated line is sent as a form body to a local HTTP server, which the
 * tests then read back and decode. Requests advance only while frames run, so tests that expect a
 * post must go through WaitForPosts. The error queue needs no server and is driven by calling
 * Update with elapsed seconds.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/game_util.h"
#include "platform/report_error.h"
#include "platform_fixture.h"
#include "runtime/scene/game_object.h"
#include "runtime/http/http_client.h"
#include "runtime/log.h"
#include "testsupport/http_test_server.h"

namespace {

using PlatformTest::PlatformFixture;
using Runtime::LogCapture;
using Runtime::LogType;
using SrpEngine::WebGL::WebGLPlatType;
using Texts = std::vector<std::string>;

// The text of an application/x-www-form-urlencoded value.
std::string FormDecode(std::string_view body) {
  // Decodes in a single pass, so a decoded percent sign is not read again: %2509 gives the text
  // %09, not a tab.
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '+') {
      out += ' ';
    } else if (body[i] == '%' && i + 2 < body.size()) {
      // The two digits are read in base 16, so %09 becomes character 9, a tab. A percent sign with
      // fewer than two characters after it does not get here and is copied as it is.
      out += static_cast<char>(std::stoi(std::string(body.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += body[i];
    }
  }
  return out;
}

// Keeps empty fields, because the tests address fields by position: n tabs give n + 1 fields, and
// an empty line gives one empty field.
Texts SplitTabs(const std::string& line) {
  Texts fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    fields.push_back(line.substr(start, tab - start));
  fields.push_back(line.substr(start));
  return fields;
}

TEST(StrToInt32, FirstFourBytesLittleEndian) {
  // The first byte is the lowest: dev is 100 + 101 * 256 + 118 * 65536 = 7759204. Missing bytes
  // count as zero, and text after the fourth byte is ignored, so abcdef gives the number of abcd.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"dev", 7759204},
      {"1001", 825241649},
      {"", 0},
      {"abcdef", 1684234849},
      // A high fourth byte makes the number negative.
      {"\xff\xff\xff\xff", -1},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(ReportMgr::StrToInt32(text), number) << text;
}

TEST(StepTable, ListedNamesOnlyAndExactly) {
  // An id of 0 means the name is not listed. The match is exact, so upper case or a trailing blank
  // is enough to miss.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"query_suc", 9000},        {"md5_start", 9005},        {"md5_fail", 9006},
      {"md5_suc", 9007},          {"login_lua_start", 9008},  {"login_lua_fail", 9009},
      {"login_lua_suc", 9010},    {"upgrade_apk_suc", 10011}, {"upgrade_apk_fail", 10012},
      {"MD5_START", 0},           {"query_fail", 0},          {"assetbundletxt_start", 0},
      {"assetbundle_txt_suc", 0}, {"baseressetting_succ", 0}, {"baseressetting_fail", 0},
      {"md5_start ", 0},
  };
  for (const auto& [name, id] : cases) EXPECT_EQ(ReportMgr::StepIdOf(name), id) << name;
}

// The start-up object whose routines run the script utilities' requests.
class RoutineHost final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(RoutineHost, Runtime::MonoBehaviour)
};

class ReportMgrTest : public PlatformFixture {
 protected:
  // The server must be listening before a test asks for its port or URL, and the routine host must
  // be set before a step is posted, since its routines run the request.
  void SetUp() override {
    ASSERT_TRUE(server.Start());
    GameUtil::SetRoutineHost(Runtime::GameObject::Create("GameRoot")->AddComponent<RoutineHost>());
    server.SetContent("/report2", "ok");
    server.SetContent("/report", "ok");
    Platform::EngineFacts::Current().operatingSystem = "Android OS 14 / API-34";
    Platform::EngineFacts::Current().deviceModel = "Test Phone";
    UseSetting(WebGLPlatType::Android);
  }
  void TearDown() override {
    // The host is set through a static function, so it would otherwise stay registered after the
    // test that made it.
    GameUtil::SetRoutineHost(nullptr);
    server.Stop();
  }

  // Runs frames (the request routines and the HTTP polling) until `path` has
  // received `hits` posts and nothing is in flight; bounded.
  bool WaitForPosts(const std::string& path, int hits) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The loop drives both the HTTP client and the engine, because a request needs frames to start
    // and polling to finish. The hit count is the total for the path, not the number since this
    // call.
    while (server.Hits(path) < hits || Runtime::HttpClient::Main().InFlightCount() > 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Runtime::HttpClient::Main().Wait(20);
      engine->RunFrame();
    }
    return true;
  }

  std::string Response(std::string_view paramList) {
    // Doubled braces stand for single ones, and {0} takes the inside of param_list. The versions
    // 1.2.3 and 45 come back as the last two fields of a report line.
    return Runtime::Format(
        R"({{"param_list":{{{0}}},"version_info":{{"package_info":{{"version":"1.2.3"}},"assets_info":{{"version":"45"}}}}}})",
        paramList);
  }

  TestSupport::HttpTestServer server;
};

TEST_F(ReportMgrTest, StepLinePostedAndDecodedIntoSixteenFields) {
  // Written with escaped slashes, as a JSON encoder may write them.
  UseResponse(
      Response(Runtime::Format(R"("report_url2":"{0}","agent_id":"A7")",
                               "http:\\/\\/127.0.0.1:" + std::to_string(server.Port()) + "\\/report2")));
  LogCapture log;
  ReportMgr::OnWebGLLoadStepCallback("md5_start");
  EXPECT_TRUE(log.Has(LogType::Error, "OnWebGLLoadStepCallback =  md5_start"));
  ASSERT_TRUE(WaitForPosts("/report2", 1));
  auto received = server.LastReceived("/report2");
  ASSERT_TRUE(received);
  EXPECT_EQ(received->method, "POST");
  EXPECT_EQ(received->contentType, "application/x-www-form-urlencoded");
  const Texts fields = SplitTabs(FormDecode(received->body));
  // Positions matter: index 3 is the agent id, 5 the number StrToInt32 gives for dev, 10 the step
  // id, 11 and 12 the system and model from SetUp, 14 and 15 the two versions. Index 13 is empty
  // but must be present, or the versions would move forward by one.
  EXPECT_EQ(fields, (Texts{"12", "kd31", "wx", "A7", "-", "7759204", "-", "-", "-", "-", "9005",
                           "Android OS 14 / API-34", "Test Phone", "", "1.2.3", "45"}));
}

TEST_F(ReportMgrTest, CommasAndBlanksInTheReportQueryStillPost) {
  UseResponse(Response(Runtime::Format(R"("report_url2":"{0}/report2?ids=1,2&name=a b")", server.Url())));
  LogCapture log;
  ReportMgr::Step(ReportMgr::STEP_MD5_START);
  ASSERT_TRUE(WaitForPosts("/report2", 1));
  auto received = server.LastReceived("/report2");
  ASSERT_TRUE(received);
  // The comma does not split the URL, and the blank is escaped as %20, so one request goes out
  // with its query complete.
  EXPECT_EQ(received->target, "/report2?ids=1,2&name=a%20b");
  EXPECT_EQ(SplitTabs(FormDecode(received->body))[10], "9005");
  EXPECT_TRUE(log.Texts(LogType::Warning).empty());
}

TEST_F(ReportMgrTest, ReportUrl2WinsEvenWhenEmpty) {
  const std::string base = server.Url();
  UseResponse(Response(Runtime::Format(R"("report_url2":"{0}/report2","report_url":"{0}/report")", base)));
  EXPECT_EQ(ReportMgr::GetReportUrl(), base + "/report2");
  ReportMgr::Step(ReportMgr::STEP_MD5_SUC);
  ASSERT_TRUE(WaitForPosts("/report2", 1));
  // Naming both URLs must not produce two posts; the second address stays untouched.
  EXPECT_EQ(server.Hits("/report"), 0);

  // report_url2 present but empty: nothing posted, even with report_url set. The
  // response is kept from its first use, so a fresh start of the manager sees this one.
  ReportMgr::ResetForTests();
  UseResponse(Response(Runtime::Format(R"("report_url2":"","report_url":"{0}/report")", base)));
  LogCapture log;
  ReportMgr::OnWebGLLoadStepCallback("query_suc");
  EXPECT_TRUE(log.Has(LogType::Error, "[ReportMgr] url为空，请补上！！！"));
  EXPECT_EQ(Runtime::HttpClient::Main().InFlightCount(), 0u);

  // Only report_url: that one.
  ReportMgr::ResetForTests();
  UseResponse(Response(Runtime::Format(R"("report_url":"{0}/report")", base)));
  ReportMgr::OnWebGLLoadStepCallback("login_lua_suc");
  ASSERT_TRUE(WaitForPosts("/report", 1));
  EXPECT_EQ(SplitTabs(FormDecode(server.LastReceived("/report")->body))[10], "9010");
}

TEST_F(ReportMgrTest, UnlistedStepsAndNoResponsePostNothing) {
  LogCapture log;
  ReportMgr::OnWebGLLoadStepCallback("md5_start");  // no response yet
  EXPECT_EQ(log.Count(LogType::Error, "[ReportMgr] url为空，请补上！！！"), 1);

  UseResponse(Response(Runtime::Format(R"("report_url2":"{0}/report2")", server.Url())));
  log.Clear();
  ReportMgr::OnWebGLLoadStepCallback("MD5_START");
  ReportMgr::OnWebGLLoadStepCallback("query_fail");
  // An unlisted name is logged on entry and goes no further. MD5_START counts as unlisted because
  // of its case, although md5_start has an id.
  EXPECT_EQ(log.Texts(LogType::Error),
            (Texts{"OnWebGLLoadStepCallback =  MD5_START", "OnWebGLLoadStepCallback =  query_fail"}));
  EXPECT_EQ(Runtime::HttpClient::Main().InFlightCount(), 0u);
  EXPECT_EQ(server.TotalHits(), 0);
}

TEST_F(ReportMgrTest, FieldsCannotShiftAndOnlyWebUrlsAreUsed) {
  Platform::EngineFacts::Current().deviceModel = "Bad\tModel\nX";
  UseResponse(Response(Runtime::Format(R"("report_url2":"{0}/report2")", server.Url())));
  const Texts fields = SplitTabs(ReportMgr::BuildLine(9000));
  // Sixteen fields need exactly fifteen tabs. If the tab inside the model were kept there would be
  // seventeen, so tab and newline each become a blank.
  ASSERT_EQ(fields.size(), 16u);
  EXPECT_EQ(fields[12], "Bad Model X");
  EXPECT_EQ(fields[3], "");  // no agent id: empty, the line still goes

  ReportMgr::ResetForTests();
  UseResponse(Response(R"("report_url2":"file:///tmp/report")"));
  LogCapture log;
  ReportMgr::Step(9000);
  // The line names the host and not the full URL, and a file URL with three slashes has no host to
  // name.
  EXPECT_TRUE(log.Has(LogType::Warning, "[ReportMgr] report url refused, not absolute http(s): <no host>"));
  EXPECT_EQ(Runtime::HttpClient::Main().InFlightCount(), 0u);
}

TEST_F(ReportMgrTest, TheHostMayRouteThePost) {
  UseResponse(Response(R"("report_url":"http://reports.example/r")"));
  std::vector<std::pair<std::string, std::string>> sent;
  // The sender receives the chosen URL and the plain line before form encoding, so the line is
  // split below without FormDecode.
  ReportMgr::postSender = [&](const std::string& url, const std::string& line) {
    sent.emplace_back(url, line);
  };
  ReportMgr::OnWebGLLoadStepCallback("upgrade_apk_fail");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, "http://reports.example/r");
  EXPECT_EQ(SplitTabs(sent[0].second)[10], "10012");
}

// ---- The console error queue ----

class ReportErrorTest : public PlatformFixture {
 protected:
  // The queue is one shared instance, so it is cleared on both sides to keep counts and messages
  // from passing between tests.
  void SetUp() override { queue.Reset(); }
  void TearDown() override { queue.Reset(); }
  WebGL::ReportError& queue = WebGL::ReportError::Instance();
};

TEST_F(ReportErrorTest, RepeatsAndStampsAreDropped) {
  queue.AddConsoleErrMsg("");
  queue.AddConsoleErrMsg("12:00:01 NullReference in Foo");
  queue.AddConsoleErrMsg("12:00:02 NullReference in Foo");
  queue.AddConsoleErrMsg("7 ");  // nothing left after the stamp
  queue.AddConsoleErrMsg("42");  // a digit but no blank: kept whole
  queue.AddConsoleErrMsg("NullReference in Foo");
  // The two left are NullReference in Foo and 42. The stamped texts and the last plain one all
  // reduce to the same message, so they count once.
  EXPECT_EQ(queue.pendingCount(), 2u);
}

TEST_F(ReportErrorTest, TenASecondAtMost) {
  // The numbers make the 15 texts distinct; equal ones would be dropped as repeats before the
  // limit came into play.
  for (int i = 0; i < 15; ++i) queue.AddConsoleErrMsg("error " + std::to_string(i));
  queue.Update(0.1f);
  EXPECT_EQ(queue.forwardedCount(), 10);
  EXPECT_EQ(queue.pendingCount(), 5u);
  // The window stands at 0.1 + 0.5 = 0.6 seconds and its ten are used up, so nothing moves.
  queue.Update(0.5f);
  EXPECT_EQ(queue.forwardedCount(), 10);
  queue.Update(0.4f);  // the window reaches one second and starts again
  EXPECT_EQ(queue.forwardedCount(), 15);
  EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST_F(ReportErrorTest, RecordJsonInOrder) {
  queue.AccountName("player\"1");
  queue.PlatName("android");
  queue.ServerID(7);
  // The exact text fixes the key order, the escaped quote in the account name and server_id as a
  // bare number.
  EXPECT_EQ(
      queue.ToJson({"2026-01-02 03:04:05", "boom"}),
      R"({"account_name":"player\"1","plat_name":"android","server_id":7,"report_time":"2026-01-02 03:04:05","errmsg":"boom"})");
}

}  // namespace
