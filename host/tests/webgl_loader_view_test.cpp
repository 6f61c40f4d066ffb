// The loading view on its own, over a copy of the application's template:
// step costs and the percentage text, tweens killed and restarted from the
// value last shown, the unknown-step log and the failure box.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "host/loading_view_template.h"
#include "host/number_format.h"
#include "host/webgl_loader_view.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "platform/webgl_channel_agent.h"
#include "runtime/scene/game_object.h"
#include "runtime/http/http_client.h"
#include "runtime/paths.h"
#include "runtime/render/texture.h"
#include "runtime/ui/raw_image.h"
#include "runtime/log.h"
#include "runtime/ui/event_system.h"
#include "runtime/ui/selectable.h"
#include "runtime/ui/text.h"
#include "runtime/ui/ui_name_table.h"

namespace {

using Step = WebGLLoaderView::LoadStepType;

// The halves show the rounding: 13 * 0.5 = 6.5 gives 6, 25 * 0.5 = 12.5 gives 12, while 2 * 0.75 =
// 1.5 gives 2. The MiscSetting case also fixes the precision: 15 * 0.3 is exactly 4.5 in single
// precision and gives 4, but in double precision it lies above the half and would give 5.
TEST(WebGLLoaderViewCostTest, SingleProductRoundedHalfToEven) {
  struct Case {
    Step step;
    float progress;
    int cost;
  };
  const Case cases[] = {
      {Step::QueryUrl, 1.0f, 10},
      {Step::Shader, 0.5f, 6},           // 6.5
      {Step::AssetBundleTxt, 0.5f, 12},  // 12.5
      {Step::ApkUpdate, 0.5f, 2},        // 2.5
      {Step::LuaAssetBundleMd5List, 0.75f, 2},  // 1.5
      {Step::VersionTxt, 0.7f, 4},       // 3.5000002 in single precision
      {Step::MiscSetting, 0.3f, 4},      // 4.5 in single precision; 4.50000018 in double
      {Step::PreDownloadRes, 0.5f, 20},
      {Step::PreDownloadRes, 0.0f, 0},
      {Step::LoadLoginLuaAssetBundle, 1.0f, 5},
  };
  // StepCost takes the budget, not the step, so the weights are repeated here. A step in the cases
  // without a weight would make at() throw.
  const std::map<Step, int> budgets = {{Step::QueryUrl, 10},      {Step::ApkUpdate, 5},
                                       {Step::VersionTxt, 5},     {Step::AssetBundleTxt, 25},
                                       {Step::LuaAssetBundleMd5List, 2}, {Step::LoadLoginLuaAssetBundle, 5},
                                       {Step::Shader, 13},        {Step::MiscSetting, 15},
                                       {Step::PreDownloadRes, 40}};
  for (const Case& c : cases) {
    EXPECT_EQ(WebGLLoaderView::StepCost(budgets.at(c.step), c.progress), c.cost)
        << static_cast<int>(c.step) << " at " << c.progress;
  }
}

// 2.25 and 0.125 are exact in binary, so they show the rule for halves: 2.3 and 0.13, where
// rounding to even would give 2.2 and 0.12. 999.96 shows a carry that adds a digit in front.
TEST(NumberFormatTest, FixedDecimalsRoundTheShortDigitsHalfAwayFromZero) {
  struct Case {
    double value;
    // Chooses the overload. The value is narrowed to float first, so its shortest digits are those
    // of the float.
    bool single;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {7.0, true, 1, "7.0"},        {2.25, true, 1, "2.3"},       {84.0000034, true, 1, "84.0"},
      {0.05, true, 1, "0.1"},       {0.04, true, 1, "0.0"},       {999.96, true, 1, "1000.0"},
      {0.125, true, 2, "0.13"},     {1.0 / 3.0, true, 3, "0.333"}, {0.0, true, 2, "0.00"},
      {1.0005, false, 3, "1.001"},  {123456.0, false, 0, "123456"}, {1e-9, false, 3, "0.000"},
  };
  for (const Case& c : cases) {
    const std::string text = c.single ? NumberFormat::Fixed(static_cast<float>(c.value), c.decimals)
                                      : NumberFormat::Fixed(c.value, c.decimals);
    EXPECT_EQ(text, c.text) << c.value;
  }
  // The percentage keeps its decimal even when it is zero: 7 is shown as 7.0.
  EXPECT_EQ(WebGLLoaderView::ProgressText(7.0f), "正在加载资源，请稍等【7.0%】");
}

// Each test gets a fresh copy of the template, so texts, the hidden box and click handlers don't
// carry over. With 30 frames per second, 10 frames lie inside the tween's one second, and 40
// frames, about 1.33 seconds, go past its end.
class WebGLLoaderViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine->Start();
    Runtime::GameObject* copy = Runtime::Instantiate(LoadingViewTemplate::Build());
    copy->SetActive(true);
    viewObject.Reset(copy);
    view = std::make_unique<WebGLLoaderView>(copy);
  }
  // The view goes before the engine, because its destructor still kills the tween and takes its
  // listener off the button.
  void TearDown() override {
    view.reset();
    engine.reset();
  }
  // The name has to be in the name table and its object has to carry a Text; the result is used
  // without a check.
  Runtime::UI::Text* Widget(const char* name) {
    return viewObject.Get()->GetComponent<Vantor::UINameTable>()->Find(name)->GetComponent<Runtime::UI::Text>();
  }

  Runtime::LogCapture capture;
  Runtime::FakeClock clock{1.0 / 30.0};
  // The engine is built from the clock, so the clock has to be declared above it.
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
  Runtime::Ref<Runtime::GameObject> viewObject;
  std::unique_ptr<WebGLLoaderView> view;
};

