/*
 * Feeds texts to ParseLuaBundleList and checks how it sorts, skips or refuses their lines. The
 * first line holds name fragments separated by blanks; the following lines hold a bundle name, an
 * md5, a size and an asset count. Accepted lines go into "all" in file order and also into one
 * place of their own: the login or releasable entry, or the game batch. A bad line costs only
 * itself and an error line in the log, but a list without a login bundle is refused as a whole.
 */
#include "host/lua_bundle_list.h"

#include <gtest/gtest.h>

#include "runtime/log.h"

namespace HostTest {
namespace {

using Runtime::LogType;
using SrpEngine::WebGL::LuaBundleLine;
using SrpEngine::WebGL::LuaBundleList;
using SrpEngine::WebGL::ParseLuaBundleList;

const std::string kMd5A = "0123456789abcdef0123456789abcdef";
// Upper case on purpose, next to the lower-case digest above: both are accepted and kept as
// written.
const std::string kMd5B = "FEDCBA9876543210FEDCBA9876543210";
// A valid list needs this line, so the other texts are built around it.
const std::string kLogin = "lua/login_ab " + kMd5A + " 512 2";

std::vector<std::string> Names(const std::vector<LuaBundleLine>& lines) {
  std::vector<std::string> names;
  for (const LuaBundleLine& line : lines) names.push_back(line.abName);
  return names;
}

// The error text starts out non-empty, so the later check proves that a successful parse clears
// it. On failure an empty list is returned and the caller can go on to report its own checks.
LuaBundleList ParseOk(const std::string& text) {
  std::string error = "stale";
  std::optional<LuaBundleList> list = ParseLuaBundleList(text, error);
  EXPECT_TRUE(list.has_value()) << error;
  EXPECT_EQ(error, "");
  return list.value_or(LuaBundleList{});
}

// "_ios" occurs in lua/ui_ios_ab, which makes that line a suffix bundle in the game batch. The
// login line does not contain it and keeps its separate place, yet both appear in "all".
TEST(LuaBundleListTest, SuffixBundleExample) {
  const LuaBundleList list = ParseOk("_ios\n" + kLogin + "\nlua/ui_ios_ab " + kMd5B + " 100 3\n");
  EXPECT_EQ(list.suffixBundleNames, std::vector<std::string>{"_ios"});
  ASSERT_EQ(list.gameBatch.size(), 1u);
  const LuaBundleLine& ui = list.gameBatch[0];
  EXPECT_EQ(ui.abName, "lua/ui_ios_ab");
  EXPECT_EQ(ui.md5, kMd5B);
  EXPECT_EQ(ui.size, 100);
  EXPECT_EQ(ui.assetCount, 3);
  EXPECT_TRUE(ui.suffix);
  ASSERT_TRUE(list.login);
  EXPECT_FALSE(list.login->suffix);
  EXPECT_EQ(list.login->size, 512);
  EXPECT_EQ(list.login->assetCount, 2);
  EXPECT_EQ(Names(list.all), (std::vector<std::string>{"lua/login_ab", "lua/ui_ios_ab"}));
}

TEST(LuaBundleListTest, ClassifiedByTheFirstTestThatHolds) {
  Runtime::LogCapture log;
  const std::string m = " " + kMd5A + " 1 1";
  // Mixes both line endings and leaves the last line without one. The doubled blank creates an
  // empty fifth field, so that line is dropped like the ones with too few or too many fields.
  const LuaBundleList list = ParseOk(
      "_sfx xinshou\r\n"
      "lua/game_ab" +
      m +
      "\r\n"
      "lua/releasablecfg_ab" +
      m +
      "\n"
      "lua/monster_cfg_ab" +
      m +
      "\n"
      "lua/xinshou_ab" +
      m + "\n"  // a suffix bundle first
      + kLogin +
      "\n"
      "misc/setting" +
      m +
      "\n"  // not a Lua bundle
      "lua/ui_sfx_ab" +
      m +
      "\n"
      "lua/three fields\n"
      "lua/five" +
      m +
      " x\n"
      "lua/double_blank  " +
      kMd5A +
      " 1 1\n"
      "\n"
      "lua/gamecfg_ab" +
      m);
  EXPECT_EQ(list.suffixBundleNames, (std::vector<std::string>{"_sfx", "xinshou"}));
  EXPECT_EQ(Names(list.gameBatch),
            (std::vector<std::string>{"lua/game_ab", "lua/monster_cfg_ab", "lua/xinshou_ab", "lua/ui_sfx_ab",
                                      "lua/gamecfg_ab"}));
  std::vector<bool> suffix;
  for (const LuaBundleLine& line : list.gameBatch) suffix.push_back(line.suffix);
  EXPECT_EQ(suffix, (std::vector<bool>{false, false, true, true, false}));
  ASSERT_TRUE(list.login && list.releasable);
  EXPECT_EQ(list.login->abName, "lua/login_ab");
  EXPECT_EQ(list.releasable->abName, "lua/releasablecfg_ab");
  // The fragment "xinshou" claims lua/xinshou_ab before its own name is tested, so the bundle
  // lands in the game batch and this entry stays empty.
  EXPECT_FALSE(list.xinshou);
  EXPECT_EQ(Names(list.all),
            (std::vector<std::string>{"lua/game_ab", "lua/releasablecfg_ab", "lua/monster_cfg_ab",
                                      "lua/xinshou_ab", "lua/login_ab", "lua/ui_sfx_ab", "lua/gamecfg_ab"}));
  // Lines of the wrong shape and other bundles are left out without a word.
  EXPECT_TRUE(log.Lines().empty());
}

TEST(LuaBundleListTest, BadLinesAreSkippedWithAnErrorLine) {
  struct Case {
    std::string line;
    std::string_view why;
  };
  // The sizes reach one past the 32-bit maximum of 2147483647. "1 " still makes four fields, the
  // last one empty, so it is reported rather than silently dropped.
  const Case cases[] = {
      {"lua/a_ab " + kMd5A + " 12x 1", "size or asset count"},
      {"lua/a_ab " + kMd5A + " -1 1", "size or asset count"},
      {"lua/a_ab " + kMd5A + " +1 1", "size or asset count"},
      {"lua/a_ab " + kMd5A + " 2147483648 1", "size or asset count"},
      {"lua/a_ab " + kMd5A + " 1 ", "size or asset count"},
      {"lua/a_ab " + kMd5A.substr(1) + " 1 1", "md5"},
      {"lua/a_ab " + kMd5A.substr(1) + "g 1 1", "md5"},
      {"lua/login_ab " + kMd5B + " 9 9", "listed before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Runtime::LogCapture log;
    // The bad line sits between two good ones, and the last must still be read. It also shows that
    // the largest size and a count of 0 are valid.
    const LuaBundleList list =
        ParseOk("_sfx\n" + kLogin + "\n" + c.line + "\nlua/b_ab " + kMd5A + " 2147483647 0");
    EXPECT_EQ(Names(list.all), (std::vector<std::string>{"lua/login_ab", "lua/b_ab"}));
    EXPECT_EQ(list.all.back().size, 2147483647);
    // The first line of a repeated name is the one kept.
    EXPECT_EQ(list.login->md5, kMd5A);
    EXPECT_EQ(list.login->size, 512);
    const std::vector<std::string> errors = log.Texts(LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("line 2"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.why), std::string::npos) << errors[0];
  }
}

TEST(LuaBundleListTest, ListWithoutLoginIsRefused) {
  const std::string others = "\nlua/game_ab " + kMd5A + " 1 1\nlua/xinshou_ab " + kMd5A + " 1 1";
  Runtime::LogCapture log;
  // In the last text the first line is empty, which gives one empty fragment and turns the login
  // bundle into a suffix bundle too.
  for (const std::string& text : {
           std::string(""),
           "_sfx" + others,
           // A broken login line does not count.
           "_sfx\nlua/login_ab " + kMd5A + " x 1" + others,
           // An empty fragment, here after the trailing blank, is in every
           // name: the login bundle becomes a suffix bundle of the game batch.
           "_sfx \n" + kLogin + others,
           "\n" + kLogin,
       }) {
    SCOPED_TRACE(text);
    std::string error;
    EXPECT_FALSE(ParseLuaBundleList(text, error).has_value());
    EXPECT_NE(error.find("lua/login_ab"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace HostTest
