// Shader and text warm-up on bundles made in memory, with the real-time
// clock moved by the engine's own work so that slices can be measured.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "assets/asset_settings_types.h"
#include "assets/shader_warmup.h"
#include "assets/tests/bundle_fixture.h"
#include "assets/text_warmup.h"
#include "core/srp_time.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/assets/bundle_file.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/ui/text_generator.h"

namespace AssetsTest {
namespace {

using nlohmann::json;
using Runtime::ShaderVariantCollection;
using Runtime::VertexAttribute;
using Runtime::VertexAttributeFormat;
using SrpEngine::WebGL::ShaderGroup;
using SrpEngine::WebGL::ShaderWarmup;
using SrpEngine::WebGL::TextWarmup;

// The metadata travels as JSON text, and the fourth member stays empty.
Runtime::BundleFile::Entry Entry(std::string name, std::string tag, const json& meta) {
  return {std::move(name), std::move(tag), meta.dump(), {}};
}

// Sends the contents through the encoder and the in-memory loader, so tests read assets out of an
// encoded bundle. Callers don't unload the result, as TearDown unloads all bundles. A bundle can
// be found again by its bundleName through FindOpen.
Runtime::AssetBundle* Open(Runtime::BundleFile::Contents contents) {
  const auto bytes = Runtime::BundleFile::Encode(contents);
  return Runtime::AssetBundle::LoadFromMemory(bytes);
}

// The warm-up classes, observers, default font and open bundles are static and outlive a test, so
// the fixture has to put them back by hand.
class WarmupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The setting types are registered before a test opens a bundle holding such records.
    SrpEngine::WebGL::RegisterAssetSettingsTypes();
    TickModuleFrames(engine);
    engine.Start();
    engine.RunFrame();
  }
  void TearDown() override {
    ShaderWarmup::Clear();
    TextWarmup::Clear();
    ShaderVariantCollection::SetWarmUpObserver({});
    // The text fixture's observer captures its this pointer, so it must be gone before the fixture
    // is destroyed.
    Runtime::TextGenerator::SetLayoutObserver({});
    Runtime::TextGenerator::ClearRecords();
    Runtime::FontData::SetDefaultFont(nullptr);
    Runtime::AssetBundle::UnloadAllAssetBundles(true);
  }

  // A ShaderWarmup log line as it reads now.
  static std::string Line(const std::string& message) {
    // The line holds the clock reading of the moment it is built. It matches a logged line only if
    // real time stands still between the two, and the trailing space belongs to the format.
    return Runtime::Format("【{0}】{1} ", Runtime::Time::realtimeSinceStartup(), message);
  }

