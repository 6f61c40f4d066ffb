// Frame splitting and the pooled send-side objects, with property tests of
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

// Takes the oldest waiting payload out of the TCP stream.
Bytes PopOne(ReadMessage& stream) {
  const std::span<const std::uint8_t> m = stream.Front();
  Bytes out(m.begin(), m.end());
  EXPECT_EQ(out.size(), stream.PeekBufferLength());
  stream.Pop();
  return out;
}

// Feeds `bytes` into the TCP stream as one receive, splits, and returns the
// payloads taken out.
std::vector<Bytes> Receive(ReadMessage& stream, const Bytes& bytes, std::uint64_t max = kDefaultMaxFrameLength) {
  const std::size_t at = stream.Prepare(bytes.size());
  if (!bytes.empty()) std::memcpy(stream.Buffer() + at, bytes.data(), bytes.size());
  EXPECT_TRUE(stream.Submit(bytes.size()));
  stream.Split(max);
  std::vector<Bytes> out;
  while (stream.MessageCount() > 0) out.push_back(PopOne(stream));
  return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes Payload(std::size_t n, std::uint8_t seed = 1) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
  return b;
}

TEST(FramingTest, APrefixSplitOverTwoReceivesWaitsForTheWholeFrame) {
  ReadMessage stream(16);
  const Bytes frame = NetTest::Frame(Payload(5));
  EXPECT_TRUE(Receive(stream, Bytes(frame.begin(), frame.begin() + 2)).empty());
  EXPECT_TRUE(Receive(stream, Bytes(frame.begin() + 2, frame.begin() + 6)).empty());
  const auto out = Receive(stream, Bytes(frame.begin() + 6, frame.end()));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], Payload(5));
}

TEST(FramingTest, TwoFramesInOneReceiveComeOutInOrderAndTheBufferRewinds) {
  ReadMessage stream(64);
  const auto out = Receive(stream, Cat({NetTest::Frame(Payload(3, 1)), NetTest::Frame(Payload(9, 50))}));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], Payload(3, 1));
  EXPECT_EQ(out[1], Payload(9, 50));
  EXPECT_TRUE(stream.Empty());
  // A drained stream takes its next receive at the start.
  EXPECT_EQ(stream.Prepare(8), 0u);
  EXPECT_EQ(stream.DataStart(), 0u);
}

TEST(FramingTest, AnEmptyFrameIsOneEmptyMessage) {
  ReadMessage stream(16);
  const auto out = Receive(stream, NetTest::Frame({}));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].empty());
}

TEST(FramingTest, ALargePayloadGrowsTheStoreToAtLeastTwiceItsSize) {
  ReadMessage stream(16);
  const std::size_t before = stream.Capacity();
  const Bytes big = Payload(before + 10);
  const auto out = Receive(stream, NetTest::Frame(big));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], big);
  EXPECT_GE(stream.Capacity(), 2 * before);
}

