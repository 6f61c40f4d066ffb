/*
 * Keeps three process-wide folders behind one mutex and offers the file operations built around
 * them: confining outside names to a root, replacing files atomically, clearing up leftovers and
 * reading whole files. A write goes to a temporary file whose name carries the process id, and a
 * rename then puts it in place. The clean-up reads that id back from the name to decide whether
 * the writer still runs, so the code that makes the name and the code that parses it must change
 * together. Refusals and failed writes are logged here, while failed reads are reported only
 * through an empty optional.
 */
#include "runtime/paths.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>

#include "runtime/log.h"

namespace Runtime {
namespace {

struct Folders {
  std::mutex mutex;
  std::filesystem::path persistent, packaged, cache;
};

// Never deleted, so threads or static destructors that run during process exit can still reach the
// folders and their mutex.
Folders& State() {
  static Folders* folders = new Folders();  // lives for the whole process
  return *folders;
}

// The pointer to member picks the folder, so one locked setter and one locked getter serve all
// three.
void Set(std::filesystem::path Folders::*member, const std::filesystem::path& value) {
  std::lock_guard lock(State().mutex);
  State().*member = value;
}

// Returns a copy made under the lock; a reference would let the caller read the path while another
// thread assigns it.
std::filesystem::path Get(std::filesystem::path Folders::*member) {
  std::lock_guard lock(State().mutex);
  return State().*member;
}

// The name as it can be shown in one log line: control bytes escaped.
std::string Printable(std::string_view name) {
  std::string out;
  // unsigned char matters: where char is signed, UTF-8 bytes from 0x80 up would be negative, count
  // as below 0x20 and be escaped. A line feed becomes \x0a.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) {
      out += fmt::format("\\x{:02x}", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::optional<std::filesystem::path> Refuse(std::string_view name, const char* why) {
  Debug::LogError(Format("Refused path \"{0}\": {1}", Printable(name), why));
  return std::nullopt;
}

// write may take fewer bytes than asked, so it is repeated for the rest. A call interrupted by a
// signal is retried; on other errors errno is left for the caller to read.
bool WriteAll(int fd, const std::uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool Fail(const std::filesystem::path& path, const std::string& what) {
  Debug::LogError(Format("Could not write \"{0}\": {1}", path.string(), what));
  return false;
}

}  // namespace

void Paths::SetPersistentDataPath(const std::filesystem::path& path) {
  Set(&Folders::persistent, path);
}
std::filesystem::path Paths::PersistentDataPath() {
  return Get(&Folders::persistent);
}
void Paths::SetPackagedFilesPath(const std::filesystem::path& path) {
  Set(&Folders::packaged, path);
}
std::filesystem::path Paths::PackagedFilesPath() {
  return Get(&Folders::packaged);
}
void Paths::SetTemporaryCachePath(const std::filesystem::path& path) {
  Set(&Folders::cache, path);
}
std::filesystem::path Paths::TemporaryCachePath() {
  return Get(&Folders::cache);
}

// Works on the text alone and never touches the disk. "a/./b//c.txt" yields the segments a, ., b,
// an empty one and c.txt, and so root/a/b/c.txt.
std::optional<std::filesystem::path> ConfinePath(const std::filesystem::path& root, std::string_view name) {
  if (name.empty()) return Refuse(name, "empty name");
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) return Refuse(name, "control character");
    if (c == '\\') return Refuse(name, "backslash");
  }
  // Joining an absolute path with the / operator would discard root altogether, so such names must
  // be stopped before the join.
  if (name.front() == '/') return Refuse(name, "absolute name");
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    return Refuse(name, "drive prefix");
  }
  std::filesystem::path relative;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    // The last segment has no slash behind it. Without this line end + 1 would wrap from npos to 0
    // and the loop would start over for ever.
    if (end == std::string_view::npos) end = name.size();
    std::string_view segment = name.substr(start, end - start);
    // Compares whole segments, so names such as "a..b" are accepted.
    if (segment == "..") return Refuse(name, "parent segment");
    if (!segment.empty() && segment != ".") relative /= std::string(segment);
    start = end + 1;
  }
  if (relative.empty()) return Refuse(name, "names no file");
  return root / relative;
}