  // Shaders by asset name and object name, warm-up materials by file and the
  // shader asset they use ("" for none), and the setting.
  static Runtime::BundleFile::Contents ShaderBundle(const json& setting, bool withCollection = true) {
    Runtime::BundleFile::Contents c;
    c.bundleName = "warmup/shaders";
    const std::vector<std::pair<std::string, std::string>> shaders = {{"role.shader", "Role/Body Phong"},
                                                                      {"head.shader", "Head"},
                                                                      {"map.shader", "Map/Ground"},
                                                                      {"fx.shader", "Fx"}};
    json collection = {{"shaders", json::array()}};
    for (const auto& [file, name] : shaders) {
      c.entries.push_back(Entry(file, "Shader", {{"name", name}}));
      // The nested braces make an array holding one object, so each shader in the collection has a
      // single variant. The variantCount of 1 checked later comes from here.
      collection["shaders"].push_back({{"shader", {{"asset", file}}}, {"variants", {{{"passType", 0}}}}});
    }
    if (withCollection)
      c.entries.push_back(Entry("allvariants.shadervariants", "ShaderVariantCollection", collection));
    // File names are the results of GetWarmupMaterialName plus ".mat": "Role/Body Phong" becomes
    // "w_role_body phong.mat". A name from the setting without such a file, like "Missing", has no
    // material to load.
    const std::vector<std::pair<std::string, std::string>> materials = {
        {"w_role_body phong.mat", "role.shader"},
        {"w_head.mat", "head.shader"},
        {"w_head2.mat", "head.shader"},
        {"w_map_ground.mat", "map.shader"},
        {"w_fx.mat", "fx.shader"},
        {"w_broken.mat", ""}};
    for (const auto& [file, shader] : materials) {
      c.entries.push_back(
          Entry(file, "Material",
                shader.empty() ? json{{"shader", nullptr}} : json{{"shader", {{"asset", shader}}}}));
    }
    c.entries.push_back(Entry("shaderwarmup.asset", "ShaderWarmupSetting", setting));
    return c;
  }
  // Builds the setting from (group number, shader name) pairs and a list of shader names. A name
  // given twice in variants yields two records, which matters for the variant total but not for
  // the number of materials.
  static json Setting(std::vector<std::pair<int, std::string>> groups, std::vector<std::string> variants) {
    json s = {{"materialGroups", json::array()}, {"shaderVariants", json::array()}};
    for (const auto& [group, name] : groups)
      s["materialGroups"].push_back({{"group", group}, {"name", name}});
    for (const auto& name : variants)
      s["shaderVariants"].push_back({{"shaderName", name}, {"passType", 0}, {"keywords", "A B"}});
    return s;
  }
  // Names come in the order of warming, so comparing the vector also checks the order. A null
  // collection gives an empty vector, which lets the failure tests use it without a check of their
  // own.
  static std::vector<std::string> Warmed(const ShaderVariantCollection* collection) {
    std::vector<std::string> names;
    if (collection)
      for (const auto& record : collection->warmUps()) names.push_back(record.shaderName);
    return names;
  }

  Runtime::LogCapture log;
  // Each RunFrame moves time on by 0.05 s. The engine is built on this clock, so the clock must be
  // declared before it.
  Runtime::FakeClock clock{0.05};
  Runtime::Engine engine{clock};
};

// Spaces are kept, and a blank name still gets the prefix.
TEST_F(WarmupTest, WarmupMaterialNamesLowerCaseAndTurnSlashesIntoUnderscores) {
  EXPECT_EQ(ShaderWarmup::GetWarmupMaterialName("Role/Body Phong"), "w_role_body phong");
  EXPECT_EQ(ShaderWarmup::GetWarmupMaterialName("A/B/C"), "w_a_b_c");
  EXPECT_EQ(ShaderWarmup::GetWarmupMaterialName(""), "w_");
}

