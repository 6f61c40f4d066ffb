// The application's loading-view template (what the start-up scene gives the
// host as its loadingPrefab): a canvas with the background pictures, the bar
// and its percentage text, and the message box, hidden at start, with its
// title, content and button. Every widget is bound by name in the root's
// name table. The template's root is inactive; copies are activated by the
// host once they are placed.
#pragma once

namespace Runtime {
class GameObject;
}

class LoadingViewTemplate {
 public:
  static Runtime::GameObject* Build();
};
