// The runtime's UI pieces: name tables (also through Instantiate), click
// injection into buttons, sliders, texts with the default font, and the
// canvas a graphic is drawn under.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "runtime/assets/media_assets.h"
#include "runtime/render/camera.h"
#include "runtime/tests/test_engine.h"
#include "runtime/ui/text_generator.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/event_system.h"
#include "runtime/ui/raw_image.h"
#include "runtime/ui/selectable.h"
#include "runtime/ui/text.h"
#include "runtime/ui/ui_name_table.h"

namespace {

using Runtime::GameObject;
using namespace Runtime::UI;
using RuntimeTest::EngineTest;

// The parent is set without keeping the world position, so the child's local values stay as
// created.
GameObject* Child(GameObject* parent, const char* name) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  return go;
}

class UITest : public EngineTest {
 protected:
  void SetUp() override { engine->Start(); }
};

TEST_F(UITest, NameTableFindsBoundWidgetsAndACopyFindsItsOwn) {
  GameObject* root = GameObject::Create("View");
  GameObject* label = Child(root, "Label");
  GameObject* box = Child(root, "Box");
  auto* table = root->AddComponent<Vantor::UINameTable>();
  table->binds = {{"label", Runtime::Ref<GameObject>(label)}, {"box", Runtime::Ref<GameObject>(box)}};

  // Copied before any Find, while the binds are still filled. The copy's references point into the
  // copied hierarchy, not back at the original label.
  GameObject* copy = Runtime::Instantiate(root);
  auto* copied = copy->GetComponent<Vantor::UINameTable>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->Find("label")->transform()->parent(), copy->transform());
  EXPECT_NE(copied->Find("label"), label);

  // The first Find turns the binds into a lookup, which is why they are empty a few lines below.
  EXPECT_EQ(table->Find("label"), label);
  EXPECT_EQ(table->Find("Label"), nullptr);  // ordinal comparison
  EXPECT_EQ(table->Find("missing"), nullptr);
  EXPECT_TRUE(table->binds.empty());  // dropped once the lookup is built
  // Add refuses a name that is already taken and keeps the existing entry.
  EXPECT_FALSE(table->Add("box", label));
  EXPECT_TRUE(table->Add("extra", label));
  EXPECT_EQ(table->Find("extra"), label);
  Runtime::Object::DestroyImmediate(box);
  // A destroyed widget is reported as null, not as a stale pointer.
  EXPECT_EQ(table->Find("box"), nullptr);

  // A copy made after the lookup was built still finds its own widgets.
  GameObject* second = Runtime::Instantiate(root);
  auto* secondTable = second->GetComponent<Vantor::UINameTable>();
  ASSERT_NE(secondTable->Find("label"), nullptr);
  EXPECT_EQ(secondTable->Find("label")->transform()->parent(), second->transform());
  EXPECT_EQ(secondTable->Find("extra"), secondTable->Find("label"));

  auto* twice = GameObject::Create("Twice")->AddComponent<Vantor::UINameTable>();
  twice->binds = {{"a", Runtime::Ref<GameObject>(label)}, {"a", Runtime::Ref<GameObject>(root)}};
  // Duplicate names in the binds go unnoticed until the first Find builds the lookup, which then
  // throws. Add, by contrast, just returns false.
  EXPECT_THROW(twice->Find("a"), std::logic_error);
}

TEST_F(UITest, AClickReachesTheNearestEnabledHandlerOnlyWhenActiveAndInteractable) {
  GameObject* root = GameObject::Create("Root");
  GameObject* buttonGo = Child(root, "Button");
  GameObject* label = Child(buttonGo, "Label");
  auto* button = buttonGo->AddComponent<Button>();
  int clicks = 0;
  const int id = button->onClick().AddListener([&] { ++clicks; });

  EXPECT_TRUE(EventSystem::InjectClick(label));  // bubbles up to the button
  EXPECT_TRUE(EventSystem::InjectClick(buttonGo));
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(EventSystem::InjectClick(root));  // nothing at or above the root
  EXPECT_FALSE(EventSystem::InjectClick(nullptr));

  button->SetInteractable(false);
  // The result tells whether a handler was found, not whether listeners ran; the count is still 2
  // further down.
  EXPECT_TRUE(EventSystem::InjectClick(buttonGo));  // handled, but not raised
  button->SetInteractable(true);
  // Unlike a button that is not interactable, a disabled one does not count as a handler, and with
  // none above it the click is refused.
  button->SetEnabled(false);
  EXPECT_FALSE(EventSystem::InjectClick(buttonGo));
  button->SetEnabled(true);
  // Deactivating the root makes the button inactive too, though its own flag is untouched.
  root->SetActive(false);
  EXPECT_FALSE(EventSystem::InjectClick(buttonGo));
  root->SetActive(true);
  EXPECT_EQ(clicks, 2);

  // A listener that removes itself and adds another: both take effect next time.
  int later = 0;
  button->onClick().RemoveListener(id);
  // Declared before the listener because the lambda captures it by reference and needs the id that
  // AddListener returns only afterwards.
  int self = 0;
  self = button->onClick().AddListener([&] {
    button->onClick().RemoveListener(self);
    button->onClick().AddListener([&] { ++later; });
  });
  // The first click runs the old listener, which swaps itself for the new one without running it,
  // so `later` stays 0. The second click runs the new one and brings it to 1.
  EventSystem::InjectClick(buttonGo);
  EXPECT_EQ(later, 0);
  EventSystem::InjectClick(buttonGo);
  EXPECT_EQ(later, 1);
  EXPECT_EQ(button->onClick().listenerCount(), 1);

  // A listener that destroys the button's object ends the click safely.
  button->onClick().RemoveAllListeners();
  // The button goes away in the middle of its own click, and the click still counts as handled.
  // The label is its child and goes with it, so neither may be used afterwards.
  button->onClick().AddListener([&] { Runtime::Object::DestroyImmediate(buttonGo); });
  EXPECT_TRUE(EventSystem::InjectClick(label));
}

