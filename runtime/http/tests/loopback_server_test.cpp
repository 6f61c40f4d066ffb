// The loopback server's own promises, seen through the client.
#include <gtest/gtest.h>

#include "runtime/http/tests/http_fixture.h"

namespace Runtime::Tests {
namespace {

using TestSupport::HttpBehaviour;
using TestSupport::HttpTestServer;

class LoopbackServerTest : public HttpFixture {
 protected:
  // Fetches a URL to its end and returns the finished request, whatever its result. The 5 second
  // timeout is shorter than the 10 seconds Run allows, so a silent server ends as a request error
  // and not as a failed poll.
  std::unique_ptr<WebRequest> Fetch(const std::string& url) {
    auto request = WebRequest::Get(url);
    request->SetTimeout(5);
    EXPECT_TRUE(Run(*request));
    return request;
  }
};

TEST_F(LoopbackServerTest, TwoServersRunSideBySide) {
  HttpTestServer backup;
  ASSERT_TRUE(backup.Start());
  EXPECT_NE(backup.Port(), server.Port());
  server.SetContent("/v.txt", "primary");
  backup.SetContent("/v.txt", "backup");

  EXPECT_EQ(Fetch(server.Url() + "/v.txt")->Text(), "primary");
  EXPECT_EQ(Fetch(backup.Url() + "/v.txt")->Text(), "backup");
  // The query does not take part in the lookup: the same content is served, and the hit counts
  // towards "/v.txt".
  EXPECT_EQ(Fetch(backup.Url() + "/v.txt?r=2")->Text(), "backup");
  EXPECT_EQ(server.Hits("/v.txt"), 1);
  EXPECT_EQ(backup.Hits("/v.txt"), 2);
  EXPECT_EQ(backup.TotalHits(), 2);
  backup.Stop();
  EXPECT_FALSE(backup.IsRunning());
  EXPECT_EQ(backup.Port(), 0);
}

TEST_F(LoopbackServerTest, BehaviourSequencesFollowTheHitCount) {
  server.SetContent("/f", "file");
  server.SetBehaviours("/f", {HttpBehaviour::Reset(), HttpBehaviour::Status(500), HttpBehaviour::Ok()});
  const WebRequestResult expected[] = {WebRequestResult::ConnectionError, WebRequestResult::ProtocolError,
                                       WebRequestResult::Success, WebRequestResult::Success};
  // Hit 1 is reset, hit 2 answers 500 and hit 3 succeeds. Hit 4 is past the end of the list and
  // succeeds too.
  for (WebRequestResult result : expected) EXPECT_EQ(Fetch(UrlOf("/f"))->Result(), result);
  EXPECT_EQ(server.Hits("/f"), 4);

  server.ResetHits();
  EXPECT_EQ(server.Hits("/f"), 0);
  // The sequence is chosen by the hit count, so resetting the count starts it again at the reset.
  EXPECT_EQ(Fetch(UrlOf("/f"))->Result(), WebRequestResult::ConnectionError);

  server.ClearBehaviours();
  server.RemoveContent("/f");
  // With the behaviours gone as well, nothing but the missing content decides the answer.
  EXPECT_EQ(Fetch(UrlOf("/f"))->ResponseCode(), 404);
}

TEST_F(LoopbackServerTest, BehaviourBodyReplacesTheContent) {
  server.SetContent("/c", "real");
  HttpBehaviour other;
  other.body = "other";
  // The replacement body applies to the first hit only; the second gets the stored content again.
  server.SetBehaviours("/c", {other, HttpBehaviour::Ok()});
  EXPECT_EQ(Fetch(UrlOf("/c"))->Text(), "other");
  EXPECT_EQ(Fetch(UrlOf("/c"))->Text(), "real");
}

TEST_F(LoopbackServerTest, ConnectionsCloseUnlessKeptAlive) {
  server.SetContent("/a", "a");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Fetch(UrlOf("/a"))->Text(), "a");
  // The server may notice a close slightly after the client has its answer, so the count is polled
  // and not read once.
  EXPECT_TRUE(PollUntil([&] { return server.OpenConnections() == 0; }));

  server.SetKeepAlive(true);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Fetch(UrlOf("/a"))->Text(), "a");
  // Three fetches over a single open connection show that the client reused it.
  EXPECT_EQ(server.OpenConnections(), 1);
}

// With keep-alive the client retries once, on a new connection, when a reused
// one is reset before any answer: a reset on a reused connection costs two hits.
TEST_F(LoopbackServerTest, ResetOfAReusedConnectionIsRetriedByTheClient) {
  server.SetKeepAlive(true);
  server.SetContent("/f", "file");
  // The first fetch takes hit 1 and leaves its connection open. The second reuses it, is reset at
  // hit 2 and succeeds on the retry at hit 3, so two fetches make three hits.
  server.SetBehaviours("/f", {HttpBehaviour::Ok(), HttpBehaviour::Reset(), HttpBehaviour::Ok()});
  EXPECT_EQ(Fetch(UrlOf("/f"))->Result(), WebRequestResult::Success);
  EXPECT_EQ(Fetch(UrlOf("/f"))->Result(), WebRequestResult::Success);
  EXPECT_EQ(server.Hits("/f"), 3);
}

TEST_F(LoopbackServerTest, StopCutsAPendingDelayShort) {
  server.SetContent("/slow", "x");
  server.SetBehaviour("/slow", HttpBehaviour::Delay(60s));
  auto request = WebRequest::Get(UrlOf("/slow"));
  ASSERT_TRUE(request->Send(client));
  // Makes sure the server is already inside the delay; stopping earlier would not test that the
  // delay is cut short.
  ASSERT_TRUE(PollUntil([&] { return server.Hits("/slow") == 1; }));

  const auto start = Clock::now();
  server.Stop();
  // Far below the 60 second delay, yet loose enough for a slow machine.
  EXPECT_LT(Clock::now() - start, 2s);
  EXPECT_EQ(server.OpenConnections(), 0);
  // The client learns of the closed connection only by polling, so the request ends after Stop has
  // returned.
  ASSERT_TRUE(PollUntil([&] { return request->IsDone(); }, 5s));
  EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
}

TEST_F(LoopbackServerTest, RestartServesOnAFreshPort) {
  server.SetContent("/a", "a");
  server.Stop();
  ASSERT_TRUE(server.Start());
  EXPECT_NE(server.Port(), 0);
  // Content set before the stop is still served, and UrlOf is called after the restart so that it
  // uses the current port.
  EXPECT_EQ(Fetch(UrlOf("/a"))->Text(), "a");
}

}  // namespace
}  // namespace Runtime::Tests
