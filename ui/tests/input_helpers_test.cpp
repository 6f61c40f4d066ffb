// The weighted length limit of typed names, and dragging UI items between slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/tests/test_engine.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/rect_transform.h"
#include "ui/text_input_limit.h"
#include "ui/ui_drag.h"
#include "ui/ui_prefab_loader.h"

namespace {

using Vantor::TextInputLimitChar;

TEST(InputHelpersTest, TrimKeepsThePrefixWithinTheWeight) {
  // The limit is a weight and not a count: a Latin letter weighs 0.65 and a CJK character 1. Trim
  // keeps whole characters from the front while their sum stays within max.
  struct Case {
    const char* text;
    int max;
    const char* kept;
  };
  // The limit itself still fits: in the last row four CJK characters and an emoji weigh 4 + 2 = 6
  // and stay, while the x after them would make 6.65. In the row before, five characters and the
  // emoji's first unit would reach exactly 6, but keeping half an emoji would leave a broken
  // character.
  const Case cases[] = {
      {"abcdefghi", 6, "abcdefghi"},                                      // 9 x 0.65 = 5.85
      {"abcdefghij", 6, "abcdefghi"},                                     // the tenth would be 6.5
      {"\u4e00\u4e8c\u4e09\u56db\u4e94\u516d\u4e03", 6, "\u4e00\u4e8c\u4e09\u56db\u4e94\u516d"},  // six CJK
      {"ab\u4e00\u4e8c\u4e09\u56db\u4e94", 6, "ab\u4e00\u4e8c\u4e09\u56db"},  // 5.3, the fifth would be 6.3
      {"", 6, ""},
      {"abc", 0, ""},
      // An emoji (two units) whose second half would pass the limit goes whole.
      {"\u4e00\u4e8c\u4e09\u56db\u4e94\U0001F600", 6, "\u4e00\u4e8c\u4e09\u56db\u4e94"},
      {"\u4e00\u4e8c\u4e09\u56db\U0001F600x", 6, "\u4e00\u4e8c\u4e09\u56db\U0001F600"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextInputLimitChar::Trim(c.text, c.max), c.kept) << c.text;
  EXPECT_EQ(TextInputLimitChar::FieldCharacterLimit(TextInputLimitChar::kDefaultMaxCharacters), 12);
}

}  // namespace

namespace {

using namespace Runtime;
using Vantor::UIDrag;

class UIDragTest : public RuntimeTest::EngineTest {
 protected:
  void SetUp() override { engine->Start(); }
  // The items have no parent, so the position set here is the world position that the drag tests
  // compare with.
  GameObject* Item(const char* name, Vector3 at) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<RectTransform>()->SetSizeDelta({100, 100});
    go->transform()->SetPosition(at);
    return go;
  }
};

TEST_F(UIDragTest, DraggedItemDrawsOnTopFollowsThePointerAndGoesBack) {
  GameObject* go = Item("Item", {50, 60, 0});
  auto* drag = go->AddComponent<UIDrag>();
  drag->SetIsCanDrag(true);
  int began = 0, ended = 0;
  drag->ListenBeginDragCallback([&] { ++began; });
  // The id is the handle for removing this listener later; the second drag relies on that removal.
  const int id = drag->ListenEndDragCallback([&] { ++ended; });
  UI::PointerEventData e;
  drag->OnBeginDrag(e);
  // The test adds no canvas itself, so this one comes from OnBeginDrag. It is an ASSERT because
  // the next lines dereference the result.
  ASSERT_NE(go->GetComponent<UI::Canvas>(), nullptr);
  EXPECT_EQ(go->GetComponent<UI::Canvas>()->sortingOrder(), UIDrag::kDragSortingOrder);
  EXPECT_TRUE(go->GetComponent<UI::Canvas>()->overrideSorting());
  e.position = {300, 200};
  drag->OnDrag(e);
  EXPECT_EQ(go->transform()->position(), Vector3(300, 200, 0));
  drag->OnEndDrag(e);
  EXPECT_EQ(go->transform()->position(), Vector3(50, 60, 0));
  EXPECT_EQ(began, 1);
  EXPECT_EQ(ended, 1);
  drag->UnListenEndDragCallback(id);

  // Started at the origin: left where it was dropped.
  go->transform()->SetPosition({0, 0, 0});
  // The event still holds (300, 200) from the first drag, so this drag moves the item there
  // without setting the position again.
  drag->OnBeginDrag(e);
  drag->OnDrag(e);
  drag->OnEndDrag(e);
  EXPECT_EQ(go->transform()->position(), Vector3(300, 200, 0));
  // Still 1 after a second OnEndDrag, which shows that the listener was really removed.
  EXPECT_EQ(ended, 1);
}

TEST_F(UIDragTest, DropCallsOnlyForADraggedUIDragOntoASlotThatAccepts) {
  GameObject* slot = Item("Slot", {0, 0, 0});
  auto* target = slot->AddComponent<UIDrag>();
  GameObject* item = Item("Item", {10, 10, 0});
  auto* source = item->AddComponent<UIDrag>();
  // The drag data is a separate value from the dragged object; here both are the item, so the
  // callback can check the two arguments against one pointer.
  source->SetDragData(item);
  std::vector<GameObject*> dropped;
  target->ListenDropCallback([&](Object* data, GameObject* go) {
    EXPECT_EQ(data, item);
    dropped.push_back(go);
  });
  UI::PointerEventData e;
  // No input module runs here, so the test fills in the dragged object by hand. OnDrop looks for
  // the source's UIDrag on it.
  e.pointerDrag.Reset(item);
  target->OnDrop(e);  // the slot does not accept drops
  target->SetIsCanDrop(true);
  e.pointerDrag.Reset(Item("Plain", {0, 0, 0}));
  target->OnDrop(e);  // no UIDrag on the dragged object
  EXPECT_TRUE(dropped.empty());
  e.pointerDrag.Reset(item);
  target->OnDrop(e);
  EXPECT_EQ(dropped, (std::vector<GameObject*>{item}));
}

}  // namespace

namespace {

TEST_F(UIDragTest, PrefabLoaderCallsTheLastWaitOnceTheInstanceExists) {
  GameObject* prefab = GameObject::Create("Template");
  prefab->SetActive(false);
  GameObject* holder = GameObject::Create("Holder");
  // The holder stays inactive while the prefab is set and the waits are registered, because
  // activation is what makes the loader create its instance.
  holder->SetActive(false);
  auto* loader = holder->AddComponent<Vantor::UIPrefabLoaderSync>();
  loader->prefab.Reset(prefab);
  std::vector<std::string> calls;
  loader->Wait([&](GameObject*) { calls.push_back("first"); });
  loader->Wait([&](GameObject* go) { calls.push_back("second " + std::to_string(go->transform()->parent() == holder->transform())); });
  holder->SetActive(true);
  // Only one wait is kept, so the second replaces the first. The 1 is the parent comparison turned
  // into text: the instance already hangs under the holder when the callback runs.
  EXPECT_EQ(calls, (std::vector<std::string>{"second 1"}));
  // With the instance in place there is nothing to wait for, so the callback runs inside Wait and
  // the next line can check it at once.
  loader->Wait([&](GameObject* go) { calls.push_back(go == loader->instance.Get() ? "now" : "other"); });
  EXPECT_EQ(calls.back(), "now");
  holder->SetActive(false);
  holder->SetActive(true);  // one instance only
  EXPECT_EQ(holder->transform()->childCount(), 1);
}

}  // namespace