// Initialize does the whole warm-up itself. Groups are taken in ascending number whatever their
// order in the setting, so Role/Body Phong (0) comes first, then Head (1), Map/Ground (3) and last
// the ungrouped Fx.
TEST_F(WarmupTest, ShaderInitializeWarmsEveryMaterialOnceGroupByGroup) {
  // Groups named out of order; Fx has no group; Role/Body Phong has two
  // variant records; w_head2 uses the shader w_head warmed already; Missing
  // has no material; w_broken has no shader.
  const json setting = Setting({{3, "Map/Ground"}, {0, "Role/Body Phong"}, {1, "Head"}, {1, "Head2"}},
                               {"Fx", "Map/Ground", "Role/Body Phong", "Head", "Role/Body Phong", "Missing",
                                "Head2", "Broken", "Missing"});
  Runtime::AssetBundle* bundle = Open(ShaderBundle(setting));
  ASSERT_NE(bundle, nullptr);
  // The expected lines are built before the call because they carry the time. The nine variant
  // records name seven different shaders; Missing has no material, which leaves six to wait for.
  const std::string initLine = Line("[Initialize] WaitWarmUpShader数:6，变种数:9");
  // Only Broken causes this line, as its material loads but has no shader. Missing never gets into
  // the list and logs nothing.
  const std::string failLine = Line("[ShaderWarmup] InternalWarmup Fail,  False False");
  const std::string doneLine = Line("[ShaderWarmup] 所有Shader烘焙完成");
  ShaderWarmup::Initialize(bundle);

  EXPECT_TRUE(ShaderWarmup::IsInitialized());
  ASSERT_NE(ShaderWarmup::collection(), nullptr);
  EXPECT_EQ(Warmed(ShaderWarmup::collection()),
            (std::vector<std::string>{"Role/Body Phong", "Head", "Map/Ground", "Fx"}));
  for (const auto& record : ShaderWarmup::collection()->warmUps()) {
    EXPECT_EQ(record.variantCount, 1) << record.shaderName;
    // With four iterators std::equal also compares the lengths, so a shorter layout fails too.
    EXPECT_TRUE(std::equal(record.layout.begin(), record.layout.end(), ShaderWarmup::VertexLayout().begin(),
                           ShaderWarmup::VertexLayout().end()));
  }
  EXPECT_EQ(ShaderWarmup::MaterialCount(ShaderGroup::RolePhong), 1);
  // Head2 is counted as a material although its shader was warmed through w_head and gets no
  // second record.
  EXPECT_EQ(ShaderWarmup::MaterialCount(ShaderGroup::HeadPhong), 2);
  EXPECT_EQ(ShaderWarmup::MaterialCount(ShaderGroup::MapPhong), 1);
  // Fx and Broken are in no group of the setting and fall into Other.
  EXPECT_EQ(ShaderWarmup::MaterialCount(ShaderGroup::Other), 2);
  // The total counts records, not names: two each for Role/Body Phong and Missing, and one each
  // for the other five.
  EXPECT_EQ(ShaderWarmup::TotalVariantCount(), 9);
  EXPECT_TRUE(ShaderWarmup::IsWarmuped("Fx"));
  EXPECT_FALSE(ShaderWarmup::IsWarmuped("Missing"));
  EXPECT_EQ(log.Lines(), (std::vector<Runtime::LogLine>{{Runtime::LogType::Error, initLine},
                                                        {Runtime::LogType::Error, failLine},
                                                        {Runtime::LogType::Error, doneLine}}));

  // The list is worked off already: starting does nothing.
  EXPECT_TRUE(ShaderWarmup::IsAllWamupComplete());
  ShaderWarmup::StartWarmup(0, 0.01f);
  EXPECT_FALSE(ShaderWarmup::IsWarmuping());
  ShaderWarmup::Update();
  EXPECT_EQ(ShaderWarmup::collection()->warmUps().size(), 4u);
}

TEST_F(WarmupTest, ShaderVertexLayoutIsTheSixAttributeLayout) {
  using D = Runtime::VertexAttributeDescriptor;
  const std::vector<D> expected = {{VertexAttribute::Position, VertexAttributeFormat::Float16, 4, 0},
                                   {VertexAttribute::TexCoord0, VertexAttributeFormat::Float16, 2, 1},
                                   {VertexAttribute::TexCoord1, VertexAttributeFormat::Float16, 2, 1},
                                   {VertexAttribute::Normal, VertexAttributeFormat::SNorm8, 4, 1},
                                   {VertexAttribute::Tangent, VertexAttributeFormat::SNorm8, 4, 1},
                                   {VertexAttribute::Color, VertexAttributeFormat::UNorm8, 4, 1}};
  const auto& layout = ShaderWarmup::VertexLayout();
  // Compared as vectors, so the order and number of the attributes count as well as their values.
  EXPECT_EQ(std::vector<D>(layout.begin(), layout.end()), expected);
}

// Initialize has already emptied the list, so WamrupAll finds nothing to do and runs the callback
// before it returns.
TEST_F(WarmupTest, ShaderWarmupAllOnAnEmptyListCallsBackAtOnceOnce) {
  ShaderWarmup::Initialize(Open(ShaderBundle(Setting({}, {"Fx"}))));
  int calls = 0;
  ShaderWarmup::WamrupAll([&] { ++calls; });
  EXPECT_EQ(calls, 1);
  ShaderWarmup::Update();
  ShaderWarmup::WamrupAll(nullptr);
  EXPECT_EQ(calls, 1);
  // One line comes from Initialize and one from each of the two WamrupAll calls; Update on a
  // finished list adds none.
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "所有Shader烘焙完成"), 3);
}

