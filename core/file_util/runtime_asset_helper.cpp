/*
 * Saves a request body to disk by two routes, formats integers, and deletes files or directory
 * trees. The one-call route hands the bytes to an atomic write, while the routine route feeds
 * slices through a PartialFile that lives in the routine's frame. Because that object owns the
 * descriptor and the temporary name, finishing, failing or being stopped all clean up through its
 * destructor. Deletion recurses, and logs a failure and carries on instead of returning it.
 */
#include "core/file_util/runtime_asset_helper.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/file_util/files_utility.h"
#include "core/vantor_scheduler.h"
#include "runtime/log.h"
#include "runtime/paths.h"

namespace {

namespace fs = std::filesystem;

std::string Slashes(std::string_view path) {
  std::string s(path);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// write may accept fewer bytes than asked, so the loop advances by what was taken until nothing is
// left. A call interrupted by a signal is repeated; any other error ends the write with false.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The temporary file of one sliced write: closed, and removed unless it was
// renamed into place, whenever the routine ends (also when it is stopped).
struct PartialFile {
  explicit PartialFile(std::string path) : target(std::move(path)) {}
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  std::string target;
  std::string temporary;
  int fd = -1;
  bool committed = false;

  bool Open() {
    // Set before the open, since the destructor uses a non-empty name as its sign that there may
    // be a file to remove. O_TRUNC below discards the content of a leftover from an earlier run.
    temporary = target + ".part";
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd >= 0;
  }
  bool Commit() {
    // The bytes are flushed before the rename, so the target name is not switched to data that has
    // yet to reach the disk. The close runs even when the flush failed, and fd is reset so that
    // the destructor does not close the same number twice.
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    fd = -1;
    if (!synced || !closed) return false;
    committed = ::rename(temporary.c_str(), target.c_str()) == 0;
    return committed;
  }
  ~PartialFile() {
    if (fd >= 0) ::close(fd);
    if (!committed && !temporary.empty()) ::unlink(temporary.c_str());
  }
};

// Puts a comma wherever the count of digits still to come is a multiple of three: "1234567" has 6
// left after the 1 and 3 after the 4, giving "1,234,567". Expects digits without a sign.
std::string Grouped(std::string digits) {
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[i];
    if (i + 1 < n && (n - 1 - i) % 3 == 0) out += ',';
  }
  return out;
}

}  // namespace

void RuntimeAssetHelper::WriteHandle::Stop() const {
  if (co.valid()) Vantor::Scheduler::StopShcCoroutine(co);
}

bool RuntimeAssetHelper::InsureDirectory(std::string_view path) {
  return SrpEngine::FilesUtility::InsureDirectory(Slashes(path));
}

bool RuntimeAssetHelper::WriteWebRequestData(std::string_view path, const Runtime::WebRequest& request) {
  if (!InsureDirectory(path)) return false;
  return Runtime::AtomicWriteFile(fs::path(std::string(path)), request.Data());
}

bool RuntimeAssetHelper::TryWriteWebRequestData(std::string_view path, const Runtime::WebRequest* request) {
  // Tested before the directory is ensured, so a rejected request leaves no new folder behind.
  if (!request || request->Data().empty()) return false;
  return WriteWebRequestData(path, *request);
}

RuntimeAssetHelper::WriteHandle RuntimeAssetHelper::TryWriteWebRequestDataByStream(
    std::string path, const Runtime::WebRequest* request, std::function<void(bool)> cb, int count) {
  return {Vantor::Scheduler::RunCoroutine(
      WriteWebRequestDataByStream(std::move(path), request, std::move(cb), count))};
}

Runtime::Routine RuntimeAssetHelper::WriteWebRequestDataByStream(std::string path,
                                                                 const Runtime::WebRequest* request,
                                                                 std::function<void(bool)> cb, int count) {
  // Capturing by reference holds across the frame waits because cb is a parameter kept in the
  // routine's own frame.
  auto finish = [&cb](bool ok) {
    if (cb) cb(ok);
  };
  if (!request || request->Data().empty()) {
    finish(false);
    co_return;
  }
  if (count < 1) {
    Runtime::Debug::LogError(
        Runtime::Format("WriteWebRequestDataByStream: count {0} must be positive", count));
    finish(false);
    co_return;
  }
  // From here on the request is not touched again; later slices read this copy.
  const std::string data(request->Text());
  PartialFile file(path);
  if (!InsureDirectory(path) || !file.Open()) {
    finish(false);
    co_return;
  }
  bool success = true;
  std::size_t offset = 0;
  const auto slice = static_cast<std::size_t>(count);
  while (offset < data.size()) {
    // The last slice may be shorter: 10 bytes with a count of 4 go out as 4, 4 and 2.
    const std::size_t n = std::min(slice, data.size() - offset);
    if (!WriteAll(file.fd, data.data() + offset, n)) {
      success = false;
      break;
    }
    offset += n;
    // Also waits after the last slice, so the commit falls in a frame of its own.
    co_await Runtime::NextFrame();
  }
  // The rename comes before the callback, so on true the callback already finds the finished file
  // at the target path.
  if (success) success = file.Commit();
  finish(success);
}