// In the default range of 0 to 1, 0.25 is raised once although set twice, 2 is clamped to 1, and
// -1 to 0. The 0.5 set without notifying changes the value but is not seen by the listener.
TEST_F(UITest, SliderClampsRoundsAndRaisesOnlyOnChange) {
  auto* slider = GameObject::Create("Slider")->AddComponent<Slider>();
  std::vector<float> seen;
  slider->onValueChanged().AddListener([&](float v) { seen.push_back(v); });
  slider->SetValue(0.25f);
  slider->SetValue(0.25f);
  slider->SetValue(2.0f);
  slider->SetValue(-1.0f);
  slider->SetValueWithoutNotify(0.5f);
  EXPECT_EQ(seen, (std::vector<float>{0.25f, 1.0f, 0.0f}));
  EXPECT_EQ(slider->value(), 0.5f);
  // With a maximum of 10 and whole numbers, 3.6 becomes 4, which is 4 / 10 = 0.4 of the range.
  slider->SetMaxValue(10.0f);
  slider->SetWholeNumbers(true);
  slider->SetValue(3.6f);
  EXPECT_EQ(slider->value(), 4.0f);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.4f);
}

TEST_F(UITest, TextFallsBackToTheDefaultFontAndGraphicsFindTheirCanvas) {
  auto* font = Runtime::New<Runtime::Font>();
  auto* own = Runtime::New<Runtime::Font>();
  Runtime::FontData::SetDefaultFont(font);
  GameObject* root = GameObject::Create("Canvas");
  auto* canvas = root->AddComponent<Canvas>();
  auto* camera = GameObject::Create("Camera")->AddComponent<Runtime::Camera>();
  canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
  canvas->SetWorldCamera(camera);
  GameObject* inner = Child(root, "Inner");
  auto* innerCanvas = inner->AddComponent<Canvas>();
  auto* text = Child(inner, "Text")->AddComponent<Text>();

  EXPECT_EQ(text->font(), font);
  text->SetFont(own);
  EXPECT_EQ(text->font(), own);
  text->SetFont(nullptr);
  // The default font is process-wide, so clearing it tests the case with no font at all and also
  // keeps this one from reaching later tests.
  Runtime::FontData::SetDefaultFont(nullptr);
  EXPECT_EQ(text->font(), nullptr);

  text->SetText("a");
  // Setting an equal text is ignored, so the change count stays at 1.
  text->SetText("a");
  EXPECT_EQ(text->textChanges(), 1);
  // A graphic belongs to the nearest canvas above it; the outer one is reached through rootCanvas.
  EXPECT_EQ(text->canvas(), innerCanvas);
  EXPECT_EQ(innerCanvas->rootCanvas(), canvas);
  EXPECT_TRUE(canvas->isRootCanvas());
  EXPECT_FALSE(innerCanvas->isRootCanvas());
  EXPECT_EQ(canvas->worldCamera(), camera);
  EXPECT_TRUE(text->IsDrawn());
  text->SetIsForceRenderingOff(true);
  EXPECT_FALSE(text->IsDrawn());
  text->SetIsForceRenderingOff(false);
  // The nearest canvas decides: with it disabled the text is not drawn, although the root canvas
  // is still enabled.
  innerCanvas->SetEnabled(false);
  EXPECT_FALSE(text->IsDrawn());

  auto* image = GameObject::Create("Loose")->AddComponent<RawImage>();
  EXPECT_FALSE(image->IsDrawn());  // no canvas above it
  // Creating the component may already have asked for rebuilds, so only the increase is compared.
  const int before = image->materialRebuildRequests();
  image->ForceDirtyMaterial();
  EXPECT_EQ(image->materialRebuildRequests(), before + 1);
  EXPECT_TRUE(image->isMaterialDirty());
  image->Rebuild();
  EXPECT_FALSE(image->isMaterialDirty());
}

}  // namespace