TEST_F(WarmupTest, ShaderInitializeFailures) {
  struct Case {
    const char* name;
    json setting;
    bool withCollection;
    const char* logPart;
    int logLines;
    int materials;  // all in the Other group
  };
  // The two rows differ in how far Initialize gets. A name repeated in materialGroups stops it
  // before any material is loaded, so the count is 0. Without a collection both materials are
  // loaded, and each fails with its own line.
  const std::vector<Case> cases = {
      // Stops at the second entry: nothing is loaded or warmed.
      {"shader named twice", Setting({{0, "Fx"}, {4, "Fx"}}, {"Fx"}), true,
       "named twice in materialGroups: Fx", 1, 0},
      // Every material is skipped with its line; the list still completes.
      {"no collection", Setting({}, {"Fx", "Head"}), false, "InternalWarmup Fail,  True False", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    // The rows reuse one bundle name and one static state, so both are cleared before the next
    // bundle is opened.
    ShaderWarmup::Clear();
    Runtime::AssetBundle::UnloadAllAssetBundles(true);
    ShaderWarmup::Initialize(Open(ShaderBundle(c.setting, c.withCollection)));
    EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, c.logPart), c.logLines);
    EXPECT_TRUE(Warmed(ShaderWarmup::collection()).empty());
    EXPECT_EQ(ShaderWarmup::MaterialCount(ShaderGroup::Other), c.materials);
    EXPECT_TRUE(ShaderWarmup::IsAllWamupComplete());
  }
  log.Clear();
  ShaderWarmup::Initialize(nullptr);
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "Initialize Fail, no shader bundle"), 1);
}

// Clear drops the set of warmed names but not the collection object, so the pointer taken before
// it can still be compared and used afterwards.
TEST_F(WarmupTest, ShaderClearForgetsWarmedShadersSoTheNextInitializeWarmsAgain) {
  ShaderWarmup::Initialize(Open(ShaderBundle(Setting({}, {"Fx", "Head"}))));
  ShaderVariantCollection* collection = ShaderWarmup::collection();
  ASSERT_EQ(Warmed(collection).size(), 2u);
  ShaderWarmup::Clear();
  EXPECT_FALSE(ShaderWarmup::IsInitialized());
  EXPECT_EQ(ShaderWarmup::TotalVariantCount(), 0);
  EXPECT_FALSE(ShaderWarmup::IsWarmuped("Fx"));
  EXPECT_EQ(ShaderWarmup::collection(), collection);  // kept until the next Initialize
  // The records of the first run would otherwise still stand in front of the new ones, and the
  // comparison below would see four names.
  collection->ClearWarmUps();
  ShaderWarmup::Initialize(Runtime::AssetBundle::FindOpen("warmup/shaders"));
  EXPECT_EQ(Warmed(collection), (std::vector<std::string>{"Fx", "Head"}));
}

// Text warm-up: a settings bundle holding "textwarmup.asset".
class TextWarmupTest : public WarmupTest {
 protected:
  void SetUp() override {
    WarmupTest::SetUp();
    font = Runtime::New<Runtime::Font>();
    Runtime::FontData::SetDefaultFont(font);
    // Layout takes no time on a fake clock, so the observer adds it: a text listed in cost moves
    // real time on by that many seconds, others by none. This is what lets a slice run out in the
    // middle of an Update.
    Runtime::TextGenerator::SetLayoutObserver([this](const Runtime::Font&, const auto& record) {
      if (auto it = cost.find(record.text); it != cost.end()) clock.AdvanceRealTime(it->second);
      laidOut.push_back(record.text);
    });
  }
  // The entries say "Main", while the layouts are looked up under the default font, so the tests
  // also show that the name is not used.
  Runtime::AssetBundle* SettingsBundle(const std::vector<std::pair<std::string, int>>& texts) {
    json list = json::array();
    for (const auto& [content, size] : texts)
      list.push_back({{"fontName", "Main"}, {"fontSize", size}, {"content", content}});
    Runtime::BundleFile::Contents c;
    c.bundleName = "warmup/setting";
    c.entries.push_back(Entry("textwarmup.asset", "TextWarmupSetting",
                              {{"isUseCollect", true}, {"fontNames", {"Main"}}, {"textList", list}}));
    return Open(c);
  }
  void NextFrame() { engine.RunFrame(); }

