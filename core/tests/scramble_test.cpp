/*
 * Tests XOR scrambling at three levels: the raw key loop, the buffer format with a four-byte
 * header, and the file reader and copier that take their key from text. The first tests work on
 * byte vectors; the fixture tests build a packaged and a persistent folder under a temporary root
 * and point the runtime paths at them. EncryptMgr keeps its key and switches between calls, so the
 * fixture resets it around each test, and a test has to call InitEncryptKey before it can expect
 * readable content.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/scramble/encrypt_mgr.h"
#include "core/scramble/encrypter.h"
#include "core/scramble/xor_scramble.h"
#include "runtime/log.h"
#include "runtime/paths.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// XOR with the same key undoes itself, so this builds the input that a read should turn back into
// text. No header is added, because EncryptMgr reads headerless files, unlike Encrypter. With key
// 1, 2, 3 the first letter 'a' (0x61) is stored as 0x60.
Bytes Scrambled(std::string_view text, const Bytes& key) {
  Bytes bytes = ToBytes(text);
  Scramble::XorWithKey(bytes, key);
  return bytes;
}

// Opening truncates, so a shorter rewrite leaves no old tail behind. The temporary stream closes
// at the end of its statement, so the bytes are flushed before the caller goes on.
void WriteFile(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that can't be opened reads as "", so comparing with non-empty text also shows that the
// file exists.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lets a test tell a replaced file from an untouched one with the same content. A failed stat
// gives 0, and two zeros would compare equal, so callers first check the content of the copy.
ino_t Inode(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A file of `size` bytes that takes no disk space.
void WriteSparse(const fs::path& path, std::uintmax_t size) {
  fs::create_directories(path.parent_path());
  // resize_file needs an existing file, so one byte is written first; the rest reads as zeros.
  std::ofstream(path, std::ios::binary) << "x";
  fs::resize_file(path, size);
}

TEST(XorScramble, KeyIndexFollowsTheFilePosition) {
  const Bytes key = {0x01, 0x02, 0x04};
  // Zero bytes turn into the key bytes themselves, which makes the index used at each position
  // visible.
  Bytes data(5, 0);
  Scramble::XorWithKey(data, key);
  EXPECT_EQ(data, (Bytes{0x01, 0x02, 0x04, 0x01, 0x02}));  // bytes 0 and 3 take the first key byte
  Bytes tail(2, 0);
  // Starting at position 4 with a three-byte key, the index is 4 % 3 = 1, so the two bytes take
  // 0x02 and 0x04.
  Scramble::XorWithKey(tail, key, 4);
  EXPECT_EQ(tail, (Bytes{0x02, 0x04}));

  // Long inputs take the block path; it must agree with the plain definition.
  for (const std::size_t keyLength : {1, 3, 15, 4097}) {
    Bytes longKey(keyLength);
    // Neighbouring key bytes differ, so an index that is off by one changes the result.
    for (std::size_t i = 0; i < keyLength; ++i) longKey[i] = static_cast<std::uint8_t>(i * 37 + 11);
    // 100,003 is no multiple of 3, 15 or 4097, so the data ends partway through those keys and the
    // leftover tail is compared too.
    Bytes big(100'003);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
    Bytes expected = big;
    // The reference result, one byte at a time. With a key of length 3, byte 0 takes key byte 5 %
    // 3 = 2 and byte 1 takes key byte 0.
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] ^= longKey[(i + 5) % keyLength];
    Scramble::XorWithKey(big, longKey, 5);
    EXPECT_EQ(big, expected) << keyLength;
  }

  // An empty key must leave the data alone; there is no key length to take a remainder by.
  Bytes untouched = {9, 9};
  Scramble::XorWithKey(untouched, {});
  EXPECT_EQ(untouched, (Bytes{9, 9}));
}

TEST(EncryptKey, ParsesDecimalBytes) {
  // Blanks around a number and leading zeros are accepted, so "007" gives 7. Each field must hold
  // digits only and fit a byte: "256" and the twenty-digit number are refused, not wrapped. Empty
  // text is no key here, although InitEncryptKey accepts it as the off switch.
  const std::vector<std::pair<std::string, std::optional<Bytes>>> cases = {
      {"1,2,3", Bytes{1, 2, 3}},
      {" 1, 2 ,\t3 ", Bytes{1, 2, 3}},
      {"0,255,007", Bytes{0, 255, 7}},
      {"1,2,", std::nullopt},
      {",1", std::nullopt},
      {"1,,2", std::nullopt},
      {"256", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {"1 2", std::nullopt},
      {"0x10", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
  };
  for (const auto& [text, key] : cases) EXPECT_EQ(EncryptMgr::CalcEncryptKey(text), key) << text;
}

TEST(Encrypter, HeaderAndDefaultKeyRoundTrip) {
  ASSERT_EQ(EncrypterSettings::kDefaultKey.size(), 15u);
  for (const char c : EncrypterSettings::kDefaultKey) EXPECT_TRUE(c >= 0x21 && c <= 0x7E);

  const Bytes plain = {0x10, 0x20, 0x30};
  const Bytes scrambled = Encrypter::Encrypt(plain);
  ASSERT_EQ(scrambled.size(), 7u);
  EXPECT_EQ(Bytes(scrambled.begin(), scrambled.begin() + 4), (Bytes{0x4A, 0xDF, 0x92, 0xEC}));
  const auto& key = EncrypterSettings::kDefaultKey;
  // The key index starts at 0 on the first byte after the header, so the four header bytes don't
  // shift it.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(scrambled[4 + i], plain[i] ^ static_cast<std::uint8_t>(key[i]));
  }
  EXPECT_TRUE(Encrypter::IsEncryptedHeader(scrambled));
  EXPECT_EQ(Encrypter::Decrypt(scrambled), plain);

  // A replaced key scrambles differently and only reads back with the same key.
  const EncrypterSettings other{.key = "another-key-123"};
  const Bytes withOther = Encrypter::Encrypt(plain, other);
  EXPECT_NE(withOther, scrambled);
  EXPECT_EQ(Encrypter::Decrypt(withOther, other), plain);
  EXPECT_NE(Encrypter::Decrypt(withOther), plain);

  // Without the header, or with nothing after it, the bytes come back unchanged.
  const Bytes header = {0x4A, 0xDF, 0x92, 0xEC};
  EXPECT_EQ(Encrypter::Decrypt(header), header);
  EXPECT_EQ(Encrypter::Decrypt(plain), plain);
  EXPECT_EQ(Encrypter::Decrypt(Bytes{}), Bytes{});
  EXPECT_FALSE(Encrypter::IsEncryptedHeader(Bytes{0x4A, 0xDF, 0x92}));
  const Bytes oneByte = {0x4A, 0xDF, 0x92, 0xEC, 0x00};
  // A stored 0x00 comes back as the first key byte, since 0 ^ k = k. One byte after the header is
  // thus enough to be decoded.
  EXPECT_EQ(Encrypter::Decrypt(oneByte), (Bytes{static_cast<std::uint8_t>(key[0])}));
}

// Gives each test empty folders and a reset EncryptMgr. The process id in the root's name keeps
// test processes that run side by side apart; tests within one process reuse the root one after
// another.
class ScrambleFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("scramble_test_" + std::to_string(::getpid()));
    // Clears what a run that ended before TearDown may have left under the same process id.
    fs::remove_all(root_);
    packaged_ = root_ / "packaged";
    persistent_ = root_ / "persistent";
    fs::create_directories(packaged_);
    fs::create_directories(persistent_);
    Runtime::Paths::SetPackagedFilesPath(packaged_);
    Runtime::Paths::SetPersistentDataPath(persistent_);
    EncryptMgr::Reset();
  }
  void TearDown() override {
    // The key and the paths outlive the test object, so they are put back before the folders they
    // refer to are deleted.
    EncryptMgr::Reset();
    Runtime::Paths::SetPackagedFilesPath({});
    Runtime::Paths::SetPersistentDataPath({});
    fs::remove_all(root_);
  }

  // The two folders sit side by side under root_, so a file placed directly in root_ counts as
  // outside both.
  fs::path root_, packaged_, persistent_;
  // The byte form of the key text "1,2,3". Files prepared with it read back only after
  // InitEncryptKey gets that text.
  const Bytes key_ = {1, 2, 3};
};

TEST_F(ScrambleFiles, EncryptFileWritesTheHeaderedCopy) {
  const fs::path source = root_ / "plain.txt";
  WriteFile(source, ToBytes("build side text"));
  // Neither "out" nor "deep" exists yet, so EncryptFile has to create the folders of its target.
  const fs::path target = root_ / "out" / "deep" / "plain.bin";
  ASSERT_TRUE(Encrypter::EncryptFile(source, target));
  const auto written = Runtime::ReadAllBytes(target);
  ASSERT_TRUE(written);
  EXPECT_TRUE(Encrypter::IsEncryptedHeader(*written));
  EXPECT_EQ(Encrypter::Decrypt(*written), ToBytes("build side text"));

  Runtime::LogCapture log;
  EXPECT_FALSE(Encrypter::EncryptFile(root_ / "missing.txt", target));
  EXPECT_EQ(log.Texts(Runtime::LogType::Error).size(), 1u);
}

TEST_F(ScrambleFiles, ContentOfTwoGigabytesIsRefused) {
  // Mapped from a sparse file: nothing past the header is ever touched.
  const fs::path path = root_ / "huge.bin";
  // Leaves 2^31 bytes after the first four, one more than a signed 32-bit length can hold.
  const std::uintmax_t size = (std::uintmax_t{1} << 31) + 4;
  WriteSparse(path, size);
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // The mapping stays valid without the descriptor, which can therefore be closed right away.
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  ASSERT_NE(mapped, MAP_FAILED);
  Runtime::LogCapture log;
  // The file begins with 'x' and has no header, yet it is refused instead of coming back
  // unchanged: the size limit holds for such input too.
  EXPECT_FALSE(Encrypter::Decrypt(std::span(static_cast<const std::uint8_t*>(mapped), size)));
  EXPECT_TRUE(log.Has(Runtime::LogType::Error, "File size error"));
  ::munmap(mapped, size);
}

TEST_F(ScrambleFiles, KeyTextSwitchesReadingOnAndOff) {
  const fs::path file = packaged_ / "file_list.txt";
  // The text ends in three bytes above 0x7F, so the round trip covers more than ASCII.
  WriteFile(file, Scrambled("a.bundle\nb.bundle \xE4\xB8\xAD", key_));

  // Off at load and after the empty key: existing files read as "".
  EXPECT_EQ(EncryptMgr::ReadEncryptFile(file.string()), "");
  ASSERT_TRUE(EncryptMgr::InitEncryptKey("1, 2,3"));
  EXPECT_TRUE(EncryptMgr::IsEncryptAsset());
  EXPECT_TRUE(EncryptMgr::IsEncryptPath());
  EXPECT_EQ(EncryptMgr::ReadEncryptFile(file.string()), "a.bundle\nb.bundle \xE4\xB8\xAD");
  // With reading on, a missing file still gives "" and not nullopt, so a caller can't tell it from
  // an empty file.
  EXPECT_EQ(EncryptMgr::ReadEncryptFile((packaged_ / "missing.txt").string()), "");

  {
    Runtime::LogCapture log;
    EXPECT_FALSE(EncryptMgr::InitEncryptKey("1,2,"));  // malformed: nothing changes
    EXPECT_EQ(log.Texts(Runtime::LogType::Error).size(), 1u);
  }
  EXPECT_TRUE(EncryptMgr::IsEncryptAsset());
  EXPECT_EQ(Bytes(EncryptMgr::EncryptKey().begin(), EncryptMgr::EncryptKey().end()), key_);

  // Empty text is a valid call that only turns IsEncryptAsset off. IsEncryptPath stays true and
  // the three key bytes stay stored, so the size of the key doesn't tell whether reading is on.
  ASSERT_TRUE(EncryptMgr::InitEncryptKey(""));
  EXPECT_FALSE(EncryptMgr::IsEncryptAsset());
  EXPECT_TRUE(EncryptMgr::IsEncryptPath());
  EXPECT_EQ(EncryptMgr::EncryptKey().size(), 3u);
  EXPECT_EQ(EncryptMgr::ReadEncryptFile(file.string()), "");
  EXPECT_EQ(EncryptMgr::DecryptAgentAssets(file.string()), "");
  EXPECT_FALSE(EncryptMgr::DecryptAssetBundle(file.string(), (persistent_ / "x").string()));
  EXPECT_FALSE(fs::exists(persistent_ / "AgentAssets"));

  // Neither path function translates anything here, although IsEncryptPath is true: one returns ""
  // and the other its argument.
  EXPECT_EQ(EncryptMgr::GetEncryptPath("a"), "");
  EXPECT_EQ(EncryptMgr::GetAliasResPath("file_list.txt"), "file_list.txt");
}

TEST_F(ScrambleFiles, WrongSizedFilesFailWithoutCrashing) {
  ASSERT_TRUE(EncryptMgr::InitEncryptKey("7"));
  const fs::path empty = packaged_ / "empty.txt";
  WriteFile(empty, {});
  EXPECT_EQ(EncryptMgr::ReadEncryptFile(empty.string()), "");
  // An empty source is valid content, so it gets an empty copy and a path, not an error.
  const auto emptyCopy = EncryptMgr::DecryptAgentAssets(empty.string());
  ASSERT_TRUE(emptyCopy);
  EXPECT_EQ(fs::file_size(*emptyCopy), 0u);

  const fs::path huge = packaged_ / "huge.bin";
  WriteSparse(huge, std::uintmax_t{1} << 31);
  Runtime::LogCapture log;
  // The size refusal is reported as nullopt, which sets it apart from the "" of a missing file.
  // Each of the three calls logs one error and leaves no partial copy.
  EXPECT_EQ(EncryptMgr::ReadEncryptFile(huge.string()), std::nullopt);
  EXPECT_EQ(EncryptMgr::DecryptAgentAssets(huge.string()), std::nullopt);
  EXPECT_FALSE(EncryptMgr::DecryptAssetBundle(huge.string(), (persistent_ / "huge.bin").string()));
  EXPECT_EQ(log.Texts(Runtime::LogType::Error).size(), 3u);
  EXPECT_FALSE(fs::exists(persistent_ / "AgentAssets" / "huge.bin"));
  EXPECT_FALSE(fs::exists(persistent_ / "huge.bin"));
}

TEST_F(ScrambleFiles, CopyIsWrittenOnceAndRefreshedWhenThePackagedFileChanges) {
  ASSERT_TRUE(EncryptMgr::InitEncryptKey("1,2,3"));
  const fs::path source = packaged_ / "AgentAssets" / "loading_bg.png";
  WriteFile(source, Scrambled("picture v1", key_));

  const auto first = EncryptMgr::DecryptAgentAssets(source.string());
  ASSERT_TRUE(first);
  // The copy keeps the source's path relative to the packaged folder, below an AgentAssets folder.
  // The source already lies in a folder of that name, so it appears twice.
  const fs::path expected = persistent_ / "AgentAssets" / "AgentAssets" / "loading_bg.png";
  EXPECT_EQ(*first, expected.string());
  EXPECT_EQ(ReadFile(expected), "picture v1");
  const ino_t written = Inode(expected);

  // Unchanged source: same path, no new write (a write replaces the file).
  EXPECT_EQ(EncryptMgr::DecryptAgentAssets(source.string()), first);
  EXPECT_EQ(Inode(expected), written);

  // An updated package brings a new copy.
  WriteFile(source, Scrambled("picture v2, larger", key_));
  // Moves the time forward explicitly, because two writes in quick succession may get the same
  // timestamp.
  fs::last_write_time(source, fs::last_write_time(source) + std::chrono::seconds(5));
  EXPECT_EQ(EncryptMgr::DecryptAgentAssets(source.string()), first);
  EXPECT_EQ(ReadFile(expected), "picture v2, larger");
  // The same size with a newer time counts as a change too.
  WriteFile(source, Scrambled("picture v3, LARGER", key_));
  // Both texts are 18 bytes long, so the size can't reveal this change.
  fs::last_write_time(source, fs::last_write_time(source) + std::chrono::seconds(10));
  EXPECT_EQ(EncryptMgr::DecryptAgentAssets(source.string()), first);
  EXPECT_EQ(ReadFile(expected), "picture v3, LARGER");

  // A copy cut short by an earlier failure is not kept.
  WriteFile(expected, ToBytes("pic"));
  // The source is unchanged, but the copy has 3 bytes instead of 18, so it must be written again.
  EXPECT_EQ(EncryptMgr::DecryptAgentAssets(source.string()), first);
  EXPECT_EQ(ReadFile(expected), "picture v3, LARGER");

  // DecryptAssetBundle shares the rule.
  const fs::path bundle = packaged_ / "a.bundle";
  WriteFile(bundle, Scrambled("bundle bytes", key_));
  const fs::path bundleCopy = persistent_ / "bundles" / "a.bundle";
  ASSERT_TRUE(EncryptMgr::DecryptAssetBundle(bundle.string(), bundleCopy.string()));
  EXPECT_EQ(ReadFile(bundleCopy), "bundle bytes");
  const ino_t bundleWritten = Inode(bundleCopy);
  EXPECT_TRUE(EncryptMgr::DecryptAssetBundle(bundle.string(), bundleCopy.string()));
  EXPECT_EQ(Inode(bundleCopy), bundleWritten);
  // A missing source fails even though a good copy from the calls above is still at the target.
  EXPECT_FALSE(EncryptMgr::DecryptAssetBundle((packaged_ / "none").string(), bundleCopy.string()));
}

TEST_F(ScrambleFiles, FailedWriteLeavesNoCopy) {
  ASSERT_TRUE(EncryptMgr::InitEncryptKey("1,2,3"));
  const fs::path source = packaged_ / "dir" / "x.txt";
  WriteFile(source, Scrambled("content", key_));
  // A file where the copy's folder must go makes the write fail.
  WriteFile(persistent_ / "AgentAssets", ToBytes("in the way"));
  {
    Runtime::LogCapture log;
    EXPECT_EQ(EncryptMgr::DecryptAgentAssets(source.string()), std::nullopt);
    EXPECT_FALSE(log.Texts(Runtime::LogType::Error).empty());
  }
  // Once the obstacle is gone the same call succeeds, so a failure must not be remembered.
  fs::remove(persistent_ / "AgentAssets");
  const auto copy = EncryptMgr::DecryptAgentAssets(source.string());
  ASSERT_TRUE(copy);
  EXPECT_EQ(ReadFile(*copy), "content");
}

TEST_F(ScrambleFiles, TargetsStayInsideThePersistentFolder) {
  ASSERT_TRUE(EncryptMgr::InitEncryptKey("1,2,3"));
  const fs::path outside = root_ / "outside" / "secret.txt";
  WriteFile(outside, Scrambled("secret", key_));

  // A source outside the packaged folder, also when reached through "..".
  EXPECT_EQ(EncryptMgr::DecryptAgentAssets(outside.string()), "");
  // This path begins with the packaged folder's text, so ".." has to be resolved before the
  // comparison.
  EXPECT_EQ(EncryptMgr::DecryptAgentAssets((packaged_ / ".." / "outside" / "secret.txt").string()), "");
  const fs::path sibling = root_ / "packaged_other" / "x.txt";  // shares the root's text as a prefix
  WriteFile(sibling, Scrambled("x", key_));
  // The comparison must go by whole path components: "packaged_other" is not inside "packaged".
  EXPECT_EQ(EncryptMgr::DecryptAgentAssets(sibling.string()), "");

  // A packaged name the confinement refuses.
  const fs::path odd = packaged_ / "a\\..\\b.txt";
  WriteFile(odd, Scrambled("odd", key_));
  Runtime::LogCapture log;
  // On POSIX a backslash is an ordinary character, so this is a single file directly in the
  // packaged folder. It passes the source check but is refused as a target name, hence nullopt and
  // an error instead of "".
  EXPECT_EQ(EncryptMgr::DecryptAgentAssets(odd.string()), std::nullopt);

  // Bundle targets outside the persistent folder are refused.
  const fs::path bundle = packaged_ / "a.bundle";
  WriteFile(bundle, Scrambled("bundle", key_));
  EXPECT_FALSE(EncryptMgr::DecryptAssetBundle(bundle.string(), (root_ / "elsewhere.bundle").string()));
  EXPECT_FALSE(
      EncryptMgr::DecryptAssetBundle(bundle.string(), (persistent_ / ".." / "escape.bundle").string()));
  EXPECT_FALSE(EncryptMgr::DecryptAssetBundle(bundle.string(), "relative.bundle"));
  // One error for the odd name and one for each of the three bundle targets. The outside sources
  // were tried before the capture began, so they don't count here.
  EXPECT_EQ(log.Texts(Runtime::LogType::Error).size(), 4u);
  EXPECT_FALSE(fs::exists(root_ / "elsewhere.bundle"));
  EXPECT_FALSE(fs::exists(root_ / "escape.bundle"));
  // Looks in the working directory, where a relative target would have landed.
  EXPECT_FALSE(fs::exists("relative.bundle"));
  EXPECT_FALSE(fs::exists(persistent_ / "AgentAssets"));
}

}  // namespace
