// The container: round trip, and damaged bytes that must fail to open with
// one error line and no crash.
#include "runtime/assets/bundle_file.h"

#include <cstring>

#include "assets_test_support.h"
#include "runtime/assets/text_asset.h"

namespace AssetsTest {
namespace {

BundleFile::Contents SmallContents() {
  BundleFile::Contents c;
  c.bundleName = "small";
  c.entries.push_back({"a.txt", "TextAsset", "", {'h', 'i'}});
  c.entries.push_back({"dir/b.shader", "Shader", R"({"renderQueue":3000})", {}});
  return c;
}

// Checked writes: on a copied vector the optimiser cannot see the size, and
// gcc 12 takes an unchecked one for a write past an empty buffer.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutU64(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(BundleFileTest, RoundTripKeepsNamesTagsAndPayloads) {
  std::vector<std::uint8_t> bytes = BundleFile::Encode(SmallContents());
  std::string error;
  auto view = BundleFile::Decode(bytes, error);
  ASSERT_TRUE(view) << error;
  EXPECT_EQ(view->bundleName, "small");
  ASSERT_EQ(view->entries.size(), 2u);
  EXPECT_EQ(view->entries[0].name, "a.txt");
  EXPECT_EQ(view->entries[0].tag, "TextAsset");
  EXPECT_EQ(std::string(view->entries[0].data.begin(), view->entries[0].data.end()), "hi");
  EXPECT_EQ(view->entries[1].meta, R"({"renderQueue":3000})");
  EXPECT_EQ(
      BundleFile::Crc32(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("123456789"), 9)),
      0xCBF43926u);
}

// Bit by bit, as the format defines it.
std::uint32_t ReferenceCrc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

TEST(BundleFileTest, LargeInputsSummedInPartsGiveTheSameChecksum) {
  std::vector<std::uint8_t> bytes(17 * 1024 * 1024 + 5);
  std::uint32_t state = 12345;
  for (auto& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(state >> 16);
  }
  // Odd lengths and an odd start, around the size where parts begin.
  for (std::size_t length :
       {std::size_t{8 * 1024 * 1024 - 1}, std::size_t{8 * 1024 * 1024 + 3}, bytes.size() - 1}) {
    const auto span = std::span<const std::uint8_t>(bytes).subspan(1, length);
    EXPECT_EQ(BundleFile::Crc32(span), ReferenceCrc32(span)) << length;
  }
}

// Offsets of the table fields in SmallContents' encoding.
constexpr std::size_t kBody = BundleFile::kHeaderSize;
constexpr std::size_t kNameLength = kBody;                     // u32
constexpr std::size_t kCount = kBody + 4 + 5;                  // u32 after "small"
constexpr std::size_t kEntry0 = kCount + 4;                    // u32 name length
constexpr std::size_t kMetaLength0 = kEntry0 + 4 + 5 + 4 + 9;  // after "a.txt" and "TextAsset"
constexpr std::size_t kDataLength0 = kMetaLength0 + 8;

struct DamageCase {
  const char* label;
  std::function<void(std::vector<std::uint8_t>&)> damage;
  const char* reason;
  friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.label; }
};

class DamagedBundleTest : public AssetsFixture, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedBundleTest, FailsToOpenWithOneErrorLine) {
  std::vector<std::uint8_t> bytes = BundleFile::Encode(SmallContents());
  GetParam().damage(bytes);
  int bundlesBefore = LiveObjects<AssetBundle>();
  EXPECT_EQ(AssetBundle::LoadFromMemory(bytes), nullptr);
  EXPECT_EQ(LiveObjects<AssetBundle>(), bundlesBefore);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].type, LogType::Error);
  EXPECT_EQ(log.Lines()[0].text,
            std::string("AssetBundle: the bytes given is not a valid bundle (") + GetParam().reason + ")");
}