std::string RuntimeAssetHelper::IntToString(std::int32_t value, std::string_view format) {
  const bool negative = value < 0;
  // Widened to 64 bits before negating, because -2147483648 has no positive counterpart in 32
  // bits.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(value))
                                           : static_cast<std::uint64_t>(value);
  const std::string digits = std::to_string(magnitude);
  const std::string sign = negative ? "-" : "";
  // Reads the number after the format letter: the fallback when there is none, at most 99, and -1
  // when a non-digit follows, which skips the letter formats below.
  auto precision = [&](int fallback) -> int {
    if (format.size() < 2) return fallback;
    int p = 0;
    for (char c : format.substr(1)) {
      if (c < '0' || c > '9') return -1;
      p = std::min(p * 10 + (c - '0'), 99);
    }
    return p;
  };
  // Works on digits without the sign, so -42 in "D5" becomes "-00042".
  auto pad = [](std::string s, int width) {
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
    return s;
  };
  if (format.empty()) return sign + digits;
  const char kind = format[0];
  const int p = precision(kind == 'N' || kind == 'n' || kind == 'F' || kind == 'f' ? 2 : 0);
  if (p >= 0) {
    switch (kind) {
      case 'D':
      case 'd': return sign + pad(digits, p);
      case 'X':
      case 'x': {
        static const char kUpper[] = "0123456789ABCDEF", kLower[] = "0123456789abcdef";
        const char* table = kind == 'X' ? kUpper : kLower;
        // Hex shows the two's complement bits without a sign: -1 in "X" is "FFFFFFFF". The do loop
        // runs at least once, so 0 still yields a digit.
        std::uint32_t bits = static_cast<std::uint32_t>(value);
        std::string hex;
        do {
          hex.insert(hex.begin(), table[bits & 15]);
          bits >>= 4;
        } while (bits);
        return pad(hex, p);
      }
      case 'N':
      case 'n':
        return sign + Grouped(digits) + (p > 0 ? "." + std::string(static_cast<std::size_t>(p), '0') : "");
      case 'F':
      case 'f': return sign + digits + (p > 0 ? "." + std::string(static_cast<std::size_t>(p), '0') : "");
      case 'G':
      case 'g': return sign + digits;
      default: break;
    }
  }
  // With only '0' and '#', the zeros set the minimum width: 7 in "000" is "007". Zero in a format
  // of '#' alone gives an empty string.
  if (format.find_first_not_of("0#") == std::string_view::npos) {
    const auto zeros = static_cast<int>(std::count(format.begin(), format.end(), '0'));
    return sign + (magnitude == 0 && zeros == 0 ? std::string() : pad(digits, zeros));
  }
  return sign + digits;
}

void RuntimeAssetHelper::DeleteFile(std::string_view path) {
  std::error_code ec;
  const fs::path p{std::string(path)};
  // Looks at the link itself, so a symbolic link whose target is gone is still found and removed.
  if (!fs::exists(fs::symlink_status(p, ec))) return;
  fs::remove(p, ec);
  if (ec) Runtime::Debug::LogError(ec.message());
}

void RuntimeAssetHelper::DeleteDirectory(std::string_view directoryPath) {
  const fs::path dir{std::string(directoryPath)};
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return;
  // Names are gathered first, so the directory is not changed while it is being iterated.
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(it->path());
  for (const fs::path& entry : entries) {
    std::error_code typeError;
    // A link to a directory does not count as one here, so the link is deleted and the contents it
    // points to stay.
    if (fs::is_directory(fs::symlink_status(entry, typeError))) {
      DeleteDirectory(entry.string());
    } else {
      DeleteFile(entry.string());
    }
  }
  // Removes an empty directory only; an entry that could not be deleted therefore causes a further
  // error line here.
  fs::remove(dir, ec);
  if (ec) Runtime::Debug::LogError(ec.message());
}
