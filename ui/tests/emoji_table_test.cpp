// The emoji table read from "emoji.txt" and the emoji material's load over a
// loopback update server.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "assets/tests/download_fixture.h"
#include "core/device/system_infos.h"
#include "runtime/assets/bundle_file.h"
#include "runtime/assets/resources.h"
#include "runtime/log.h"
#include "runtime/render/material.h"
#include "ui/emoji/emoji_text_util.h"
#include "ui/emoji/emoji_texts.h"

namespace {

using EmojiTextSpace::EmojiInfo;
using EmojiTextSpace::EmojiTexts;
using EmojiTextSpace::EmojiTextUtil;
using Runtime::LogType;
using SrpEngine::WebGL::WebGLBundleCache;
using SrpEngine::WebGL::WebGLLoadUtility;

constexpr const char* kHeader = "id\tname\tcount\tx\ty\tsize_x\tsize_y\tadvanced\n";

struct Row {
  std::string name;
  EmojiInfo info;
};

struct FileCase {
  const char* label;
  std::string text;
  std::vector<Row> rows;          // the whole table afterwards
  std::vector<int> skippedLines;  // lines reported, in order
};

// Collects the line numbers named in the table reader's error messages, in the order logged.
// std::stoi stops at the first character after the digits, so the rest of the message does not
// matter.
std::vector<int> SkippedLines(const Runtime::LogCapture& log) {
  std::vector<int> lines;
  for (const auto& line : log.Lines()) {
    static constexpr std::string_view kPrefix = "[EmojiTextUtil] emoji.txt line ";
    if (line.type != LogType::Error || !line.text.starts_with(kPrefix)) continue;
    lines.push_back(std::stoi(line.text.substr(kPrefix.size())));
  }
  return lines;
}

TEST(EmojiTableTest, FilesBuildTheirTables) {
  const std::string header = kHeader;
  // The braces follow the fields of EmojiInfo: x, y, width, height, count, flags. In the file the
  // count comes before x.
  const EmojiInfo smile{0.0f, 0.5f, 0.0625f, 0.0625f, 1, 1};
  // The first line is skipped unread, so a record there is lost without a report. Empty lines pass
  // silently, but one holding a space or a carriage return is reported. A number must fill its
  // field, apart from a carriage return at the line's end, and fit its type: 1e39 is beyond float
  // and 2147483648 is one beyond int. A long emoji needs 1 to 64 cells, a cell width above 0 and
  // at most 1, and room for a cell at its x: width 0.25 fits at 0.75 but not at 1.
  const std::vector<FileCase> cases = {
      {"empty", "", {}, {}},
      {"header only", "id\tname\tcount\tx\ty\tsize_x\tsize_y\tadvanced", {}, {}},
      {"header and line feed", header, {}, {}},
      {"data on line one", "1\tsmile\t1\t0\t0.5\t0.0625\t0.0625\t1\n", {}, {}},
      {"one record", header + "1\tsmile\t1\t0\t0.5\t0.0625\t0.0625\t1", {{"smile", smile}}, {}},
      {"blank lines", header + "\n\n1\tsmile\t1\t0\t0.5\t0.0625\t0.0625\t1\n\n", {{"smile", smile}}, {}},
      {"a space and a carriage return", header + " \n\r\n1\tsmile\t1\t0\t0.5\t0.0625\t0.0625\t1\n", {{"smile", smile}},
       {2, 3}},
      {"line ends with CR", header + "1\tsmile\t1\t0\t0.5\t0.0625\t0.0625\t1\r\n", {{"smile", smile}}, {}},
      {"extra fields", header + "1\tsmile\t1\t0\t0.5\t0.0625\t0.0625\t1\tnote\t\textra\n", {{"smile", smile}}, {}},
      {"empty field", header + "1\tsmile\t1\t0\t\t0.0625\t0.0625\t1\n", {}, {2}},
      {"seven fields", header + "1\tsmile\t1\t0\t0.5\t0.0625\t0.0625\n", {}, {2}},
      {"flags",
       header + "1\tn\t1\t0\t0\t0.1\t0.1\t1\n2\tb\t1\t0\t0\t0.1\t0.1\t2\n3\tl\t3\t0\t0\t0.1\t0.1\t4\n"
                "4\tk\t1\t0\t0\t0.1\t0.1\t8\n5\tall\t2\t0\t0\t0.1\t0.1\t15\n",
       {{"n", {0, 0, 0.1f, 0.1f, 1, 1}},
        {"b", {0, 0, 0.1f, 0.1f, 1, 2}},
        {"l", {0, 0, 0.1f, 0.1f, 3, 4}},
        {"k", {0, 0, 0.1f, 0.1f, 1, 8}},
        {"all", {0, 0, 0.1f, 0.1f, 2, 15}}},
       {}},
      {"a duplicate keeps the first",
       header + "1\tsmile\t1\t0\t0.5\t0.0625\t0.0625\t1\n2\tsmile\t1\t0.5\t0\t0.0625\t0.0625\t2\n"
                "3\tcry\t1\t0.125\t0\t0.0625\t0.0625\t1\n",
       {{"smile", smile}, {"cry", {0.125f, 0, 0.0625f, 0.0625f, 1, 1}}},
       {3}},
      {"names are case-sensitive",
       header + "1\tsmile\t1\t0\t0.5\t0.0625\t0.0625\t1\n2\tSmile\t1\t0\t0.5\t0.0625\t0.0625\t1\n",
       {{"smile", smile}, {"Smile", smile}},
       {}},
      {"a comma decimal", header + "1\tsmile\t1\t1,5\t0\t0.0625\t0.0625\t1\n", {}, {2}},
      {"signs and exponents", header + "1\tsmile\t+1\t-0\t5e-1\t0.0625\t6.25E-2\t+1\n", {{"smile", smile}}, {}},
      {"not a number", header + "1\tsmile\tone\t0\t0\t0.1\t0.1\t1\n", {}, {2}},
      {"a trailing letter", header + "1\tsmile\t1\t0\t0\t0.1\t0.1\t1x\n", {}, {2}},
      {"non-finite", header + "1\ta\t1\tnan\t0\t0.1\t0.1\t1\n2\tb\t1\t0\tinf\t0.1\t0.1\t1\n3\tc\t1\t0\t0\t1e39\t0.1\t1\n",
       {}, {2, 3, 4}},
      {"an integer out of range", header + "1\ta\t2147483648\t0\t0\t0.1\t0.1\t1\n", {}, {2}},
      // Refused because they would hang or flood the line breaking and the mesh.
      {"a long emoji of no cells", header + "1\ta\t0\t0\t0\t0.1\t0.1\t4\n2\tb\t-3\t0\t0\t0.1\t0.1\t4\n", {}, {2, 3}},
      {"a long emoji of too many cells", header + "1\ta\t65\t0\t0\t0.1\t0.1\t4\n2\tb\t64\t0\t0\t0.1\t0.1\t4\n",
       {{"b", {0, 0, 0.1f, 0.1f, 64, 4}}}, {2}},
      {"a long emoji's cell width",
       header + "1\ta\t2\t0\t0\t0\t0.1\t4\n2\tb\t2\t0\t0\t-0.1\t0.1\t4\n3\tc\t2\t0\t0\t1.5\t0.1\t4\n"
                "4\td\t2\t0\t0\t1\t1\t4\n",
       {{"d", {0, 0, 1, 1, 2, 4}}},
       {2, 3, 4}},
      {"a long emoji past its row",
       header + "1\ta\t2\t1\t0\t0.25\t0.25\t4\n2\tb\t2\t0.75\t0\t0.25\t0.25\t4\n",
       {{"b", {0.75f, 0, 0.25f, 0.25f, 2, 4}}},
       {2}},
      {"a normal emoji is not held to the long rules", header + "1\ta\t0\t3\t0\t2\t2\t1\n",
       {{"a", {3, 0, 2, 2, 0, 1}}}, {}},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh capture for each case, so line numbers from an earlier file cannot mix in.
    Runtime::LogCapture log;
    EmojiTextUtil::BuildEmojiLookUp(c.text);
    const EmojiTextUtil::EmojiLookup* table = EmojiTextUtil::emojiLookup();
    ASSERT_NE(table, nullptr);
    // The size together with a find for each row makes the comparison exact: an extra entry fails
    // the count.
    EXPECT_EQ(table->size(), c.rows.size());
    for (const Row& row : c.rows) {
      auto it = table->find(row.name);
      ASSERT_NE(it, table->end()) << row.name;
      EXPECT_EQ(it->second, row.info) << row.name;
    }
    EXPECT_EQ(SkippedLines(log), c.skippedLines);
  }
  EmojiTextUtil::ResetEmojiLookUp();
}

TEST(EmojiTableTest, ARebuildReplacesTheTableAndItsSizeIsBounded) {
  EmojiTextUtil::ResetEmojiLookUp();
  EXPECT_EQ(EmojiTextUtil::emojiLookup(), nullptr);
  const std::string header = kHeader;
  EmojiTextUtil::BuildEmojiLookUp(header + "1\told\t1\t0\t0\t0.1\t0.1\t1\n");
  EmojiTextUtil::BuildEmojiLookUp(header + "1\tnew\t1\t0\t0\t0.1\t0.1\t1\n");
  ASSERT_EQ(EmojiTextUtil::emojiLookup()->size(), 1u);
  EXPECT_TRUE(EmojiTextUtil::emojiLookup()->contains("new"));

  const std::size_t bound = EmojiTextUtil::maxEmojiCount;
  EmojiTextUtil::maxEmojiCount = 2;
  Runtime::LogCapture log;
  EmojiTextUtil::BuildEmojiLookUp(header + "1\ta\t1\t0\t0\t0.1\t0.1\t1\n2\tb\t1\t0\t0\t0.1\t0.1\t1\n"
                                           "3\tc\t1\t0\t0\t0.1\t0.1\t1\n");
  EmojiTextUtil::maxEmojiCount = bound;
  EXPECT_EQ(EmojiTextUtil::emojiLookup()->size(), 2u);
  EXPECT_EQ(SkippedLines(log), std::vector<int>{4});
  EmojiTextUtil::ResetEmojiLookUp();
}

// The material's load through the download scheduler and the bundle cache.
class EmojiLoadTest : public AssetsTest::DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    wasAssetBundle = SrpEngine::SystemInfos::s_isAssetBundle;
    SrpEngine::SystemInfos::s_isAssetBundle = true;
    // Clears load state left by an earlier test; with a material already loaded, TryLoadEmoji
    // would do nothing.
    EmojiTexts::OnGameStop();
    Runtime::BundleFile::Contents contents;
    contents.bundleName = std::string(EmojiTexts::kBundleName);
    Runtime::BundleFile::Entry material;
    material.name = "uiemoji.mat";
    material.tag = "Material";
    material.meta = "{}";
    contents.entries.push_back(material);
    const auto bytes = Runtime::BundleFile::Encode(contents);
    emoji.name = contents.bundleName;
    emoji.bytes.assign(bytes.begin(), bytes.end());
    // Name, digest and size must describe these exact bytes, because the path on the servers and
    // the manifest line are both built from them.
    emoji.md5 = AssetsTest::Md5Hex(emoji.bytes);
    emoji.path = "/" + emoji.name + "_" + emoji.md5 + ".ab";
    primary.SetContent(emoji.path, emoji.bytes);
    backup.SetContent(emoji.path, emoji.bytes);
    manifestLines.push_back(emoji.name + " " + emoji.md5 + " " + std::to_string(emoji.bytes.size()) + " 1");
    // Parsed only now, so that the manifest includes the line just added.
    ParseManifest();
  }
  void TearDown() override {
    EmojiTexts::OnGameStop();
    SrpEngine::SystemInfos::s_isAssetBundle = wasAssetBundle;
    DownloadTest::TearDown();
  }
  // Summed over both servers, so a request counts wherever it was sent.
  int Hits() const { return primary.Hits(emoji.path) + backup.Hits(emoji.path); }
  // True after a failure as well as after a success, so the tests check the state afterwards.
  bool Settled() const { return EmojiTexts::loadState() != EmojiTexts::LoadState::Loading; }

  AssetsTest::TestBundle emoji;
  bool wasAssetBundle = false;
};

