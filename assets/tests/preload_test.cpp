// Keep-alive preloads over a scripted any-type loader, on the fake clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/tests/bundle_fixture.h"
#include "assets/pools/webgl_preload.h"
#include "runtime/engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"

namespace AssetsTest {

using SrpEngine::WebGL::IPreloadAssetLoader;
using SrpEngine::WebGL::LoadAssetCallback;
using SrpEngine::WebGL::LoadPriority;
using SrpEngine::WebGL::WebGLPreLoad;

// Keeps every request so a test can answer it later; records releases and cancels.
class ScriptedLoader final : public IPreloadAssetLoader {
 public:
  struct Request {
    std::uint64_t serialId;
    std::string bundleName;
    std::string assetName;
    const Runtime::Type* type;
    LoadPriority priority;
    LoadAssetCallback callback;
    std::any userData;
  };
  void LoadAsset(std::uint64_t serialId, const std::string& bundleName, const std::string& assetName,
                 const Runtime::Type& type, LoadPriority loadPriority, LoadAssetCallback callback,
                 std::any userData) override {
    requests.push_back(
        {serialId, bundleName, assetName, &type, loadPriority, std::move(callback), std::move(userData)});
  }
  void ReleaseAsset(std::uint64_t serialId) override { released.push_back(serialId); }
  void CancleLoadAsset(std::uint64_t serialId) override { cancelled.push_back(serialId); }

  // Answers request i (as the loader would, under its own serial id).
  void Answer(std::size_t i, Runtime::Object* asset) {
    const Request& r = requests.at(i);
    r.callback(r.serialId, r.bundleName, r.assetName, asset, r.userData);
  }

  std::vector<Request> requests;
  std::vector<std::uint64_t> released;
  std::vector<std::uint64_t> cancelled;
};

// Module engine frames on a fake clock, so frame time moves with each frame.
class PreloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TickModuleFrames(engine);
    engine.Start();
    engine.RunFrame();
    WebGLPreLoad::SetAssetLoader(&loader);
    asset = Runtime::GameObject::Create("template");
  }
  void TearDown() override {
    WebGLPreLoad::OnGameStop();
    WebGLPreLoad::SetAssetLoader(nullptr);
  }

  // A preload whose callback appends (serial id, user data as int) to `answers`.
  void Preload(std::uint64_t serialId, int userData = 0, std::int32_t keepAlive = 30) {
    WebGLPreLoad::LoadAsset(
        serialId, "prefabs/b" + std::to_string(serialId), "a" + std::to_string(serialId),
        Runtime::GameObject::StaticType(), LoadPriority::Normal, keepAlive,
        [this](std::uint64_t id, const std::any& data) {
          answers.emplace_back(id, data.has_value() ? std::any_cast<int>(data) : -1);
        },
        userData);
  }
  // Moves frame time on by `seconds` and runs a frame.
  void Wait(double seconds) {
    clock.AdvanceRealTime(seconds);
    engine.RunFrame();
  }

  Runtime::LogCapture log;
  Runtime::FakeClock clock{0.1};
  Runtime::Engine engine{clock};
  ScriptedLoader loader;
  Runtime::GameObject* asset = nullptr;
  std::vector<std::pair<std::uint64_t, int>> answers;
};

TEST_F(PreloadTest, AnAssetIsHeldForItsKeepAliveTimeThenReleased) {
  Preload(7, 70);
  ASSERT_EQ(loader.requests.size(), 1u);
  const auto& r = loader.requests[0];
  EXPECT_EQ(r.bundleName, "prefabs/b7");
  EXPECT_EQ(r.type, &Runtime::GameObject::StaticType());
  EXPECT_EQ(r.priority, LoadPriority::Normal);
  EXPECT_NE(r.serialId, 7u);  // a fresh load serial id
  EXPECT_TRUE(WebGLPreLoad::IsPreloading(7));

  loader.Answer(0, asset);
  EXPECT_EQ(answers, (std::vector<std::pair<std::uint64_t, int>>{{7, 70}}));
  EXPECT_EQ(WebGLPreLoad::PreloadingCount(), 0);
  EXPECT_EQ(WebGLPreLoad::WaitReleaseCount(), 1);

  Wait(29.5);
  WebGLPreLoad::Update();
  EXPECT_TRUE(loader.released.empty());
  Wait(0.5);
  WebGLPreLoad::Update();
  EXPECT_EQ(loader.released, std::vector<std::uint64_t>{r.serialId});
  EXPECT_EQ(WebGLPreLoad::WaitReleaseCount(), 0);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PreloadTest, AnAssetThatDoesNotComeStillAnswersTheCaller) {
  Preload(8, 80);
  loader.Answer(0, nullptr);
  EXPECT_EQ(answers, (std::vector<std::pair<std::uint64_t, int>>{{8, 80}}));
  EXPECT_EQ(WebGLPreLoad::WaitReleaseCount(), 0);
  EXPECT_EQ(
      log.Count(Runtime::LogType::Error, "[AssetLoadPools]OnLoadAssetCallback asset is null prefabs/b8, a8"),
      1);
  // Without a loader every preload fails at once, and still answers.
  WebGLPreLoad::SetAssetLoader(nullptr);
  Preload(9, 90);
  EXPECT_EQ(answers.back(), (std::pair<std::uint64_t, int>{9, 90}));
  EXPECT_EQ(WebGLPreLoad::PreloadingCount(), 0);
}