// Table damage is made behind a fixed checksum, so that the table checks run.
void WithFixedChecksum(std::vector<std::uint8_t>& b) {
  BundleFile::FixChecksum(b);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedBundleTest,
    ::testing::Values(
        DamageCase{"empty", [](auto& b) { b.clear(); }, "truncated header"},
        DamageCase{"wrong_magic", [](auto& b) { b[0] = 'X'; }, "bad magic"},
        DamageCase{"other_format",
                   [](auto& b) {
                     b.assign({'P', 'K', 3, 4, 0, 0, 0, 0, 0});
                   },
                   "bad magic"},
        DamageCase{"future_version", [](auto& b) { PutU32(b, 8, 2); }, "unsupported version 2"},
        DamageCase{"flipped_checksum", [](auto& b) { b[13] ^= 0x40; }, "checksum mismatch"},
        DamageCase{"flipped_body_byte", [](auto& b) { b[b.size() / 2] ^= 1; }, "checksum mismatch"},
        DamageCase{"flipped_last_byte", [](auto& b) { b.back() ^= 0x80; }, "checksum mismatch"},
        DamageCase{"truncated_in_header", [](auto& b) { b.resize(20); }, "truncated header"},
        DamageCase{"truncated_after_header", [](auto& b) { b.resize(kBody); }, "truncated body"},
        DamageCase{"truncated_by_one", [](auto& b) { b.pop_back(); }, "truncated body"},
        DamageCase{"trailing_byte", [](auto& b) { b.push_back(0); }, "trailing bytes after body"},
        DamageCase{"huge_body_length", [](auto& b) { PutU64(b, 16, ~std::uint64_t{0}); }, "truncated body"},
        DamageCase{"huge_name_length",
                   [](auto& b) {
                     PutU32(b, kNameLength, 0xFFFFFFFFu);
                     WithFixedChecksum(b);
                   },
                   "truncated table"},
        DamageCase{"huge_asset_count",
                   [](auto& b) {
                     PutU32(b, kCount, 0xFFFFFFFFu);
                     WithFixedChecksum(b);
                   },
                   "asset count larger than the table"},
        DamageCase{"huge_meta_length",
                   [](auto& b) {
                     PutU64(b, kMetaLength0, std::uint64_t{1} << 63);
                     WithFixedChecksum(b);
                   },
                   "truncated table"},
        DamageCase{"huge_data_length",
                   [](auto& b) {
                     PutU64(b, kDataLength0, ~std::uint64_t{0});
                     WithFixedChecksum(b);
                   },
                   "truncated table"},
        DamageCase{"upper_case_name",
                   [](auto& b) {
                     b[kEntry0 + 4] = 'A';
                     WithFixedChecksum(b);
                   },
                   "asset name not in lower case"},
        DamageCase{"dot_dot_name",
                   [](auto& b) {
                     std::memcpy(&b[kEntry0 + 4], "../ab", 5);
                     WithFixedChecksum(b);
                   },
                   "bad asset name"},
        DamageCase{"duplicate_name",
                   [](auto& b) {
                     BundleFile::Contents c = SmallContents();
                     c.entries[1].name = c.entries[0].name;
                     b = BundleFile::Encode(c);
                   },
                   "duplicate asset name"},
        DamageCase{"empty_bundle_name",
                   [](auto& b) {
                     BundleFile::Contents c = SmallContents();
                     c.bundleName.clear();
                     b = BundleFile::Encode(c);
                   },
                   "bad bundle name"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.label); });

// Bytes whose digest the caller already checked open without their checksum
// being summed again; every other check still refuses them.
TEST_F(AssetsFixture, VerifiedBytesSkipOnlyTheChecksum) {
  const std::vector<std::uint8_t> good = BundleFile::Encode(SmallContents());
  const auto text = [](const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); };

  std::vector<std::uint8_t> wrongChecksum = good;
  wrongChecksum[13] ^= 0x40;
  EXPECT_EQ(AssetBundle::LoadFromMemory(wrongChecksum), nullptr);
  AssetBundle* opened = AssetBundle::LoadFromVerifiedBytes(text(wrongChecksum));
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->name(), "small");
  auto* asset = opened->LoadAsset<TextAsset>("a.txt");
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(asset->text(), "hi");
  // Still one bundle of a name at a time.
  EXPECT_EQ(AssetBundle::LoadFromVerifiedBytes(text(good)), nullptr);
  opened->Unload(true);

  std::vector<std::uint8_t> hugeCount = good;  // checksum left wrong: the table check answers
  PutU32(hugeCount, kCount, 0xFFFFFFFFu);
  std::vector<std::uint8_t> cut = good;
  cut.pop_back();
  EXPECT_EQ(AssetBundle::LoadFromVerifiedBytes(text(hugeCount)), nullptr);
  EXPECT_EQ(AssetBundle::LoadFromVerifiedBytes(text(cut)), nullptr);
  EXPECT_EQ(AssetBundle::LoadFromVerifiedBytes(""), nullptr);
  EXPECT_EQ(log.Texts(LogType::Error),
            (std::vector<std::string>{
                "AssetBundle: the bytes given is not a valid bundle (checksum mismatch)",
                "AssetBundle: the bytes given cannot be opened because the bundle 'small' is already open",
                "AssetBundle: the bytes given is not a valid bundle (asset count larger than the table)",
                "AssetBundle: the bytes given is not a valid bundle (truncated body)",
                "AssetBundle: the bytes given is not a valid bundle (truncated header)"}));
}

TEST_F(AssetsFixture, EveryTruncationOfARealBundleFailsCleanly) {
  std::vector<std::uint8_t> bytes = ReadBytes(BundlePath("prefabs/hero"));
  ASSERT_GT(bytes.size(), BundleFile::kHeaderSize);
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    ASSERT_EQ(AssetBundle::LoadFromMemory(cut), nullptr) << n;
  }
  EXPECT_EQ(log.Lines().size(), bytes.size());
  AssetBundle* whole = AssetBundle::LoadFromMemory(bytes);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->name(), "prefabs/hero");
}

TEST_F(AssetsFixture, EveryFlippedByteOfARealBundleFailsCleanly) {
  std::vector<std::uint8_t> bytes = ReadBytes(BundlePath("ui/icons"));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::vector<std::uint8_t> damaged = bytes;
    damaged[i] ^= 0x01;
    ASSERT_EQ(AssetBundle::LoadFromMemory(damaged), nullptr) << i;
  }
  EXPECT_EQ(log.Lines().size(), bytes.size());
}

TEST_F(AssetsFixture, MissingFileIsAnErrorLineNotACrash) {
  EXPECT_EQ(AssetBundle::LoadFromFile(ServerDir() / "no_such_bundle.ab"), nullptr);
  EXPECT_EQ(log.Texts(LogType::Error),
            std::vector<std::string>{"AssetBundle: cannot read the file '" +
                                     (ServerDir() / "no_such_bundle.ab").string() + "'"});
}

}  // namespace
}  // namespace AssetsTest
