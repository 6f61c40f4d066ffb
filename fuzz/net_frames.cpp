// Arbitrary bytes in arbitrary chunkings into both frame splitters (the TCP
// stream that hands payloads out in place, and the WebSocket receive
// stream), checked
// against a plain reference splitter, with a small frame cap so that
// oversized lengths are met often.
//
// Input: byte 0 picks the cap (0: none beyond the default), bytes 1-2 seed
// the chunking, the rest is the stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "net/net_buffer.h"
#include "net/receive_buffer.h"
#include "net/tests/frame_reference.h"

using namespace SrpEngine::Modules;
using SrpEngine::WebGL::ReceiveBuffer;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The reference result with a cap: the frames before the first oversized
// prefix, and whether one was met.
std::vector<Bytes> Reference(const Bytes& stream, std::uint64_t cap, bool* oversized) {
  std::vector<Bytes> out;
  std::size_t at = 0;
  *oversized = false;
  while (stream.size() - at >= 4) {
    std::uint64_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<std::uint64_t>(stream[at + i]) << (8 * i);
    if (n > cap) {
      *oversized = true;
      break;
    }
    if (stream.size() - at - 4 < n) break;
    out.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at + 4),
                     stream.begin() + static_cast<std::ptrdiff_t>(at + 4 + n));
    at += 4 + n;
  }
  return out;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint64_t cap = data[0] == 0 ? kDefaultMaxFrameLength : data[0] * 16u;
  std::mt19937 rng(static_cast<std::uint32_t>(data[1] | data[2] << 8));
  const Bytes stream(data + 3, data + size);
  bool refOversized = false;
  const std::vector<Bytes> expected = Reference(stream, cap, &refOversized);

  ReadMessage tcp(64);
  ReceiveBuffer ws;
  std::vector<Bytes> viaTcp, viaWs;
  bool tcpOversized = false, wsOversized = false;
  std::size_t at = 0;
  for (std::size_t cut : NetTest::RandomCuts(stream.size(), rng)) {
    const std::size_t n = cut - at;
    if (!tcpOversized) {
      // As the client does: prepared while the last frames still wait,
      // which are taken out while the receive is in flight.
      const std::size_t where = tcp.Prepare(n);
      while (tcp.MessageCount() > 0) {
        const std::span<const std::uint8_t> m = tcp.Front();
        viaTcp.emplace_back(m.begin(), m.end());
        tcp.Pop();
      }
      std::copy(stream.begin() + static_cast<std::ptrdiff_t>(at), stream.begin() + static_cast<std::ptrdiff_t>(cut),
                tcp.Buffer() + where);
      Check(tcp.Submit(n));
      tcpOversized = tcp.Split(cap).oversized;
    }
    if (!wsOversized) {
      wsOversized = ws.WriteBuffer(stream.data() + at, n, cap).oversized;
      while (ws.MessageCount() > 0) {
        Bytes m(ws.PeekBufferLength());
        Check(ws.FetchMessageInQueue(m.data()) == m.size());
        viaWs.push_back(std::move(m));
      }
    }
    at = cut;
  }
  while (tcp.MessageCount() > 0) {
    const std::span<const std::uint8_t> m = tcp.Front();
    viaTcp.emplace_back(m.begin(), m.end());
    tcp.Pop();
  }
  Check(viaTcp == expected);
  Check(viaWs == expected);
  Check(tcpOversized == refOversized);
  Check(wsOversized == refOversized);
  return 0;
}