  Runtime::Font* font = nullptr;
  std::map<std::string, double> cost;  // real seconds each layout takes
  std::vector<std::string> laidOut;
};

TEST_F(TextWarmupTest, TextsAreSortedShortestFirstInTheDefaultFontAtTheirSizes) {
  const std::int32_t before = TextWarmup::TotalCharCount();  // never reset within a process
  TextWarmup::Initialize(SettingsBundle({{"abcde", 20}, {"世", 24}, {"abc", 18}}));
  EXPECT_TRUE(TextWarmup::IsInitialized());
  EXPECT_EQ(TextWarmup::WaitingContents(), (std::vector<std::string>{"世", "abc", "abcde"}));
  // The lengths are 1, 3 and 5 UTF-16 units, 9 together. Counted in UTF-8 bytes, "世" would be 3
  // and the sum 11.
  EXPECT_EQ(TextWarmup::TotalCharCount(), before + 9);
  TextWarmup::WamrupAll(nullptr);
  // No text has a cost here, so the slice never fills and one Update lays out all three.
  TextWarmup::Update();
  EXPECT_TRUE(TextWarmup::IsAllWamupComplete());
  const auto layouts = Runtime::TextGenerator::LayoutsOf(font);
  ASSERT_EQ(layouts.size(), 3u);
  EXPECT_EQ(layouts[0].fontSize, 24);
  EXPECT_EQ(layouts[2].text, "abcde");
  // The font holds characters per size, not whole texts: "abc" at 18 also covers "cab".
  EXPECT_TRUE(Runtime::TextGenerator::HasCharacters(font, 18, "cab"));
  EXPECT_TRUE(log.Lines().empty());

  // Clear keeps the character count; a second Initialize adds to it.
  TextWarmup::Clear();
  EXPECT_EQ(TextWarmup::textGenerator(), nullptr);
  EXPECT_EQ(TextWarmup::TotalCharCount(), before + 9);
  TextWarmup::Initialize(Runtime::AssetBundle::FindOpen("warmup/setting"));
  EXPECT_EQ(TextWarmup::TotalCharCount(), before + 18);
}

// Start is at frame time T, so the first slice is due at T + 0.03 and runs in the frame at T +
// 0.05. The next is due 0.3 s after that frame's time, at T + 0.35, not 0.3 s after the work
// ended.
TEST_F(TextWarmupTest, SlicesEndAfterTheirRealTimeAndWaitTheirInterval) {
  TextWarmup::Initialize(SettingsBundle({{"a", 10}, {"bb", 10}, {"ccc", 10}, {"dddd", 10}, {"eeeee", 10}}));
  for (const char* text : {"a", "bb", "ccc", "dddd", "eeeee"}) cost[text] = 0.08;
  TextWarmup::StartWarmup(0.03f, 0.3f);
  EXPECT_TRUE(TextWarmup::IsWarmuping());
  TextWarmup::Update();  // not due before frame time + 0.03
  EXPECT_EQ(TextWarmup::WaitCount(), 5);

  NextFrame();  // 0.05 s later
  TextWarmup::Update();
  // 0.08 and 0.16 s are inside the 0.2 s slice; the third ends it at 0.24 s.
  EXPECT_EQ(laidOut, (std::vector<std::string>{"a", "bb", "ccc"}));
  TextWarmup::Update();  // the same frame: the next slice is 0.3 s away
  EXPECT_EQ(TextWarmup::WaitCount(), 2);

  // This frame is at T + 0.34, which is 0.01 s too early.
  NextFrame();  // 0.24 s of work + 0.05 s: still short of the interval
  TextWarmup::Update();
  EXPECT_EQ(TextWarmup::WaitCount(), 2);
  TextWarmup::StartWarmup(0.0f, 0.0f);  // running: delay and interval unchanged
  TextWarmup::Update();
  EXPECT_EQ(TextWarmup::WaitCount(), 2);

  // At T + 0.39 the slice is due. The last two texts take 0.16 s together and fit into it.
  NextFrame();
  TextWarmup::Update();
  EXPECT_TRUE(TextWarmup::IsAllWamupComplete());
  EXPECT_EQ(laidOut.size(), 5u);
}

