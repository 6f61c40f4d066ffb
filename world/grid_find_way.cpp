/*
 * Decodes a compressed map into one type byte per cell and answers path and line queries on it.
 * LoadData fills blocks_, then BuildColumns gives the non-zero cells records in cells_, with the
 * start of each column in cellsMap_. FindWay leaves parent links in those records, and
 * GenerateInflexPoints follows them back from the target into inflexPoints_, which GetPathPoint
 * reads in reverse. Blocks set at run time lie in dynamicFlags_ over the loaded types, which they
 * do not change. Records, queue and turning points are shared members, so a grid holds the result
 * of one search at a time.
 */
#include "world/grid_find_way.h"

#include <lzma.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "runtime/log.h"

namespace {

// Steps in x and y, the four straight ones first. FindWay tries neighbours in this order, and
// GenerateInflexPoints uses the position in the table as the direction of a step.
constexpr std::int32_t kDirections[8][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
// The full header has 13 bytes and the stored one 5, so 8 more are needed in front.
constexpr std::size_t kHeaderGap = 8;
constexpr std::size_t kOverflowChunk = 64 * 1024;
// Bound on the bytes counted past the map, so that a small input expanding enormously still comes
// to a stop.
constexpr std::int64_t kMaxOverflowCount = 16LL * 1024 * 1024;

constexpr const char* kValuedCountError = "valuedCount 错误，A星寻路初始化失败！";
constexpr const char* kSizeError = "[GridFindWay] 地图尺寸错误，A星寻路初始化失败！{0} {1}";

// Gives the 6-bit value of a character, such as 26 for 'a' and 52 for '0', or -1 outside the
// alphabet. The caller handles '=' before asking.
int Base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Standard padded Base64 into `out` (reused); white space between characters
// is allowed. False for anything malformed.
bool DecodeBase64(std::string_view text, std::vector<std::uint8_t>& out, std::size_t gap) {
  out.assign(gap, 0);
  std::uint32_t buffer = 0;
  int bits = 0;
  std::size_t chars = 0, padding = 0;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    ++chars;
    if (c == '=') {
      ++padding;
      continue;
    }
    const int v = Base64Value(c);
    if (v < 0 || padding > 0) return false;  // data after padding
    // Only the low `bits` bits still matter, at most 12 of them, so older ones may run off the
    // top. Four characters bring the pending count to 6, 12, 10 and 8, and the last three each
    // release a byte.
    buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((buffer >> bits) & 0xFF));
    }
  }
  // Padding counts towards the groups of four, so "QQ==" passes with one byte and "QQ" fails. An
  // empty text passes too, and the length check in LoadData refuses it.
  return chars % 4 == 0 && padding <= 2;
}

// Sizes a map may have: positive, rows numbered in 16 bits, a bounded cell
// count, and some walkable cells. Refusals are logged.
bool Refused(std::int64_t width, std::int64_t height, std::int32_t valuedCount) {
  if (valuedCount <= 0) {
    Runtime::Debug::LogError(kValuedCountError);
    return true;
  }
  if (width <= 0 || height <= 0 || height > GridFindWay::kMaxRows || width * height > GridFindWay::kMaxCells) {
    Runtime::Debug::LogFormat(Runtime::LogType::Error, kSizeError, width, height);
    return true;
  }
  return false;
}

