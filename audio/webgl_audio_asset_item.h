// One sound's configuration for the browser and mini-game back ends, and the
// registry of them by source name. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class WebGLAudioAssetItem {
 public:
  WebGLAudioAssetItem(std::string source, std::string groupName, std::uint8_t cacheType, std::int32_t assetSize,
                      bool hasLowQuality, std::uint16_t configId, float clipLength, std::string md5 = {},
                      std::string lowMd5 = {});

  // The browser's file URL under `baseUrl`, made on the first call and kept
  // (later calls return it whatever base they give).
  const std::string& GetDownloadUrl1(const std::string& baseUrl);
  const std::string& GetDownloadUrl2(const std::string& baseUrl);
  // The mini-game's file name, "<source>.wav"; shares the first URL's field.
  const std::string& GetWXSource();

  const std::string& Source() const { return source; }
  const std::string& GroupName() const { return groupName; }
  std::uint8_t CacheType() const { return cacheType; }
  std::int32_t AssetSize() const { return assetSize; }
  float ClipLength() const { return clipLength; }
  std::uint16_t ConfigId() const { return configId; }

 private:
  std::string MakeUrl(const std::string& baseUrl) const;

  std::uint16_t configId;
  std::string source;
  std::string groupName;
  std::uint8_t cacheType;
  std::int32_t assetSize;
  bool hasLowQuality;
  float clipLength;
  std::string md5;
  std::string lowMd5;
  std::optional<std::string> downloadUrl1, downloadUrl2;
};

class WebGLAudioAssetItemContainer {
 public:
  // A source already present is logged and nothing is added. A configId of 0
  // takes the next id of the process-wide counter (16-bit, wrapping).
  static void AddAudioAssetItem(const std::string& source, const std::string& groupName, std::uint8_t cacheType,
                                std::int32_t assetSize, bool hasLowQuality, std::uint16_t configId,
                                float clipLength, const std::string& md5 = {}, const std::string& lowMd5 = {});
  // Null when unknown. The record lives until Shutdown.
  static WebGLAudioAssetItem* GetAudioAssetItem(const std::string& source);
  static void Shutdown();

  static inline std::uint16_t sConfigId = 0;

 private:
  static std::map<std::string, std::unique_ptr<WebGLAudioAssetItem>, std::less<>>& Items();
};
