// Feedback components of buttons: bringing a pressed item to the front.
#include <gtest/gtest.h>

#include "runtime/tests/test_engine.h"
#include "runtime/ui/event_system.h"
#include "ui/press_activator.h"

namespace {

using namespace Runtime;
using Vantor::PressActivator;

// Starts the engine before each test, so that RunFrame can start the components.
class ButtonsAndTogglesTest : public RuntimeTest::EngineTest {
 protected:
  void SetUp() override { engine->Start(); }
};

// Calls the pointer handlers directly with a default event, so neither raycasts nor an event
// system take part.
TEST_F(ButtonsAndTogglesTest, PressedItemMovesToTheFrontAndBack) {
  GameObject* parent = GameObject::Create("Row");
  GameObject* items[5];
  for (int i = 0; i < 5; ++i) {
    items[i] = GameObject::Create("Item");
    items[i]->transform()->SetParent(parent->transform(), false);
  }
  auto* press = items[1]->AddComponent<PressActivator>();
  engine->RunFrame();  // started: the count comes from the parent
  EXPECT_EQ(press->count, 5);
  EXPECT_EQ(press->real_index, 1);
  UI::PointerEventData e;
  press->OnPointerDown(e);
  // Five siblings, so the front is index 4.
  EXPECT_EQ(items[1]->transform()->GetSiblingIndex(), 4);
  // Leaving puts the item back but keeps `is_click` set, which is why the following enter brings
  // it forward again.
  press->OnPointerExit(e);
  EXPECT_EQ(items[1]->transform()->GetSiblingIndex(), 1);
  press->OnPointerEnter(e);
  EXPECT_EQ(items[1]->transform()->GetSiblingIndex(), 4);
  press->OnPointerUp(e);
  EXPECT_EQ(items[1]->transform()->GetSiblingIndex(), 1);
  press->OnPointerEnter(e);  // not pressed: stays
  EXPECT_EQ(items[1]->transform()->GetSiblingIndex(), 1);
  press->OnPointerDown(e);
  // Deactivating while pressed must go through OnDisable, which restores index 1 and clears the
  // flag without a pointer-up.
  items[1]->SetActive(false);
  EXPECT_FALSE(press->is_click);
  EXPECT_EQ(items[1]->transform()->GetSiblingIndex(), 1);
}

}  // namespace