TEST_F(WebGLLoaderViewTest, StartsRequestingWithEveryWidgetFoundAndTheBoxHidden) {
  ASSERT_NE(view->progressTxt(), nullptr);
  ASSERT_NE(view->slider(), nullptr);
  ASSERT_NE(view->boxBtn(), nullptr);
  EXPECT_EQ(view->progressTxt()->text(), "正在请求网络");
  EXPECT_EQ(view->slider()->value(), 0.0f);
  EXPECT_FALSE(view->messageBox()->activeSelf());
  EXPECT_EQ(view->loadStepDic().size(), 9u);
  int budget = 0;
  for (const auto& [step, item] : view->loadStepDic()) {
    budget += item.budget;
    EXPECT_EQ(item.cost, 0);
    EXPECT_EQ(item.desc, "");
  }
  // The budgets add up to 120, not 100: 10 + 5 + 5 + 25 + 2 + 5 + 13 + 15 + 40. A total cost is
  // therefore not a percentage; the tests below expect 0.7 of it.
  EXPECT_EQ(budget, 120);
  // Without an SDK channel the built-in background shows.
  auto* table = viewObject.Get()->GetComponent<Vantor::UINameTable>();
  EXPECT_TRUE(table->Find("Background")->activeSelf());
  EXPECT_FALSE(table->Find("BackgroundURL")->activeSelf());
}

