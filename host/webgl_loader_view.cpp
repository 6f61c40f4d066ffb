/*
 * Turns step reports into a moving percentage, picks the background and offers a restart after a
 * failure. A report replaces its step's cost, the costs are summed and scaled, and a tween carries
 * the shown number there; its updates write the text, the bar and lastProgress_, from which the
 * next tween starts. Widgets are looked up once in the constructor and then read through their Ref
 * at each use, with null skipped. The channel picture lives in a shared slot, so a load that
 * finishes late needs no view.
 */
#include "host/webgl_loader_view.h"

#include <cmath>

#include "core/file_util/streaming_assets.h"
#include "core/json/json_object.h"
#include "core/json/json_scalars.h"
#include "core/scramble/encrypt_mgr.h"
#include "host/number_format.h"
#include "platform/webgl_channel_agent.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/ui/raw_image.h"
#include "runtime/ui/selectable.h"
#include "runtime/ui/text.h"
#include "runtime/ui/ui_name_table.h"
#include "ui/raw_image_extensions.h"
#include "ui/test_extensions.h"

using Step = WebGLLoaderView::LoadStepType;

namespace {

// Serves both as the text searched for in file_list.txt and as the path below the packaged files
// folder.
constexpr const char* kAgentLoadingBg = "AgentAssets/loading_bg.png";

// Gives null when the table, the named object or the component is missing, so the constructor also
// works with a null view.
template <class T>
T* WidgetOf(Vantor::UINameTable* table, const char* name) {
  Runtime::GameObject* go = table ? table->Find(name) : nullptr;
  return go ? go->GetComponent<T>() : nullptr;
}

void SetShown(Runtime::Component* c, bool shown) {
  if (c) c->gameObject()->SetActive(shown);
}

// The packaged channel background's path, or "" when there is none.
std::string SdkBgPath() {
  // A std::exception thrown in here is logged and becomes an empty path, which makes FlushBg show
  // the built-in background.
  try {
    std::string list;
    // Both branches turn a failed read into an empty list. The search below then finds nothing,
    // and the result is the same as for a package without the picture.
    if (EncryptMgr::IsEncryptAsset()) {
      const std::string packaged = Runtime::Paths::PackagedFilesPath().string();
      list = EncryptMgr::ReadEncryptFile(EncryptMgr::GetAliasResPath(packaged + "/file_list.txt")).value_or("");
    } else {
      list = Vantor::StreamingAssets::ReadAllText("file_list.txt").value_or("");
    }
    if (list.find(kAgentLoadingBg) == std::string::npos) return "";
    std::string path;
    if (EncryptMgr::IsEncryptAsset()) {
      path = EncryptMgr::DecryptAgentAssets(Runtime::Paths::PackagedFilesPath().string() + "/" + kAgentLoadingBg)
                 .value_or("");
      if (path.empty()) return "";
    } else {
      path = Runtime::Paths::PackagedFilesPath().string() + "/" + kAgentLoadingBg;
    }
    if (path.find("file://") == std::string::npos) path = "file://" + path;
    return path;
  } catch (const std::exception& e) {
    Runtime::Debug::LogError(e.what());
    return "";
  }
}

}  // namespace

WebGLLoaderView::WebGLLoaderView(Runtime::GameObject* view, Owner owner) : owner_(std::move(owner)) {
  Vantor::UINameTable* table = view ? view->GetComponent<Vantor::UINameTable>() : nullptr;
  progressTxt_.Reset(WidgetOf<Runtime::UI::Text>(table, kProgressTxt));
  slider_.Reset(WidgetOf<Runtime::UI::Slider>(table, kSlider));
  boxTtileTxt_.Reset(WidgetOf<Runtime::UI::Text>(table, kTitle));
  boxContentTxt_.Reset(WidgetOf<Runtime::UI::Text>(table, kBoxContent));
  btnNameTxt_.Reset(WidgetOf<Runtime::UI::Text>(table, kBtnName));
  boxBtn_.Reset(WidgetOf<Runtime::UI::Button>(table, kBoxBtn));
  messageBox_.Reset(table ? table->Find(kMessageBox) : nullptr);
  bg_.Reset(WidgetOf<Runtime::UI::RawImage>(table, kBackground));
  urlBg_.Reset(WidgetOf<Runtime::UI::RawImage>(table, kBackgroundURL));
  if (Runtime::UI::Button* button = boxBtn_.Get()) {
    // The listener captures this, so its id is kept for the destructor to remove it.
    clickListener_ = button->onClick().AddListener([this] { OnClickMessageBoxBtn(); });
  }

  static constexpr std::pair<Step, std::int32_t> kBudgets[] = {
      {Step::QueryUrl, 10}, {Step::ApkUpdate, 5},  {Step::VersionTxt, 5},
      {Step::AssetBundleTxt, 25}, {Step::LuaAssetBundleMd5List, 2}, {Step::LoadLoginLuaAssetBundle, 5},
      {Step::Shader, 13},   {Step::MiscSetting, 15}, {Step::PreDownloadRes, 40},
  };
  // A step without an entry here has no weight: OnLoadProgress logs an error for it and leaves the
  // bar alone.
  for (const auto& [step, budget] : kBudgets) loadStepDic_[step] = LoadStepItem{budget, 0, ""};

  if (Runtime::UI::Text* text = progressTxt_.Get()) text->SetText(kRequestingText);
  if (Runtime::UI::Slider* bar = slider_.Get()) bar->SetValue(0.0f);
  // Must follow the widget lookups above, because it reads bg_ and urlBg_ at once.
  FlushBg();
}

