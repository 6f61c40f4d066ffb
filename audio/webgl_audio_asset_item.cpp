/*
 * Holds one record per sound, keyed by source name, and works out the file name or URL each back
 * end loads it by. Callers register a sound once through the container, then look it up and keep
 * the raw pointer. URLs are built lazily and stored in the record, so the first base given fixes
 * the result.
 */
#include "audio/webgl_audio_asset_item.h"

#include "platform/webgl_channel_agent.h"
#include "runtime/log.h"

WebGLAudioAssetItem::WebGLAudioAssetItem(std::string source_, std::string groupName_, std::uint8_t cacheType_,
                                         std::int32_t assetSize_, bool hasLowQuality_, std::uint16_t configId_,
                                         float clipLength_, std::string md5_, std::string lowMd5_)
    : configId(configId_),
      source(std::move(source_)),
      groupName(std::move(groupName_)),
      cacheType(cacheType_),
      assetSize(assetSize_),
      hasLowQuality(hasLowQuality_),
      clipLength(clipLength_),
      md5(std::move(md5_)),
      lowMd5(std::move(lowMd5_)) {}

std::string WebGLAudioAssetItem::MakeUrl(const std::string& baseUrl) const {
  // The mini-game never takes the low-quality file.
  const bool low = hasLowQuality && !WebGLChannelAgent::IsWeixin();
  // With source "ui/click" and md5 "ab12" the path after the base is "ui/click_ab12.wav"; the low
  // file with lowMd5 "cd34" gives "ui/click_low_cd34.wav".
  return Runtime::Format("{0}/{1}{2}_{3}{4}", baseUrl, source, low ? "_low" : "", low ? lowMd5 : md5, ".wav");
}

const std::string& WebGLAudioAssetItem::GetDownloadUrl1(const std::string& baseUrl) {
  if (!downloadUrl1) downloadUrl1 = MakeUrl(baseUrl);
  return *downloadUrl1;
}

const std::string& WebGLAudioAssetItem::GetDownloadUrl2(const std::string& baseUrl) {
  if (!downloadUrl2) downloadUrl2 = MakeUrl(baseUrl);
  return *downloadUrl2;
}

// Whichever of this and GetDownloadUrl1 runs first fixes the text that both return.
const std::string& WebGLAudioAssetItem::GetWXSource() {
  if (!downloadUrl1) downloadUrl1 = Runtime::Format("{0}{1}", source, ".wav");
  return *downloadUrl1;
}

// The map is allocated once and never deleted, so it stays usable while other statics are
// destroyed at exit.
std::map<std::string, std::unique_ptr<WebGLAudioAssetItem>, std::less<>>& WebGLAudioAssetItemContainer::Items() {
  static auto* items = new std::map<std::string, std::unique_ptr<WebGLAudioAssetItem>, std::less<>>();
  return *items;
}

void WebGLAudioAssetItemContainer::AddAudioAssetItem(const std::string& source, const std::string& groupName,
                                                     std::uint8_t cacheType, std::int32_t assetSize,
                                                     bool hasLowQuality, std::uint16_t configId, float clipLength,
                                                     const std::string& md5, const std::string& lowMd5) {
  auto& items = Items();
  if (items.count(source)) {
    Runtime::Debug::LogError(Runtime::Format(
        "[WebGLAudioAssetItemContainer.AddAudioAssetItem] Audio asset item is already exists in container, {0}",
        source));
    return;
  }
  // Explicit ids leave the counter alone: with it at 4, an id of 7 is kept as is and the next 0
  // becomes 5.
  if (configId == 0) {
    sConfigId = static_cast<std::uint16_t>(sConfigId + 1);
    configId = sConfigId;
  }
  items.emplace(source, std::make_unique<WebGLAudioAssetItem>(source, groupName, cacheType, assetSize,
                                                              hasLowQuality, configId, clipLength, md5, lowMd5));
}

WebGLAudioAssetItem* WebGLAudioAssetItemContainer::GetAudioAssetItem(const std::string& source) {
  auto& items = Items();
  auto it = items.find(source);
  return it == items.end() ? nullptr : it->second.get();
}

// Destroys the records, so pointers from GetAudioAssetItem dangle afterwards. The id counter is
// not reset.
void WebGLAudioAssetItemContainer::Shutdown() {
  Items().clear();
}