// Where Prepare puts the next receive: after the tail while the partial
// frame can still be finished before the array's end; else the partial frame
// moves to the delivered start of the array (the waiting frames stay, and
// the stream wraps); else into a larger array, waiting frames first.
TEST(FramingTest, PrepareKeepsMovesOrGrowsAndNeverTouchesWaitingFrames) {
  auto write = [](ReadMessage& s, std::size_t at, const Bytes& bytes) {
    std::memcpy(s.Buffer() + at, bytes.data(), bytes.size());
    EXPECT_TRUE(s.Submit(bytes.size()));
    s.Split(kDefaultMaxFrameLength);
  };
  const Bytes a = NetTest::Frame(Payload(32, 1));  // 36 bytes
  const Bytes c = NetTest::Frame(Payload(4, 2));   // 8 bytes
  const Bytes b = NetTest::Frame(Payload(26, 3));  // 30 bytes
  const Bytes head(b.begin(), b.begin() + 6), rest(b.begin() + 6, b.end());

  ReadMessage s(64);
  write(s, s.Prepare(50), Cat({a, c, head}));
  ASSERT_EQ(s.MessageCount(), 2u);
  // B's 30 bytes cannot end before 64 from 44, and A still waits at the start.
  EXPECT_EQ(PopOne(s), Payload(32, 1));
  // A is gone: B's first bytes move to the start, C waits at 36.
  EXPECT_EQ(s.Prepare(10), 6u);
  EXPECT_TRUE(s.Wrapped());
  EXPECT_EQ(Bytes(s.Buffer(), s.Buffer() + 6), head);
  write(s, 6, rest);
  EXPECT_EQ(s.MessageCount(), 2u);
  // The walk of the waiting frames (the queue dump's) crosses the wrap.
  std::vector<Bytes> walked;
  s.ForEachMessage([&walked](std::span<const std::uint8_t> m) { walked.emplace_back(m.begin(), m.end()); });
  EXPECT_EQ(walked, (std::vector<Bytes>{Payload(4, 2), Payload(26, 3)}));
  EXPECT_EQ(PopOne(s), Payload(4, 2));
  EXPECT_FALSE(s.Wrapped());
  EXPECT_EQ(PopOne(s), Payload(26, 3));
  EXPECT_EQ(s.Capacity(), 64u);

  // A and C both wait: no free start, so the array doubles.
  ReadMessage g(64);
  write(g, g.Prepare(50), Cat({a, c, head}));
  EXPECT_EQ(g.Prepare(10), 44u + 6u);
  EXPECT_EQ(g.Capacity(), 128u);
  write(g, 50, rest);
  EXPECT_EQ(PopOne(g), Payload(32, 1));
  EXPECT_EQ(PopOne(g), Payload(4, 2));
  EXPECT_EQ(PopOne(g), Payload(26, 3));
  // A need beyond twice the size is met exactly.
  EXPECT_EQ(g.Prepare(300), 0u);
  EXPECT_EQ(g.Capacity(), 300u);
  EXPECT_FALSE(g.Submit(301));
  EXPECT_EQ(g.WritePos(), 300u);
}

// A stream that always keeps a partial frame at its end is reused, not
// doubled on every wrap.
TEST(FramingTest, SteadyTrafficWithPartialFramesKeepsTheStreamSize) {
  ReadMessage stream(2 * 0x10000);
  Bytes traffic;
  while (traffic.size() < (8u << 20)) {
    const Bytes f = NetTest::Frame(Payload(1000));
    traffic.insert(traffic.end(), f.begin(), f.end());
  }
  std::size_t messages = 0;
  for (std::size_t at = 0; at + 0x10000 <= traffic.size(); at += 0x10000)
    messages += Receive(stream, Bytes(traffic.begin() + static_cast<long>(at),
                                             traffic.begin() + static_cast<long>(at + 0x10000))).size();
  EXPECT_GT(messages, 8000u);
  EXPECT_EQ(stream.Capacity(), 2u * 0x10000);
}