WebGLLoaderView::~WebGLLoaderView() {
  // The tween's update lambda captures this and would otherwise run on a destroyed view.
  if (sliderTweener_) sliderTweener_->Kill(false);
  if (Runtime::UI::Button* button = boxBtn_.Get()) button->onClick().RemoveListener(clickListener_);
  DestorySdkBg();
}

Runtime::UI::Text* WebGLLoaderView::progressTxt() const { return progressTxt_.Get(); }
Runtime::UI::Slider* WebGLLoaderView::slider() const { return slider_.Get(); }
Runtime::UI::Button* WebGLLoaderView::boxBtn() const { return boxBtn_.Get(); }
Runtime::GameObject* WebGLLoaderView::messageBox() const { return messageBox_.Get(); }
Runtime::UI::Text* WebGLLoaderView::boxContentTxt() const { return boxContentTxt_.Get(); }

// Ties go to the even neighbour: a budget of 25 at 0.5 gives 12.5 and so 12, while 15 at 0.5 gives
// 7.5 and so 8.
std::int32_t WebGLLoaderView::StepCost(std::int32_t budget, float progress) {
  const float product = static_cast<float>(budget) * progress;
  // The default rounding mode rounds ties to even.
  return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(product)));
}

std::string WebGLLoaderView::ProgressText(float value) {
  return Runtime::Format(kProgressFormat, NumberFormat::Fixed(value, 1));
}

std::int32_t WebGLLoaderView::TotalCost() const {
  std::int32_t sum = 0;
  for (const auto& [step, item] : loadStepDic_) sum += item.cost;
  return sum;
}

void WebGLLoaderView::OnLoadProgress(LoadStepType loadStepType, float progress) {
  auto it = loadStepDic_.find(loadStepType);
  if (it == loadStepDic_.end()) {
    // An unnamed step shows as its number, as the enum's text form does.
    const auto index = static_cast<std::int32_t>(loadStepType);
    // StepName is asked only for an index from 0 to kStepCount - 1; other values are printed as
    // numbers.
    const std::string name = index >= 0 && index < SrpEngine::WebGL::WebGLLoader::kStepCount
                                 ? SrpEngine::WebGL::WebGLLoader::StepName(loadStepType)
                                 : std::to_string(index);
    Runtime::Debug::LogError(Runtime::Format("[WebGLLoaderView] OnLoadProgress 没有配置对应的加载步类型 {0}", name));
    return;
  }
  // Replaced, not added, so repeated reports of a step do not count twice: a budget of 5 holds 2
  // at 0.5 and 5 at 1.0.
  it->second.cost = StepCost(it->second.budget, progress);
  // With steps of weight 10 and 5 finished and nothing else, the target is 15 * 0.7 = 10.5
  // percent.
  const float target = static_cast<float>(TotalCost()) * totalCostPercent_;
  // The old tween has to stop first, or two of them would write the same text and bar. The new one
  // starts at lastProgress_, the value last shown, so the number does not jump.
  if (sliderTweener_) sliderTweener_->Kill(false);
  sliderTweener_ = TestExtensions::DoFloatNumberTo(progressTxt_.Get(), lastProgress_, target, 1.0f, nullptr,
                                                   [this](float value) {
                                                     Runtime::UI::Text* text = progressTxt_.Get();
                                                     if (!text) return;
                                                     text->SetText(ProgressText(value));
                                                     // The tween runs in percent and the slider takes a
                                                     // fraction: 84 becomes 0.84.
                                                     if (Runtime::UI::Slider* bar = slider_.Get())
                                                       bar->SetValue(value / 100.0f);
                                                     lastProgress_ = value;
                                                   });
  if (sliderTweener_) sliderTweener_->SetEase(Runtime::Tweening::Ease::OutSine);
  FlushPanel();
}

