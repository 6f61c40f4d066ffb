// The first screen of the client: a progress bar with a percentage text over
// a background picture, and a message box for a failed boot. It turns the
// boot loader's per-step progress into one weighted percentage (a finished
// boot shows 84.0 %: the weights sum to 120 and the sum is scaled by 0.7),
// animates it with a number tween, hides bar and text when the launch query
// says the build is under audit, shows the reason of a failed boot and
// restarts the game from its button.
//
// A plain object created by the host over the instantiated loading-view
// object; it finds its widgets through the object's name table and reaches
// its owner only through the callbacks it was given. Main thread
// only; tween updates and the picture load arrive on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/webgl_loader.h"
#include "runtime/scene/object.h"
#include "runtime/render/texture.h"
#include "runtime/anim/tween.h"

namespace Json::Analysis {
class JsonObject;
}

namespace Runtime {
class GameObject;
namespace UI {
class Text;
class Slider;
class Button;
class RawImage;
}  // namespace UI
}  // namespace Runtime

class WebGLLoaderView {
 public:
  using LoadStepType = SrpEngine::WebGL::WebGLLoader::LoadStepType;

  struct LoadStepItem {
    std::int32_t budget = 0;  // the step's weight
    std::int32_t cost = 0;    // the weight earned so far
    std::string desc;         // always empty
  };

  // The widgets' names in the view's name table.
  static constexpr const char* kProgressTxt = "ProgressTxt";
  static constexpr const char* kSlider = "Slider";
  static constexpr const char* kTitle = "title";
  static constexpr const char* kBoxContent = "box_content";
  static constexpr const char* kBtnName = "btn_name";
  static constexpr const char* kBoxBtn = "box_btn";
  static constexpr const char* kMessageBox = "MessageBox";
  static constexpr const char* kBackground = "Background";
  static constexpr const char* kBackgroundURL = "BackgroundURL";

  // The view's texts.
  static constexpr const char* kRequestingText = "正在请求网络";
  static constexpr const char* kProgressFormat = "正在加载资源，请稍等【{0}%】";
  static constexpr const char* kBoxTitle = "提示";
  static constexpr const char* kDefaultFailure = "加载资源失败，请重新登陆";
  static constexpr const char* kBoxButton = "确定";

  // What the view asks of its owner; an empty member answers as an absent
  // owner would (no query response, no cached bytes, no restart).
  struct Owner {
    // The parsed launch-query response, null until parsed.
    std::function<std::shared_ptr<Json::Analysis::JsonObject>()> queryContentTab;
    // The bytes of a packaged file held in the channel's cache, or empty.
    std::function<std::string(std::string_view path)> tryLoadBytesInWxCache;
    // Restarts the game (the failure box's button).
    std::function<void()> restart;
  };

  // Over the instantiated view object (widgets missing from its name table
  // stay null and are skipped).
  explicit WebGLLoaderView(Runtime::GameObject* view, Owner owner = {});
  // Destroys the channel background texture, kills the tween without completing.
  ~WebGLLoaderView();
  WebGLLoaderView(const WebGLLoaderView&) = delete;
  WebGLLoaderView& operator=(const WebGLLoaderView&) = delete;

  // A progress report of the boot loader (0..1).
  void OnLoadProgress(LoadStepType loadStepType, float progress);
  // On failure shows the message box with the reason; success does nothing.
  void OnLoadComplete(bool isSucc, const std::string& reason);
  void ShowMessageBox(const std::string& reason);
  void OnClickMessageBoxBtn();
  // Reads the audit switch once and shows or hides bar and text by it.
  void FlushPanel();
  // Chooses the background: the packaged channel picture when the channel
  // needs an SDK and ships one, else the built-in one.
  void FlushBg();
  void DestorySdkBg();

  // The cost of a step at `progress`: the single-precision product, rounded
  // to the nearest integer with ties to even.
  static std::int32_t StepCost(std::int32_t budget, float progress);
  // "正在加载资源，请稍等【{0:0.0}%】" with the value.
  static std::string ProgressText(float value);

  // ---- readable state ----
  const std::map<LoadStepType, LoadStepItem>& loadStepDic() const { return loadStepDic_; }
  std::int32_t TotalCost() const;
  float lastProgress() const { return lastProgress_; }
  std::optional<bool> isIOSAudit() const { return isIOSAudit_; }
  const Runtime::Tweening::TweenerHandle& sliderTweener() const { return sliderTweener_; }
  Runtime::Texture2D* sdkBg() const { return sdkBg_->Get(); }
  Runtime::UI::Text* progressTxt() const;
  Runtime::UI::Slider* slider() const;
  Runtime::UI::Button* boxBtn() const;
  Runtime::UI::Text* boxContentTxt() const;
  Runtime::GameObject* messageBox() const;
  // The action the box's button runs (the restart once a failure is shown).
  std::function<void()> clickCallback;

 private:
  Owner owner_;
  Runtime::Ref<Runtime::UI::Text> progressTxt_;
  Runtime::Ref<Runtime::UI::Slider> slider_;
  Runtime::Ref<Runtime::UI::Text> btnNameTxt_;
  Runtime::Ref<Runtime::UI::Text> boxContentTxt_;
  Runtime::Ref<Runtime::UI::Text> boxTtileTxt_;
  Runtime::Ref<Runtime::UI::Button> boxBtn_;
  Runtime::Ref<Runtime::GameObject> messageBox_;
  Runtime::Ref<Runtime::UI::RawImage> urlBg_;
  Runtime::Ref<Runtime::UI::RawImage> bg_;
  std::map<LoadStepType, LoadStepItem> loadStepDic_;
  float totalCostPercent_ = 0.7f;
  std::optional<bool> isIOSAudit_;
  float lastProgress_ = 0.0f;
  Runtime::Tweening::TweenerHandle sliderTweener_;
  // Shared with a picture load that may end after the view.
  std::shared_ptr<Runtime::Ref<Runtime::Texture2D>> sdkBg_ = std::make_shared<Runtime::Ref<Runtime::Texture2D>>();
  int clickListener_ = 0;
};
