// A button's click sound: a click hands the component's sound definition to
// the process-wide player (the scripts' "PlayAudio", set by the host on
// every script start). Main thread only.
#pragma once

#include <functional>
#include <string>

#include "assets/asset_id.h"
#include "runtime/field_visitor.h"
#include "runtime/scene/component.h"
#include "runtime/ui/event_system.h"

namespace Vantor {

class ClickSound final : public Runtime::MonoBehaviour, public Runtime::UI::IPointerClickHandler {
  RUNTIME_OBJECT(ClickSound, Runtime::MonoBehaviour)
 public:
  using ClickDelegate = std::function<void(const std::string& bundleName, const std::string& assetName)>;
  static ClickDelegate OnClick;
  // Sounds handed to OnClick since start-up.
  static int playedCount();

  ClickSound() = default;
  ClickSound(const ClickSound&) = default;

  AssetID audioAsset;

  void OnPointerClick(Runtime::UI::PointerEventData&) override;
  void VisitFields(Runtime::FieldVisitor& v) override { Visit(v, "audioAsset", audioAsset); }
};

}  // namespace Vantor
