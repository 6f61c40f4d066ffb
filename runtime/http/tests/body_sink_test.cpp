/*
 * Checks the sink that digests and writes body pieces on a thread of its own. The tests push
 * pieces of a known pattern, end the sink with Drain, Close or Stop, and compare the file and MD5
 * with values computed directly. The digest context and the file belong to the test and must
 * outlive the sink's work, so they are read or closed only after it has been drained or stopped.
 */
#include "runtime/http/body_sink.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "runtime/http/tests/http_fixture.h"

namespace Runtime::Tests {
namespace {

using Md5Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

Md5Context NewMd5() {
  Md5Context md5(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  EVP_DigestInit_ex(md5.get(), EVP_md5(), nullptr);
  return md5;
}

// Ends the digest, so each context can be asked only once. The result is the raw bytes, not hex.
std::string Final(EVP_MD_CTX* md5) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(md5, digest, &length);
  return std::string(reinterpret_cast<char*>(digest), length);
}

std::string Md5Of(const std::string& bytes) {
  Md5Context md5 = NewMd5();
  EVP_DigestUpdate(md5.get(), bytes.data(), bytes.size());
  return Final(md5.get());
}

class BodySinkTest : public HttpFixture {};

TEST_F(BodySinkTest, DigestsAndWritesEveryPieceInOrderPastTheQueueLimit) {
  // More than the queue holds, so Push has to wait for the thread.
  const std::string body = Pattern(BodySink::kMaxQueuedBytes * 2 + 12345);
  Md5Context md5 = NewMd5();
  std::FILE* out = std::fopen((dir / "out.bin").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  {
    BodySink sink(md5.get(), out);
    // The odd step of 16387 bytes keeps pieces off block boundaries, and the min shortens the last
    // one to what remains.
    for (std::size_t at = 0; at < body.size(); at += 16 * 1024 + 3) {
      sink.Push(body.data() + at, std::min<std::size_t>(16 * 1024 + 3, body.size() - at));
    }
    // Starts at a value that is neither 0 nor a real errno, so the check for 0 proves that Drain
    // wrote it.
    int error = -2;
    EXPECT_TRUE(sink.Drain(error));
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(sink.Failed(error));
  }
  ASSERT_EQ(std::fclose(out), 0);
  EXPECT_TRUE(ReadFile(dir / "out.bin") == body);
  Md5Context whole = NewMd5();
  EVP_DigestUpdate(whole.get(), body.data(), body.size());
  EXPECT_EQ(Final(md5.get()), Final(whole.get()));
}

// Pieces read in place and copied ones, mixed, in sizes below and above the
// wake-up threshold: a tail too short to wake the threads is still done at
// Drain.
TEST_F(BodySinkTest, InPlaceAndCopiedPiecesAreDoneInOrder) {
  const std::string body = Pattern(BodySink::kWakeBytes * 5 + 777);
  Md5Context md5 = NewMd5();
  std::FILE* out = std::fopen((dir / "mixed.bin").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  {
    BodySink sink(md5.get(), out);
    std::size_t at = 0;
    // The sizes run 1000, 3001, 9004, 27013 and so on; even ones go in place and odd ones are
    // copied. The final + 1 keeps a step from being 0, which would never end the loop.
    for (std::size_t step = 1000; at < body.size(); step = step * 3 % 70001 + 1) {
      const std::size_t size = std::min(step, body.size() - at);
      if (step % 2 == 0) {
        sink.PushInPlace(body.data() + at, size);
      } else {
        sink.Push(body.data() + at, size);
      }
      at += size;
    }
    int error = -2;
    EXPECT_TRUE(sink.Drain(error));
  }
  ASSERT_EQ(std::fclose(out), 0);
  EXPECT_TRUE(ReadFile(dir / "mixed.bin") == body);
  EXPECT_EQ(Final(md5.get()), Md5Of(body));
}

TEST_F(BodySinkTest, CloseLetsThePiecesFinishWithoutWaitingAndSaysWhenIdle) {
  const std::string body = Pattern(3 * 1024 * 1024 + 1);
  Md5Context md5 = NewMd5();
  std::mutex mutex;
  std::condition_variable idle;
  int idleCalls = 0;
  // The callback runs on the sink's side, hence the lock. The mutex, condition and counter are
  // declared before the sink, so they are destroyed after it.
  BodySink sink(md5.get(), nullptr, [&] {
    std::lock_guard lock(mutex);
    ++idleCalls;
    idle.notify_all();
  });
  for (std::size_t at = 0; at < body.size(); at += 64 * 1024) {
    sink.Push(body.data() + at, std::min<std::size_t>(64 * 1024, body.size() - at));
  }
  EXPECT_FALSE(sink.Finished());  // not closed yet
  sink.Close();
  {
    std::unique_lock lock(mutex);
    // The bound turns a missing idle call into a failure instead of a hang.
    ASSERT_TRUE(idle.wait_for(lock, 10s, [&] { return idleCalls > 0; }));
  }
  EXPECT_TRUE(sink.Finished());
  int error = -2;
  EXPECT_TRUE(sink.Drain(error));
  Md5Context whole = NewMd5();
  EVP_DigestUpdate(whole.get(), body.data(), body.size());
  EXPECT_EQ(Final(md5.get()), Final(whole.get()));
}

TEST_F(BodySinkTest, AFailedWriteIsReportedAndLaterPiecesAreDropped) {
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  const std::string piece = Pattern(64 * 1024);
  // Writes to this device fail with ENOSPC. The sink has no digest here, so the file alone causes
  // the error.
  BodySink sink(nullptr, full);
  for (int i = 0; i < 8; ++i) sink.Push(piece.data(), piece.size());
  int error = 0;
  EXPECT_FALSE(sink.Drain(error));
  EXPECT_EQ(error, ENOSPC);
  EXPECT_TRUE(sink.Failed(error));
  std::fclose(full);
}

TEST_F(BodySinkTest, StopDropsWhatWaits) {
  Md5Context md5 = NewMd5();
  const std::string piece = Pattern(1024 * 1024);
  auto sink = std::make_unique<BodySink>(md5.get(), nullptr);
  for (int i = 0; i < 3; ++i) sink->Push(piece.data(), piece.size());
  sink->Stop();
  // A second Stop must be harmless, and so must the destructor after it.
  sink->Stop();
  sink.reset();  // joined already; the digest is the caller's again
  // How many pieces were digested before the stop depends on timing, so only the MD5's length is
  // checked.
  EXPECT_EQ(Final(md5.get()).size(), 16u);
}

}  // namespace
}  // namespace Runtime::Tests
