// A scene's logic grid: one cell-type byte per cell, loaded from Base64 text
// of an LZMA stream, and the scripts' movement questions on it (paths and
// their turning points, straight-line walks, approach points, free cells,
// cell classes). Search records exist only for non-zero cells, found by a
// binary search per column; every buffer is sized at construction and reused.
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>
#include <vector>

#include "actors/motion/grid_find_way.h"

struct GridPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  GridPoint() = default;
  GridPoint(std::int32_t x, std::int32_t y) : X(x), Y(y) {}
  bool operator==(const GridPoint&) const = default;
};

// The movers ask it for hill cells (IGridFindWay).
class GridFindWay final : public IGridFindWay {
 public:
  struct GridCell {
    std::int32_t G = 0;        // best cost so far; 0: not reached
    std::int32_t Parent = -1;  // cell index of the predecessor
    bool Block = false;        // closed
    std::int16_t Y = 0;        // the record's row
  };

  // Limits of a map: rows are numbered in 16 bits.
  static constexpr std::int64_t kMaxRows = 32767;
  static constexpr std::int64_t kMaxCells = 16LL * 1024 * 1024;
  static constexpr std::uint32_t kDictionarySize = 0x100000;
  static constexpr int kMaxSearchSteps = 1000000;
  static constexpr int kMaxWalkSteps = 9999;

  // Sizes the buffers for maps up to width x height with up to valuedCount
  // walkable cells. Refused sizes log an error and leave an empty grid.
  GridFindWay(std::int32_t width, std::int32_t height, std::int32_t valuedCount);

  // Replaces the map. Throws std::runtime_error (a script error) for bad
  // Base64 or a short header before anything changes; for corrupt LZMA data
  // after emptying the grid.
  void LoadData(std::int32_t width, std::int32_t height, std::string_view mask, std::int32_t valuedCount);

  bool FindWay(std::int32_t startX, std::int32_t startY, std::int32_t endX, std::int32_t endY);
  void GenerateInflexPoints(std::int32_t range);
  std::int32_t GetPathLenth() const { return static_cast<std::int32_t>(inflexPoints_.size()); }
  // Point `index` from the path's start; throws std::out_of_range outside it.
  std::tuple<std::int32_t, std::int32_t> GetPathPoint(std::int32_t index) const;
  const std::vector<GridPoint>& inflexPoints() const { return inflexPoints_; }

  std::int32_t GetCellType(std::int32_t x, std::int32_t y) const;
  bool IsBlock(std::int32_t x, std::int32_t y) const;
  bool IsBlockFindWay(std::int32_t x, std::int32_t y) const;
  bool IsWaterWay(std::int32_t x, std::int32_t y) const;
  bool IsInSafeArea(std::int32_t x, std::int32_t y) const;
  bool IsWaterRipple(std::int32_t x, std::int32_t y) const;
  bool IsStairRipple(std::int32_t x, std::int32_t y) const;
  bool IsHill(std::int32_t x, std::int32_t y) const override;
  bool IsHighArea(std::int32_t, std::int32_t) const { return false; }

  bool IsWayLine(std::int32_t x, std::int32_t y, std::int32_t endX, std::int32_t endY) const;
  std::tuple<std::int32_t, std::int32_t> GetLineEndXY(std::int32_t x, std::int32_t y, std::int32_t endX,
                                                      std::int32_t endY) const;
  std::tuple<std::int32_t, std::int32_t> GetLineEndXY2(std::int32_t x, std::int32_t y, std::int32_t endX,
                                                       std::int32_t endY) const;
  std::tuple<std::int32_t, std::int32_t, std::int32_t> GetTargetXY(std::int32_t x, std::int32_t y,
                                                                   std::int32_t endX, std::int32_t endY,
                                                                   std::int32_t range) const;
  std::tuple<std::int32_t, std::int32_t> FindNearestValidPoint(std::int32_t x, std::int32_t y,
                                                               std::int32_t range) const;
  std::tuple<bool, std::int32_t, std::int32_t> IsValidPos(std::int32_t x, std::int32_t y, std::int32_t offsetX,
                                                          std::int32_t offsetY, std::int32_t index) const;

  void SetBlock(std::int32_t x, std::int32_t y);
  void RevertBlock(std::int32_t x, std::int32_t y);

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  std::int32_t GetGridIndex(std::int32_t x, std::int32_t y) const { return x + y * width_; }
  std::int32_t GetDataIndex(std::int32_t x, std::int32_t y) const;

  // Queue steps of the last search (for measurements).
  int lastSearchSteps() const { return lastSearchSteps_; }

 private:
  bool Inside(std::int64_t x, std::int64_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  std::uint8_t StoredType(std::int32_t x, std::int32_t y) const {
    return blocks_[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_)];
  }
  bool IsDynamicBlock(std::int32_t index) const;
  // First record of [begin, end) whose row is not below y.
  std::int32_t LowerBound(std::int32_t begin, std::int32_t end, std::int32_t y) const;
  void ClearDynamicBlocks();
  void Reserve(std::int64_t cells, std::int64_t valued);
  void BuildColumns(std::int32_t valuedCount);
  void Clear();

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::vector<std::uint8_t> blocks_;
  // One flag per cell for the blocks set at run time, and how many are set.
  std::vector<std::uint8_t> dynamicFlags_;
  std::int32_t dynamicCount_ = 0;
  std::vector<GridCell> cells_;
  std::int32_t cellCount_ = 0;
  std::vector<std::int32_t> cellsMap_;
  std::vector<std::uint8_t> compressStream_;
  std::vector<std::uint8_t> overflow_;  // bytes decoded past the map, counted only
  // First-in first-out ring of cell indices.
  std::vector<std::int32_t> openList_;
  std::int32_t endX_ = 0;
  std::int32_t endY_ = 0;
  bool searchFound_ = false;
  int lastSearchSteps_ = 0;
  std::vector<GridPoint> inflexPoints_;
};
