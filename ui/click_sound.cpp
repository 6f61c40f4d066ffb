#include "ui/click_sound.h"

namespace Vantor {
namespace {
int g_played = 0;
}

ClickSound::ClickDelegate ClickSound::OnClick;

int ClickSound::playedCount() { return g_played; }

void ClickSound::OnPointerClick(Runtime::UI::PointerEventData&) {
  if (audioAsset.IsEmpty() || !OnClick) return;
  // A copy: the player may replace OnClick (a script restart).
  const ClickDelegate play = OnClick;
  ++g_played;
  play(std::string(audioAsset.BundleName()), std::string(audioAsset.AssetName()));
}

}  // namespace Vantor
