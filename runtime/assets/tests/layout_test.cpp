// The texts and file layout bundle-pack writes for the update server and the
// packaged files, read back as the loaders read them.
#include <openssl/evp.h>

#include <set>

#include "assets_test_support.h"

namespace AssetsTest {
namespace {

std::string Md5Hex(const std::vector<std::uint8_t>& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

using LayoutTest = AssetsFixture;

TEST_F(LayoutTest, ManifestLinesGiveNameMd5SizeCountAndDependencies) {
  std::string text = ReadText(ServerDir() / "AssetBundle.txt_1.0.0.txt");
  ASSERT_FALSE(text.empty());
  ASSERT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\r'), std::string::npos);
  std::vector<std::string> lines = Split(text.substr(0, text.size() - 1), '\n');
  std::vector<std::string> names;
  std::map<std::string, std::vector<std::string>> dependencies;
  for (const std::string& line : lines) {
    std::vector<std::string> f = Split(line, ' ');
    ASSERT_GE(f.size(), 4u) << line;
    for (const std::string& field : f) ASSERT_FALSE(field.empty()) << line;
    names.push_back(f[0]);
    std::filesystem::path file = ServerDir() / (f[0] + "_" + f[1] + ".ab");
    std::vector<std::uint8_t> bytes = ReadBytes(file);
    EXPECT_EQ(Md5Hex(bytes), f[1]) << line;
    EXPECT_EQ(std::to_string(bytes.size()), f[2]) << line;
    AssetBundle* bundle = AssetBundle::LoadFromFile(file);
    ASSERT_NE(bundle, nullptr) << line;
    EXPECT_EQ(bundle->name(), f[0]);
    EXPECT_EQ(std::to_string(bundle->GetAllAssetNames().size()), f[3]) << line;
    bundle->Unload(true);
    dependencies[f[0]].assign(f.begin() + 4, f.end());
  }
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // Lua bundles have their own list.
  EXPECT_EQ(std::count(names.begin(), names.end(), "lua/login_ab"), 0);
  EXPECT_EQ(names.size(), 11u);
  // Named dependencies and the bundles that references point into, sorted.
  EXPECT_EQ(dependencies["prefabs/hero"], (std::vector<std::string>{"anim", "materials/common"}));
  EXPECT_EQ(dependencies["materials/common"], (std::vector<std::string>{"shaders", "textures/common"}));
  EXPECT_EQ(dependencies["misc/setting"], std::vector<std::string>{"ui/icons"});
  EXPECT_TRUE(dependencies["shaders"].empty());
}

TEST_F(LayoutTest, LuaListHasTheSuffixLineThenFourFieldsPerBundle) {
  std::string text = ReadText(ServerDir() / "LuaAssetBundle/lua_md5_list.txt_2.0.0");
  std::vector<std::string> lines = Split(text, '\n');
  ASSERT_EQ(lines.size(), 4u);  // suffixes, two bundles, and the empty piece after the last line feed
  EXPECT_EQ(lines[0], "_sfx");
  EXPECT_EQ(lines[3], "");
  for (int i = 1; i <= 2; ++i) {
    std::vector<std::string> f = Split(lines[static_cast<std::size_t>(i)], ' ');
    ASSERT_EQ(f.size(), 4u);
    std::filesystem::path file = ServerDir() / "LuaAssetBundle" / (f[0] + "_" + f[1] + ".ab");
    std::vector<std::uint8_t> bytes = ReadBytes(file);
    EXPECT_EQ(Md5Hex(bytes), f[1]);
    EXPECT_EQ(std::to_string(bytes.size()), f[2]);
  }
  EXPECT_TRUE(lines[1].starts_with("lua/game_sfx_ab "));
  EXPECT_TRUE(lines[2].starts_with("lua/login_ab "));
  EXPECT_TRUE(lines[2].ends_with(" 2"));
  EXPECT_EQ(ReadText(ServerDir() / "version.txt"), "1.0.0_2.0.0");
}

TEST_F(LayoutTest, PackagedFilesAreListedAndCopied) {
  std::string text = ReadText(PackagedDir() / "file_list.txt");
  std::vector<std::string> lines = Split(text, '\n');
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(
      lines[0],
      "AssetBundle/" + std::filesystem::relative(BundlePath("lua/login_ab"), ServerDir()).generic_string());
  EXPECT_EQ(
      lines[1],
      "AssetBundle/" + std::filesystem::relative(BundlePath("misc/setting"), ServerDir()).generic_string());
  EXPECT_TRUE(lines[0].starts_with("AssetBundle/LuaAssetBundle/lua/login_ab_"));
  for (int i = 0; i < 2; ++i) {
    std::vector<std::uint8_t> packaged = ReadBytes(PackagedDir() / lines[static_cast<std::size_t>(i)]);
    ASSERT_FALSE(packaged.empty());
    EXPECT_EQ(packaged, ReadBytes(ServerDir() / lines[static_cast<std::size_t>(i)].substr(12)));
  }
}

}  // namespace
}  // namespace AssetsTest
