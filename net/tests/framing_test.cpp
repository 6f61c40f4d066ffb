// Frame splitting and the pooled send-side objects, with a property test of
// random chunkings against a plain reference splitter.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "net/net_buffer.h"
#include "net/receive_buffer.h"
#include "net/tests/frame_reference.h"
#include "net/write_message.h"

namespace {

using namespace SrpEngine::Modules;
using SrpEngine::WebGL::ReceiveBuffer;
using Bytes = std::vector<std::uint8_t>;

// Feeds `bytes` into the TCP stream buffer as one receive, splits, and
// returns the payloads taken out of the store.
std::vector<Bytes> Receive(NetBuffer& stream, ReadMessage& store, const Bytes& bytes,
                           std::uint64_t max = kDefaultMaxFrameLength) {
  const std::size_t at = stream.Prepare(bytes.size());
  if (!bytes.empty()) std::memcpy(stream.Buffer() + at, bytes.data(), bytes.size());
  stream.Submit(bytes.size());
  SplitFrames(stream, store, max);
  std::vector<Bytes> out;
  while (store.MessageCount() > 0) {
    Bytes message(store.PeekBufferLength());
    store.PopBuffer(message.data());
    out.push_back(std::move(message));
  }
  return out;
}

Bytes Payload(std::size_t n, std::uint8_t seed = 1) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
  return b;
}

TEST(FramingTest, APrefixSplitOverTwoReceivesWaitsForTheWholeFrame) {
  NetBuffer stream(16);
  ReadMessage store;
  const Bytes frame = NetTest::Frame(Payload(5));
  EXPECT_TRUE(Receive(stream, store, Bytes(frame.begin(), frame.begin() + 2)).empty());
  EXPECT_TRUE(Receive(stream, store, Bytes(frame.begin() + 2, frame.begin() + 6)).empty());
  const auto out = Receive(stream, store, Bytes(frame.begin() + 6, frame.end()));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], Payload(5));
}

TEST(FramingTest, TwoFramesInOneReceiveComeOutInOrderAndTheBufferRewinds) {
  NetBuffer stream(64);
  ReadMessage store;
  Bytes bytes = NetTest::Frame(Payload(3, 1));
  const Bytes second = NetTest::Frame(Payload(9, 50));
  bytes.insert(bytes.end(), second.begin(), second.end());
  const auto out = Receive(stream, store, bytes);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], Payload(3, 1));
  EXPECT_EQ(out[1], Payload(9, 50));
  EXPECT_EQ(stream.DataStart(), 0u);
  EXPECT_EQ(stream.WritePos(), 0u);
  EXPECT_EQ(store.buffer().DataStart(), 0u);
  EXPECT_EQ(store.buffer().WritePos(), 0u);
}

TEST(FramingTest, AnEmptyFrameIsOneEmptyMessage) {
  NetBuffer stream(16);
  ReadMessage store;
  const auto out = Receive(stream, store, NetTest::Frame({}));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].empty());
}

TEST(FramingTest, ALargePayloadGrowsTheStoreToAtLeastTwiceItsSize) {
  NetBuffer stream(16);
  ReadMessage store;
  const std::size_t before = store.buffer().Capacity();
  const Bytes big = Payload(before + 10);
  const auto out = Receive(stream, store, NetTest::Frame(big));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], big);
  EXPECT_GE(store.buffer().Capacity(), 2 * before);
}

TEST(FramingTest, ReserveMovesUnreadBytesToTheStartOrIntoALargerArray) {
  NetBuffer b(8);
  std::memcpy(b.Buffer(), "abcdef", 6);
  b.Submit(6);
  b.Consume(4);
  EXPECT_EQ(b.Prepare(2), 6u);  // room after the data: unchanged
  // The array holds the unread bytes and the new ones: moved to its start.
  EXPECT_EQ(b.Prepare(5), 2u);
  EXPECT_EQ(b.Capacity(), 8u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b.Buffer()), 2), "ef");
  // Too small: twice the size, the unread bytes first.
  EXPECT_EQ(b.Prepare(7), 2u);
  EXPECT_EQ(b.Capacity(), 16u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b.Buffer()), 2), "ef");
  // A need beyond twice the size is met exactly.
  EXPECT_EQ(b.Prepare(40), 2u);
  EXPECT_EQ(b.Capacity(), 42u);
  EXPECT_FALSE(b.Submit(100));
  EXPECT_EQ(b.WritePos(), 42u);
}

// A stream that always keeps a partial frame at its end is reused, not
// doubled on every wrap.
TEST(FramingTest, SteadyTrafficWithPartialFramesKeepsTheStreamSize) {
  NetBuffer stream(2 * 0x10000);
  ReadMessage store;
  Bytes traffic;
  while (traffic.size() < (8u << 20)) {
    const Bytes f = NetTest::Frame(Payload(1000));
    traffic.insert(traffic.end(), f.begin(), f.end());
  }
  std::size_t messages = 0;
  for (std::size_t at = 0; at + 0x10000 <= traffic.size(); at += 0x10000)
    messages += Receive(stream, store, Bytes(traffic.begin() + static_cast<long>(at),
                                             traffic.begin() + static_cast<long>(at + 0x10000))).size();
  EXPECT_GT(messages, 8000u);
  EXPECT_EQ(stream.Capacity(), 2u * 0x10000);
}

