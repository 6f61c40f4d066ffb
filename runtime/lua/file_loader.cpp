#include "runtime/lua/file_loader.h"

#include <fstream>

#include "runtime/lua/logger.h"

namespace Runtime::Lua {
namespace {

FileLoader*& CurrentLoader() {
  static FileLoader* current = nullptr;
  return current;
}

// Script files larger than this are refused rather than read.
constexpr std::uint64_t kMaxScriptBytes = 64ull << 20;

bool ReadWholeFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::streamoff end = in.tellg();
  if (end < 0 || static_cast<std::uint64_t>(end) > kMaxScriptBytes) return false;
  out.resize(static_cast<std::size_t>(end));
  in.seekg(0);
  if (end > 0 && !in.read(out.data(), end)) return false;
  return true;
}

}  // namespace

FileLoader::FileLoader() {
  CurrentLoader() = this;
}

FileLoader::~FileLoader() {
  if (CurrentLoader() == this) CurrentLoader() = nullptr;
}

FileLoader* FileLoader::Current() {
  return CurrentLoader();
}

FileBytes FileLoader::ReadFile(std::string_view name) {
  return ReadFromSearchPaths(name);
}

void FileLoader::UnloadTextAssets() {
  buffer_.clear();
  buffer_.shrink_to_fit();
}

void FileLoader::AddSearchPath(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  searchPaths_.push_back(std::move(folder));
}

bool FileLoader::IsSafeName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f || c == '\\') return false;
  }
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

FileBytes FileLoader::ReadFromSearchPaths(std::string_view name) {
  if (!IsSafeName(name)) {
    Logger::LogFormat(LogType::Error, "[FileLoader] refused script name {0}", name);
    return {};
  }
  std::string relative(name);
  if (relative.size() < 4 || relative.compare(relative.size() - 4, 4, ".lua") != 0) relative += ".lua";
  for (const std::string& folder : searchPaths_) {
    std::string path = folder + "/" + relative;
    if (ReadWholeFile(path, buffer_)) {
      bufferPath_ = std::move(path);
      return {buffer_.data(), buffer_.size(), bufferPath_};
    }
  }
  return {};
}

}  // namespace Runtime::Lua
