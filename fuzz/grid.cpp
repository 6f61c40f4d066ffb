// The logic grid on arbitrary input: sizes and text from the fuzzer go to
// LoadData (as they come, or as cells packed into the stored form so that the
// search runs on real maps), then searches, paths and line walks must give
// answers that hold on the loaded map.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/log.h"
#include "world/grid_codec.h"
#include "world/grid_find_way.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::int32_t Coord(const std::uint8_t* p, std::int32_t span) {
  // Mostly inside, sometimes just outside.
  return static_cast<std::int32_t>(p[0] % (span + 4)) - 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    Runtime::Debug::SetFilter(Runtime::LogFilter::Off);
    return true;
  }();
  (void)quiet;
  if (size < 16) return 0;
  const std::int32_t width = static_cast<std::int8_t>(data[0]);  // negative sizes too
  const std::int32_t height = static_cast<std::int8_t>(data[1]);
  const std::int32_t valued = static_cast<std::int16_t>(data[2] | (data[3] << 8));
  const bool packCells = data[4] & 1;
  const std::uint8_t* q = data + 5;  // 11 bytes of coordinates and ranges
  const std::string rest(reinterpret_cast<const char*>(data + 16), size - 16);
  std::string mask = rest;
  if (packCells) {
    std::vector<std::uint8_t> cells(rest.begin(), rest.end());
    for (auto& c : cells) c %= 12;
    mask = GridCodec::Encode(cells, 1u << 12);
  }
  GridFindWay grid(width > 0 ? width : 1, height > 0 ? height : 1, valued > 0 ? valued : 1);
  try {
    grid.LoadData(width, height, mask, valued);
  } catch (const std::runtime_error&) {
    Check(grid.Width() >= 0 && grid.Height() >= 0);
  }
  const std::int32_t w = grid.Width(), h = grid.Height();
  const std::int32_t sx = Coord(q, w), sy = Coord(q + 1, h), ex = Coord(q + 2, w), ey = Coord(q + 3, h);
  if (grid.FindWay(sx, sy, ex, ey)) {
    Check(!grid.IsBlock(sx, sy) && !grid.IsBlock(ex, ey));
    grid.GenerateInflexPoints(q[4] % 6);
    const std::int32_t n = grid.GetPathLenth();
    for (std::int32_t i = 0; i < n; ++i) {
      auto [x, y] = grid.GetPathPoint(i);
      Check(x >= 0 && y >= 0 && x < w && y < h);
      Check(!grid.IsBlockFindWay(x, y));
    }
    if (q[4] % 6 == 0 && n > 0) {
      Check(grid.GetPathPoint(0) == std::tuple(sx, sy));
      Check(grid.GetPathPoint(n - 1) == std::tuple(ex, ey));
    }
  } else {
    grid.GenerateInflexPoints(0);
    Check(grid.GetPathLenth() == 0);
  }
  const std::int32_t lx = Coord(q + 5, w), ly = Coord(q + 6, h);
  auto [ax, ay] = grid.GetLineEndXY(sx, sy, lx, ly);
  Check((ax == sx && ay == sy) || !grid.IsBlock(ax, ay));
  auto [bx, by] = grid.GetLineEndXY2(sx, sy, lx, ly);
  Check((bx == sx && by == sy) || !grid.IsBlock(bx, by));
  const std::int32_t range = static_cast<std::int8_t>(q[7]);
  auto [tx, ty, tr] = grid.GetTargetXY(sx, sy, lx, ly, range);
  Check(tr <= range || tr == 0);
  (void)tx;
  (void)ty;
  auto [nx, ny] = grid.FindNearestValidPoint(lx, ly, q[8] % 40);
  Check((nx == lx && ny == ly) || !grid.IsBlock(nx, ny));
  if (grid.IsWayLine(sx, sy, lx, ly)) Check(!grid.IsBlock(lx, ly));
  grid.SetBlock(Coord(q + 9, w), Coord(q + 10, h));
  grid.FindWay(sx, sy, ex, ey);
  return 0;
}
