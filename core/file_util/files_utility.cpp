/*
 * File and directory helpers on top of std::filesystem, with paths passed as strings and '/' as
 * the separator. Filesystem calls use the error_code forms, so a failure comes back as false, zero
 * or an empty result. Writing and copying first create the target's directory through
 * InsureDirectory and CreateDirectory. Copying and searching directories share ListDirectory,
 * whose sorted names make their order repeatable. The path functions at the end work on the text
 * alone, except that RelativePath and FileRelativePath first make their paths absolute through
 * FullName.
 */
#include "core/file_util/files_utility.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/text_util/utf_text.h"
#include "runtime/log.h"
#include "runtime/paths.h"

namespace SrpEngine {
namespace {

namespace fs = std::filesystem;

fs::path P(std::string_view s) {
  return fs::path(std::string(s));
}

// '*' any run, '?' one byte; iterative, so long names cannot blow the stack.
bool WildcardMatch(std::string_view name, std::string_view pattern) {
  // `star` is the place of the latest '*' and `mark` the name position where its run currently
  // ends. On a mismatch the run grows by one byte and matching resumes after the star: for
  // "ab.txt" and "*.txt" the run grows over a and b, then ".txt" matches. Going back to the latest
  // star is enough, because an earlier one has already found its shortest fit.
  std::size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n, ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up here, so the pattern matches only if nothing but stars was left in it.
  return p == pattern.size();
}

std::string Join(std::string_view dir, std::string_view name) {
  std::string out(dir);
  // An empty directory adds no slash, so the result stays relative: "" and "f" give "f", "a" and
  // "f" give "a/f".
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

// Sorted names of a directory's files and subdirectories.
void ListDirectory(const fs::path& dir, std::vector<std::string>& files, std::vector<std::string>& dirs) {
  // A directory that cannot be opened leaves both lists empty, with no error passed to the caller.
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from `ec`, so an entry whose type cannot be read does not end the loop.
    std::error_code typeError;
    // A link to a directory goes among the files, so recursive walks do not follow links and
    // cannot run in circles through them.
    const bool isDir = it->is_directory(typeError) && !it->is_symlink(typeError);
    (isDir ? dirs : files).push_back(it->path().filename().string());
  }
  // The directory iterator gives names in no particular order.
  std::sort(files.begin(), files.end());
  std::sort(dirs.begin(), dirs.end());
}

void CollectFiles(const std::string& dir, std::string_view pattern, bool recursive,
                  std::vector<std::string>& out) {
  std::vector<std::string> files, dirs;
  ListDirectory(P(dir), files, dirs);
  // The pattern applies to file names only; subdirectories are entered whatever their names. A
  // directory's own files come before those of its subdirectories.
  for (const std::string& f : files)
    if (WildcardMatch(f, pattern)) out.push_back(Join(dir, f));
  if (recursive)
    for (const std::string& d : dirs) CollectFiles(Join(dir, d), pattern, true, out);
}

std::string FullName(std::string_view path) {
  std::error_code ec;
  fs::path full = fs::absolute(P(path), ec);
  if (ec) full = P(path);
  // Resolves dots by text alone, so the file need not exist and links are not followed:
  // "/a/./b/../c" becomes "/a/c".
  std::string s = full.lexically_normal().string();
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

bool IsPathCharacter(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case ':':
    case '@':
    case '/': return true;
    default: return false;
  }
}

std::string EscapePath(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps c >> 4 within 0 to 15 for bytes above 127. '%' is not a path
  // character, so it is escaped as well: "a b%" becomes "a%20b%25".
  for (unsigned char c : s) {
    if (IsPathCharacter(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Keeps empty segments: "/a/b" gives "", "a" and "b". The views point into `s`, which must outlive
// them.
std::vector<std::string_view> Segments(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = s.find('/', start);
    if (at == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, at - start));
    start = at + 1;
  }
}

bool MakeWritable(const fs::path& file) {
  std::error_code ec;
  const auto perms = fs::status(file, ec).permissions();
  if (ec) return false;
  // Adds the owner's write bit only when it is absent and leaves the other permissions as they
  // are.
  if ((perms & fs::perms::owner_write) == fs::perms::none)
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add, ec);
  return !ec;
}

}  // namespace

bool FilesUtility::InsureDirectory(std::string_view path) {
  const std::string dir = GetDirectoryName(path);
  // A bare file name has no directory part and needs nothing created.
  return dir.empty() || CreateDirectory(dir);
}

bool FilesUtility::CreateDirectory(std::string_view dir) {
  std::error_code ec;
  if (fs::is_directory(P(dir), ec)) return true;
  fs::create_directories(P(dir), ec);
  // The final state decides, not the error of the call before, so a directory that something else
  // created in the meantime counts as success.
  return fs::is_directory(P(dir), ec);
}

bool FilesUtility::IsFileExists(std::string_view path) {
  std::error_code ec;
  return fs::is_regular_file(P(path), ec);
}

bool FilesUtility::IsDirectoryExists(std::string_view dir) {
  std::error_code ec;
  return fs::is_directory(P(dir), ec);
}

std::string FilesUtility::GetDirectoryName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  std::size_t end = slash;
  while (end > 0 && path[end - 1] == '/') --end;
  // Only slashes precede the name here: "/b" gives "/", while "/" alone gives an empty string. In
  // other cases repeated slashes are dropped, so "a//b" gives "a".
  if (end == 0) return path.size() > slash + 1 ? "/" : "";
  return std::string(path.substr(0, end));
}

std::string FilesUtility::GetFileName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // A path that ends in a slash gives an empty name.
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool FilesUtility::DeleteFile(std::string_view path) {
  std::error_code ec;
  // Looks at the link itself, so a link with a lost target still counts as present and is removed.
  // A missing file is a success.
  if (!fs::exists(fs::symlink_status(P(path), ec))) return true;
  fs::remove(P(path), ec);
  return !ec;
}

bool FilesUtility::DeleteDirectory(std::string_view directoryPath, bool includeRootDir) {
  const fs::path dir = P(directoryPath);
  std::error_code ec;
  // Nothing to delete counts as success.
  if (!fs::is_directory(dir, ec)) return true;
  // The entries are gathered before the first removal, so the iterator never runs over a directory
  // that is being changed.
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(it->path());
  if (ec) return false;
  for (const fs::path& entry : entries) {
    std::error_code typeError;
    // symlink_status does not follow links: a link to a directory takes the other branch and is
    // removed as a link, leaving its target's contents alone.
    if (fs::is_directory(fs::symlink_status(entry, typeError))) {
      if (!DeleteDirectory(entry.string(), true)) return false;
    } else {
      MakeWritable(entry);
      std::error_code removeError;
      if (fs::exists(fs::symlink_status(entry, removeError))) fs::remove(entry, removeError);
      // The first failure stops the work; entries removed before it stay removed.
      if (removeError) return false;
    }
  }
  // Without this step the directory is emptied but kept.
  if (includeRootDir) {
    fs::remove(dir, ec);
    if (ec) {
      Runtime::Debug::LogError(ec.message());
      return false;
    }
  }
  return true;
}

bool FilesUtility::CopyFile(std::string_view sourceFilePath, std::string_view destFilePath,
                            bool overwritten) {
  if (!InsureDirectory(destFilePath)) return false;
  std::error_code ec;
  // Without overwriting, an existing target makes copy_file fail and the result is false, unlike
  // CopyDirectory, which skips such files and goes on.
  const auto options = overwritten ? fs::copy_options::overwrite_existing : fs::copy_options::none;
  return fs::copy_file(P(sourceFilePath), P(destFilePath), options, ec) && !ec;
}

bool FilesUtility::CopyDirectory(std::string_view sourceFolder, std::string_view destFolder,
                                 bool overwritten) {
  std::vector<std::string> files, dirs;
  std::error_code ec;
  if (!fs::is_directory(P(sourceFolder), ec)) {
    Runtime::Debug::LogError(Runtime::Format("CopyDirectory: no directory {0}", sourceFolder));
    return false;
  }
  if (!CreateDirectory(destFolder)) {
    Runtime::Debug::LogError(Runtime::Format("CopyDirectory: cannot create {0}", destFolder));
    return false;
  }
  // Merges into the destination: files that exist only there are left alone. Files are copied
  // before subdirectories, and a failure leaves what was copied so far in place.
  ListDirectory(P(sourceFolder), files, dirs);
  for (const std::string& f : files) {
    const std::string target = Join(destFolder, f);
    if (!overwritten && IsFileExists(target)) continue;
    const auto options = overwritten ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    fs::copy_file(P(Join(sourceFolder, f)), P(target), options, ec);
    if (ec) {
      Runtime::Debug::LogError(ec.message());
      return false;
    }
  }
  for (const std::string& d : dirs)
    if (!CopyDirectory(Join(sourceFolder, d), Join(destFolder, d), overwritten)) return false;
  return true;
}

std::string FilesUtility::ReadAllText(std::string_view path) {
  const auto bytes = Runtime::ReadAllBytes(P(path));
  // A file that cannot be read gives the same empty string as an empty one.
  return bytes ? TextUtil::DecodeTextFile(*bytes) : std::string();
}

std::vector<std::string> FilesUtility::ReadLines(std::string_view path) {
  std::vector<std::string> lines;
  if (!IsFileExists(path)) return lines;
  const std::string text = ReadAllText(path);
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "\n", "\r" and "\r\n" each end one line; the pair is skipped as a unit further down, or it
    // would yield an extra empty line.
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Only text after the last break makes another line, so "a\r\nb\n" gives "a" and "b", with no
  // empty line at the end.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool FilesUtility::WriteAllText(std::string_view path, std::string_view text) {
  // The directory must exist before the write, and no write is tried if it cannot be made.
  return InsureDirectory(path) && Runtime::AtomicWriteFile(P(path), text);
}

bool FilesUtility::WriteAllLines(std::string_view path, const std::vector<std::string>& lines) {
  std::string text;
  // The last line gets its break too; an empty list writes an empty text.
  for (const std::string& line : lines) (text += line) += '\n';
  return WriteAllText(path, text);
}

float FilesUtility::GetFileSize(std::string_view path, std::string_view unit) {
  std::error_code ec;
  if (!fs::is_regular_file(P(path), ec)) return 0;
  const std::uintmax_t bytes = fs::file_size(P(path), ec);
  if (ec) return 0;
  // Kilobytes are cut to whole numbers and megabytes keep their fraction: 1536 bytes give 1 in
  // "kb", 1572864 bytes give 1.5 in "mb". Any other unit, "KB" included, gives bytes, which a
  // float holds exactly only up to 16777216.
  if (unit == "kb") return static_cast<float>(static_cast<std::int64_t>(bytes / 1024));
  if (unit == "mb") return static_cast<float>(bytes) * (1.0f / 1024) * (1.0f / 1024);
  return static_cast<float>(bytes);
}

std::vector<std::string> FilesUtility::GetFiles(std::string_view directoryPath,
                                                std::string_view searchPattern, SearchOption option) {
  std::vector<std::string> out;
  // A missing directory gives an empty list, as does one without matches.
  if (!IsDirectoryExists(directoryPath)) return out;
  CollectFiles(std::string(directoryPath), searchPattern, option == SearchOption::AllDirectories, out);
  return out;
}

std::string FilesUtility::RelativePath(std::string_view directory, std::string_view file) {
  std::string dir = FullName(directory);
  // Normalizing keeps a trailing slash, which would shift the cut below by one. The root becomes
  // empty, so "/" and "/c" still give "c".
  if (!dir.empty() && dir.back() == '/') dir.pop_back();
  const std::string full = FullName(file);
  if (full.size() < dir.size() + 1) return {};
  // Cuts by length, so `file` must lie below `directory`: "/a/b" and "/a/b/c.txt" give "c.txt".
  return full.substr(dir.size() + 1);
}

std::string FilesUtility::FileRelativePath(std::string_view file1, std::string_view file2) {
  const std::string a = FullName(file1), b = FullName(file2);
  const auto from = Segments(a), to = Segments(b);
  // Directories of the first file are all its segments but the last.
  std::size_t shared = 0;
  while (shared + 1 < from.size() && shared + 1 < to.size() && from[shared] == to[shared]) ++shared;
  std::string out;
  // One step up for each directory of the first file that is not shared. From "/a/b/x.txt" to
  // "/a/c/y.txt" the empty root segment and "a" are shared, so b costs one "../" and the result is
  // "../c/y.txt".
  for (std::size_t i = shared; i + 1 < from.size(); ++i) out += "../";
  for (std::size_t i = shared; i < to.size(); ++i) {
    out += EscapePath(to[i]);
    if (i + 1 < to.size()) out += '/';
  }
  // The same file gives an empty string rather than its own name.
  if (a == b) return {};
  return out;
}

std::string FilesUtility::GetL2RDirPath(std::string_view path, int depth) {
  if (depth <= 0 || path.find('/') == std::string_view::npos) return std::string(path);
  std::size_t at = std::string_view::npos;
  int seen = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '/' && ++seen == depth) {
      at = i;
      break;
    }
  }
  // With fewer slashes than `depth` the last one is used. For "a/b/c/d", depth 2 gives "a/b" and
  // depth 9 gives "a/b/c".
  if (at == std::string_view::npos) at = path.rfind('/');
  return std::string(path.substr(0, at));
}