// The query step costs 10, which makes a target of 10 * 0.7 = 7. The package step adds 5, so the
// second target is 15 * 0.7 = 10.5. The second tween has to start at the value on screen, or the
// bar would jump.
TEST_F(WebGLLoaderViewTest, TheQueryStepTweensToSevenAndAQuickSecondReportStartsWhereTheFirstStood) {
  view->OnLoadProgress(Step::QueryUrl, 1.0f);
  // The handle is kept because the next report replaces the view's tween, and the old one is
  // inspected after that.
  Runtime::Tweening::TweenerHandle first = view->sliderTweener();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->ease(), Runtime::Tweening::Ease::OutSine);
  EXPECT_EQ(first->Duration(), 1.0f);
  engine->RunFrames(10);
  const float shown = view->lastProgress();
  EXPECT_GT(shown, 0.0f);
  EXPECT_LT(shown, 7.0f);
  EXPECT_EQ(view->progressTxt()->text(), WebGLLoaderView::ProgressText(shown));

  view->OnLoadProgress(Step::ApkUpdate, 1.0f);
  EXPECT_FALSE(first->IsActive());
  EXPECT_FALSE(first->IsComplete());  // killed where it stood
  Runtime::Tweening::TweenerHandle second = view->sliderTweener();
  ASSERT_NE(second, first);
  EXPECT_EQ(second->StartValue(), shown);
  EXPECT_EQ(second->EndValue(), 10.5f);
  engine->RunFrames(40);
  EXPECT_TRUE(second->IsComplete());
  EXPECT_EQ(view->progressTxt()->text(), "正在加载资源，请稍等【10.5%】");
  // The slider runs from 0 to 1 while the text shows percent, so 10.5 becomes 0.105.
  EXPECT_FLOAT_EQ(view->slider()->value(), 0.105f);
  EXPECT_EQ(view->TotalCost(), 15);
}

// The eight finished steps cost 80, and half of the pre-download adds 20 of its 40. That makes
// 100, and 100 * 0.7 = 70.
TEST_F(WebGLLoaderViewTest, HalfThePreDownloadAfterEveryOtherStepTargetsSeventy) {
  for (Step s : {Step::QueryUrl, Step::ApkUpdate, Step::VersionTxt, Step::AssetBundleTxt,
                 Step::LuaAssetBundleMd5List, Step::LoadLoginLuaAssetBundle, Step::Shader, Step::MiscSetting}) {
    view->OnLoadProgress(s, 1.0f);
  }
  view->OnLoadProgress(Step::PreDownloadRes, 0.5f);
  EXPECT_EQ(view->TotalCost(), 100);
  EXPECT_EQ(view->sliderTweener()->EndValue(), 70.0f);
  engine->RunFrames(40);
  EXPECT_EQ(view->progressTxt()->text(), "正在加载资源，请稍等【70.0%】");
}

// 42 is outside the configured steps. The report must not start a tween or change the text, since
// there is no budget to count it against.
TEST_F(WebGLLoaderViewTest, AStepWithoutAWeightIsLoggedAndIgnored) {
  view->OnLoadProgress(static_cast<Step>(42), 1.0f);
  EXPECT_TRUE(capture.Has(Runtime::LogType::Error, "[WebGLLoaderView] OnLoadProgress 没有配置对应的加载步类型 42"));
  EXPECT_FALSE(view->sliderTweener());
  EXPECT_EQ(view->progressTxt()->text(), "正在请求网络");
}

TEST_F(WebGLLoaderViewTest, TheFailureBoxShowsTheReasonOrTheDefaultAndItsButtonRunsTheActionThenHides) {
  struct Case {
    std::string reason;
    std::string shown;
  };
  // The second round also shows that the box can open again after its button has hidden it.
  for (const Case& c : {Case{"连接服务器失败", "连接服务器失败"}, Case{"", "加载资源失败，请重新登陆"}}) {
    SCOPED_TRACE(c.shown);
    view->OnLoadComplete(true, c.reason);  // success shows nothing
    EXPECT_FALSE(view->messageBox()->activeSelf());
    view->OnLoadComplete(false, c.reason);
    EXPECT_TRUE(view->messageBox()->activeSelf());
    EXPECT_EQ(Widget("title")->text(), "提示");
    EXPECT_EQ(Widget("box_content")->text(), c.shown);
    EXPECT_EQ(Widget("btn_name")->text(), "确定");
    ASSERT_TRUE(view->clickCallback);
    int ran = 0;
    view->clickCallback = [&] { ++ran; };  // the restart, without a host here
    // The click is injected on the label, not on the button itself, and still has to reach the
    // button's handler.
    EXPECT_TRUE(Runtime::UI::EventSystem::InjectClick(Widget("btn_name")->gameObject()));
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(view->messageBox()->activeSelf());
  }
}

