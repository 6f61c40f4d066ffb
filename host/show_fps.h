// The development overlay of frame rate, battery drain, memory and loading
// statistics. It shows only while its process-wide switch is on and the
// build (or the platform setting) is a debug one; otherwise every frame it
// stops its counter sampling and empties its text, and nothing else.
//
// The figures come from counters other services keep (ReadFigures); those
// of subsystems not in the build read 0. Peaks live as long as the overlay.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/scene/component.h"
#include "runtime/profiler_recorder.h"
#include "runtime/ui/text.h"

class ShowFPS final : public Runtime::MonoBehaviour {
  RUNTIME_TYPE(ShowFPS, Runtime::MonoBehaviour)
 public:
  // One frame's figures, in the overlay's units before division.
  struct Figures {
    float frameTime = 0;  // seconds
    std::int32_t batteryLevel = 0;
    std::int64_t setPassCalls = 0, drawCalls = 0, triangles = 0;
    std::int32_t curMemMb = 0;
    float curKillLessHpPercent = 0;
    std::int64_t reserveMem = 0, graphicMem = 0, managedHeap = 0;  // bytes
    double luaCountKb = 0;
    std::int64_t netBytes = 0;
    std::int64_t downloadedSize = 0, totalDownloadedSize = 0;
    std::int32_t downloadedCount = 0, totalDownloadCount = 0;
    std::int32_t abCount = 0;
    std::int64_t abMemSize = 0, delayUnloadAbMemSize = 0;
    std::int64_t spriteLoadTextureSize = 0, textureLoadTextureSize = 0, atlasLoadSize = 0, meshLoadSize = 0;
    std::int32_t poolsLoadCountInFrame = 0;
    std::int32_t actorWaitLoading = 0, actorObjectCount = 0, actorGoCount = 0, actorPrefabCount = 0;
    std::int32_t renderAttachWaitLoading = 0, renderAttachAssetCount = 0, renderAttachCount = 0,
                 actorTextureCount = 0;
    std::int32_t sceneTextureCount = 0, sceneMeshCount = 0;
    std::int64_t sceneTextureSize = 0, sceneMeshSize = 0;
    std::int32_t clipCount = 0, skeletonDataCount = 0;
    std::int32_t textureCount = 0, spriteCount = 0;
    std::int64_t spriteTextureSize = 0, textureSize = 0;
    std::int32_t atlasCount = 0;
    std::int64_t atlasMemSize = 0;
    std::int32_t materialCount = 0, trackOrignalMatCount = 0, trackCloneMatCount = 0;
    std::int32_t meshCount = 0;
    std::int64_t meshSize = 0;
    std::int32_t prefabCount = 0;
    std::int32_t goCountInPool = 0, goCount = 0;
    std::int32_t assetCount = 0;
    std::int32_t downloadingCount = 0, poolWaitDownloadCount = 0, poolWaitLoadCount = 0, waitCreatCount = 0;
    std::int64_t abSizeInMemPolicy = 0;
    std::int32_t assetMemPolicyCount = 0, goMemPolicyCountInPool = 0;
    std::int32_t stealDownloadIndex = 0, targetDownloadIndex = 0;
    std::int64_t stealDownloadSize = 0;
    std::int32_t prefsTotalTimes = 0, prefsTotalSize = 0;
    std::int32_t poolLoadAssetTimes = 0, sceneTotalLoadTimes = 0;
    std::int64_t sceneTotalLoadMeshSize = 0, poolLoadAssetSize = 0;
    std::int32_t actorPartDataCount = 0;
    std::int32_t uiCameraWidth = 0, uiCameraHeight = 0, mainCameraWidth = 0, mainCameraHeight = 0;
    std::int32_t screenWidth = 0, screenHeight = 0;
  };
  // Where the overlay reads its figures; tests replace it. Empty: ReadFigures.
  static inline std::function<void(Figures&)> figureSource;
  // The live counters of the services in the build.
  static void ReadFigures(Figures& figures);

  // The switch becomes true exactly for the text "true".
  static void SetSwich(const std::string& on);
  static bool swich() { return swich_; }

  ShowFPS() = default;

  // Set in the editor.
  float fpsMeasuringDelta = 1.0f;
  Runtime::Ref<Runtime::UI::Text> text;
  bool isUseRecored = false;

  float fps() const { return m_FPS; }
  bool isRecordering() const { return isRecordering_; }
  std::int32_t maxBatteryLevel() const { return maxBatteryLevel_; }
  std::int32_t caclBatteryCostTime() const { return caclBatteryCostTime_; }
  std::int32_t minCaclBatteryCostTime() const { return minCaclBatteryCostTime_; }
  std::int32_t avageBatteryCostTime() const { return avageBatteryCostTime_; }

  // One battery reading at `now` whole seconds.
  void UpdateBattery(std::int32_t now, std::int32_t level);
  // The 65-piece text of the figures; raises the peaks first.
  std::string ComposeText(const Figures& figures);

 protected:
  void OnEnable() override { timePassed_ = 0; }
  void OnDisable() override { StopRecord(); }
  void OnDestroy() override { StopRecord(); }
  void Update() override;

 private:
  void StartRecord();
  void StopRecord();

  static inline bool swich_ = false;

  float timePassed_ = 0;
  std::int32_t m_FrameCount = 0;
  float m_FPS = 0;
  std::int32_t maxBatteryLevel_ = 0;
  std::int32_t firstCalcBatteryCostTimeStamp_ = 0, firstCaclBatteryCostLevel_ = 0;
  std::int32_t avageBatteryCostTime_ = 0;
  std::int32_t lastCalcBatteryCostTimeStamp_ = 0, lastCaclBatteryCostLevel_ = 0;
  std::int32_t caclBatteryCostTime_ = 0, minCaclBatteryCostTime_ = 0;
  bool isRecordering_ = false;
  Runtime::ProfilerRecorder setPassCallsRecorder_, drawCallsRecorder_, trianglesRecorder_;
  // Peaks, in the figures' own units.
  std::int64_t maxTotalMem_ = 0, maxReserveMem_ = 0, maxGraphicMem_ = 0, maxMonoHeap_ = 0, maxLuaMem_ = 0;
  std::int64_t maxAbCount_ = 0, maxAbMemSize_ = 0, maxLoadCountInFrame_ = 0, maxClipCount_ = 0;
  std::int64_t maxSkeletonDataCount_ = 0, maxTextureCount_ = 0, maxTextureSize_ = 0, maxAtlasCount_ = 0;
  std::int64_t maxAtlasMemSize_ = 0, maxMeshCount_ = 0, maxMeshSize_ = 0, maxPrefabCount_ = 0;
  std::int64_t maxGoCount_ = 0, maxAssetCount_ = 0, maxActorPartDataAssetCount_ = 0;
  std::int32_t screenWidth_ = 0, screenHeight_ = 0;
  bool waitSystemInfoCallback_ = false;
  Figures figures_;
};
