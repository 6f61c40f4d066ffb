// The logic grid: loading a 1024 x 1024 map against liblzma alone on the
// same stream, and a search with its turning points against a textbook A*
// with a binary heap over the same cells. `--check`: a search after
// construction allocates nothing.
#include <lzma.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <queue>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/counting_allocator.h"
#include "bench/xorshift.h"
#include "runtime/log.h"
#include "world/grid_codec.h"
#include "world/grid_find_way.h"

namespace {

// Cells are stored row by row, so (x, y) is at x + y * width. The mask is the encoded form of the
// same cells, and valued is how many of them are not 0.
struct Map {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> cells;
  std::int32_t sx = 0, sy = 0, ex = 0, ey = 0;
  std::string mask;
  int valued = 0;
};

// open: ground with scattered rocks; maze: walls with gaps every few rows;
// unreachable: a wall cuts the map in two.
Map MakeMap(const std::string& kind, std::int32_t side) {
  Map m;
  m.width = m.height = side;
  m.cells.assign(static_cast<std::size_t>(side) * side, 1);
  // A fixed seed, so each run searches the same map.
  std::uint32_t rng = 11;
  auto at = [&](int x, int y) -> std::uint8_t& { return m.cells[static_cast<std::size_t>(x + y * side)]; };
  // Draws may hit the same cell twice, so at most one cell in twenty becomes 7, which the
  // reference search treats as blocked.
  for (int i = 0; i < side * side / 20; ++i) at(static_cast<int>(Bench::Next(rng) % static_cast<std::uint32_t>(side)), static_cast<int>(Bench::Next(rng) % static_cast<std::uint32_t>(side))) = 7;
  if (kind == "maze") {
    // Each eighth column becomes a wall with one cell left unwritten, near the far end for odd
    // walls and near the start for even ones. A path has to cross almost the full height between
    // neighbouring walls.
    for (int x = 8; x < side - 8; x += 8)
      for (int y = 0; y < side; ++y)
        if ((x / 8) % 2 ? y != side - 2 : y != 1) at(x, y) = 7;
  } else if (kind == "unreachable") {
    // One full column is enough even with diagonal steps, since a step moves by at most one
    // column. For side 256 it stands at x = 128, between the start at 2 and the end at 253.
    for (int y = 0; y < side; ++y) at(side / 2, y) = 7;
  }
  m.sx = 2;
  m.sy = 2;
  m.ex = side - 3;
  m.ey = side - 3;
  // Cleared after rocks and walls are placed, since a rock may have landed on either end.
  at(m.sx, m.sy) = 1;
  at(m.ex, m.ey) = 1;
  // Counted, like the encoding below, only once the cells are final. Ground and rock are both
  // non-zero, so this comes to side * side.
  for (auto c : m.cells) m.valued += c != 0;
  m.mask = GridCodec::Encode(m.cells);
  return m;
}

// Builds each kind and size once, outside the timed loops. The returned reference stays valid as
// more maps are added, because std::map does not move its elements.
const Map& CachedMap(const std::string& kind, std::int32_t side) {
  static std::map<std::string, Map> maps;
  const std::string key = kind + std::to_string(side);
  auto it = maps.find(key);
  if (it == maps.end()) it = maps.emplace(key, MakeMap(kind, side)).first;
  return it->second;
}

// The stored form decoded back, as the grid's header handling needs.
std::vector<std::uint8_t> Decode64(const std::string& text) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> out;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (char c : text) {
    const auto v = alphabet.find(c);
    if (v == std::string::npos) continue;
    // Six bits enter per character and a byte leaves once eight are waiting, so "TWFu" yields the
    // three bytes of "Man". Padding is skipped above, and leftover bits at the end are dropped.
    buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

void BM_GridLoadData(benchmark::State& state) {
  const Map& m = CachedMap("open", static_cast<std::int32_t>(state.range(0)));
  GridFindWay grid(m.width, m.height, m.valued);
  for (auto _ : state) {
    grid.LoadData(m.width, m.height, m.mask, m.valued);
    benchmark::DoNotOptimize(grid.Width());
  }
}

// liblzma alone: Base64 and header work done once outside the loop.
void BM_LzmaDecode(benchmark::State& state) {
  const Map& m = CachedMap("open", static_cast<std::int32_t>(state.range(0)));
  std::vector<std::uint8_t> stored = Decode64(m.mask);
  // The first 5 stored bytes give way to the 13-byte header of the .lzma format, hence 8 more: 100
  // stored bytes become 13 + 95 = 108.
  std::vector<std::uint8_t> stream(stored.size() + 8);
  stream[0] = stored[0];
  const std::uint32_t dict = 1u << 20;
  // The dictionary size is written lowest byte first, so 1 << 20 becomes 00 00 10 00.
  for (int i = 0; i < 4; ++i) stream[1 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(dict >> (8 * i));
  // A size field of all ones means unknown length, so the decoder depends on the end marker in the
  // stream to report its end.
  std::memset(stream.data() + 5, 0xFF, 8);
  std::copy(stored.begin() + 5, stored.end(), stream.begin() + 13);
  std::vector<std::uint8_t> out(m.cells.size());
  for (auto _ : state) {
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&s, UINT64_MAX) != LZMA_OK) state.SkipWithError("decoder");
    s.next_in = stream.data();
    s.avail_in = stream.size();
    s.next_out = out.data();
    s.avail_out = out.size();
    if (lzma_code(&s, LZMA_FINISH) != LZMA_STREAM_END) state.SkipWithError("decode");
    lzma_end(&s);
    benchmark::DoNotOptimize(out.data());
  }
}

// Textbook A*: octile heuristic, binary heap, the grid's step costs.
struct AStar {
  std::vector<std::int64_t> g;
  std::vector<std::int32_t> parent;
  std::vector<std::uint8_t> closed;
  int steps = 0;
  std::int64_t Run(const Map& m) {
    const int n = m.width * m.height;
    g.assign(static_cast<std::size_t>(n), INT64_MAX);
    parent.assign(static_cast<std::size_t>(n), -1);
    closed.assign(static_cast<std::size_t>(n), 0);
    using Item = std::pair<std::int64_t, std::int32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    // Diagonal steps cost the same as straight ones and the cheapest step is 10000, so the larger
    // axis distance times 10000 never overestimates. That is what lets a closed cell keep its cost
    // for good.
    auto h = [&](int x, int y) {
      return static_cast<std::int64_t>(std::max(std::abs(x - m.ex), std::abs(y - m.ey))) * 10000;
    };
    const int start = m.sx + m.sy * m.width, target = m.ex + m.ey * m.width;
    g[static_cast<std::size_t>(start)] = 0;
    open.push({h(m.sx, m.sy), start});
    steps = 0;
    static constexpr int dirs[8][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    while (!open.empty()) {
      auto [f, idx] = open.top();
      open.pop();
      // An improved cell is pushed again and its old entry stays in the heap, so later copies are
      // dropped here and not counted as steps.
      if (closed[static_cast<std::size_t>(idx)]) continue;
      closed[static_cast<std::size_t>(idx)] = 1;
      ++steps;
      if (idx == target) return g[static_cast<std::size_t>(idx)];
      const int x = idx % m.width, y = idx / m.width;
      for (const auto& d : dirs) {
        const int nx = x + d[0], ny = y + d[1];
        // Has to come before the index is formed: x = width would otherwise turn into the first
        // cell of the next row.
        if (nx < 0 || ny < 0 || nx >= m.width || ny >= m.height) continue;
        const int ni = nx + ny * m.width;
        const std::uint8_t t = m.cells[static_cast<std::size_t>(ni)];
        if (t == 0 || t == 7 || closed[static_cast<std::size_t>(ni)]) continue;
        // The cost depends only on the cell being entered. The cell being left was reached, so its
        // g is a real cost and the sum cannot start from INT64_MAX.
        const std::int64_t cost = g[static_cast<std::size_t>(idx)] + ((t == 5 || t == 9) ? 10000 : 15000);
        if (cost < g[static_cast<std::size_t>(ni)]) {
          g[static_cast<std::size_t>(ni)] = cost;
          parent[static_cast<std::size_t>(ni)] = idx;
          open.push({cost + h(nx, ny), ni});
        }
      }
    }
    return -1;
  }
};

// The code is used as an index unchecked, so it must be 0, 1 or 2, as in MapArgs.
const char* Kind(int code) {
  static const char* kinds[] = {"open", "maze", "unreachable"};
  return kinds[code];
}

void BM_FindWay(benchmark::State& state) {
  const Map& m = CachedMap(Kind(static_cast<int>(state.range(0))), static_cast<std::int32_t>(state.range(1)));
  GridFindWay grid(m.width, m.height, m.valued);
  grid.LoadData(m.width, m.height, m.mask, m.valued);
  bool found = false;
  for (auto _ : state) {
    found = grid.FindWay(m.sx, m.sy, m.ex, m.ey);
    grid.GenerateInflexPoints(0);
    benchmark::DoNotOptimize(grid.GetPathLenth());
  }
  state.counters["queue_steps"] = grid.lastSearchSteps();
  state.counters["found"] = found;
  // Path length in steps against the optimum's, walking the turning points.
  double length = 0;
  const auto& points = grid.inflexPoints();
  // A straight or diagonal run between two turning points takes as many steps as its longer axis.
  // Starting at 1 leaves the length 0 for an empty list.
  for (std::size_t i = 1; i < points.size(); ++i)
    length += std::max(std::abs(points[i].X - points[i - 1].X), std::abs(points[i].Y - points[i - 1].Y));
  AStar reference;
  const std::int64_t best = reference.Run(m);
  // MakeMap lays only cells of 1 and 7, so each step of the reference path costs 15000 and 1.0
  // means equal length. For example, 260 steps against a best of 3765000 (251 steps) give about
  // 1.04.
  if (found && best > 0) state.counters["path_steps_to_optimum"] = length * 15000.0 / static_cast<double>(best);
}

void BM_AStar(benchmark::State& state) {
  const Map& m = CachedMap(Kind(static_cast<int>(state.range(0))), static_cast<std::int32_t>(state.range(1)));
  AStar astar;
  for (auto _ : state) benchmark::DoNotOptimize(astar.Run(m));
  state.counters["queue_steps"] = astar.steps;
}

// Shared by both searches so their rows compare like with like; the first number is the index
// given to Kind.
void MapArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"kind", "side"});
  b->Args({0, 256})->Args({1, 256})->Args({2, 256})->Args({0, 1024});
}

BENCHMARK(BM_GridLoadData)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzmaDecode)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindWay)->Apply(MapArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AStar)->Apply(MapArgs)->Unit(benchmark::kMicrosecond);

int Check() {
  Runtime::Debug::SetFilter(Runtime::LogFilter::Off);
  const Map& m = CachedMap("maze", 256);
  GridFindWay grid(m.width, m.height, m.valued);
  grid.LoadData(m.width, m.height, m.mask, m.valued);
  grid.FindWay(m.sx, m.sy, m.ex, m.ey);  // warm
  grid.GenerateInflexPoints(0);
  const long before = Bench::Allocations();
  for (int i = 0; i < 20; ++i) {
    grid.FindWay(m.sx, m.sy, m.ex, m.ey);
    grid.GenerateInflexPoints(i % 3);
  }
  // Read before printing, so anything printf allocates is not counted.
  const long made = Bench::Allocations() - before;
  std::printf("grid: %ld allocations in 20 searches after construction\n", made);
  return made == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return Bench::Main(argc, argv, Check); }