TEST_F(PreloadTest, RefusedRequests) {
  WebGLPreLoad::LoadAsset(1, "b", "a", Runtime::GameObject::StaticType(), LoadPriority::Normal, 30, nullptr);
  EXPECT_EQ(log.Count(Runtime::LogType::Error, "[WebGLPreLoad]LoadAsset, callback can not be null b, a"), 1);
  EXPECT_TRUE(loader.requests.empty());

  // A serial id that is loading already: answered at once, the first goes on.
  Preload(2, 20);
  Preload(2, 21);
  EXPECT_EQ(loader.requests.size(), 1u);
  EXPECT_EQ(answers, (std::vector<std::pair<std::uint64_t, int>>{{2, 21}}));
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "serial id is loading already 2"), 1);
  loader.Answer(0, asset);
  EXPECT_EQ(answers.back(), (std::pair<std::uint64_t, int>{2, 20}));
}

TEST_F(PreloadTest, CompletionsThatMatchNoPendingItemGiveTheAssetBack) {
  Preload(3);
  Preload(4);
  const ScriptedLoader::Request first = loader.requests[0];
  const ScriptedLoader::Request second = loader.requests[1];

  // Another load's serial id with this item: mismatch.
  first.callback(second.serialId, "b", "a", asset, first.userData);
  EXPECT_EQ(
      log.Count(Runtime::LogType::Error,
                Runtime::Format("[WebGLPreLoad]OnLoadAssetCallback, loading serial id can not match asset "
                                "serial id b, a, {0}, {1}",
                                first.serialId, second.serialId)),
      1);
  // User data that is no preload item.
  first.callback(99, "b", "a", asset, std::any(std::string("x")));
  EXPECT_EQ(
      log.Count(Runtime::LogType::Error,
                "[WebGLPreLoad]OnLoadAssetCallback, user data is not preload item or had been destroyed b, "
                "a, 99"),
      1);
  EXPECT_EQ(loader.released, (std::vector<std::uint64_t>{second.serialId, 99}));
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(WebGLPreLoad::PreloadingCount(), 2);

  // After the game stops, a late answer finds a cleared item.
  WebGLPreLoad::OnGameStop();
  EXPECT_EQ(loader.cancelled.size(), 2u);
  loader.Answer(0, asset);
  EXPECT_EQ(log.Count(Runtime::LogType::Error,
                      Runtime::Format("[WebGLPreLoad]OnLoadAssetCallback, preload item serial is zero, "
                                      "prefabs/b3, a3, {0}",
                                      first.serialId)),
            1);
  EXPECT_EQ(loader.released.back(), first.serialId);
  EXPECT_TRUE(answers.empty());
}

TEST_F(PreloadTest, TheReleaseSweepSpendsTenUnitsAndResumesWhereItStopped) {
  for (std::uint64_t id = 1; id <= 12; ++id) Preload(id);
  for (std::size_t i = 0; i < 12; ++i) loader.Answer(i, asset);
  ASSERT_EQ(WebGLPreLoad::WaitReleaseCount(), 12);

  // Nothing due: ten looks, then the next sweep goes on from the eleventh.
  WebGLPreLoad::Update();
  EXPECT_TRUE(loader.released.empty());
  Wait(30);
  WebGLPreLoad::Update();  // items 11 and 12; the list ends there
  EXPECT_EQ(loader.released,
            (std::vector<std::uint64_t>{loader.requests[10].serialId, loader.requests[11].serialId}));
  WebGLPreLoad::Update();  // from the head: 5 releases at 2 units each
  EXPECT_EQ(loader.released.size(), 7u);
  EXPECT_EQ(loader.released.back(), loader.requests[4].serialId);
  WebGLPreLoad::Update();
  EXPECT_EQ(loader.released.size(), 12u);
  EXPECT_EQ(WebGLPreLoad::WaitReleaseCount(), 0);
}

TEST_F(PreloadTest, GameStopReleasesHeldAndCancelsLoadingWithoutAnswers) {
  Preload(1);
  Preload(2);
  loader.Answer(0, asset);
  answers.clear();
  WebGLPreLoad::OnGameStop();
  EXPECT_EQ(loader.released, std::vector<std::uint64_t>{loader.requests[0].serialId});
  EXPECT_EQ(loader.cancelled, std::vector<std::uint64_t>{loader.requests[1].serialId});
  EXPECT_EQ(WebGLPreLoad::PreloadingCount(), 0);
  EXPECT_EQ(WebGLPreLoad::WaitReleaseCount(), 0);
  EXPECT_TRUE(answers.empty());
  WebGLPreLoad::Update();
  EXPECT_EQ(loader.released.size(), 1u);
}

}  // namespace AssetsTest