TEST(FramingTest, AnAnnouncedLengthOverTheMaximumIsReportedNotAwaited) {
  NetBuffer stream(16);
  ReadMessage store;
  Bytes prefix(4);
  WriteFrameLength(prefix.data(), 0xffffffffu);
  std::memcpy(stream.Buffer(), prefix.data(), 4);
  stream.Submit(4);
  const SplitResult r = SplitFrames(stream, store, kDefaultMaxFrameLength);
  EXPECT_TRUE(r.oversized);
  EXPECT_EQ(r.announced, 0xffffffffu);
  EXPECT_EQ(store.MessageCount(), 0u);
}

TEST(FramingTest, AReusedMessageWithAShorterFrameReportsFourPlusN) {
  while (WriteMessage::PoolSize() > 0) WriteMessage::Alloc();
  auto m = WriteMessage::Alloc();
  m->SetData(Payload(100));
  WriteMessage::Free(std::move(m));
  m = WriteMessage::Alloc();
  m->SetData(Payload(3, 9));
  EXPECT_EQ(m->BufferLength(), 7u);
  EXPECT_EQ(m->Length(), 3u);
  EXPECT_GE(m->BufferCapacity(), 104u);  // the stream was kept
  EXPECT_EQ(ReadFrameLength(m->Buffer()), 3u);
  EXPECT_EQ(Bytes(m->Buffer() + 4, m->Buffer() + 7), Payload(3, 9));
}

TEST(FramingTest, ThePoolsKeepTwentyMessagesAndTwoGroups) {
  while (WriteMessage::PoolSize() > 0) WriteMessage::Alloc();
  for (int i = 0; i < 21; ++i) {
    auto m = std::make_unique<WriteMessage>();
    m->SetData(Payload(4));
    WriteMessage::Free(std::move(m));
  }
  EXPECT_EQ(WriteMessage::PoolSize(), 20u);

  while (WriteMessageGroup::PoolSize() > 0) WriteMessageGroup::Alloc();
  for (int i = 0; i < 3; ++i) WriteMessageGroup::Free(std::make_shared<WriteMessageGroup>());
  EXPECT_EQ(WriteMessageGroup::PoolSize(), 2u);

  auto group = WriteMessageGroup::Alloc();
  group->SetData(Payload(2));
  group->SetData(Payload(5));
  EXPECT_EQ(group->Payload(), 2u);
  group->Pop();
  EXPECT_EQ(group->GetWriteMessage()->Length(), 5u);
  WriteMessageGroup::Free(std::move(group));
  EXPECT_EQ(WriteMessageGroup::PoolSize(), 2u);
}

// Random frame sequences in random chunkings reassemble exactly, through the
// TCP stream and store and through the WebSocket receive stream.
TEST(FramingTest, RandomChunkingsReassembleExactlyOnBothSplitters) {
  std::mt19937 rng(20261229);
  for (int round = 0; round < 300; ++round) {
    std::vector<Bytes> frames;
    Bytes stream;
    const int count = std::uniform_int_distribution<int>(0, 12)(rng);
    for (int i = 0; i < count; ++i) {
      const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
      const std::size_t n = kind == 0 ? 0 : kind < 8 ? std::uniform_int_distribution<std::size_t>(1, 300)(rng)
                                                     : std::uniform_int_distribution<std::size_t>(60000, 140000)(rng);
      frames.push_back(Payload(n, static_cast<std::uint8_t>(rng())));
      const Bytes f = NetTest::Frame(frames.back());
      stream.insert(stream.end(), f.begin(), f.end());
    }
    const std::vector<std::size_t> cuts = NetTest::RandomCuts(stream.size(), rng);
    ASSERT_EQ(NetTest::ReferenceSplit(stream), frames);

    NetBuffer tcp(2 * 0x10000);
    ReadMessage store;
    ReceiveBuffer ws;
    std::vector<Bytes> viaTcp, viaWs;
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
      const Bytes chunk(stream.begin() + at, stream.begin() + cut);
      at = cut;
      for (Bytes& m : Receive(tcp, store, chunk)) viaTcp.push_back(std::move(m));
      ws.WriteBuffer(chunk.data(), chunk.size());
      while (ws.MessageCount() > 0) {
        Bytes m(ws.PeekBufferLength());
        ws.FetchMessageInQueue(m.data());
        viaWs.push_back(std::move(m));
      }
    }
    ASSERT_EQ(viaTcp, frames) << "round " << round;
    ASSERT_EQ(viaWs, frames) << "round " << round;
  }
}

TEST(FramingTest, TheWebSocketStreamCompactsInsteadOfGrowingUnderSteadyTraffic) {
  ReceiveBuffer ws;
  const std::size_t start = ws.Capacity();
  const Bytes f = NetTest::Frame(Payload(1000));
  // Ten bytes of the next frame always wait, so the stream never drains.
  ws.WriteBuffer(f.data(), 10);
  Bytes step(f.begin() + 10, f.end());
  step.insert(step.end(), f.begin(), f.begin() + 10);
  Bytes m(1000);
  for (int i = 0; i < 10000; ++i) {
    ws.WriteBuffer(step.data(), step.size());
    ASSERT_EQ(ws.MessageCount(), 1u);
    ASSERT_EQ(ws.FetchMessageInQueue(m.data()), 1000u);
  }
  EXPECT_EQ(m, Payload(1000));
  EXPECT_EQ(ws.Capacity(), start);
}

}  // namespace
