/*
 * Builds the loading view as a tree of UI objects, from the root down. Build makes the root and
 * its name table first, because Node needs both a parent and that table to attach and bind each
 * widget it creates. Every call makes a new, independent tree.
 */
#include "host/loading_view_template.h"

#include "host/webgl_loader_view.h"
#include "runtime/scene/game_object.h"
#include "runtime/ui/rect_transform.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/raw_image.h"
#include "runtime/ui/selectable.h"
#include "runtime/ui/text.h"
#include "runtime/ui/ui_name_table.h"

namespace {

using Runtime::GameObject;
using Runtime::Vector2;

// A UI object under `parent` spanning `anchorMin`..`anchorMax` of it.
GameObject* Node(Vantor::UINameTable& table, GameObject* parent, const char* name, Vector2 anchorMin,
                 Vector2 anchorMax, Vector2 size = {0, 0}) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  auto* rect = go->AddComponent<Runtime::RectTransform>();
  rect->SetAnchorMin(anchorMin);
  rect->SetAnchorMax(anchorMax);
  rect->SetSizeDelta(size);
  // Entries are appended without a check for duplicates, so each widget needs a name of its own
  // for a lookup to be unambiguous.
  table.binds.push_back({name, Runtime::Ref<GameObject>(go)});
  return go;
}

Runtime::UI::Text* AddText(GameObject* go, int fontSize) {
  auto* text = go->AddComponent<Runtime::UI::Text>();
  text->SetFontSize(fontSize);
  text->SetAlignment(Runtime::UI::TextAnchor::MiddleCenter);
  return text;
}

}  // namespace

GameObject* LoadingViewTemplate::Build() {
  using V = WebGLLoaderView;
  GameObject* root = GameObject::Create("LoadingView");
  // Set before the components are added, so the whole view is put together under an inactive root.
  root->SetActive(false);
  root->AddComponent<Runtime::RectTransform>();
  auto* canvas = root->AddComponent<Runtime::UI::Canvas>();
  canvas->SetRenderMode(Runtime::UI::RenderMode::ScreenSpaceCamera);
  canvas->SetSortingOrder(1000);
  auto& table = *root->AddComponent<Vantor::UINameTable>();

  Node(table, root, V::kBackground, {0, 0}, {1, 1})->AddComponent<Runtime::UI::RawImage>();
  GameObject* urlBg = Node(table, root, V::kBackgroundURL, {0, 0}, {1, 1});
  urlBg->AddComponent<Runtime::UI::RawImage>();
  urlBg->SetActive(false);

  // Both anchors share y 0.1, so the height comes from the size alone (24), while the width is 80%
  // of the parent with nothing added.
  auto* slider = Node(table, root, V::kSlider, {0.1f, 0.1f}, {0.9f, 0.1f}, {0, 24})
                     ->AddComponent<Runtime::UI::Slider>();
  slider->SetInteractable(false);
  AddText(Node(table, root, V::kProgressTxt, {0.1f, 0.14f}, {0.9f, 0.14f}, {0, 40}), 24);

  GameObject* box = Node(table, root, V::kMessageBox, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 360});
  AddText(Node(table, box, V::kTitle, {0, 1}, {1, 1}, {0, 60}), 30);
  // The anchors are relative to the box: of its 600 by 360, the content takes 540 by 180.
  AddText(Node(table, box, V::kBoxContent, {0.05f, 0.3f}, {0.95f, 0.8f}), 24);
  GameObject* button = Node(table, box, V::kBoxBtn, {0.5f, 0.1f}, {0.5f, 0.1f}, {200, 64});
  button->AddComponent<Runtime::UI::RawImage>();
  button->AddComponent<Runtime::UI::Button>();
  AddText(Node(table, button, V::kBtnName, {0, 0}, {1, 1}), 26);
  // Hiding the box also hides its title, content and button, which are its descendants.
  box->SetActive(false);
  return root;
}
