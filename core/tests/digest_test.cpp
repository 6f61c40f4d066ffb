/*
 * Checks the MD5 helpers against published digests, against one another and against the system's
 * md5sum tool. Texts are hashed in memory, while the file forms read files that the fixture writes
 * to a temporary directory and deletes after each test. File calls hand back a result with a value
 * or an error text, and both sides are checked.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/digest/md5.h"
#include "core/digest/md5_digest.h"

namespace {

namespace fs = std::filesystem;

class DigestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's files.
    dir_ = fs::temp_directory_path() / ("digest_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  fs::path dir_;
};

// The digest as the system's md5sum tool prints it.
std::string Md5Sum(const fs::path& path) {
  const std::string command = "md5sum '" + path.string() + "'";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  char line[64] = {};
  // The digest is the first 32 characters of the output; the file name behind it is left unread.
  const std::size_t count = std::fread(line, 1, 32, pipe);
  ::pclose(pipe);
  return std::string(line, count);
}

TEST(Digest, KnownValues) {
  // RFC 1321's test suite.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, hex] : cases) EXPECT_EQ(MD52::GetMD5(text), hex) << text;

  // The numeric form equals the digest's first four bytes read as little-endian: 90 01 50 98 gives
  // 0x98500190, which is 2555380112.
  EXPECT_EQ(MD5::GetMD5FromString("abc"), 2555380112u);
  EXPECT_EQ(SrpEngine::MD5::GetMD5FromString("abc"), 2555380112u);
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(SrpEngine::MD5::GetMD5FromByte(abc), 2555380112u);
  // Texts are hashed as their UTF-8 bytes.
  EXPECT_EQ(MD52::GetMD5("\xE4\xB8\xAD"), Digest::ToHex(Digest::Md5Of(std::string("\xE4\xB8\xAD")), false));
}

TEST_F(DigestTest, FileForms) {
  const fs::path file = Write("abc.txt", "abc");
  EXPECT_EQ(MD5::GetMD5FromFile(file).value, 2555380112u);
  EXPECT_EQ(SrpEngine::MD5::GetMD5FromFile(file).value, 2555380112u);
  EXPECT_EQ(SrpEngine::MD5::GetMD5XFromFile(file).value, "900150983CD24FB0D6963F7D28E17F72");
  // This form is the decimal number, padded with zeros to 16 digits.
  EXPECT_EQ(SrpEngine::MD5::GetMd5In16Bit(file).value, "0000002555380112");
}

TEST_F(DigestTest, FilesMatchMd5sum) {
  std::mt19937 random(7);
  // Sizes around the reader's chunk of 256 KiB, and an empty file.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{262143}, std::size_t{262144},
                                 std::size_t{262145}, std::size_t{3 << 20}}) {
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(random());
    const fs::path file = Write("data_" + std::to_string(size), bytes);
    const std::string expected = Md5Sum(file);
    // A missing or failing md5sum gives a shorter text and ends the test here.
    ASSERT_EQ(expected.size(), 32u);
    const auto hex = SrpEngine::MD5::GetMD5XFromFile(file);
    ASSERT_TRUE(hex.Ok()) << hex.error;
    EXPECT_EQ(*hex.value, Digest::ToHex(Digest::Md5Of(bytes), true)) << size;
    // The helper returns upper-case digits and md5sum prints lower-case ones.
    std::string lower = *hex.value;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lower, expected) << size;
  }
}

TEST_F(DigestTest, UnreadableFilesFailWithTheOperationsPrefix) {
  const fs::path missing = dir_ / "missing.bin";
  const auto folded = MD5::GetMD5FromFile(missing);
  EXPECT_FALSE(folded.Ok());
  EXPECT_EQ(folded.error, "GetMD5FromFile fail:Could not find file '" + missing.string() + "'.");
  EXPECT_EQ(SrpEngine::MD5::GetMD5FromFile(missing).error, folded.error);
  // The 16-digit form reports its failure under GetMD5FromFile's prefix, not its own name.
  EXPECT_EQ(SrpEngine::MD5::GetMd5In16Bit(missing).error, folded.error);
  const auto hex = SrpEngine::MD5::GetMD5XFromFile(missing);
  EXPECT_FALSE(hex.Ok());
  EXPECT_EQ(hex.error, "GetMD5XFromFile fail:Could not find file '" + missing.string() + "'.");

  const auto directory = SrpEngine::MD5::GetMD5XFromFile(dir_);
  EXPECT_FALSE(directory.Ok());
  // For a directory the reason is left open; rfind from position 0 tests just the start of the
  // text.
  EXPECT_EQ(directory.error.rfind("GetMD5XFromFile fail:", 0), 0u) << directory.error;
}

}  // namespace
