/*
 * Drives WebRequest through HttpClient against a local test server and local files, and checks
 * what a finished request reports. A typical test gives the server a body and a behaviour for a
 * path, sets the request up, runs it to its end, then reads result, status code, error text, byte
 * counts and body. Set-up has to come before Send, and completion callbacks fire only from inside
 * Poll, so tests that call Send themselves must also poll. The file tests also list the working
 * folder, because leftover temporaries count as failures. Md5HexOf gives the expected digests
 * independently of the client.
 */
#include "runtime/http/web_request.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>

#include "runtime/http/tests/http_fixture.h"
#include "runtime/log.h"
#include "testsupport/refusing_port.h"

namespace Runtime::Tests {
namespace {

using TestSupport::HttpBehaviour;

// Adds nothing to HttpFixture; TEST_F takes the suite name from the fixture class, so this class
// is what groups the tests as WebRequestTest.
class WebRequestTest : public HttpFixture {};

TEST_F(WebRequestTest, GetReturnsBodyStatusAndCounts) {
  server.SetContent("/a.txt", "hello world");
  // The query is sent but is not part of the server's key: the content is registered, and the hit
  // counted, under "/a.txt" alone.
  auto request = WebRequest::Get(UrlOf("/a.txt?v=3"));
  request->SetTimeout(5);
  EXPECT_FALSE(request->IsDone());
  // InProgress is also the state before Send, so it does not prove that a request is on its way.
  EXPECT_EQ(request->Result(), WebRequestResult::InProgress);
  ASSERT_TRUE(Run(*request));

  EXPECT_EQ(request->Result(), WebRequestResult::Success);
  EXPECT_EQ(request->ResponseCode(), 200);
  EXPECT_EQ(request->Error(), "");
  EXPECT_EQ(request->Text(), "hello world");
  EXPECT_EQ(request->Data().size(), 11u);
  EXPECT_EQ(request->DownloadedBytes(), 11u);
  EXPECT_EQ(request->ExpectedBytes(), 11);
  EXPECT_EQ(server.Hits("/a.txt"), 1);
  EXPECT_EQ(client.InFlightCount(), 0u);

  // TakeData hands over the body and leaves the request without one, so every check on Text and
  // Data has to come before it.
  std::string taken = request->TakeData();
  EXPECT_EQ(taken, "hello world");
  EXPECT_EQ(request->Text(), "");
}

TEST_F(WebRequestTest, ErrorStatusesAreProtocolErrorsWithTheirCode) {
  // "/missing" is never registered and gets the server's own 404, while "/gone" has a behaviour
  // but no content. An error status is enough to make a ProtocolError, and the error text is the
  // status line of the response.
  server.SetContent("/broken", "content");
  server.SetBehaviour("/broken", HttpBehaviour::Status(500));
  server.SetBehaviour("/gone", HttpBehaviour::Status(410));
  struct Case {
    const char* path;
    long code;
    const char* error;
  } cases[] = {
      {"/missing", 404, "HTTP/1.1 404 Not Found"},
      {"/broken", 500, "HTTP/1.1 500 Internal Server Error"},
      {"/gone", 410, "HTTP/1.1 410 Gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto request = WebRequest::Get(UrlOf(c.path));
    ASSERT_TRUE(Run(*request));
    EXPECT_EQ(request->Result(), WebRequestResult::ProtocolError);
    EXPECT_STREQ(WebRequestResultName(request->Result()), "ProtocolError");
    EXPECT_EQ(request->ResponseCode(), c.code);
    EXPECT_EQ(request->Error(), c.error);
    // The error page still arrives and counts.
    EXPECT_EQ(request->DownloadedBytes(), request->Text().size());
    EXPECT_GT(request->DownloadedBytes(), 0u);
  }
}

TEST_F(WebRequestTest, TimeOutIsAConnectionErrorWithinBoundedTime) {
  server.SetContent("/slow", "late");
  // The delay is far longer than the one-second time-out and the five seconds given to Run, so the
  // time-out is what has to end this request.
  server.SetBehaviour("/slow", HttpBehaviour::Delay(60s));
  auto request = WebRequest::Get(UrlOf("/slow"));
  request->SetTimeout(1);
  const auto start = Clock::now();
  ASSERT_TRUE(Run(*request, 5s));
  const auto elapsed = Clock::now() - start;

  EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request->Error(), "Request timeout");
  // No response header arrived before the time-out, so there is no status to report and the code
  // stays 0.
  EXPECT_EQ(request->ResponseCode(), 0);
  EXPECT_EQ(request->DownloadedBytes(), 0u);
  // The lower bound sits a little under one second to allow for timer granularity, and the upper
  // bound leaves room for a slow machine while still showing that the 60 s delay was not waited
  // out.
  EXPECT_GE(elapsed, 900ms);
  EXPECT_LT(elapsed, 3s);
}

// The time-out covers the whole request: a body that keeps trickling in still
// fails, and what arrived before is counted.
TEST_F(WebRequestTest, TimeOutCoversTheWholeTransferAndCountsWhatArrived) {
  server.SetContent("/trickle", Pattern(4000));
  // 4000 bytes in strides of 200 make 20 strides, and at 100 ms apiece the body needs about 2 s.
  // The one-second time-out therefore falls near the middle, which is why the count must lie
  // strictly between 0 and 4000.
  server.SetBehaviour("/trickle", HttpBehaviour::Strides(200, 100ms));
  auto request = WebRequest::Get(UrlOf("/trickle"));
  request->SetTimeout(1);
  ASSERT_TRUE(Run(*request, 5s));
  EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request->Error(), "Request timeout");
  // The header had arrived before the time-out, so the code is 200 although the result is a
  // ConnectionError. Callers must look at Result, not at the code alone, to know whether the body
  // is whole.
  EXPECT_EQ(request->ResponseCode(), 200);
  EXPECT_GT(request->DownloadedBytes(), 0u);
  EXPECT_LT(request->DownloadedBytes(), 4000u);
  EXPECT_EQ(request->Text().size(), request->DownloadedBytes());
}

// Each case breaks the response at a different point. With "/long" all 1000 bytes arrive and it
// still fails, because the announced length does not match; "/short" stops after 400; "/empty"
// ends after the header, so it has a code but no body; "/reset" ends before a status, so its code
// is 0.
TEST_F(WebRequestTest, BrokenResponsesFailAndCountTheBytesReceived) {
  const std::string content = Pattern(1000);
  struct Case {
    const char* path;
    HttpBehaviour behaviour;
    std::uint64_t received;
    long code;
  } cases[] = {
      {"/long", HttpBehaviour::WrongLength(100), 1000, 200},
      {"/short", HttpBehaviour::Truncated(400), 400, 200},
      {"/empty", HttpBehaviour::Truncated(0), 0, 200},
      {"/reset", HttpBehaviour::Reset(), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    server.SetContent(c.path, content);
    server.SetBehaviour(c.path, c.behaviour);
    auto request = WebRequest::Get(UrlOf(c.path));
    request->SetTimeout(5);
    ASSERT_TRUE(Run(*request));
    EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
    EXPECT_FALSE(request->Error().empty());
    EXPECT_EQ(request->ResponseCode(), c.code);
    EXPECT_EQ(request->DownloadedBytes(), c.received);
    // What arrived stays readable after the failure: the first 400 bytes for "/short", and an
    // empty string where nothing was received.
    EXPECT_EQ(request->Text(), content.substr(0, c.received));
    // One hit shows that a broken connection is not silently retried, which would also distort the
    // byte counts.
    EXPECT_EQ(server.Hits(c.path), 1);
  }
}

TEST_F(WebRequestTest, BodyWrittenInSmallStridesArrivesWhole) {
  // 307207 bytes in strides of 1000 give 307 full strides and a last one of 207, so a short final
  // piece is covered too.
  const std::string content = Pattern(300 * 1024 + 7);
  server.SetContent("/strided", content);
  server.SetBehaviour("/strided", HttpBehaviour::Strides(1000));
  auto request = WebRequest::Get(UrlOf("/strided"));
  ASSERT_TRUE(Run(*request));
  ASSERT_EQ(request->Result(), WebRequestResult::Success);
  EXPECT_EQ(request->DownloadedBytes(), content.size());
  // Comparing inside EXPECT_TRUE keeps a failure from printing two bodies of 300 KiB, as EXPECT_EQ
  // would. The other tests with large bodies do the same.
  EXPECT_TRUE(request->Text() == content);
}

// Takes the digest in one call over the whole string, whereas the request has to build it up piece
// by piece; equal results show that no piece was skipped, repeated or reordered.
std::string Md5HexOf(const std::string& bytes) {
  // The buffer has room for the largest digest OpenSSL can produce; EVP_Digest sets length to the
  // bytes really written, 16 for MD5, and the loop must stop there.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // The high four bits come first, in lower case: byte 0x9e gives '9' and then 'e'. Sixteen
    // bytes make 32 characters.
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

TEST_F(WebRequestTest, Md5IsTakenAsTheBodyArrives) {
  const std::string big = Pattern(300 * 1024 + 7);
  server.SetContent("/strided", big);
  server.SetBehaviour("/strided", HttpBehaviour::Strides(1000));
  server.SetContent("/fox", "The quick brown fox jumps over the lazy dog");
  server.SetContent("/empty", "");
  WriteFile(dir / "local.bin", big);
  struct Case {
    const char* name;
    std::string url;
    std::string downloadFile;
    std::string md5;
  };
  // The two literal digests do not pass through Md5HexOf, so a mistake in that helper cannot hide
  // one in the client. An empty body still has a digest, which differs from the empty string that
  // means none was taken.
  const Case cases[] = {
      {"many pieces to memory", UrlOf("/strided"), "", Md5HexOf(big)},
      {"to a file", UrlOf("/strided"), (dir / "out.bin").string(), Md5HexOf(big)},
      {"known digest", UrlOf("/fox"), "", "9e107d9d372bb6826bd81d3542a419d6"},
      {"empty body", UrlOf("/empty"), "", "d41d8cd98f00b204e9800998ecf8427e"},
      {"file URL", "file://" + (dir / "local.bin").string(), "", Md5HexOf(big)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = WebRequest::Get(c.url);
    if (!c.downloadFile.empty()) request->SetDownloadFile(c.downloadFile);
    request->EnableMd5();
    // Until the request has finished, Md5Hex stays empty even though the digest was asked for.
    EXPECT_EQ(request->Md5Hex(), "");
    ASSERT_TRUE(Run(*request));
    ASSERT_EQ(request->Result(), WebRequestResult::Success) << request->Error();
    EXPECT_EQ(request->Md5Hex(), c.md5);
  }

  // Not asked for: none taken.
  auto plain = WebRequest::Get(UrlOf("/fox"));
  ASSERT_TRUE(Run(*plain));
  EXPECT_EQ(plain->Md5Hex(), "");
}

// A download to a file that keeps its body in memory too: both hold every
// byte, below and above the size from which helper threads take the digest
// and the writes, and also when the file waits for its commit.
TEST_F(WebRequestTest, DownloadsToAFileCanKeepTheirBodyInMemory) {
  const std::string small = Pattern(10 * 1024 + 1, 3), large = Pattern(2 * 1024 * 1024 + 5, 4);
  server.SetContent("/small", small);
  server.SetContent("/large", large);
  server.SetContent("/strided", large);
  server.SetBehaviour("/strided", HttpBehaviour::Strides(4096));
  struct Case {
    const char* path;
    // A reference, to avoid copying 2 MiB per case; it is valid because small and large outlive
    // the table.
    const std::string& body;
    bool deferCommit;
  };
  const Case cases[] = {
      {"/small", small, false}, {"/large", large, false}, {"/strided", large, false}, {"/large", large, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.deferCommit ? " deferred" : ""));
    const std::filesystem::path target = dir / "kept.bin";
    // Three cases download the same large body to the same path, so a file left by the case before
    // would satisfy the comparison below even if nothing had been written.
    std::filesystem::remove(target);
    auto request = WebRequest::Get(UrlOf(c.path));
    request->SetDownloadFile(target.string());
    if (c.deferCommit) request->DeferDownloadCommit();
    request->KeepBodyInMemory();
    request->EnableMd5();
    ASSERT_TRUE(Run(*request));
    ASSERT_EQ(request->Result(), WebRequestResult::Success) << request->Error();
    // Digest and memory copy are checked before the commit, so they must be complete while the
    // file is still waiting.
    EXPECT_EQ(request->Md5Hex(), Md5HexOf(c.body));
    EXPECT_TRUE(request->Text() == c.body);
    // A deferred file is not at its target until CommitDownload, so this has to precede the read
    // of the target.
    if (c.deferCommit) {
      ASSERT_TRUE(request->CommitDownload());
    }
    EXPECT_TRUE(ReadFile(target) == c.body);
    // Comes last because it empties the copy in memory.
    EXPECT_TRUE(request->TakeData() == c.body);
  }
}

// The budget belongs to the client and is shared by its transfers, so two requests run together
// here, one to memory and one to a file. Both take a digest, which must come out right although
// their bodies are taken in over many polls.
TEST_F(WebRequestTest, TheBodyBudgetSpreadsLargeBodiesOverPolls) {
  constexpr std::uint64_t kBudget = 64 * 1024;
  // One piece per transfer may cross the budget.
  constexpr std::uint64_t kSlack = 2 * 64 * 1024;
  client.SetBodyBytesPerPoll(kBudget);
  const std::string a = Pattern(1024 * 1024 + 3, 1), b = Pattern(700 * 1024, 2);
  server.SetContent("/a", a);
  server.SetContent("/b", b);
  auto first = WebRequest::Get(UrlOf("/a"));
  auto second = WebRequest::Get(UrlOf("/b"));
  second->SetDownloadFile((dir / "b.bin").string());
  // Both are sent before the first poll, so that they compete for the same budget from the start.
  for (auto* request : {first.get(), second.get()}) {
    request->EnableMd5();
    ASSERT_TRUE(request->Send(client));
  }
  std::uint64_t before = 0, most = 0;
  int polls = 0;
  // Each check compares the combined byte count with that of the check before, so most ends up as
  // the largest growth between two checks.
  ASSERT_TRUE(PollUntil([&] {
    const std::uint64_t now = first->DownloadedBytes() + second->DownloadedBytes();
    most = std::max(most, now - before);
    before = now;
    ++polls;
    return first->IsDone() && second->IsDone();
  }));
  EXPECT_LE(most, kBudget + kSlack);
  // The fewest polls that can carry both bodies: 1048579 + 716800 = 1765379 bytes, at no more than
  // 196608 each, gives 8 after integer division. Fewer would mean that the budget was exceeded
  // somewhere.
  EXPECT_GE(polls, static_cast<int>((a.size() + b.size()) / (kBudget + kSlack)));
  ASSERT_EQ(first->Result(), WebRequestResult::Success) << first->Error();
  ASSERT_EQ(second->Result(), WebRequestResult::Success) << second->Error();
  EXPECT_TRUE(first->Text() == a);
  EXPECT_TRUE(ReadFile(dir / "b.bin") == b);
  EXPECT_EQ(first->Md5Hex(), Md5HexOf(a));
  EXPECT_EQ(second->Md5Hex(), Md5HexOf(b));
}

TEST_F(WebRequestTest, EveryPiecePausedStillGivesWholeBodies) {
  // Each Poll takes one piece and pauses the rest, the last piece included.
  client.SetBodyBytesPerPoll(1);
  // The three extra bytes keep the size from being a multiple of a round buffer size. The risk
  // with a paused last piece is a request that finishes without it, or never finishes.
  const std::string content = Pattern(200 * 1024 + 3);
  server.SetContent("/a", content);
  WriteFile(dir / "local.bin", content);
  const struct {
    std::string url;
    std::string downloadFile;
  } cases[] = {{UrlOf("/a"), ""},
               {UrlOf("/a"), (dir / "out.bin").string()},
               {"file://" + (dir / "local.bin").string(), ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + " " + c.downloadFile);
    auto request = WebRequest::Get(c.url);
    if (!c.downloadFile.empty()) request->SetDownloadFile(c.downloadFile);
    request->EnableMd5();
    ASSERT_TRUE(Run(*request));
    ASSERT_EQ(request->Result(), WebRequestResult::Success) << request->Error();
    EXPECT_EQ(request->DownloadedBytes(), content.size());
    // A request with a download file keeps no body in memory, so the bytes are read from wherever
    // this case put them. The std::string around Text gives both branches the same type.
    EXPECT_TRUE((c.downloadFile.empty() ? std::string(request->Text()) : ReadFile(c.downloadFile)) ==
                content);
    EXPECT_EQ(request->Md5Hex(), Md5HexOf(content));
  }
}

TEST_F(WebRequestTest, ConnectionRefusedIsAConnectionError) {
  TestSupport::RefusingPort dead;
  ASSERT_NE(dead.Port(), 0);
  auto request = WebRequest::Get(dead.Url() + "/a");
  // The time-out is a backstop. It would also end in a ConnectionError, so it is the error text
  // below that tells a refusal from a "Request timeout".
  request->SetTimeout(5);
  ASSERT_TRUE(Run(*request));
  EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request->Error(), "Cannot connect to destination host");
}

// Form encoding differs from the escaping used in URL paths: a space becomes '+', a real '+'
// becomes "%2B", and '~' is escaped while '*' is not. It works on bytes, so a UTF-8 letter of two
// bytes, C3 A9, becomes "%C3%A9", with upper-case hex digits.
TEST(FormUrlEncodeTest, EscapesAllButUnreservedBytes) {
  struct Case {
    const char* text;
    const char* encoded;
  } cases[] = {
      {"", ""},
      {"abcXYZ019*-._", "abcXYZ019*-._"},
      {"a=b c&d", "a%3Db+c%26d"},
      {"~/?+%", "%7E%2F%3F%2B%25"},
      {"\xC3\xA9\xE4\xB8\xAD", "%C3%A9%E4%B8%AD"},
      {"\n\t", "%0A%09"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormUrlEncode(c.text), c.encoded) << c.text;
}

TEST_F(WebRequestTest, PostAndPutBodiesArriveAtTheServer) {
  // The length must be given: the first byte is zero, and a string built from the bare literal
  // would end there and be empty. The zero, the 0xFF and the line break show that bodies are sent
  // as raw bytes.
  const std::string binary("\x00\x01\xFF\r\nend", 8);
  struct Case {
    // The table owns the requests, so it cannot be const or copied. They are only created here;
    // nothing is sent until Run, after the server has its content for the path.
    std::unique_ptr<WebRequest> request;
    const char* path;
    const char* method;
    std::string contentType;
    std::string body;
  };
  // PostForm encodes its text as one value: '=' becomes "%3D" and '&' becomes "%26", so the text
  // is not split into a name and a value. Put names no content type, and the server must see none,
  // not a default one.
  Case cases[] = {
      {WebRequest::PostForm(UrlOf("/form"), "name=\xC3\xA9l\xC3\xA8ve & co"), "/form", "POST",
       "application/x-www-form-urlencoded", "name%3D%C3%A9l%C3%A8ve+%26+co"},
      {WebRequest::Post(UrlOf("/raw"), binary, "application/octet-stream"), "/raw", "POST",
       "application/octet-stream", binary},
      {WebRequest::Put(UrlOf("/put?x=1"), binary), "/put", "PUT", "", binary},
      {WebRequest::Put(UrlOf("/empty"), ""), "/empty", "PUT", "", ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.path);
    server.SetContent(c.path, "ok");
    ASSERT_TRUE(Run(*c.request));
    EXPECT_EQ(c.request->Result(), WebRequestResult::Success) << c.request->Error();
    EXPECT_EQ(c.request->Text(), "ok");
    // Counts the bytes as sent, after encoding: the form text is 17 bytes long but goes out as 29.
    EXPECT_EQ(c.request->UploadedBytes(), c.body.size());
    auto received = server.LastReceived(c.path);
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->method, c.method);
    EXPECT_EQ(received->contentType, c.contentType);
    EXPECT_EQ(received->body, c.body);
  }
  // The whole target with its query reaches the server, although content and records are looked up
  // by the path "/put".
  EXPECT_EQ(server.LastReceived("/put")->target, "/put?x=1");
}

// An error status must not cut the upload short: the server still receives the full body, and the
// caller learns of the failure from the result.
TEST_F(WebRequestTest, PutToAnErrorStatusStillDeliversTheBody) {
  server.SetBehaviour("/upload", HttpBehaviour::Status(404));
  auto request = WebRequest::Put(UrlOf("/upload"), "data");
  ASSERT_TRUE(Run(*request));
  EXPECT_EQ(request->Result(), WebRequestResult::ProtocolError);
  EXPECT_EQ(request->ResponseCode(), 404);
  EXPECT_EQ(server.LastReceived("/upload")->body, "data");
}

TEST_F(WebRequestTest, DownloadToFileCreatesFoldersAndLeavesOnlyTheTarget) {
  const std::string content = Pattern(200 * 1024);
  server.SetContent("/bundle.ab", content);
  server.SetBehaviour("/bundle.ab", HttpBehaviour::Strides(16 * 1024));
  // Neither "a" nor "a/b" exists yet, so the request has to create both.
  const auto target = dir / "a" / "b" / "bundle.ab";
  auto request = WebRequest::Get(UrlOf("/bundle.ab"));
  request->SetDownloadFile(target.string());
  ASSERT_TRUE(Run(*request));
  ASSERT_EQ(request->Result(), WebRequestResult::Success) << request->Error();
  EXPECT_EQ(request->DownloadedBytes(), content.size());
  EXPECT_TRUE(request->Text().empty());
  EXPECT_TRUE(ReadFile(target) == content);
  // The full listing would also show a temporary file left beside the target.
  EXPECT_EQ(ListTree(dir), (std::vector<std::string>{"a", "a/b", "a/b/bundle.ab"}));

  // A second download replaces the file.
  server.SetContent("/bundle.ab", "v2");
  auto again = WebRequest::Get(UrlOf("/bundle.ab"));
  again->SetDownloadFile(target.string());
  ASSERT_TRUE(Run(*again));
  EXPECT_EQ(again->Result(), WebRequestResult::Success);
  // The new body has 2 bytes and the old file 204800, so a file overwritten in place without being
  // cut would show its old tail here.
  EXPECT_EQ(ReadFile(target), "v2");
}

TEST_F(WebRequestTest, DeferredDownloadWaitsForItsCommit) {
  const std::string content = Pattern(50 * 1024);
  server.SetContent("/kept.ab", content);
  const auto target = dir / "sub" / "kept.ab";
  WriteFile(dir / "old.ab", "old");
  auto request = WebRequest::Get(UrlOf("/kept.ab"));
  request->SetDownloadFile(target.string());
  // With a deferred commit, Success means that the bytes are complete in the file named by
  // PendingDownload, not that the target exists. The caller has to call CommitDownload while the
  // request is alive.
  request->DeferDownloadCommit();
  ASSERT_TRUE(Run(*request));
  ASSERT_EQ(request->Result(), WebRequestResult::Success) << request->Error();
  EXPECT_EQ(request->DownloadPath(), target.string());
  ASSERT_FALSE(request->PendingDownload().empty());
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_TRUE(ReadFile(request->PendingDownload()) == content);

  EXPECT_TRUE(request->CommitDownload());
  EXPECT_TRUE(ReadFile(target) == content);
  EXPECT_EQ(request->PendingDownload(), "");
  EXPECT_EQ(ListTree(dir), (std::vector<std::string>{"old.ab", "sub", "sub/kept.ab"}));
  {
    LogCapture log;
    // A commit works once. It clears PendingDownload, so a second call finds nothing to move,
    // returns false and logs an error.
    EXPECT_FALSE(request->CommitDownload());
    EXPECT_EQ(log.CountContaining(LogType::Error, "CommitDownload without a kept download"), 1);
  }

  // Not committed: gone with the request, by Dispose, or never kept on failure; the old file stays.
  server.SetContent("/missing", "");
  server.SetBehaviour("/missing", HttpBehaviour::Status(404));
  // The kept column says whether a finished request should hold a pending file: a 404 leaves none,
  // even though its error page arrived.
  const struct {
    const char* path;
    bool dispose;
    bool kept;
  } cases[] = {{"/kept.ab", false, true}, {"/kept.ab", true, true}, {"/missing", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.dispose ? " disposed" : " destroyed"));
    auto other = WebRequest::Get(UrlOf(c.path));
    other->SetDownloadFile((dir / "old.ab").string());
    other->DeferDownloadCommit();
    ASSERT_TRUE(Run(*other));
    EXPECT_EQ(other->PendingDownload().empty(), !c.kept);
    // Dispose removes the pending file at once, so the folder can be checked here. The other
    // requests give theirs up when they are destroyed at the end of the round, which the checks
    // after the loop cover.
    if (c.dispose) {
      other->Dispose();
      EXPECT_EQ(other->PendingDownload(), "");
      EXPECT_EQ(ListTree(dir), (std::vector<std::string>{"old.ab", "sub", "sub/kept.ab"}));
    }
  }
  EXPECT_EQ(ReadFile(dir / "old.ab"), "old");
  EXPECT_EQ(ListTree(dir), (std::vector<std::string>{"old.ab", "sub", "sub/kept.ab"}));
}

TEST_F(WebRequestTest, FailedDownloadLeavesNothingBehindAndKeepsTheOldFile) {
  server.SetContent("/short", Pattern(5000));
  server.SetBehaviour("/short", HttpBehaviour::Truncated(2000));
  server.SetContent("/error", "x");
  server.SetBehaviour("/error", HttpBehaviour::Status(500));
  struct Case {
    const char* path;
    WebRequestResult result;
    // Counts what arrived, including error pages that never reach the target file, so it can be
    // above zero while the folder stays empty.
    std::uint64_t received;
  } cases[] = {
      {"/missing", WebRequestResult::ProtocolError, 9},  // "Not Found"
      {"/error", WebRequestResult::ProtocolError, 21},   // "Internal Server Error"
      {"/short", WebRequestResult::ConnectionError, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto request = WebRequest::Get(UrlOf(c.path));
    request->SetDownloadFile((dir / "new.bin").string());
    ASSERT_TRUE(Run(*request));
    EXPECT_EQ(request->Result(), c.result);
    EXPECT_EQ(request->DownloadedBytes(), c.received);
    EXPECT_TRUE(ListTree(dir).empty());

    // The same failure again, now with a file already at the target: it must keep its old content,
    // so the body may not be written over it before the transfer has succeeded.
    WriteFile(dir / "old.bin", "previous");
    auto replace = WebRequest::Get(UrlOf(c.path));
    replace->SetDownloadFile((dir / "old.bin").string());
    ASSERT_TRUE(Run(*replace));
    EXPECT_EQ(replace->Result(), c.result);
    EXPECT_EQ(ReadFile(dir / "old.bin"), "previous");
    EXPECT_EQ(ListTree(dir), (std::vector<std::string>{"old.bin"}));
    // The next case begins by expecting an empty folder.
    std::filesystem::remove(dir / "old.bin");
  }
}

// The target is opened as part of Send, so a bad path is found before anything reaches the server.
// Send returns false with the request already done, but the callback is still owed and waits for
// the next Poll.
TEST_F(WebRequestTest, DownloadIntoAnUnwritablePlaceFailsAtSend) {
  WriteFile(dir / "file", "x");
  bool called = false;
  auto request = WebRequest::Get(UrlOf("/a"));
  request->SetDownloadFile((dir / "file" / "below.bin").string());  // a file stands where a folder must be
  request->SetCompleted([&](WebRequest& r) {
    called = true;
    EXPECT_EQ(r.Result(), WebRequestResult::DataProcessingError);
  });
  EXPECT_FALSE(request->Send(client));
  EXPECT_TRUE(request->IsDone());
  EXPECT_EQ(request->Result(), WebRequestResult::DataProcessingError);
  EXPECT_FALSE(request->Error().empty());
  EXPECT_FALSE(called);  // callbacks run only inside Poll
  client.Poll();
  EXPECT_TRUE(called);
  EXPECT_EQ(server.TotalHits(), 0);
}

TEST_F(WebRequestTest, UploadOfAFileStreamsItsBytes) {
  // Large and of uneven size, so the upload cannot be a single small buffer and ends with a short
  // piece.
  const std::string content = Pattern(300 * 1024 + 3);
  WriteFile(dir / "up.bin", content);
  server.SetContent("/up", "stored");
  auto request = WebRequest::PutFile(UrlOf("/up"), (dir / "up.bin").string());
  ASSERT_TRUE(Run(*request));
  ASSERT_EQ(request->Result(), WebRequestResult::Success) << request->Error();
  EXPECT_EQ(request->UploadedBytes(), content.size());
  EXPECT_EQ(request->Text(), "stored");
  auto received = server.LastReceived("/up");
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(received->method, "PUT");
  EXPECT_TRUE(received->body == content);

  // POST of a file works the same way.
  auto post = std::make_unique<WebRequest>(HttpMethod::Post, UrlOf("/up"));
  post->SetUploadFile((dir / "up.bin").string());
  ASSERT_TRUE(Run(*post));
  EXPECT_EQ(post->Result(), WebRequestResult::Success);
  EXPECT_EQ(server.LastReceived("/up")->method, "POST");
  // LastReceived now holds the POST, so this compares the second upload, not the PUT before it.
  EXPECT_TRUE(server.LastReceived("/up")->body == content);
}

// The callback comes even though Send returned false, so a caller must not handle the failure in
// both places. The second Poll shows that the callback was taken off the queue by the first.
TEST_F(WebRequestTest, UploadOfAMissingFileFailsAtSendAndCallsBackOnce) {
  int calls = 0;
  auto request = WebRequest::PutFile(UrlOf("/up"), (dir / "none.bin").string());
  request->SetCompleted([&](WebRequest&) { ++calls; });
  EXPECT_FALSE(request->Send(client));
  EXPECT_EQ(request->Result(), WebRequestResult::DataProcessingError);
  EXPECT_NE(request->Error().find("none.bin"), std::string::npos);
  client.Poll();
  client.Poll();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(server.TotalHits(), 0);
}

TEST_F(WebRequestTest, FileUrlsReadLocalFiles) {
  const std::string content = Pattern(70 * 1024);
  WriteFile(dir / "local file.bin", content);
  // File URLs are percent-decoded: "%20" finds the file whose name has a space. There is no HTTP
  // status, so the code is 0 even on success.
  auto request = WebRequest::Get("file://" + (dir / "local%20file.bin").string());
  ASSERT_TRUE(Run(*request));
  ASSERT_EQ(request->Result(), WebRequestResult::Success) << request->Error();
  EXPECT_EQ(request->ResponseCode(), 0);
  EXPECT_EQ(request->DownloadedBytes(), content.size());
  EXPECT_TRUE(request->Text() == content);

  // Names that a raw file URL would read as a query, a fragment or an escape.
  for (const char* name : {"list.txt?v=3", "page.txt#top", "100%25.txt", "a b+c;d.txt"}) {
    SCOPED_TRACE(name);
    WriteFile(dir / name, name);
    auto named = WebRequest::Get(FileUrl((dir / name).string()));
    ASSERT_TRUE(Run(*named));
    EXPECT_EQ(named->Result(), WebRequestResult::Success) << named->Error();
    EXPECT_EQ(named->Text(), name);
  }

  auto missing = WebRequest::Get("file://" + (dir / "missing.bin").string());
  ASSERT_TRUE(Run(*missing));
  // A missing source is a ConnectionError, unlike a missing upload file, which is a
  // DataProcessingError.
  EXPECT_EQ(missing->Result(), WebRequestResult::ConnectionError);
  EXPECT_FALSE(missing->Error().empty());
  EXPECT_EQ(missing->DownloadedBytes(), 0u);
}

// File URLs are for reading. Put and Post are refused at Send, before the file could be opened for
// writing, so its content stays.
TEST_F(WebRequestTest, FileUrlsRefuseWrites) {
  WriteFile(dir / "target.bin", "keep");
  const std::string url = "file://" + (dir / "target.bin").string();
  auto put = WebRequest::Put(url, "overwritten");
  EXPECT_FALSE(put->Send(client));
  auto post = WebRequest::Post(url, "overwritten", "text/plain");
  EXPECT_FALSE(post->Send(client));
  client.Poll();
  EXPECT_EQ(put->Result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(post->Result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(ReadFile(dir / "target.bin"), "keep");
}

TEST_F(WebRequestTest, OtherSchemesAreRefused) {
  // Aimed at the port of the running test server, so that the hit count can show that no request
  // got through.
  auto request = WebRequest::Get("ftp://127.0.0.1:" + std::to_string(server.Port()) + "/a");
  ASSERT_TRUE(Run(*request));
  EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(server.TotalHits(), 0);
}

TEST_F(WebRequestTest, TwentyParallelTransfersAllComplete) {
  constexpr int kCount = 20;
  std::vector<std::string> contents;
  for (int i = 0; i < kCount; ++i) {
    const std::string path = "/bundle" + std::to_string(i);
    // Each body has its own length, from 32768 up to 110649 bytes, and its own pattern seed, so
    // bodies delivered to the wrong request would not match.
    contents.push_back(Pattern(32 * 1024 + i * 4099, i + 1));
    server.SetContent(path, contents.back());
    // Slow strides keep every transfer open at the same time.
    server.SetBehaviour(path, HttpBehaviour::Strides(8 * 1024, 20ms));
  }
  std::vector<std::unique_ptr<WebRequest>> requests;
  std::vector<int> calls(kCount, 0);
  for (int i = 0; i < kCount; ++i) {
    requests.push_back(WebRequest::Get(UrlOf("/bundle" + std::to_string(i))));
    requests.back()->SetTimeout(10);
    // The index is captured by value because the loop variable is gone by the time the callback
    // runs; calls already has its full size, so its elements do not move.
    requests.back()->SetCompleted([&calls, i](WebRequest&) { ++calls[i]; });
    ASSERT_TRUE(requests.back()->Send(client));
  }
  // Send registers a request at once, so all 20 count as in flight before the first poll.
  EXPECT_EQ(client.InFlightCount(), static_cast<std::size_t>(kCount));
  std::size_t mostOpen = 0;
  ASSERT_TRUE(PollUntil([&] {
    mostOpen = std::max(mostOpen, static_cast<std::size_t>(server.OpenConnections()));
    // Waits for the callbacks, not for IsDone, since a request can be done while its callback is
    // still queued.
    for (int n : calls) {
      if (n == 0) return false;
    }
    return true;
  }));
  // Reaching 20 open connections at one moment shows that the client does not hold transfers back
  // in a queue.
  EXPECT_EQ(mostOpen, static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i], 1);
    EXPECT_EQ(requests[i]->Result(), WebRequestResult::Success);
    EXPECT_TRUE(requests[i]->Text() == contents[i]);
  }
  EXPECT_EQ(client.InFlightCount(), 0u);
}

TEST_F(WebRequestTest, DestroyingOrAbortingInFlightIsSafe) {
  server.SetContent("/slow", Pattern(1000));
  server.SetBehaviour("/slow", HttpBehaviour::Delay(60s));
  bool called = false;
  auto destroyed = WebRequest::Get(UrlOf("/slow"));
  destroyed->SetCompleted([&](WebRequest&) { called = true; });
  destroyed->SetDownloadFile((dir / "slow.bin").string());
  auto aborted = WebRequest::Get(UrlOf("/slow"));
  aborted->SetCompleted([&](WebRequest&) { called = true; });
  auto disposed = WebRequest::Get(UrlOf("/slow"));
  ASSERT_TRUE(destroyed->Send(client));
  ASSERT_TRUE(aborted->Send(client));
  ASSERT_TRUE(disposed->Send(client));
  // Waits until the server has seen all three requests, so that each is stopped while really under
  // way and not before it connected.
  ASSERT_TRUE(PollUntil([&] { return server.Hits("/slow") == 3; }));
  EXPECT_FALSE(ListTree(dir).empty());  // the download temporary

  destroyed.reset();
  aborted->Abort();
  disposed->Dispose();
  // No Poll has run since, so each of the three ways to stop a request must take it off the client
  // immediately.
  EXPECT_EQ(client.InFlightCount(), 0u);
  for (auto* request : {aborted.get(), disposed.get()}) {
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(request->Error(), "Request aborted");
  }
  // Gives a wrongly queued callback the chance to run: a request stopped by its owner never calls
  // back.
  for (int i = 0; i < 5; ++i) client.Poll();
  EXPECT_FALSE(called);
  EXPECT_TRUE(ListTree(dir).empty());
  // A second abort, or an abort of a finished request, changes nothing.
  aborted->Abort();
  EXPECT_EQ(aborted->Error(), "Request aborted");
}

TEST_F(WebRequestTest, LargeBodiesStoppedMidwayLeaveNothingBehind) {
  // Large enough for the digest and the file writes to run on their own thread.
  server.SetContent("/large", Pattern(2 * 1024 * 1024));
  server.SetBehaviour("/large", HttpBehaviour::Strides(64 * 1024, 20ms));
  bool called = false;
  std::vector<std::unique_ptr<WebRequest>> requests;
  for (int i = 0; i < 3; ++i) {
    requests.push_back(WebRequest::Get(UrlOf("/large")));
    requests.back()->SetDownloadFile((dir / ("large" + std::to_string(i))).string());
    requests.back()->EnableMd5();
    requests.back()->SetCompleted([&](WebRequest&) { called = true; });
    ASSERT_TRUE(requests.back()->Send(client));
  }
  // 2 MiB in strides of 64 KiB make 32 strides, 20 ms apart, or roughly 0.6 s. Stopping as soon as
  // each request has some bytes therefore falls well inside the transfer, with digest and file
  // writes under way.
  ASSERT_TRUE(PollUntil([&] {
    for (auto& r : requests)
      if (r->DownloadedBytes() == 0) return false;
    return true;
  }));
  requests[0].reset();
  requests[1]->Abort();
  requests[2]->Dispose();
  EXPECT_EQ(client.InFlightCount(), 0u);
  for (int i = 0; i < 5; ++i) client.Poll();
  EXPECT_FALSE(called);
  EXPECT_TRUE(ListTree(dir).empty());
  EXPECT_EQ(requests[1]->Error(), "Request aborted");
  // A digest over part of a body is not handed out.
  EXPECT_EQ(requests[1]->Md5Hex(), "");
}

// Abort ends a request for good even if it was never sent. A later Send is refused with the
// message for a repeated one, so a new request is needed to try again.
TEST_F(WebRequestTest, AbortBeforeSendMakesItDone) {
  auto request = WebRequest::Get(UrlOf("/a"));
  request->Abort();
  EXPECT_TRUE(request->IsDone());
  EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
  LogCapture log;
  EXPECT_FALSE(request->Send(client));
  EXPECT_EQ(log.CountContaining(LogType::Error, "Send called twice"), 1);
}

TEST_F(WebRequestTest, CallbacksRunInsidePollAndMayDestroyRequests) {
  server.SetContent("/a", "a");
  server.SetContent("/b", "b");
  std::unique_ptr<WebRequest> first = WebRequest::Get(UrlOf("/a"));
  std::unique_ptr<WebRequest> second = WebRequest::Get(UrlOf("/b"));
  int calls = 0;
  // Whichever finishes first destroys both; the other must never call back.
  auto destroyBoth = [&](WebRequest&) {
    ++calls;
    // When first is the one calling back, this destroys the request whose callback is running, and
    // the next line still uses the captured references. That works only if the client keeps the
    // callable alive until it returns and does not touch the request afterwards.
    first.reset();
    second.reset();
  };
  first->SetCompleted(destroyBoth);
  second->SetCompleted(destroyBoth);
  ASSERT_TRUE(first->Send(client));
  ASSERT_TRUE(second->Send(client));
  ASSERT_TRUE(PollUntil([&] { return calls > 0; }));
  // Goes on polling so that the other transfer, or a callback already queued for it, would have
  // time to show up as a second call.
  for (int i = 0; i < 20; ++i) {
    client.Wait(5);
    client.Poll();
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(client.InFlightCount(), 0u);
  EXPECT_EQ(client.QueuedCallbackCount(), 0u);
}

TEST_F(WebRequestTest, CallbackMaySendTheNextRequest) {
  server.SetContent("/a", "a");
  server.SetContent("/b", "b");
  // Declared outside the callback because destroying a request in flight aborts it; a request held
  // by a local of the callback would end as soon as the callback returned.
  std::unique_ptr<WebRequest> next;
  std::string seen;
  auto first = WebRequest::Get(UrlOf("/a"));
  first->SetCompleted([&](WebRequest& r) {
    seen += r.Text();
    next = WebRequest::Get(UrlOf("/b"));
    next->SetCompleted([&](WebRequest& n) { seen += n.Text(); });
    // Send is called here from inside Poll, so the client has to accept new requests while it is
    // running callbacks.
    next->Send(client);
  });
  ASSERT_TRUE(first->Send(client));
  ASSERT_TRUE(PollUntil([&] { return seen.size() == 2; }));
  EXPECT_EQ(seen, "ab");
}

TEST_F(WebRequestTest, ClientDestroyedFirstAbortsItsRequests) {
  server.SetContent("/slow", "x");
  server.SetBehaviour("/slow", HttpBehaviour::Delay(60s));
  auto request = WebRequest::Get(UrlOf("/slow"));
  {
    HttpClient local;
    ASSERT_TRUE(request->Send(local));
    local.Poll();
  }
  EXPECT_TRUE(request->IsDone());
  EXPECT_EQ(request->Error(), "Request aborted");
  request.reset();  // must not touch the dead client
}

TEST_F(WebRequestTest, ResponseLargerThanTheLimitIsADataProcessingError) {
  server.SetContent("/big", Pattern(100000));
  auto request = WebRequest::Get(UrlOf("/big"));
  request->SetMaxResponseBytes(1000);
  ASSERT_TRUE(Run(*request));
  EXPECT_EQ(request->Result(), WebRequestResult::DataProcessingError);
  EXPECT_EQ(request->Error(), "Response larger than 1000 bytes");
  // A part of the body may be kept, but never more than the limit, so memory use stays bounded for
  // a response of 100000 bytes.
  EXPECT_LE(request->Text().size(), 1000u);
}

// Settings are fixed by Send. Later calls change nothing and log an error, and the transfer goes
// on as it was set up.
TEST_F(WebRequestTest, SetUpAfterSendIsRefusedAndLogged) {
  server.SetContent("/a", "a");
  auto request = WebRequest::Get(UrlOf("/a"));
  ASSERT_TRUE(request->Send(client));
  LogCapture log;
  request->SetTimeout(3);
  request->SetDownloadFile((dir / "x").string());
  request->EnableMd5();
  EXPECT_EQ(request->Timeout(), 0);
  EXPECT_EQ(log.Count(LogType::Error, "WebRequest.SetTimeout after Send is ignored: " + UrlOf("/a")), 1);
  EXPECT_EQ(log.CountContaining(LogType::Error, "SetDownloadFile after Send"), 1);
  EXPECT_EQ(log.CountContaining(LogType::Error, "EnableMd5 after Send"), 1);
  ASSERT_TRUE(PollUntil([&] { return request->IsDone(); }));
  // The body is in memory and no digest exists, which shows that the late SetDownloadFile and
  // EnableMd5 had no effect on the running transfer.
  EXPECT_EQ(request->Text(), "a");
  EXPECT_EQ(request->Md5Hex(), "");
}

TEST_F(WebRequestTest, HeadersWithLineBreaksAreRefused) {
  LogCapture log;
  auto request = WebRequest::Get(UrlOf("/a"));
  // A line break inside a value would end the header and start a second one, and a colon in a name
  // would end the name early. Both are refused when set, with one error each, so the request need
  // not be sent to find out.
  request->SetRequestHeader("X-Test", "1\r\nX-Injected: 2");
  request->SetRequestHeader("Bad:Name", "1");
  EXPECT_EQ(log.CountContaining(LogType::Error, "refused an invalid header"), 2);
}

}  // namespace
}  // namespace Runtime::Tests
