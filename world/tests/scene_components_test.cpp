#include "world/scene_components.h"

#include <gtest/gtest.h>

#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/scene.h"
#include "runtime/scene/transform.h"

namespace {

using Runtime::LogCapture;
using Runtime::LogType;

class SceneComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterWorldComponents();
    engine.Start();
  }
  void TearDown() override { Runtime::SceneManager::Reset(); }
  Runtime::FakeClock clock{0.1};
  Runtime::Engine engine{clock};
};

TEST_F(SceneComponentsTest, LogicToWorldGivesTheCellCentreAtHeight100) {
  Runtime::GameObject* origin = Runtime::GameObject::Create("Logic");
  origin->transform()->SetPosition({10, 5, 20});
  const Runtime::Vector3 p = SceneLogicUtil::LogicToWorld(origin->transform(), 0, 0, 2, 2);
  EXPECT_EQ(p, Runtime::Vector3(11, 100, 21));
  EXPECT_EQ(SceneLogicUtil::LogicToWorld(origin->transform(), 3, 1, 2, 4), Runtime::Vector3(17, 100, 26));
}

TEST_F(SceneComponentsTest, DetailSceneReportsRequestedButNotLoaded) {
  Runtime::SceneManager::AddToBuild("detail_town", [] {});
  ASSERT_TRUE(Runtime::SceneManager::LoadScene("detail_town", Runtime::LoadSceneMode::Additive));
  LogCapture log;
  Runtime::GameObject* go = Runtime::GameObject::Create("Details");
  auto* details = go->AddComponent<SceneDetails>();
  details->detailScene = Vantor::AssetID("scenes/detail", "maps/detail_town.unity");
  EXPECT_TRUE(details->IsLoaded({}));
  EXPECT_TRUE(log.Has(LogType::Log, "True, False"));
  log.Clear();
  engine.RunFrame();  // the load applies
  EXPECT_TRUE(details->IsLoaded({}));
  EXPECT_TRUE(log.Has(LogType::Log, "True, True"));
  log.Clear();
  details->detailScene = Vantor::AssetID("scenes/detail", "nowhere.unity");
  EXPECT_FALSE(details->IsLoaded({}));
  EXPECT_TRUE(log.Has(LogType::Log, "False, False"));
}

TEST_F(SceneComponentsTest, DetailsWithAnEmptyAssetNameLogNothing) {
  LogCapture log;
  Runtime::GameObject* go = Runtime::GameObject::Create("Details");
  go->SetActive(false);
  auto* details = go->AddComponent<SceneDetails>();
  details->detailScene = Vantor::AssetID("scenes/detail", "");
  go->SetActive(true);  // created: Awake runs
  details->LoadScene(details->detailScene);
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
