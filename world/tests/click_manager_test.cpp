// Taps: clickable objects first and alone, then the walkable ground; the
// reserved rectangle; owners without listeners; parts and their owners'
// enabled state; the nearest of many hits; a tap after the manager went.
#include "world/click_manager.h"

#include <string>
#include <vector>

#include "runtime/input/gestures.h"
#include "runtime/render/camera.h"
#include "runtime/ui/rect_transform.h"
#include "world/tests/world_fixture.h"

namespace {

using Runtime::GameObject;
using Runtime::Vector2;
using Runtime::Vector3;

class ClickManagerTest : public WorldTest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // Straight down from 50 above the origin.
    GameObject* go = GameObject::Create("SceneCamera");
    go->transform()->SetPosition({0, 50, 0});
    go->transform()->SetRotation(Runtime::EulerToQuaternion({90, 0, 0}));
    camera = go->AddComponent<Runtime::Camera>();
    manager = go->AddComponent<ClickManager>();
    Box("ground", {0, -0.5f, 0}, {100, 1, 100}, Walkable());  // top at 0
    manager->ListenClickGround([this](const Runtime::RaycastHit& hit) { grounds.push_back(hit.point); });
  }
  // A clickable object whose one part owns a box: registered when ownerFirst.
  ClickableObject* Clickable(const char* name, Vector3 position, bool ownerFirst = true, ClickableObject* owner = nullptr) {
    if (!owner) owner = GameObject::Create(std::string(name) + " owner")->AddComponent<ClickableObject>();
    GameObject* go = GameObject::Create(name);
    go->SetActive(false);
    go->SetLayer(kClickableLayer);
    go->transform()->SetPosition(position);
    go->AddComponent<Runtime::BoxCollider>();
    auto* part = go->AddComponent<::Clickable>();
    if (ownerFirst) part->SetOwner(owner);
    go->SetActive(true);
    if (!ownerFirst) part->SetOwner(owner);
    return owner;
  }
  void Listen(ClickableObject* owner, std::string name) {
    owner->SetClickListener([this, name] { clicks.push_back(name); });
  }
  void TapAt(Vector3 world) {
    const Vector3 s = camera->WorldToScreenPoint(world);
    Runtime::TouchGestures::Instance()->SimpleTap({s.x, s.y});
  }
  Runtime::Camera* camera = nullptr;
  ClickManager* manager = nullptr;
  std::vector<Vector3> grounds;
  std::vector<std::string> clicks;
};

TEST_F(ClickManagerTest, ClickableBehindTheGroundStillWinsAndGroundGetsTheRest) {
  EXPECT_EQ(ClickManager::Instance(), manager);
  EXPECT_EQ(manager->lookCamera(), camera);
  ClickableObject* buried = Clickable("buried", {0, -3, 0});
  Listen(buried, "buried");
  TapAt({0, -3, 0});
  EXPECT_EQ(clicks, (std::vector<std::string>{"buried"}));
  EXPECT_TRUE(grounds.empty());
  TapAt({10, 0, 5});
  ASSERT_EQ(grounds.size(), 1u);
  EXPECT_NEAR(grounds[0].x, 10.0f, 1e-3f);
  EXPECT_NEAR(grounds[0].y, 0.0f, 1e-3f);
  EXPECT_NEAR(grounds[0].z, 5.0f, 1e-3f);
  // Off the ground and off every clickable: nothing.
  TapAt({80, 0, 0});
  EXPECT_EQ(grounds.size(), 1u);
}

TEST_F(ClickManagerTest, ReservedRectangleSwallowsTapsEvenOverClickables) {
  Listen(Clickable("box", {0, 1, 0}), "box");
  const Vector3 s = camera->WorldToScreenPoint({0, 1, 0});
  manager->SetReserveRect(Runtime::Rect{s.x - 10, s.y - 10, 20, 20});
  TapAt({0, 1, 0});
  EXPECT_TRUE(clicks.empty());
  EXPECT_TRUE(grounds.empty());
  // From a rect transform: its lower-left to upper-right offsets.
  GameObject* ui = GameObject::Create("Reserve");
  auto* rt = ui->AddComponent<Runtime::RectTransform>();
  rt->SetSizeDelta({40, 40});
  rt->SetAnchoredPosition({s.x, s.y});
  manager->SetResearveArea(rt);
  TapAt({0, 1, 0});
  EXPECT_TRUE(clicks.empty());
  manager->SetResearveArea(nullptr);
  TapAt({0, 1, 0});
  EXPECT_EQ(clicks, (std::vector<std::string>{"box"}));
}

TEST_F(ClickManagerTest, OwnerWithoutListenerSwallowsTheTap) {
  Clickable("silent", {0, 1, 0});
  TapAt({0, 1, 0});
  EXPECT_TRUE(grounds.empty());
}

