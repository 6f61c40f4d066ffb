// Test bundles made in memory with the runtime's container encoder, a
// scratch folder per test, and a loopback "update server" pair.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/digest/md5_digest.h"
#include "core/srp_time.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/assets/bundle_file.h"
#include "runtime/engine.h"
#include "runtime/http/http_client.h"

namespace AssetsTest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A bundle file named `name` holding `textCount` text assets and about
// `payloadBytes` bytes of filler, so that sizes can be chosen.
inline std::string MakeBundle(const std::string& name, std::size_t payloadBytes = 64, int textCount = 1) {
  Runtime::BundleFile::Contents contents;
  contents.bundleName = name;
  for (int i = 0; i < textCount; ++i) {
    Runtime::BundleFile::Entry entry;
    entry.name = "text" + std::to_string(i) + ".txt";
    entry.tag = "TextAsset";
    entry.data.assign(i == 0 ? payloadBytes : 8, static_cast<std::uint8_t>('a' + i));
    contents.entries.push_back(std::move(entry));
  }
  const auto bytes = Runtime::BundleFile::Encode(contents);
  return std::string(bytes.begin(), bytes.end());
}

inline std::string Md5Hex(const std::string& bytes) {
  return Digest::ToHex(Digest::Md5Of(std::string_view(bytes)), false);
}

inline Runtime::AssetBundle* OpenInMemory(const std::string& bytes) {
  return Runtime::AssetBundle::LoadFromMemory(
      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Moves the module engine's frame on every frame, as the module engine does.
inline void TickModuleFrames(Runtime::Engine& engine) {
  engine.AddBeforeFrameHook([] { SrpEngine::Modules::SRPTime::Update(); });
}

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "assets_test_XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace AssetsTest
