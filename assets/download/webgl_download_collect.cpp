/*
 * Collects the names, levels and sizes of downloaded bundles and turns them into a Lua table on
 * disk. Drawing the panel also connects or disconnects the download callback, so a change of
 * isCollecting reaches the load utility only through a panel pass. The callback fills one shared
 * set of records, which the count, the file text and Reset all use.
 */
#include "assets/download/webgl_download_collect.h"

#include <algorithm>
#include <vector>

#include "assets/download/webgl_load_utility.h"
#include "core/file_util/files_utility.h"
#include "runtime/log.h"
#include "runtime/paths.h"

namespace SrpEngine::WebGL {
namespace {

// The two members change together: a name is in the set exactly when it has an item, which keeps
// Count and the duplicate check in agreement.
struct Records {
  std::vector<WebGLDownloadCollect::DownloadItem> items;  // in arrival order
  StringSet names;
};

Records& R() {
  static auto* records = new Records();
  return *records;
}

}  // namespace

void WebGLDownloadCollect::WebGLCollectGUIStyle::TryInitializeGUIStyle(float scale,
                                                                       IDownloadCollectGui& gui) {
  // The stored scale starts at 0 and returns to 0 on Reset, so the next non-zero scale builds the
  // styles again.
  if (scale == guiScaleSize_) return;
  guiScaleSize_ = scale;
  contentStyle_ = gui.skinLabelStyle();
  // The cast cuts the fraction off: a scale of 1.3 gives 20 from 20.8.
  contentStyle_.fontSize = static_cast<std::int32_t>(16.0f * scale);
  contentStyle_.alignment = IDownloadCollectGui::Anchor::UpperLeft;
  std::fill(std::begin(contentStyle_.padding), std::end(contentStyle_.padding), 0);
  contentStyle_.bold = true;
  buttonTextStyle_ = gui.skinButtonStyle();
  buttonTextStyle_.fontSize = static_cast<std::int32_t>(20.0f * scale);
  buttonTextStyle_.alignment = IDownloadCollectGui::Anchor::MiddleCenter;
  std::fill(std::begin(buttonTextStyle_.padding), std::end(buttonTextStyle_.padding), 0);
  buttonTextStyle_.bold = true;
}

void WebGLDownloadCollect::WebGLCollectGUIStyle::Reset() {
  contentStyle_ = {};
  buttonTextStyle_ = {};
  foldButtonTextStyle_ = {};
  guiScaleSize_ = 0.0f;
}

void WebGLDownloadCollect::DrawCollectPanel(IDownloadCollectGui& gui) {
  WebGLCollectGUIStyle::TryInitializeGUIStyle(guiScaleSize, gui);
  gui.BeginArea(gui.screenWidth() / 2.0f - 110.0f, 20.0f, 300.0f, 200.0f);
  gui.BeginHorizontal();
  if (gui.Button(isCollecting ? " Stop " : " Start ", WebGLCollectGUIStyle::ButtonTextStyle())) {
    isCollecting = !isCollecting;
    if (!isCollecting) SaveFile();
  }
  // Whole mebibytes, rounded down: 1500000 bytes show as 1M.
  gui.Label(Runtime::Format("Count: {0}, Size: {1}M", Count(), totalSize / 1048576),
            WebGLCollectGUIStyle::ContentStyle());
  gui.EndHorizontal();
  // Every pass overwrites savePath, so a path set from outside lasts only until the next pass. The
  // Stop button above saves before this line runs.
  savePath = DefaultSavePath();
  gui.Label(Runtime::Format("Path: {0}", savePath), WebGLCollectGUIStyle::ContentStyle());
  gui.EndArea();
  if (isCollecting) {
    WebGLLoadUtility::SetCollectDownloadAction(&OnCollectDownload);
  } else {
    WebGLLoadUtility::SetCollectDownloadAction(nullptr);
  }
}

void WebGLDownloadCollect::OnCollectDownload(const std::string& bundleName, std::int32_t level,
                                             std::int32_t size) {
  Records& r = R();
  // A repeated bundle keeps the level of its first report and adds nothing to the size.
  if (!r.names.insert(bundleName).second) return;
  r.items.push_back({bundleName, level});
  totalSize += size;
}

std::string WebGLDownloadCollect::QuoteLuaString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    // Unsigned, because a signed char of 0x80 or more would be negative and pass the test for
    // control bytes. UTF-8 bytes are thus copied unchanged.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          // Three digits, so a digit after it cannot join the escape.
          out += Runtime::Format("\\{0:03}", static_cast<int>(byte));
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string WebGLDownloadCollect::BuildFileText() {
  std::vector<DownloadItem> items = R().items;
  // Sorts a copy, so the records stay in arrival order. Being stable, it keeps that order within a
  // level: levels 5, 1, 5 come out as 1, then the two 5s as they arrived.
  std::stable_sort(items.begin(), items.end(),
                   [](const DownloadItem& a, const DownloadItem& b) { return a.roleLevel < b.roleLevel; });
  std::string text = "return {\n";
  for (const DownloadItem& item : items)
    text +=
        Runtime::Format("{{bundle={0}, level={1}}},", QuoteLuaString(item.bundleName), item.roleLevel) + "\n";
  text += "}\n";
  return text;
}

bool WebGLDownloadCollect::SaveFile() {
  if (savePath.empty()) savePath = DefaultSavePath();
  const bool ok = FilesUtility::WriteAllText(savePath, BuildFileText());
  if (!ok)
    Runtime::Debug::LogFormat(Runtime::LogType::Error, "[WebGLDownloadCollect] 保存文件失败：{0}", savePath);
  Runtime::Debug::LogFormat(Runtime::LogType::Error, "[WebGLDownloadCollect] 保存文件到：{0}", savePath);
  return ok;
}

int WebGLDownloadCollect::Count() {
  return static_cast<int>(R().items.size());
}

void WebGLDownloadCollect::Reset() {
  R().items.clear();
  R().names.clear();
  isCollecting = false;
  totalSize = 0;
  savePath.clear();
  WebGLCollectGUIStyle::Reset();
}

std::string WebGLDownloadCollect::DefaultSavePath() {
  return Runtime::Format("{0}/config_predownload.lua", Runtime::Paths::PersistentDataPath().generic_string());
}

}  // namespace SrpEngine::WebGL