TEST_F(ClickManagerTest, PartsTakeTheOwnersStateOnlyWhenRegistered) {
  // Set after creation: never registered, so the owner cannot switch it off.
  ClickableObject* late = Clickable("late", {-10, 1, 0}, /*ownerFirst=*/false);
  EXPECT_EQ(late->clickableCount(), 0);
  late->SetClickable(false);
  Listen(late, "late");
  TapAt({-10, 1, 0});
  EXPECT_EQ(clicks, (std::vector<std::string>{"late"}));

  // Switched off before its parts come: later parts start disabled too.
  ClickableObject* off = GameObject::Create("off owner")->AddComponent<ClickableObject>();
  off->SetClickable(false);
  Clickable("off part", {10, 1, 0}, true, off);
  EXPECT_EQ(off->clickableCount(), 1);
  Listen(off, "off");
  TapAt({10, 1, 0});
  EXPECT_EQ(clicks.size(), 1u);
  EXPECT_EQ(grounds.size(), 1u);  // the tap fell through to the ground
  off->SetClickable(true);
  TapAt({10, 1, 0});
  EXPECT_EQ(clicks.back(), "off");
  // A destroyed part leaves its owner's list.
  Runtime::Object::DestroyImmediate(GameObject::Find("off part"));
  EXPECT_EQ(off->clickableCount(), 0);
}

TEST_F(ClickManagerTest, NearestOfTwentyHitsWinsAndTiesKeepTheEarlier) {
  // Twenty stacked boxes, the top one the nearest to the camera.
  for (int i = 0; i < 20; ++i) {
    const std::string name = "stack " + std::to_string(i);
    Listen(Clickable(name.c_str(), {0, 1.0f + 2.0f * static_cast<float>(i), 0}), name);
  }
  TapAt({0, 0, 0});
  EXPECT_EQ(clicks, (std::vector<std::string>{"stack 19"}));
  // Two boxes at the same height under one tap: the first one made wins.
  clicks.clear();
  Listen(Clickable("first", {20, 1, 0}), "first");
  Listen(Clickable("second", {20, 1, 0}), "second");
  TapAt({20, 1, 0});
  EXPECT_EQ(clicks, (std::vector<std::string>{"first"}));
}

TEST_F(ClickManagerTest, GroundListenersComeAndGoAndTapsAfterTheManagerAreHarmless) {
  int extra = 0;
  const int key = 0;
  manager->ListenClickGround([&](const Runtime::RaycastHit&) { ++extra; }, &key);
  const ClickManager::Handle h = manager->ListenClickGround([&](const Runtime::RaycastHit&) { extra += 10; });
  TapAt({1, 0, 1});
  EXPECT_EQ(extra, 11);
  manager->UnlistenClickGroundByKey(&key);
  manager->UnlistenClickGround(h);
  TapAt({1, 0, 1});
  EXPECT_EQ(extra, 11);
  EXPECT_EQ(grounds.size(), 2u);

  Runtime::Object::DestroyImmediate(manager);
  EXPECT_EQ(ClickManager::Instance(), nullptr);
  EXPECT_EQ(Runtime::TouchGestures::Instance()->subscriberCount(), 0);
  TapAt({1, 0, 1});
  EXPECT_EQ(grounds.size(), 2u);
}

}  // namespace

#include "runtime/lua/lua_runtime.h"
#include "world/click_manager_lua.h"

namespace {

TEST_F(ClickManagerTest, ScriptsHearGroundTapsAndClicksAndStopListening) {
  auto state = std::make_unique<Runtime::Lua::LuaState>();
  state->Start();
  state->BeginModule(nullptr);
  RegisterClickManager(*state);
  RegisterClickableObject(*state);
  state->EndModule();
  lua_State* L = state->L();
  ClickableObject* npc = Clickable("npc", {5, 1, 5});
  Runtime::Lua::Push(L, npc);
  lua_setglobal(L, "npc");
  state->DoString(R"(
    heard, clicked = {}, 0
    onGround = function(hit) heard[#heard + 1] = string.format("%.1f %.1f %.1f", hit.point.x, hit.point.y, hit.point.z) end
    ClickManager.Instance:ListenClickGround(onGround)
    npc:SetClickListener(function() clicked = clicked + 1 end)
  )");
  TapAt({-4, 0, 3});
  TapAt({5, 1, 5});
  state->DoString("ClickManager.Instance:UnlistenClickGround(onGround)");
  TapAt({-4, 0, 3});
  state->DoString("assert(#heard == 1 and heard[1] == '-4.0 0.0 3.0', heard[1]) assert(clicked == 1)");
  EXPECT_EQ(manager->groundListenerCount(), 1);  // the fixture's own
  state.reset();
}

}  // namespace