TEST_F(EmojiLoadTest, OneLoadKeepsTheMaterialAndReleasesTheBundle) {
  EmojiTexts::TryLoadEmoji();
  // Comes while the first load is still under way and must not start another; the single hit below
  // shows that.
  EmojiTexts::TryLoadEmoji();
  EXPECT_EQ(EmojiTexts::loadState(), EmojiTexts::LoadState::Loading);
  ASSERT_TRUE(StepUntil([&] { return Settled(); }));
  EXPECT_EQ(Hits(), 1);
  ASSERT_EQ(EmojiTexts::loadState(), EmojiTexts::LoadState::Loaded);
  Runtime::Material* mat = EmojiTexts::TryGetEmojiMat();
  ASSERT_NE(mat, nullptr);
  // Reads null once the material is destroyed, which a raw pointer could not show.
  Runtime::Ref<Runtime::Material> watch(mat);
  // The bundle goes at the bundle cache's next pass; the material stays,
  // also through the engine's sweep of unused assets.
  ASSERT_TRUE(StepUntil([&] { return Runtime::AssetBundle::FindOpen(emoji.name) == nullptr; }));
  EXPECT_FALSE(WebGLBundleCache::IsExistsBundle(emoji.name));
  Runtime::Resources::UnloadUnusedAssets();
  EXPECT_EQ(watch.Get(), mat);

  // Loaded: nothing more loads until the game stops.
  EmojiTexts::TryLoadEmoji();
  // Gives a load started by mistake some frames in which to reach the server.
  for (int i = 0; i < 5; ++i) engine.RunFrame();
  EXPECT_EQ(Hits(), 1);
  EXPECT_EQ(EmojiTexts::TryGetEmojiMat(), mat);

  EmojiTexts::OnGameStop();
  EXPECT_EQ(EmojiTexts::loadState(), EmojiTexts::LoadState::None);
  EXPECT_EQ(EmojiTexts::TryGetEmojiMat(), nullptr);
  EXPECT_EQ(watch.Get(), nullptr);  // unloaded from memory
  // Stopping the game put the state back to None, so the same call loads again.
  EmojiTexts::TryLoadEmoji();
  ASSERT_TRUE(StepUntil([&] { return Settled(); }));
  EXPECT_EQ(EmojiTexts::loadState(), EmojiTexts::LoadState::Loaded);
  EXPECT_NE(EmojiTexts::TryGetEmojiMat(), nullptr);
}