TEST(FramingTest, AnAnnouncedLengthOverTheMaximumIsReportedNotAwaited) {
  ReadMessage stream(16);
  Bytes prefix(4);
  WriteFrameLength(prefix.data(), 0xffffffffu);
  std::memcpy(stream.Buffer() + stream.Prepare(4), prefix.data(), 4);
  stream.Submit(4);
  const SplitResult r = stream.Split(kDefaultMaxFrameLength);
  EXPECT_TRUE(r.oversized);
  EXPECT_EQ(r.announced, 0xffffffffu);
  EXPECT_EQ(stream.MessageCount(), 0u);
  // The unchecked length does not make room for itself.
  stream.Prepare(4);
  EXPECT_EQ(stream.Capacity(), 16u);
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

    ReadMessage tcp(2 * 0x10000);
    ReceiveBuffer ws;
    std::vector<Bytes> viaTcp, viaWs;
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
      const Bytes chunk(stream.begin() + at, stream.begin() + cut);
      at = cut;
      for (Bytes& m : Receive(tcp, chunk)) viaTcp.push_back(std::move(m));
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

// Two receives cut anywhere: frames as long as the array, and frames that
// end or start right at a cut, come out whole; a frame as long as the array
// that starts at its start is finished in place.
TEST(FramingTest, EveryCutIntoTwoReceivesReassembles) {
  const std::size_t size = 64;
  const Bytes exact = NetTest::Frame(Payload(size - 4, 5));
  const Bytes small = NetTest::Frame(Payload(2, 6));
  const Bytes almost = NetTest::Frame(Payload(size - 5, 7));
  const Bytes empty = NetTest::Frame({});
  const Bytes streams[] = {exact, Cat({small, exact}), Cat({almost, small, empty}), Cat({empty, exact, empty})};
  for (const Bytes& stream : streams) {
    const std::vector<Bytes> expected = NetTest::ReferenceSplit(stream);
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
      ReadMessage s(size);
      std::vector<Bytes> got = Receive(s, Bytes(stream.begin(), stream.begin() + static_cast<long>(cut)));
      for (Bytes& m : Receive(s, Bytes(stream.begin() + static_cast<long>(cut), stream.end())))
        got.push_back(std::move(m));
      ASSERT_EQ(got, expected) << stream.size() << " bytes cut at " << cut;
      EXPECT_TRUE(s.Empty());
      if (&stream == &streams[0]) {
        EXPECT_EQ(s.Capacity(), size) << cut;
      }
    }
  }
}

// The client's order: the next receive is prepared while the frames split
// from the last one still wait, and they are delivered, a bounded number at
// a time, while that receive is in flight. The receive may write anywhere
// in the room it was given, so that room is filled with junk first: no
// waiting frame may lie in it, and popping must not move it.
TEST(FramingTest, FramesWaitingWhileTheNextReceiveIsInFlightStayIntact) {
  std::mt19937 rng(20260101);
  constexpr std::size_t kReceive = 4096;
  for (int round = 0; round < 200; ++round) {
    Bytes stream;
    std::size_t largest = 0;
    const int count = std::uniform_int_distribution<int>(1, 60)(rng);
    for (int i = 0; i < count; ++i) {
      const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
      const std::size_t n = kind == 0 ? 0 : kind < 8 ? std::uniform_int_distribution<std::size_t>(1, 600)(rng)
                                                     : std::uniform_int_distribution<std::size_t>(3000, 20000)(rng);
      largest = std::max(largest, n + 4);
      const Bytes f = NetTest::Frame(Payload(n, static_cast<std::uint8_t>(rng())));
      stream.insert(stream.end(), f.begin(), f.end());
    }
    const std::vector<Bytes> expected = NetTest::ReferenceSplit(stream);
    ReadMessage tcp(2 * kReceive);
    std::vector<Bytes> got;
    std::size_t fed = 0, taken = 0, mostUnread = 0;
    while (fed < stream.size()) {
      const std::size_t n = std::min(std::uniform_int_distribution<std::size_t>(1, kReceive)(rng), stream.size() - fed);
      const std::size_t at = tcp.Prepare(kReceive);
      std::memset(tcp.Buffer() + at, 0xee, kReceive);
      const int deliver = std::uniform_int_distribution<int>(0, 12)(rng);
      for (int i = 0; i < deliver && tcp.MessageCount() > 0; ++i) {
        got.push_back(PopOne(tcp));
        taken += got.back().size() + 4;
      }
      std::memcpy(tcp.Buffer() + at, stream.data() + fed, n);
      ASSERT_TRUE(tcp.Submit(n));
      fed += n;
      tcp.Split(kDefaultMaxFrameLength);
      mostUnread = std::max(mostUnread, fed - taken);
    }
    while (tcp.MessageCount() > 0) got.push_back(PopOne(tcp));
    ASSERT_EQ(got, expected) << "round " << round;
    // Growth follows what is held, never the traffic that went through.
    EXPECT_LE(tcp.Capacity(), std::max<std::size_t>(2 * kReceive, 2 * (mostUnread + 2 * (largest + kReceive))));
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
