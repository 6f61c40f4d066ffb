#include "world/grid_find_way.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/log.h"
#include "world/grid_codec.h"

namespace {

using Runtime::LogCapture;
using Runtime::LogType;

// Rows of one character per cell: a digit, or 'a'.. for 10 on.
std::vector<std::uint8_t> Cells(const std::vector<std::string>& rows) {
  std::vector<std::uint8_t> cells;
  for (const std::string& row : rows)
    for (char c : row) cells.push_back(static_cast<std::uint8_t>(c >= 'a' ? c - 'a' + 10 : c - '0'));
  return cells;
}

struct Map {
  std::int32_t width, height;
  std::string mask;
  std::int32_t valued;
};

Map MakeMap(const std::vector<std::string>& rows) {
  const auto cells = Cells(rows);
  std::int32_t valued = 0;
  for (auto c : cells) valued += c != 0;
  return {static_cast<std::int32_t>(rows[0].size()), static_cast<std::int32_t>(rows.size()),
          GridCodec::Encode(cells), valued};
}

GridFindWay Load(const std::vector<std::string>& rows) {
  const Map m = MakeMap(rows);
  GridFindWay g(m.width, m.height, std::max(1, m.valued));
  g.LoadData(m.width, m.height, m.mask, std::max(1, m.valued));
  return g;
}

std::vector<GridPoint> Path(const GridFindWay& g) {
  std::vector<GridPoint> points;
  for (int i = 0; i < g.GetPathLenth(); ++i) {
    auto [x, y] = g.GetPathPoint(i);
    points.emplace_back(x, y);
  }
  return points;
}

TEST(GridFindWayTest, CellTypesAndTheirQueriesInsideAndOutside) {
  // Types 0..11 in one row (8 and 10 are "any other").
  GridFindWay g = Load({"0123456789ab"});
  struct Case {
    int x, type;
    bool block, blockFindWay, water, safe, waterRipple, stairRipple, hill;
  };
  const Case cases[] = {
      {0, 0, true, true, false, false, false, false, true},   {1, 1, false, false, false, false, false, false, false},
      {2, 2, false, false, false, true, false, false, true},  {3, 3, true, false, false, false, false, false, true},
      {4, 4, false, false, true, false, false, false, true},  {5, 5, false, false, false, false, false, false, false},
      {6, 6, false, false, false, false, true, false, true},  {7, 7, true, true, false, false, false, false, true},
      {8, 8, false, false, false, false, false, false, true}, {9, 9, false, false, false, false, false, false, true},
      {10, 10, false, false, false, false, false, false, true}, {11, 11, false, false, false, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(g.GetCellType(c.x, 0), c.type);
    EXPECT_EQ(g.IsBlock(c.x, 0), c.block);
    EXPECT_EQ(g.IsBlockFindWay(c.x, 0), c.blockFindWay);
    EXPECT_EQ(g.IsWaterWay(c.x, 0), c.water);
    EXPECT_EQ(g.IsInSafeArea(c.x, 0), c.safe);
    EXPECT_EQ(g.IsWaterRipple(c.x, 0), c.waterRipple);
    EXPECT_EQ(g.IsStairRipple(c.x, 0), c.stairRipple);
    EXPECT_EQ(g.IsHill(c.x, 0), c.hill);
    EXPECT_FALSE(g.IsHighArea(c.x, 0));
  }
  for (auto [x, y] : {std::pair{-1, 0}, {12, 0}, {0, -1}, {0, 1}, {-2147483647 - 1, 2147483647}}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(g.GetCellType(x, y), 0);
    EXPECT_TRUE(g.IsBlock(x, y));
    EXPECT_TRUE(g.IsBlockFindWay(x, y));
    EXPECT_TRUE(g.IsInSafeArea(x, y));
    EXPECT_FALSE(g.IsWaterWay(x, y));
    EXPECT_FALSE(g.IsHill(x, y));
    EXPECT_FALSE(g.IsWaterRipple(x, y));
    EXPECT_FALSE(g.IsStairRipple(x, y));
  }
}

TEST(GridFindWayTest, StraightPathHasItsTwoEndsAndTurnsAreKept) {
  GridFindWay g = Load({
      "11111",
      "17771",
      "11111",
  });
  ASSERT_TRUE(g.FindWay(0, 0, 4, 0));
  g.GenerateInflexPoints(0);
  EXPECT_EQ(Path(g), (std::vector<GridPoint>{{0, 0}, {4, 0}}));

  // Around the wall of 7s: the path turns, first point the start, last the target.
  GridFindWay walled = Load({
      "1111111",
      "1777771",
      "1117111",
  });
  ASSERT_TRUE(walled.FindWay(0, 2, 6, 2));
  walled.GenerateInflexPoints(0);
  const auto path = Path(walled);
  ASSERT_GE(path.size(), 3u);
  EXPECT_EQ(path.front(), GridPoint(0, 2));
  EXPECT_EQ(path.back(), GridPoint(6, 2));
  for (const auto& p : path) EXPECT_FALSE(walled.IsBlock(p.X, p.Y));
}

TEST(GridFindWayTest, RefusedSearchesAndBlockedEnds) {
  GridFindWay g = Load({
      "11311",
      "11711",
      "11111",
  });
  EXPECT_FALSE(g.FindWay(0, 0, 2, 0));   // to type 3
  EXPECT_FALSE(g.FindWay(2, 1, 0, 0));   // from type 7
  EXPECT_FALSE(g.FindWay(0, 0, 0, 0));   // same cell
  EXPECT_FALSE(g.FindWay(-1, 0, 1, 1));  // outside
  EXPECT_FALSE(g.FindWay(0, 0, 5, 0));
  // A path may run through type 3 cells.
  GridFindWay through = Load({"13331", "77777"});
  EXPECT_TRUE(through.FindWay(0, 0, 4, 0));

  // A refusal after a found path: no stale path comes out.
  ASSERT_TRUE(g.FindWay(0, 0, 4, 2));
  g.GenerateInflexPoints(0);
  EXPECT_GT(g.GetPathLenth(), 0);
  EXPECT_FALSE(g.FindWay(0, 0, 2, 0));
  g.GenerateInflexPoints(0);
  EXPECT_EQ(g.GetPathLenth(), 0);
  // Unreachable: the list comes out empty too.
  GridFindWay split = Load({"11711", "11711"});
  EXPECT_FALSE(split.FindWay(0, 0, 4, 0));
  split.GenerateInflexPoints(0);
  EXPECT_EQ(split.GetPathLenth(), 0);
  EXPECT_THROW(split.GetPathPoint(0), std::out_of_range);
}

TEST(GridFindWayTest, RangeStopsThePathShortOfTheTarget) {
  GridFindWay g = Load({"1111111111"});
  ASSERT_TRUE(g.FindWay(0, 0, 9, 0));
  g.GenerateInflexPoints(3);
  const auto path = Path(g);
  ASSERT_EQ(path.size(), 2u);
  EXPECT_EQ(path.front(), GridPoint(0, 0));
  EXPECT_EQ(path.back(), GridPoint(6, 0));  // the last cell within 3 of (9, 0)
}

TEST(GridFindWayTest, DynamicBlocks) {
  GridFindWay g = Load({
      "141",
      "111",
  });
  g.SetBlock(1, 0);
  EXPECT_EQ(g.GetCellType(1, 0), 0);
  EXPECT_TRUE(g.IsBlock(1, 0));
  EXPECT_TRUE(g.IsWaterWay(1, 0));  // the stored type
  ASSERT_TRUE(g.FindWay(0, 0, 2, 0));
  g.GenerateInflexPoints(0);
  for (const auto& p : Path(g)) EXPECT_NE(p, GridPoint(1, 0));
  g.RevertBlock(1, 0);
  EXPECT_EQ(g.GetCellType(1, 0), 4);
  g.SetBlock(5, 5);  // outside the index range: ignored
  g.SetBlock(1, 1);
  const Map m = MakeMap({"141", "111"});
  g.LoadData(m.width, m.height, m.mask, m.valued);
  EXPECT_EQ(g.GetCellType(1, 1), 1);  // a load clears them
}

TEST(GridFindWayTest, LineOperationsRoundHalvesToEven) {
  GridFindWay g = Load({
      "11111",
      "11111",
      "11711",
      "11111",
  });
  // (0,0) -> (4,2): L = sqrt(20); sample 1 is (0.894, 0.447) -> (1, 0);
  // sample 2 (1.789, 0.894) -> (2, 1); sample 3 (2.683, 1.342) -> (3, 1);
  // sample 4 (3.578, 1.789) -> (4, 2).
  EXPECT_TRUE(g.IsWayLine(0, 0, 4, 2));
  EXPECT_TRUE(g.IsWayLine(0, 0, 1, 0));
  EXPECT_TRUE(g.IsWayLine(1, 1, 1, 1));
  EXPECT_FALSE(g.IsWayLine(0, 0, 2, 2));  // blocked end
  EXPECT_FALSE(g.IsWayLine(2, 0, 2, 3));  // through (2, 2)
  EXPECT_EQ(g.GetLineEndXY(0, 2, 4, 2), (std::tuple{1, 2}));  // stops before (2, 2)
  EXPECT_EQ(g.GetLineEndXY(0, 0, 4, 0), (std::tuple{3, 0}));  // the end is never a sample
  EXPECT_EQ(g.GetLineEndXY2(4, 2, 2, 2), (std::tuple{3, 2}));  // first free from the end
  EXPECT_EQ(g.GetLineEndXY2(2, 2, 2, 2), (std::tuple{2, 2}));
  // In range already: itself with range 0.
  EXPECT_EQ(g.GetTargetXY(0, 0, 1, 1, 2), (std::tuple{0, 0, 0}));
  // From (4, 0) towards (0, 0) with range 3: (4,0) r3, (3,0) r2, (2,0) r1.
  EXPECT_EQ(g.GetTargetXY(0, 0, 4, 0, 3), (std::tuple{2, 0, 1}));
  // A blocked sample stops the walk: (4,2) -> (0,2) meets (2,2).
  EXPECT_EQ(g.GetTargetXY(0, 2, 4, 2, 3), (std::tuple{3, 2, 2}));
}

TEST(GridFindWayTest, DiagonalAndAxisLines) {
  // Whole-step samples of a line between cells never land exactly on a half
  // (a whole length makes the offsets fractions with an odd denominator), so
  // the even rounding shows only as ordinary nearest-cell rounding here.
  GridFindWay g = Load({"11111", "11111", "11111", "11111", "11111"});
  EXPECT_EQ(g.GetLineEndXY(0, 0, 4, 4), (std::tuple{4, 4}));  // f = 5 < L = 5.66 rounds onto (4, 4)
  EXPECT_EQ(g.GetLineEndXY(0, 0, 0, 4), (std::tuple{0, 3}));
  EXPECT_EQ(g.GetLineEndXY2(0, 0, 4, 4), (std::tuple{4, 4}));
}

TEST(GridFindWayTest, NearestValidPointTriesEightCellsPerRing) {
  GridFindWay g = Load({
      "00000",
      "00000",
      "10000",
      "00000",
  });
  EXPECT_EQ(g.FindNearestValidPoint(0, 2, 5), (std::tuple{0, 2}));  // free: itself
  // The only free cell is (x - 2, y + 1) of (2, 1): not among those tried.
  EXPECT_EQ(g.FindNearestValidPoint(2, 1, 2), (std::tuple{2, 1}));
  EXPECT_EQ(g.FindNearestValidPoint(2, 2, 2), (std::tuple{0, 2}));  // (x - 2, y)
  // A huge range ends once every candidate is outside the map.
  EXPECT_EQ(g.FindNearestValidPoint(3, 0, 2147483647), (std::tuple{3, 0}));
  EXPECT_EQ(g.FindNearestValidPoint(-2000000000, 5, 2147483647), (std::tuple{-2000000000, 5}));
}

TEST(GridFindWayTest, StoredDictionarySizeIsIgnored) {
  const auto cells = Cells({"1212", "3434"});
  for (std::uint32_t dict : {4096u, 1u << 20, 64u << 20}) {
    SCOPED_TRACE(dict);
    GridFindWay g(4, 2, 8);
    g.LoadData(4, 2, GridCodec::Encode(cells, dict), 8);
    EXPECT_EQ(g.GetCellType(3, 1), 4);
  }
}

TEST(GridFindWayTest, StreamLengthsOtherThanTheMap) {
  // A stream longer than the map fills the map and is counted for the log.
  GridFindWay g(2, 2, 4);
  {
    LogCapture log;
    g.LoadData(2, 2, GridCodec::Encode(Cells({"123", "456"})), 4);
    EXPECT_TRUE(log.Has(LogType::Error, "[GridFindWay] LoadData，严重Bug!!!，格子数据有问题 6 2 2"));
  }
  EXPECT_EQ(g.GetCellType(1, 1), 4);
  // A short stream zeroes what it leaves, instead of keeping the earlier cells.
  {
    LogCapture log;
    g.LoadData(2, 2, GridCodec::Encode(Cells({"99"})), 4);
    EXPECT_TRUE(log.Has(LogType::Error, "[GridFindWay] LoadData，严重Bug!!!，格子数据有问题 2 2 2"));
  }
  EXPECT_EQ(g.GetCellType(1, 0), 9);
  EXPECT_EQ(g.GetCellType(0, 1), 0);
  EXPECT_EQ(g.GetCellType(1, 1), 0);
}

TEST(GridFindWayTest, BadInputRaisesOrRefuses) {
  GridFindWay g = Load({"11", "11"});
  // Bad Base64 and a short header: raised before anything changes.
  EXPECT_THROW(g.LoadData(3, 3, "@@@@", 9), std::runtime_error);
  EXPECT_THROW(g.LoadData(3, 3, "AAA", 9), std::runtime_error);
  EXPECT_THROW(g.LoadData(3, 3, "AAAA", 9), std::runtime_error);  // 3 bytes: too short
  EXPECT_EQ(g.Width(), 2);
  EXPECT_EQ(g.GetCellType(1, 1), 1);
  // Refused sizes and counts: an error line, nothing changes.
  const Map m = MakeMap({"111", "111"});
  for (auto [w, h, v] : {std::tuple{3, 2, 0}, {0, 2, 6}, {3, -1, 6}, {1, 32768, 6}, {8192, 4096, 6}}) {
    LogCapture log;
    g.LoadData(w, h, m.mask, v);
    EXPECT_EQ(log.Texts(LogType::Error).size(), 1u);
    EXPECT_EQ(g.Width(), 2);
  }
  // Corrupt LZMA data: raised, and the grid is empty.
  EXPECT_THROW(g.LoadData(3, 2, "XQAAAAAAAAAA", 6), std::runtime_error);  // header then nothing
  EXPECT_EQ(g.Width(), 0);
  EXPECT_EQ(g.Height(), 0);
  EXPECT_TRUE(g.IsBlock(0, 0));
  EXPECT_FALSE(g.FindWay(0, 0, 1, 0));
  // New refuses the same sizes and leaves an empty grid that loads later.
  LogCapture log;
  GridFindWay refused(0, 5, 5);
  EXPECT_EQ(refused.Width(), 0);
  refused.LoadData(3, 2, m.mask, 6);
  EXPECT_EQ(refused.GetCellType(2, 1), 1);
}

TEST(GridFindWayTest, RunningOutOfRecordsClearsTheCellsWithoutOne) {
  const auto cells = Cells({"111", "111"});
  GridFindWay g(3, 2, 4);
  const std::string mask = GridCodec::Encode(cells);
  g.LoadData(3, 2, mask, 6);  // grows to 6 records with an error
  ASSERT_TRUE(g.FindWay(0, 0, 2, 1));
  GridFindWay small(3, 2, 3);
  LogCapture log;
  // Records for 3 cells but 6 walkable: column 0 (2 cells) and (1, 0) get
  // records; the rest become type 0 and the column index is complete.
  small.LoadData(3, 2, mask, 3);
  EXPECT_EQ(log.CountContaining(LogType::Error, "GridCell 内存严重问题"), 0);
  EXPECT_TRUE(log.Has(LogType::Error, "valuedCount 错误，A星寻路初始化失败！3 3"));
  EXPECT_EQ(small.GetCellType(1, 0), 1);
  EXPECT_EQ(small.GetCellType(1, 1), 0);
  EXPECT_EQ(small.GetCellType(2, 0), 0);
  EXPECT_EQ(small.GetDataIndex(2, 0), -1);
  EXPECT_TRUE(small.FindWay(0, 0, 1, 0));
  EXPECT_FALSE(small.FindWay(0, 0, 2, 1));
  // A valuedCount above the map counts as the map.
  GridFindWay big(3, 2, 1000);
  big.LoadData(3, 2, mask, 1000000);
  EXPECT_EQ(big.GetDataIndex(2, 1), 5);
}

// The search as written out plainly (a dense record per cell), for random maps:
// the same answer and the same path as the grid's column records give.
struct PlainSearch {
  int w, h;
  std::vector<std::uint8_t> cells;
  std::vector<int> g, parent;
  std::vector<char> closed;
  bool Find(int sx, int sy, int ex, int ey) {
    static constexpr int dirs[8][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    const int n = w * h;
    g.assign(n, 0);
    parent.assign(n, -1);
    closed.assign(n, 0);
    std::deque<int> open{sx + sy * w};
    for (int step = 0; step < 1000000 && !open.empty(); ++step) {
      const int i = open.front();
      open.pop_front();
      if (closed[i]) continue;
      closed[i] = 1;
      const int x = i % w, y = i / w;
      for (const auto& d : dirs) {
        const int nx = x + d[0], ny = y + d[1];
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const int ni = nx + ny * w, t = cells[ni];
        if (t == 0 || t == 7 || closed[ni]) continue;
        if (nx == ex && ny == ey) {
          parent[ni] = i;
          return true;
        }
        const int cost = g[i] + ((t == 5 || t == 9) ? 10000 : 15000);
        if (g[ni] == 0 || cost < g[ni]) {
          g[ni] = cost;
          parent[ni] = i;
          open.push_back(ni);
        }
      }
    }
    return false;
  }
};

TEST(GridFindWayTest, SearchMatchesAPlainDenseSearchOnRandomMaps) {
  std::mt19937 rng(5);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const int w = 3 + static_cast<int>(rng() % 30), h = 3 + static_cast<int>(rng() % 30);
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(w * h));
    const std::uint8_t kinds[] = {0, 1, 1, 1, 3, 5, 7, 9, 1, 2};
    for (auto& c : cells) c = kinds[rng() % 10];
    int valued = 0;
    for (auto c : cells) valued += c != 0;
    if (valued == 0) continue;
    GridFindWay grid(w, h, valued);
    grid.LoadData(w, h, GridCodec::Encode(cells), valued);
    PlainSearch plain{w, h, cells, {}, {}, {}};
    const int sx = static_cast<int>(rng() % w), sy = static_cast<int>(rng() % h);
    const int ex = static_cast<int>(rng() % w), ey = static_cast<int>(rng() % h);
    const bool refused = (sx == ex && sy == ey) || grid.IsBlock(sx, sy) || grid.IsBlock(ex, ey);
    const bool found = grid.FindWay(sx, sy, ex, ey);
    EXPECT_EQ(found, !refused && plain.Find(sx, sy, ex, ey));
    if (!found) continue;
    // Walk the plain parents from the target; the grid's turning points lie on it.
    std::vector<GridPoint> walk;
    for (int i = ex + ey * w; i >= 0; i = plain.parent[i]) walk.emplace_back(i % w, i / w);
    grid.GenerateInflexPoints(0);
    const auto path = Path(grid);
    ASSERT_GE(path.size(), 2u);
    EXPECT_EQ(path.front(), GridPoint(sx, sy));
    EXPECT_EQ(path.back(), GridPoint(ex, ey));
    for (const auto& p : path) EXPECT_NE(std::find(walk.begin(), walk.end(), p), walk.end());
  }
}

TEST(GridFindWayTest, LargeMapsDecodeWithADictionaryAsLargeAsThemselves) {
  // 1536 x 1024 cells whose last part repeats the first: a match 1.25 MiB back.
  const std::int32_t w = 1536, h = 1024;
  std::vector<std::uint8_t> cells(static_cast<std::size_t>(w) * h);
  std::mt19937 rng(7);
  const std::size_t head = 64 * 1024, far = static_cast<std::size_t>(w) * h - head;
  for (std::size_t i = 0; i < far; ++i) cells[i] = static_cast<std::uint8_t>(rng() % 12);
  for (std::size_t i = 0; i < head; ++i) cells[far + i] = cells[i];
  const std::string mask = GridCodec::Encode(cells, 2u << 20);
  GridFindWay g(w, h, w * h);
  LogCapture log;
  g.LoadData(w, h, mask, w * h);
  EXPECT_EQ(log.Texts(LogType::Error), std::vector<std::string>{});
  EXPECT_EQ(g.GetCellType(w - 1, h - 1), cells.back());
  EXPECT_EQ(g.GetCellType(5, h - 1), cells[far + (static_cast<std::size_t>(w) * (h - 1) + 5 - far)]);
}

}  // namespace