TEST_F(WebGLLoaderViewTest, AViewDestroyedMidTweenKillsItAndLeavesTheButtonAlone) {
  view->OnLoadProgress(Step::QueryUrl, 1.0f);
  Runtime::Tweening::TweenerHandle tween = view->sliderTweener();
  Runtime::UI::Button* button = view->boxBtn();
  view.reset();
  EXPECT_FALSE(tween->IsActive());
  EXPECT_EQ(button->onClick().listenerCount(), 0);
  engine->RunFrames(3);
  // The box starts hidden, so it is switched on to let the button take a click. With the listener
  // gone, the click is delivered but runs nothing of the destroyed view.
  button->transform()->parent()->gameObject()->SetActive(true);
  EXPECT_TRUE(Runtime::UI::EventSystem::InjectClick(button->gameObject()));  // reaches no dead view
}

TEST(WebGLLoaderViewBackgroundTest, AnSdkChannelShowsThePackagedPictureAndDestroysItWithTheView) {
  namespace fs = std::filesystem;
  Runtime::LogCapture capture;
  Runtime::FakeClock clock{1.0 / 30.0};
  auto engine = std::make_unique<Runtime::Engine>(clock);
  engine->Start();
  // The process id keeps test programs that run at the same time from sharing the folder.
  const fs::path packaged = fs::temp_directory_path() / ("loader-view-bg-" + std::to_string(::getpid()));
  fs::create_directories(packaged / "AgentAssets");
  // The packaged path and the channel agent's setting are shared by the whole process, so the old
  // path is kept here and both are put back at the end.
  const fs::path savedPackaged = Runtime::Paths::PackagedFilesPath();
  Runtime::Paths::SetPackagedFilesPath(packaged);
  std::ofstream(packaged / "file_list.txt") << "lua/login_ab_1.ab\nAgentAssets/loading_bg.png\n";
  {
    // The picture is encoded from a real texture, so the loader gets a PNG it can decode; the
    // width of 4 is looked for again below.
    auto* picture = Runtime::New<Runtime::Texture2D>(4, 4, Runtime::TextureFormat::RGBA32, false);
    const std::vector<std::uint8_t> png = picture->EncodeToPNG();
    std::ofstream(packaged / "AgentAssets/loading_bg.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), png.size());
  }
  SrpEngine::WebGL::WebGLPlatSetting setting;
  setting.needSDK = true;
  WebGLChannelAgent::SetSettingSource([setting] { return std::optional(setting); });
  WebGLChannelAgent::Initialize();

  Runtime::GameObject* copy = Runtime::Instantiate(LoadingViewTemplate::Build());
  copy->SetActive(true);
  auto* table = copy->GetComponent<Vantor::UINameTable>();
  auto view = std::make_unique<WebGLLoaderView>(copy);
  EXPECT_TRUE(table->Find("BackgroundURL")->activeSelf());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The picture arrives through the HTTP client, so frames are run until the view holds it. The
  // limit is in real time because the engine's clock is fake.
  while (!view->sdkBg() && std::chrono::steady_clock::now() < deadline) {
    Runtime::HttpClient::Main().Wait(5);
    engine->RunFrame();
  }
  Runtime::Texture2D* bg = view->sdkBg();
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->width(), 4);
  EXPECT_EQ(table->Find("BackgroundURL")->GetComponent<Runtime::UI::RawImage>()->texture(), bg);
  EXPECT_FALSE(table->Find("Background")->activeSelf());

  // The reference turns null when the texture is destroyed. It is made before the view goes,
  // because a plain pointer couldn't tell the difference.
  Runtime::Ref<Runtime::Texture2D> texture(bg);
  view.reset();  // the scripts' DestoryLoaderView runs the same way
  // One frame is run before the check, giving the destruction a chance to take effect.
  engine->RunFrame();
  EXPECT_EQ(texture.Get(), nullptr);

  WebGLChannelAgent::ResetForTests();
  Runtime::Paths::SetPackagedFilesPath(savedPackaged);
  engine.reset();
  std::error_code ec;
  fs::remove_all(packaged, ec);
}

}  // namespace