// isIOSAudit_ has three states. While it is empty the query response is read at each call and the
// widgets stay as they are; once set, the response is not read again, and true hides both widgets.
void WebGLLoaderView::FlushPanel() {
  if (!isIOSAudit_) {
    if (std::shared_ptr<Json::Analysis::JsonObject> tab =
            owner_.queryContentTab ? owner_.queryContentTab() : nullptr) {
      // A value that is not a boolean counts as absent: the switch is read
      // again at the next report.
      const auto value = tab->GetValue({"param_list", "switch_list", "newui_audit_version"});
      if (const auto* flag = value ? value->As<Json::Analysis::JsonBoolean>() : nullptr) isIOSAudit_ = flag->Value;
    }
  }
  if (!isIOSAudit_) return;
  SetShown(slider_.Get(), !*isIOSAudit_);
  SetShown(progressTxt_.Get(), !*isIOSAudit_);
}

void WebGLLoaderView::FlushBg() {
  Runtime::UI::RawImage* bg = bg_.Get();
  Runtime::UI::RawImage* urlBg = urlBg_.Get();
  const std::string path = WebGLChannelAgent::NeedSDK() ? SdkBgPath() : "";
  if (path.empty()) {
    SetShown(bg, true);
    SetShown(urlBg, false);
    return;
  }
  SetShown(bg, false);
  SetShown(urlBg, true);
  const std::string bytes = owner_.tryLoadBytesInWxCache ? owner_.tryLoadBytesInWxCache(path) : std::string();
  if (!bytes.empty()) {
    auto* texture = Runtime::New<Runtime::Texture2D>(1, 1, Runtime::TextureFormat::RGB24, false);
    if (!texture->LoadImage({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()})) {
      Runtime::Object::DestroyImmediate(texture);
      return;
    }
    // The slot takes the texture before urlBg is tested, so DestorySdkBg finds it even when that
    // widget is missing.
    sdkBg_->Reset(texture);
    if (urlBg) {
      urlBg->SetTexture(texture);
      urlBg->SetEnabled(true);
    }
    return;
  }
  // The callback gets a Ref and a weak slot instead of this, since the load may end after the view
  // is destroyed.
  Runtime::Ref<Runtime::UI::RawImage> bgRef(bg);
  std::weak_ptr<Runtime::Ref<Runtime::Texture2D>> slot = sdkBg_;
  RawImageExtensions::LoadUrlImg(urlBg, path, [bgRef, slot](Runtime::Texture2D* texture) {
    // A picture arriving after the view has gone stays with its raw image.
    if (auto live = slot.lock()) live->Reset(texture);
    SetShown(bgRef.Get(), false);
  });
}

void WebGLLoaderView::DestorySdkBg() {
  if (Runtime::Texture2D* texture = sdkBg_->Get()) Runtime::Object::Destroy(texture);
  // Clearing the slot makes a second call find nothing to destroy.
  sdkBg_->Reset(nullptr);
}

void WebGLLoaderView::OnLoadComplete(bool isSucc, const std::string& reason) {
  if (!isSucc) ShowMessageBox(reason);
}

void WebGLLoaderView::ShowMessageBox(const std::string& reason) {
  // Captures a copy of the restart function, not this, so the action does not depend on the view's
  // members.
  clickCallback = [restart = owner_.restart] {
    if (restart) restart();
  };
  if (Runtime::UI::Text* t = boxTtileTxt_.Get()) t->SetText(kBoxTitle);
  if (Runtime::UI::Text* t = boxContentTxt_.Get()) t->SetText(reason.empty() ? kDefaultFailure : reason);
  if (Runtime::UI::Text* t = btnNameTxt_.Get()) t->SetText(kBoxButton);
  if (Runtime::GameObject* box = messageBox_.Get()) box->SetActive(true);
}

void WebGLLoaderView::OnClickMessageBoxBtn() {
  if (clickCallback) {
    // The action may end this view's host; keep it alive for the call.
    std::function<void()> action = clickCallback;
    action();
  }
  if (Runtime::GameObject* box = messageBox_.Get()) box->SetActive(false);
}