TEST_F(EmojiLoadTest, AFailureLogsAndARetryLoads) {
  WebGLLoadUtility::SetMaxRetryCount(0);
  primary.SetBehaviour(emoji.path, TestSupport::HttpBehaviour::Status(404));
  EmojiTexts::TryLoadEmoji();
  ASSERT_TRUE(StepUntil([&] { return Settled(); }));
  // A failure goes back to None and not to a state of its own, which is what lets the next call
  // try again.
  EXPECT_EQ(EmojiTexts::loadState(), EmojiTexts::LoadState::None);
  EXPECT_EQ(EmojiTexts::TryGetEmojiMat(), nullptr);
  EXPECT_EQ(log.CountContaining(LogType::Error, "[EmojiTexts] TryLoadEmoj 失败: uis/emoji"), 1);
  EmojiTexts::TryLoadEmoji();
  ASSERT_TRUE(StepUntil([&] { return Settled(); }));
  EXPECT_EQ(EmojiTexts::loadState(), EmojiTexts::LoadState::Loaded);
  EXPECT_NE(EmojiTexts::TryGetEmojiMat(), nullptr);
  // The failed and the successful attempt together made two requests.
  EXPECT_EQ(Hits(), 2);
}

TEST_F(EmojiLoadTest, NothingLoadsWithoutBundles) {
  SrpEngine::SystemInfos::s_isAssetBundle = false;
  EmojiTexts::TryLoadEmoji();
  // Neither entry point may start a load while bundles are off, so the state stays None.
  EmojiTexts::TryLoadEmojiEditor();
  for (int i = 0; i < 3; ++i) engine.RunFrame();
  EXPECT_EQ(EmojiTexts::loadState(), EmojiTexts::LoadState::None);
  EXPECT_EQ(Hits(), 0);
}