std::string FilesUtility::GetR2LDirPath(std::string_view path, int depth) {
  if (depth <= 0 || path.find('/') == std::string_view::npos) return std::string(path);
  std::size_t at = std::string_view::npos;
  int seen = 0;
  // The test comes before the decrement takes effect in the body, so the unsigned index reaches 0
  // without wrapping.
  for (std::size_t i = path.size(); i-- > 0;) {
    if (path[i] == '/' && ++seen == depth) {
      at = i;
      break;
    }
  }
  // Counting from the right, the fallback is the first slash. For "a/b/c/d", depth 1 gives
  // "a/b/c", depth 2 "a/b" and depth 9 "a".
  if (at == std::string_view::npos) at = path.find('/');
  return std::string(path.substr(0, at));
}

std::string FilesUtility::GetR2LDirName(std::string_view path, int depth) {
  const std::string dir = GetR2LDirPath(path, depth);
  const std::size_t slash = dir.rfind('/');
  // A directory directly under the root keeps its slash: "/a/b" with depth 1 gives "/a". Deeper
  // paths give the bare name, so "a/b/c/d" with depth 1 gives "c".
  if (slash == std::string::npos || slash == 0) return dir;
  return dir.substr(slash + 1);
}

bool FilesUtility::TryDelBom(std::string_view path) {
  const auto bytes = Runtime::ReadAllBytes(P(path));
  if (!bytes) return false;
  for (std::size_t i = 0; i < bytes->size() && i < 4; ++i)
    Runtime::Debug::LogError(std::to_string((*bytes)[i]));
  // True only for a file that begins with the UTF-8 byte order mark; the size test keeps shorter
  // files from being read past their end.
  if (bytes->size() > 2 && (*bytes)[0] == 0xEF && (*bytes)[1] == 0xBB && (*bytes)[2] == 0xBF) {
    Runtime::Debug::LogError("isBom");
    return true;
  }
  return false;
}

}  // namespace SrpEngine