// Pins values beyond 32 bits to the nearest limit, because converting an out-of-range double to an
// integer is undefined. In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
std::int32_t Round(double v) {
  const double r = std::nearbyint(v);  // halves to the even neighbour
  if (r >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (r <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}

// Narrows by pinning to the limits instead of wrapping, so a huge cost stays huge and a far
// position stays far outside the map.
std::int32_t Saturate(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// One straight line from P towards Q, sampled at whole steps of its length.
struct Line {
  double px, py, ux, uy, length;
  // (ux, uy) is the unit vector from P to Q, left at zero when they coincide so that nothing is
  // divided by zero. From (0, 0) to (3, 4) the length is 5 and the vector (0.6, 0.8), so the
  // sample at 2 is cell (1, 2).
  Line(std::int32_t x, std::int32_t y, std::int32_t qx, std::int32_t qy) {
    const double dx = static_cast<double>(qx) - x, dy = static_cast<double>(qy) - y;
    px = x;
    py = y;
    length = std::sqrt(dx * dx + dy * dy);
    ux = length > 0 ? dx / length : 0;
    uy = length > 0 ? dy / length : 0;
  }
  std::int32_t X(double f) const { return Round(px + f * ux); }
  std::int32_t Y(double f) const { return Round(py + f * uy); }
};

}  // namespace

// Only storage is sized here. Width and height stay zero until LoadData succeeds, so Inside
// rejects every cell up to then.
GridFindWay::GridFindWay(std::int32_t width, std::int32_t height, std::int32_t valuedCount) {
  if (Refused(width, height, valuedCount)) return;
  Reserve(static_cast<std::int64_t>(width) * height, valuedCount);
  cellsMap_.assign(static_cast<std::size_t>(width) + 1, 0);
}

// The valued count is capped at the cell count, as no map has more walkable cells than cells.
// blocks_ and dynamicFlags_ share one cell index and must keep the same size.
void GridFindWay::Reserve(std::int64_t cells, std::int64_t valued) {
  valued = std::min(valued, cells);
  blocks_.assign(static_cast<std::size_t>(cells), 0);
  dynamicFlags_.assign(static_cast<std::size_t>(cells), 0);
  cells_.resize(static_cast<std::size_t>(valued));
  // Cells may be queued again when a cheaper route reaches them; twice the
  // walkable area covers ordinary maps without growing.
  openList_.resize(static_cast<std::size_t>(std::max<std::int64_t>(64, 2 * valued)));
  inflexPoints_.reserve(256);
}

// Empties the grid but keeps the memory for the next load. With a zero width, Inside fails
// everywhere, so stale bytes in blocks_ cannot be reached through it.
void GridFindWay::Clear() {
  width_ = height_ = 0;
  cellCount_ = 0;
  if (!cellsMap_.empty()) cellsMap_[0] = 0;
  ClearDynamicBlocks();
  searchFound_ = false;
  inflexPoints_.clear();
}

void GridFindWay::ClearDynamicBlocks() {
  // The count spares a grid without run-time blocks the pass over all its flags.
  if (dynamicCount_ > 0) std::fill(dynamicFlags_.begin(), dynamicFlags_.end(), 0);
  dynamicCount_ = 0;
}

// A refused size returns with the earlier map still in use. Width and height are set only after
// decoding has worked, and before BuildColumns, which reads them.
void GridFindWay::LoadData(std::int32_t width, std::int32_t height, std::string_view mask,
                           std::int32_t valuedCount) {
  if (Refused(width, height, valuedCount)) return;
  const std::int64_t cellTotal = static_cast<std::int64_t>(width) * height;
  valuedCount = static_cast<std::int32_t>(std::min<std::int64_t>(valuedCount, cellTotal));

  // Decoded after a gap of 8 bytes, so that the classic 13-byte header can be
  // written in front of the compressed data without a copy.
  if (!DecodeBase64(mask, compressStream_, kHeaderGap))
    throw std::runtime_error("[GridFindWay] LoadData, bad Base64 map data");
  if (compressStream_.size() < kHeaderGap + 5) throw std::runtime_error("input .lzma is too short");

  // A map larger than the constructor was told is reported but still served, with both per-cell
  // arrays growing together.
  if (static_cast<std::int64_t>(blocks_.size()) < cellTotal) {
    Runtime::Debug::LogFormat(Runtime::LogType::Error,
                              "[GridFindWay] LoadData，内存严重问题!!! 请预先构建一个足够大的数，防止扩充，{0} {1}",
                              width, height);
    blocks_.assign(static_cast<std::size_t>(cellTotal), 0);
    dynamicFlags_.assign(static_cast<std::size_t>(cellTotal), 0);
    dynamicCount_ = 0;
  }

  // The stored dictionary size is not trusted; a map larger than the usual
  // dictionary gets one as large as itself so that its far matches decode.
  const auto dictionary = static_cast<std::uint32_t>(std::max<std::int64_t>(kDictionarySize, cellTotal));
  std::uint8_t* header = compressStream_.data();
  // The properties byte must be moved from offset 8 before the memset below overwrites offsets 5
  // to 12. Bytes 1 to 4 take the dictionary size, lowest byte first, and the compressed data
  // already starts at 13.
  header[0] = header[kHeaderGap];
  for (int i = 0; i < 4; ++i) header[1 + i] = static_cast<std::uint8_t>(dictionary >> (8 * i));
  std::memset(header + 5, 0xFF, 8);  // size unknown: the end marker ends the data

  lzma_stream stream = LZMA_STREAM_INIT;
  // The decoder gets no memory limit of its own. The dictionary written above bounds its need, at
  // most 16 MiB because of kMaxCells.
  bool corrupt = lzma_alone_decoder(&stream, std::numeric_limits<std::uint64_t>::max()) != LZMA_OK;
  std::int64_t decoded = 0;
  if (!corrupt) {
    stream.next_in = compressStream_.data();
    stream.avail_in = compressStream_.size();
    stream.next_out = blocks_.data();
    std::size_t outSize = static_cast<std::size_t>(cellTotal);
    stream.avail_out = outSize;
    for (;;) {
      // All input is given at once, so data that stops before its end marker finally yields an
      // error code instead of LZMA_OK and counts as corrupt.
      const lzma_ret ret = lzma_code(&stream, LZMA_FINISH);
      if (ret == LZMA_STREAM_END) {
        decoded += static_cast<std::int64_t>(outSize - stream.avail_out);
        break;
      }
      if (ret != LZMA_OK) {
        corrupt = true;
        break;
      }
      // A map of exactly the right size can fill the output before the end marker is read.
      // Decoding then goes on in the overflow buffer and adds 0 bytes, so the totals still match.
      if (stream.avail_out == 0) {
        // Past the map: count the excess in a small reused buffer, up to a bound.
        decoded += static_cast<std::int64_t>(outSize);
        // Stopping here does not mark the data as corrupt: the first cellTotal bytes are kept and
        // the mismatch is logged below.
        if (decoded - cellTotal >= kMaxOverflowCount) break;
        if (overflow_.size() < kOverflowChunk) overflow_.resize(kOverflowChunk);
        stream.next_out = overflow_.data();
        outSize = kOverflowChunk;
        stream.avail_out = outSize;
      }
    }
  }
  lzma_end(&stream);
  if (corrupt) {
    // blocks_ may be partly overwritten by now, so the earlier map cannot be kept.
    Clear();
    throw std::runtime_error("[GridFindWay] LoadData, corrupt map data");
  }

  if (decoded != cellTotal) {
    Runtime::Debug::LogFormat(Runtime::LogType::Error, "[GridFindWay] LoadData，严重Bug!!!，格子数据有问题 {0} {1} {2}",
                              decoded, width, height);
    // A short stream must not leave an earlier map's cells behind.
    if (decoded < cellTotal)
      std::fill(blocks_.begin() + static_cast<std::ptrdiff_t>(decoded),
                blocks_.begin() + static_cast<std::ptrdiff_t>(cellTotal), 0);
  }

  width_ = width;
  height_ = height;
  // Too few records are logged and then added, and the queue keeps at least twice their number, as
  // in Reserve.
  if (static_cast<std::int64_t>(cells_.size()) < valuedCount) {
    Runtime::Debug::LogFormat(Runtime::LogType::Error,
                              "[GridFindWay] LoadData，GridCell 内存严重问题!!! 请预先构建一个足够大的数，防止扩充，{0} {1}",
                              cells_.size(), valuedCount);
    cells_.resize(static_cast<std::size_t>(valuedCount));
    openList_.resize(std::max<std::size_t>(openList_.size(), 2 * static_cast<std::size_t>(valuedCount)));
  }
  // Needed even when the cell total fits: a grid built for 100 x 200 that loads 200 x 100 has more
  // columns than before.
  if (cellsMap_.size() < static_cast<std::size_t>(width) + 1) cellsMap_.resize(static_cast<std::size_t>(width) + 1);
  BuildColumns(valuedCount);
  // Flags are indexed by x + y * width, so flags kept from a map of another width would land on
  // other cells.
  ClearDynamicBlocks();
  searchFound_ = false;
}

// Goes column by column, so the records of column x are the run from cellsMap_[x] up to
// cellsMap_[x + 1], with rows ascending. Both binary searches rely on this order. A 2 x 2 map with
// bytes 1 0 1 1 has rows 0 and 1 in column 0 and row 1 in column 1, which makes cellsMap_ 0, 2, 3.
void GridFindWay::BuildColumns(std::int32_t valuedCount) {
  // The limit is the room in cells_, which may exceed valuedCount; the parameter only feeds the
  // message.
  const auto capacity = static_cast<std::int32_t>(cells_.size());
  std::int32_t count = 0;
  bool ranOut = false;
  const std::size_t stride = static_cast<std::size_t>(width_);
  for (std::int32_t x = 0; x < width_; ++x) {
    cellsMap_[static_cast<std::size_t>(x)] = count;
    std::uint8_t* cell = blocks_.data() + x;
    for (std::int32_t y = 0; y < height_; ++y, cell += stride) {
      if (*cell == 0) continue;
      if (count >= capacity) {
        // Out of records: a cell without one is no cell at all, so that the
        // search never meets a walkable cell it cannot record.
        if (!ranOut) {
          Runtime::Debug::LogFormat(Runtime::LogType::Error, "valuedCount 错误，A星寻路初始化失败！{0} {1}", valuedCount,
                                    count);
          ranOut = true;
        }
        *cell = 0;
        continue;
      }
      // The row fits in 16 bits because Refused caps the height at kMaxRows.
      cells_[static_cast<std::size_t>(count)].Y = static_cast<std::int16_t>(y);
      ++count;
    }
  }
  // The closing entry gives the last column an end like the others.
  cellsMap_[static_cast<std::size_t>(width_)] = count;
  cellCount_ = count;
}

// Returns `end` when every row is below y. For rows 2, 5, 9 and y = 6 it gives the record of row
// 9.
std::int32_t GridFindWay::LowerBound(std::int32_t begin, std::int32_t end, std::int32_t y) const {
  while (begin < end) {
    const std::int32_t mid = begin + (end - begin) / 2;
    if (cells_[static_cast<std::size_t>(mid)].Y < y) {
      begin = mid + 1;
    } else {
      end = mid;
    }
  }
  return begin;
}

// Gives a position in cells_, not a cell index, or -1 for a cell outside the map or without a
// record.
std::int32_t GridFindWay::GetDataIndex(std::int32_t x, std::int32_t y) const {
  if (!Inside(x, y)) return -1;
  std::int32_t lo = cellsMap_[static_cast<std::size_t>(x)];
  std::int32_t hi = cellsMap_[static_cast<std::size_t>(x) + 1] - 1;
  // The guard does not cut a search short: a column has at most 32767 records, which 15 halvings
  // exhaust.
  for (int guard = 0; lo <= hi && guard < 32; ++guard) {
    const std::int32_t mid = lo + (hi - lo) / 2;
    const std::int32_t row = cells_[static_cast<std::size_t>(mid)].Y;
    if (row == y) return mid;
    if (row < y) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return -1;
}

bool GridFindWay::IsDynamicBlock(std::int32_t index) const {
  return dynamicCount_ > 0 && dynamicFlags_[static_cast<std::size_t>(index)] != 0;
}

// The type as movement sees it: a run-time block hides the loaded type behind 0, the same answer
// as outside the map.
std::int32_t GridFindWay::GetCellType(std::int32_t x, std::int32_t y) const {
  if (!Inside(x, y)) return 0;
  if (IsDynamicBlock(x + y * width_)) return 0;
  return StoredType(x, y);
}

// Type 3 is blocked here but not in IsBlockFindWay. FindWay refuses it as a start or end, yet lets
// a route pass through it.
bool GridFindWay::IsBlock(std::int32_t x, std::int32_t y) const {
  if (!Inside(x, y)) return true;
  const std::int32_t t = GetCellType(x, y);
  return t == 0 || t == 3 || t == 7;
}

bool GridFindWay::IsBlockFindWay(std::int32_t x, std::int32_t y) const {
  if (!Inside(x, y)) return true;
  const std::int32_t t = GetCellType(x, y);
  return t == 0 || t == 7;
}

// This and the class queries down to IsHill read the loaded byte, so run-time blocks do not change
// their answers. Outside the map IsInSafeArea says true and the others false.
bool GridFindWay::IsWaterWay(std::int32_t x, std::int32_t y) const { return Inside(x, y) && StoredType(x, y) == 4; }
bool GridFindWay::IsInSafeArea(std::int32_t x, std::int32_t y) const {
  return !Inside(x, y) || StoredType(x, y) == 2;
}
bool GridFindWay::IsWaterRipple(std::int32_t x, std::int32_t y) const {
  return Inside(x, y) && StoredType(x, y) == 6;
}
bool GridFindWay::IsStairRipple(std::int32_t x, std::int32_t y) const {
  return Inside(x, y) && StoredType(x, y) == 11;
}
// True for every loaded type except 1 and 5, so type 0 counts as well.
bool GridFindWay::IsHill(std::int32_t x, std::int32_t y) const {
  if (!Inside(x, y)) return false;
  const std::uint8_t t = StoredType(x, y);
  return t != 1 && t != 5;
}

// Spreads from the start through a first-in first-out queue and closes a cell when it is first
// taken out. It ends as soon as the target turns up as a neighbour, without looking for a cheaper
// route. On success the path exists only as Parent links, to be read by GenerateInflexPoints.
bool GridFindWay::FindWay(std::int32_t startX, std::int32_t startY, std::int32_t endX, std::int32_t endY) {
  // A refused search forgets the last one, so no stale path is built from it.
  searchFound_ = false;
  lastSearchSteps_ = 0;
  if (!Inside(startX, startY) || !Inside(endX, endY)) return false;
  if (startX == endX && startY == endY) return false;
  if (IsBlock(startX, startY) || IsBlock(endX, endY)) return false;

  endX_ = endX;
  endY_ = endY;
  // Y is carried over because BuildColumns set it and the column searches need it. The start keeps
  // G at 0, which also means not reached, but it is closed in the first step, before a neighbour
  // could queue it again.
  for (std::int32_t i = 0; i < cellCount_; ++i) cells_[static_cast<std::size_t>(i)] = GridCell{0, -1, false,
                                                                                               cells_[static_cast<std::size_t>(i)].Y};
  std::size_t head = 0, size = 0;
  auto push = [&](std::int32_t index) {
    if (size == openList_.size()) {
      // Grow the ring, unrolling it so the order stays first in, first out.
      std::vector<std::int32_t> bigger(openList_.size() * 2);
      for (std::size_t k = 0; k < size; ++k) bigger[k] = openList_[(head + k) % openList_.size()];
      openList_.swap(bigger);
      head = 0;
    }
    // The queue wraps round: with 64 slots, head 60 and 10 entries, the next index goes into slot
    // 6.
    openList_[(head + size) % openList_.size()] = index;
    ++size;
  };
  push(startX + startY * width_);
  const std::int32_t target = endX + endY * width_;
  // Entries skipped below because their cell is already closed use up a step too.
  for (int step = 0; step < kMaxSearchSteps && size > 0; ++step) {
    lastSearchSteps_ = step + 1;
    const std::int32_t index = openList_[head];
    head = (head + 1) % openList_.size();
    --size;
    const std::int32_t x = index % width_, y = index / width_;
    // The records of the 3 x 3 block around the cell: one lower bound per
    // column, the rows above and below found next to it.
    std::int32_t near[3][3];
    for (int dx = -1; dx <= 1; ++dx) {
      const std::int32_t cx = x + dx;
      std::int32_t* col = near[dx + 1];
      col[0] = col[1] = col[2] = -1;
      if (cx < 0 || cx >= width_) continue;
      const std::int32_t begin = cellsMap_[static_cast<std::size_t>(cx)];
      const std::int32_t end = cellsMap_[static_cast<std::size_t>(cx) + 1];
      // With rows 3, 4 and 6 in the column and y = 4, this finds row 4; row 3 lies just before it,
      // and row 5 stays -1 because row 6 follows. If row y itself is missing, `next` stays at the
      // lower bound, where row y + 1 would be.
      const std::int32_t lb = LowerBound(begin, end, y);
      if (lb > begin && cells_[static_cast<std::size_t>(lb) - 1].Y == y - 1) col[0] = lb - 1;
      std::int32_t next = lb;
      if (lb < end && cells_[static_cast<std::size_t>(lb)].Y == y) col[1] = next++;
      if (next < end && cells_[static_cast<std::size_t>(next)].Y == y + 1) col[2] = next;
    }
    const std::int32_t rec = near[1][1];
    if (rec < 0) continue;
    GridCell& current = cells_[static_cast<std::size_t>(rec)];
    if (current.Block) continue;  // queued again before it was closed; nothing new
    current.Block = true;
    for (const auto& d : kDirections) {
      const std::int32_t nx = x + d[0], ny = y + d[1];
      if (!Inside(nx, ny)) continue;
      const std::int32_t nindex = nx + ny * width_;
      // Same result as GetCellType without a second Inside test. A diagonal step looks only at the
      // cell it enters, not at the two beside it.
      const std::int32_t type = IsDynamicBlock(nindex) ? 0 : blocks_[static_cast<std::size_t>(nindex)];
      if (type == 0 || type == 7) continue;
      const std::int32_t nrec = near[d[0] + 1][d[1] + 1];
      if (nrec < 0) continue;
      GridCell& next = cells_[static_cast<std::size_t>(nrec)];
      if (next.Block) continue;
      // The target needs only its parent link, so it is neither costed nor queued.
      if (nindex == target) {
        next.Parent = index;
        searchFound_ = true;
        return true;
      }
      // The cost depends on the cell entered, and diagonals cost no more: a step onto type 5 and
      // one onto type 1 make 25000. Some 143000 steps of 15000 would overflow 32 bits, hence the
      // saturation.
      const std::int32_t cost =
          Saturate(static_cast<std::int64_t>(current.G) + ((type == 5 || type == 9) ? 10000 : 15000));
      // A cell still waiting may be queued again with a cheaper parent; whichever entry comes out
      // first closes it, and the others are skipped.
      if (next.G == 0 || cost < next.G) {
        next.G = cost;
        next.Parent = index;
        push(nindex);
      }
    }
  }
  return false;
}

// Walks the parent links from the target to the start and keeps the cells where the direction
// changes, so the list runs target first. Without a successful FindWay since the last load it
// stays empty.
void GridFindWay::GenerateInflexPoints(std::int32_t range) {
  inflexPoints_.clear();
  if (!searchFound_ || width_ == 0) return;
  auto parentOf = [&](std::int32_t index) {
    const std::int32_t rec = GetDataIndex(index % width_, index / width_);
    return rec < 0 ? -1 : cells_[static_cast<std::size_t>(rec)].Parent;
  };
  const std::int32_t target = endX_ + endY_ * width_;
  std::int32_t walkStart = target;
  // Cuts off the end of the path that lies within `range` of the target. With range 2 and a path
  // along a row to (5, 0), cells (4, 0) and (3, 0) are within reach and (2, 0) is not, so the path
  // ends at (3, 0).
  if (range > 0) {
    const std::int64_t r2 = static_cast<std::int64_t>(range) * range;
    for (int step = 0; step < kMaxWalkSteps; ++step) {
      const std::int32_t parent = parentOf(walkStart);
      if (parent < 0) break;
      const std::int64_t dx = parent % width_ - endX_, dy = parent / width_ - endY_;
      if (dx * dx + dy * dy > r2) break;
      walkStart = parent;
    }
  }
  // Differs from every direction and from the -1 of the start, so the first cell is recorded
  // whatever its direction.
  int lastDir = -2;
  std::int32_t cur = walkStart;
  for (int step = 0; step < kMaxWalkSteps && cur >= 0; ++step) {
    const std::int32_t parent = parentOf(cur);
    int dir = -1;
    if (parent < 0) {
      if (cur == walkStart) break;  // the walk began at the start: no path left
    } else {
      const std::int32_t dx = cur % width_ - parent % width_, dy = cur / width_ - parent / width_;
      for (int k = 0; k < 8; ++k)
        if (kDirections[k][0] == dx && kDirections[k][1] == dy) dir = k;
    }
    // For the path (0, 0), (1, 0), (2, 0), (3, 1) the walk records (3, 1), (2, 0) and (0, 0). The
    // start has direction -1, which no step has, so it is recorded as well.
    if (dir != lastDir) {
      inflexPoints_.emplace_back(cur % width_, cur / width_);
      lastDir = dir;
    }
    cur = parent;
  }
  // Straighten where the line of sight allows.
  const auto count = static_cast<std::int32_t>(inflexPoints_.size());
  // One pass over neighbouring triples. After a removal the index jumps to b, so a point marked
  // (-1, -1) never serves as the end of a later line.
  for (std::int32_t i = 0; i < count - 2;) {
    const GridPoint& a = inflexPoints_[static_cast<std::size_t>(i)];
    const GridPoint& b = inflexPoints_[static_cast<std::size_t>(i) + 2];
    if (IsWayLine(a.X, a.Y, b.X, b.Y)) {
      inflexPoints_[static_cast<std::size_t>(i) + 1] = GridPoint(-1, -1);
      i += 2;
    } else {
      i += 1;
    }
  }
  // Cells on the map have no negative coordinates, so only marked points go.
  std::erase_if(inflexPoints_, [](const GridPoint& p) { return p.X < 0 || p.Y < 0; });
}

std::tuple<std::int32_t, std::int32_t> GridFindWay::GetPathPoint(std::int32_t index) const {
  const auto count = static_cast<std::int32_t>(inflexPoints_.size());
  if (index < 0 || index >= count) throw std::out_of_range("[GridFindWay] GetPathPoint, index out of range");
  // The list is stored target first, so index 0 reads its last entry, the start of the path.
  const GridPoint& p = inflexPoints_[static_cast<std::size_t>(count - 1 - index)];
  return {p.X, p.Y};
}

// The end cell is tested by itself because the samples stop short of it; the first cell is not
// tested. From (0, 0) to (3, 0) the checks are (3, 0), (1, 0), (2, 0).
bool GridFindWay::IsWayLine(std::int32_t x, std::int32_t y, std::int32_t endX, std::int32_t endY) const {
  if (IsBlock(endX, endY)) return false;
  if (x == endX && y == endY) return true;
  const Line line(x, y, endX, endY);
  // Outside the map every sample is blocked, so the walk ends within it.
  for (double f = 1; f < line.length; f += 1)
    if (IsBlock(line.X(f), line.Y(f))) return false;
  return true;
}

// Gives the last free sample before the first blocked one, or (x, y) if the first is blocked.
// Sampling stops short of the full length, so from (0, 0) to (3, 0) over free cells the result is
// (2, 0).
std::tuple<std::int32_t, std::int32_t> GridFindWay::GetLineEndXY(std::int32_t x, std::int32_t y, std::int32_t endX,
                                                                 std::int32_t endY) const {
  std::int32_t tx = x, ty = y;
  const Line line(x, y, endX, endY);
  for (double f = 1; f < line.length; f += 1) {
    const std::int32_t sx = line.X(f), sy = line.Y(f);
    if (IsBlock(sx, sy)) break;
    tx = sx;
    ty = sy;
  }
  return {tx, ty};
}

// Searches backwards: the line runs from the end towards (x, y), sample 0 being the end itself,
// and the first free sample wins. The result may therefore lie behind an obstacle seen from (x,
// y), which is also the answer when nothing is free.
std::tuple<std::int32_t, std::int32_t> GridFindWay::GetLineEndXY2(std::int32_t x, std::int32_t y, std::int32_t endX,
                                                                  std::int32_t endY) const {
  const Line line(endX, endY, x, y);
  if (line.length <= 0 || width_ == 0) return {x, y};
  // Only samples inside the map can be free: skip straight to the part of the
  // line that crosses it (a step of margin for the rounding).
  double from = 0, to = line.length;
  // Narrows [from, to] to the stretch where one axis lies in [lo, hi]. On a map 100 wide, a line
  // starting at x = 1000 with ux = -1 gets from = 900, which skips 900 useless samples. A line
  // parallel to the axis limits and outside them gets to = -1, leaving sample 0 at most.
  auto clip = [&](double p, double u, double lo, double hi) {
    if (u == 0) {
      if (p < lo || p > hi) to = -1;
      return;
    }
    double a = (lo - p) / u, b = (hi - p) / u;
    if (a > b) std::swap(a, b);
    from = std::max(from, a);
    to = std::min(to, b);
  };
  clip(line.px, line.ux, -1, width_);
  clip(line.py, line.uy, -1, height_);
  for (double f = std::max(0.0, std::floor(from)); f < line.length && f <= to + 1; f += 1) {
    const std::int32_t sx = line.X(f), sy = line.Y(f);
    if (!IsBlock(sx, sy)) return {sx, sy};
  }
  return {x, y};
}

// Walks from the end cell towards (x, y) and returns the last free cell with the range left there,
// or (x, y) and 0 when it is already in range. From end (10, 0) with range 3 towards (0, 0) over
// free cells it passes (9, 0) with 2 left and returns (8, 0) with 1.
std::tuple<std::int32_t, std::int32_t, std::int32_t> GridFindWay::GetTargetXY(std::int32_t x, std::int32_t y,
                                                                              std::int32_t endX, std::int32_t endY,
                                                                              std::int32_t range) const {
  const std::int64_t dx = static_cast<std::int64_t>(x) - endX, dy = static_cast<std::int64_t>(y) - endY;
  if (dx * dx + dy * dy <= static_cast<std::int64_t>(range) * range) return {x, y, 0};
  const Line line(endX, endY, x, y);
  std::int32_t tx = endX, ty = endY, tr = range;
  std::int32_t cx = endX, cy = endY, cr = range;
  // Every step lowers the range; a blocked (or outside) sample ends the walk.
  for (double f = 1;; f += 1) {
    tx = cx;
    ty = cy;
    tr = cr;
    if (cr < 2) break;
    const std::int32_t sx = line.X(f), sy = line.Y(f);
    if (IsBlock(sx, sy)) break;
    cx = sx;
    cy = sy;
    --cr;
  }
  return {tx, ty, tr};
}

// Tests only the eight compass points at each distance, not the whole ring, and takes the first
// free one in table order. If none is free it returns (x, y), still blocked, so a caller has to
// check the result.
std::tuple<std::int32_t, std::int32_t> GridFindWay::FindNearestValidPoint(std::int32_t x, std::int32_t y,
                                                                          std::int32_t range) const {
  if (!IsBlock(x, y)) return {x, y};
  // Beyond this ring every candidate lies outside the map.
  const std::int64_t reach = std::abs(static_cast<std::int64_t>(x)) + std::abs(static_cast<std::int64_t>(y)) +
                             width_ + height_ + 1;
  // Keeps a huge range from looping long after all candidates have left the map.
  const std::int64_t last = std::min<std::int64_t>(range, reach);
  for (std::int64_t i = 1; i <= last; ++i) {
    const std::int64_t offsets[8][2] = {{i, 0}, {i, i}, {0, i}, {-i, 0}, {-i, -i}, {0, -i}, {i, -i}, {-i, i}};
    for (const auto& o : offsets) {
      const std::int64_t cx = x + o[0], cy = y + o[1];
      if (!Inside(cx, cy)) continue;
      if (!IsBlock(static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy)))
        return {static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy)};
    }
  }
  return {x, y};
}

// Moves `index` offsets away from (x, y): x = 5, offsetX = 2 and index = 3 give 11. The position
// is returned even when it is blocked.
std::tuple<bool, std::int32_t, std::int32_t> GridFindWay::IsValidPos(std::int32_t x, std::int32_t y,
                                                                     std::int32_t offsetX, std::int32_t offsetY,
                                                                     std::int32_t index) const {
  const std::int32_t ox = Saturate(x + static_cast<std::int64_t>(offsetX) * index);
  const std::int32_t oy = Saturate(y + static_cast<std::int64_t>(offsetY) * index);
  return {!IsBlock(ox, oy), ox, oy};
}

// The loaded type stays in blocks_, so RevertBlock can bring it back. Setting a cell twice counts
// once, because dynamicCount_ must equal the number of set flags: at zero the flags are not even
// read.
void GridFindWay::SetBlock(std::int32_t x, std::int32_t y) {
  const std::int64_t index = x + static_cast<std::int64_t>(y) * width_;
  if (index < 0 || index >= static_cast<std::int64_t>(width_) * height_) return;
  std::uint8_t& flag = dynamicFlags_[static_cast<std::size_t>(index)];
  if (flag == 0) {
    flag = 1;
    ++dynamicCount_;
  }
}

// One call undoes any number of SetBlock calls on the cell. A cell that is not set is left alone,
// which keeps the count from going negative.
void GridFindWay::RevertBlock(std::int32_t x, std::int32_t y) {
  const std::int64_t index = x + static_cast<std::int64_t>(y) * width_;
  if (index < 0 || index >= static_cast<std::int64_t>(width_) * height_) return;
  std::uint8_t& flag = dynamicFlags_[static_cast<std::size_t>(index)];
  if (flag != 0) {
    flag = 0;
    --dynamicCount_;
  }
}