// The suffix is added to the file name, which keeps the temporary in the target's folder: rename
// cannot cross file systems. In process 4242 the first name for "save.dat" is
// "save.dat.part-4242-1".
std::filesystem::path TemporaryPathFor(const std::filesystem::path& path) {
  static std::atomic<std::uint64_t> sequence{0};
  std::filesystem::path temp = path;
  temp += fmt::format(".part-{}-{}", static_cast<long>(::getpid()), ++sequence);
  return temp;
}

long TemporaryOwner(std::string_view fileName) {
  constexpr std::string_view kMark = ".part-";
  // Searches from the end, because the target's own name may contain the mark:
  // "x.part-1.part-77-3" belongs to process 77.
  const std::size_t mark = fileName.rfind(kMark);
  if (mark == std::string_view::npos) return 0;
  const std::string_view rest = fileName.substr(mark + kMark.size());
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos) return 0;
  const std::string_view pid = rest.substr(0, dash), sequence = rest.substr(dash + 1);
  auto digits = [](std::string_view text) {
    // At most 18 digits always fit a 64-bit long, so stol below cannot overflow there and throw.
    return !text.empty() && text.size() <= 18 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!digits(pid) || !digits(sequence)) return 0;
  return std::stol(std::string(pid));
}

int RemoveStaleTemporaries(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  // Files are collected first and deleted after the walk, so the directories do not change under
  // the iterator. If the walk ends early with an error, those found so far are still deleted.
  std::vector<fs::path> stale;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    // The checks below come before kill because 0 and negative ids address process groups. An id
    // since reused by another process counts as running, so that file stays.
    const long owner = TemporaryOwner(it->path().filename().string());
    // kill(pid, 0) probes without sending; EPERM means it runs under another user.
    if (owner > 0 && owner <= std::numeric_limits<pid_t>::max() &&
        ::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH) {
      stale.push_back(it->path());
    }
  }
  int removed = 0;
  for (const fs::path& path : stale) removed += fs::remove(path, ec) ? 1 : 0;
  return removed;
}

bool AtomicWriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  if (path.empty() || !path.has_filename()) return Fail(path, "no file name");
  std::error_code ec;
  const std::filesystem::path parent = path.parent_path();
  if (!parent.empty()) {
    std::filesystem::create_directories(parent, ec);
    if (ec) return Fail(path, ec.message());
  }
  const std::filesystem::path temp = TemporaryPathFor(path);

  // O_EXCL makes the open fail if the name already exists, so another file is never overwritten.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(path, std::strerror(errno));
  // The data is synced before the rename; otherwise a power cut could leave the new name pointing
  // at incomplete contents.
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  // Saved at once, because the close and unlink that follow may change errno.
  int error = ok ? 0 : errno;
  // close can be the first call to report a failed write, so its error also prevents the rename.
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return Fail(path, std::strerror(error));
  }
  // Make the rename itself durable; a failure here loses nothing already read.
  int dir = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool AtomicWriteFile(const std::filesystem::path& path, std::string_view text) {
  return AtomicWriteFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<std::vector<std::uint8_t>> ReadAllBytes(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  struct stat info {};
  // The size is only a hint for the allocation. The loop reads until end of file, so a file that
  // grows or reports size 0 is still read whole.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) bytes.reserve(static_cast<size_t>(info.st_size));
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;  // a directory, or an I/O error
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return bytes;
}

// An empty file gives an empty string, which is distinct from nullopt. The bytes are not checked
// for valid UTF-8.
std::optional<std::string> ReadAllText(const std::filesystem::path& path) {
  auto bytes = ReadAllBytes(path);
  if (!bytes) return std::nullopt;
  size_t skip = 0;
  if (bytes->size() >= 3 && (*bytes)[0] == 0xEF && (*bytes)[1] == 0xBB && (*bytes)[2] == 0xBF) skip = 3;
  return std::string(bytes->begin() + static_cast<std::ptrdiff_t>(skip), bytes->end());
}

}  // namespace Runtime