// The time limit is looked at after a text is laid out, so one text of 0.5 s can't block the list
// for good. "slow" is shorter than "later" and therefore goes first.
TEST_F(TextWarmupTest, AnEntryLongerThanTheSliceIsStillWarmedThenTheSliceEnds) {
  TextWarmup::Initialize(SettingsBundle({{"slow", 10}, {"later", 10}}));
  cost["slow"] = 0.5;
  TextWarmup::StartWarmup(0.0f, 0.3f);
  TextWarmup::Update();
  EXPECT_EQ(laidOut, std::vector<std::string>{"slow"});
  EXPECT_EQ(TextWarmup::WaitCount(), 1);
}

TEST_F(TextWarmupTest, WarmupAllCallsBackInTheStepThatWarmsTheLastEntryOnce) {
  TextWarmup::Initialize(SettingsBundle({{"a", 10}, {"bb", 10}, {"ccc", 10}}));
  // 0.25 s is more than the 0.2 s slice, so the list needs a second Update and the callback has to
  // wait for it.
  cost["a"] = 0.25;
  int calls = 0;
  // Stopping while nothing runs has no lasting effect, as WamrupAll starts the slicing itself.
  TextWarmup::StopWarmup();
  TextWarmup::WamrupAll([&] { ++calls; });
  TextWarmup::Update();  // "a" fills the slice
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(TextWarmup::WaitCount(), 2);
  // One frame of 0.05 s is longer than the 0.01 s interval of WamrupAll, so the next slice is due
  // at once.
  NextFrame();
  TextWarmup::Update();
  EXPECT_EQ(calls, 1);
  NextFrame();
  TextWarmup::Update();
  // The finished callback has been dropped, so a call with null on the now empty list must not run
  // it again.
  TextWarmup::WamrupAll(nullptr);
  EXPECT_EQ(calls, 1);
}

TEST_F(TextWarmupTest, StoppedWarmupKeepsItsListAndDebugLogNamesTheFrame) {
  TextWarmup::Initialize(SettingsBundle({{"a", 10}}));
  TextWarmup::StartWarmup(0.0f, 0.1f);
  TextWarmup::StopWarmup();
  // With no delay a slice would be due already; only the stop keeps "a" waiting.
  TextWarmup::Update();
  EXPECT_EQ(TextWarmup::WaitCount(), 1);
  TextWarmup::DebugLog("hello");
  EXPECT_TRUE(log.Has(Runtime::LogType::Error,
                      Runtime::Format("【{0}】hello", SrpEngine::Modules::SRPTime::GetFrameCount())));
  log.Clear();
  // The text "a" is still waiting at this point. A failed Initialize throws the old list away, so
  // warm-up counts as complete afterwards.
  TextWarmup::Initialize(nullptr);
  EXPECT_EQ(log.Count(Runtime::LogType::Error, "[TextWarmup] Initialize Fail, textwarmup.asset is missing"),
            1);
  EXPECT_TRUE(TextWarmup::IsAllWamupComplete());
}

}  // namespace
}  // namespace AssetsTest