TEST_F(EmojiLoadTest, TheSettingsBundleBuildsTheTable) {
  EmojiTextUtil::ResetEmojiLookUp();
  Runtime::BundleFile::Contents contents;
  contents.bundleName = "misc/setting";
  Runtime::BundleFile::Entry table;
  table.name = "emoji.txt";
  table.tag = "TextAsset";
  const std::string text = std::string(kHeader) + "1\tsmile\t1\t0\t0\t0.0625\t0.0625\t1\n";
  table.data.assign(text.begin(), text.end());
  contents.entries.push_back(table);
  const auto bytes = Runtime::BundleFile::Encode(contents);
  Runtime::AssetBundle* settings = Runtime::AssetBundle::LoadFromMemory(bytes);
  ASSERT_NE(settings, nullptr);
  EmojiTexts::LoadAndBuildEmojiSetting(settings);
  ASSERT_NE(EmojiTextUtil::emojiLookup(), nullptr);
  EXPECT_TRUE(EmojiTextUtil::emojiLookup()->contains("smile"));
  // Unloads the bundle together with its assets. The size check at the end still finds the one
  // row, so the table does not depend on the bundle's text.
  settings->Unload(true);

  // A bundle without the table, or none, leaves the table as it is.
  EmojiTexts::LoadAndBuildEmojiSetting(nullptr);
  // A null bundle is reported with this message and builds nothing; building from an empty text
  // would have replaced the row with an empty table.
  EXPECT_EQ(log.CountContaining(LogType::Error, "holds no emoji.txt"), 1);
  EXPECT_EQ(EmojiTextUtil::emojiLookup()->size(), 1u);
  EmojiTextUtil::ResetEmojiLookUp();
}

}  // namespace
