/*
 * Each frame, Update checks the switch and debug flags, measures the frame rate, fills one Figures
 * record, feeds the battery estimate and writes the composed text to the label. The record comes
 * from the replaceable source or from the services' counters; render counters and screen size are
 * then written over it. Composing also raises the stored peaks, so the text depends on earlier
 * calls as well as on the record passed in.
 */
#include "host/show_fps.h"

#include <cmath>

#include "actors/pool/actor_object_pool.h"
#include "assets/pools/typed_asset_pools.h"
#include "assets/pools/webgl_asset_pools.h"
#include "assets/download/webgl_bundle_cache.h"
#include "assets/download/webgl_load_utility.h"
#include "assets/webgl_memory.h"
#include "assets/download/webgl_steal_download.h"
#include "core/device/system_infos.h"
#include "core/srp_time.h"
#include "host/game_root.h"
#include "host/number_format.h"
#include "net/base_net_client.h"
#include "platform/webgl_channel_agent.h"
#include "platform/webgl_device.h"
#include "platform/webgl_player_prefs.h"
#include "runtime/clock.h"
#include "runtime/log.h"
#include "runtime/screen.h"
#include "world/scene_loads.h"

using namespace SrpEngine::WebGL;
using Runtime::Format;

namespace {

constexpr std::int64_t kMiB = 1048576;

// Raises the stored peak if needed and returns it, so callers can do both inside a Format argument
// list. The current value is passed separately, so the order in which the arguments are evaluated
// does not matter. Peaks start at 0 and never fall.
std::int64_t Peak(std::int64_t& peak, std::int64_t value) {
  if (value > peak) peak = value;
  return peak;
}

}  // namespace

void ShowFPS::SetSwich(const std::string& on) { swich_ = on == "true"; }

void ShowFPS::ReadFigures(Figures& f) {
  // The caller reuses one record, so it is cleared first; otherwise render counts written while
  // recording would stay on show after it stops.
  f = Figures{};
  f.frameTime = SrpEngine::Modules::SRPTime::GetFrameTime();
  f.batteryLevel = SrpEngine::SystemInfos::GetBatteryLevel();
  f.curMemMb = WebGLMemory::curMemMb;
  f.curKillLessHpPercent = WebGLMemory::curKillLessHpPercent;
  f.reserveMem = WebGLMemory::reserveMem;
  f.graphicMem = WebGLMemory::graphicMem;
  f.managedHeap = Runtime::ManagedHeap::usedBytes;
  // Without a host the figure stays 0. Lua's "count" option answers in kilobytes, which
  // ComposeText divides by 1024.
  if (GameRoot* host = GameRoot::Instance()) f.luaCountKb = host->Collectgarbage("count");
  f.netBytes = SrpEngine::WebGL::BaseNetClient::totalTransportSize;
  f.downloadedSize = WebGLLoadUtility::downloadedAssetBundleSize();
  f.totalDownloadedSize = WebGLLoadUtility::totalDownloadedAssetBundleSize();
  f.downloadedCount = WebGLLoadUtility::downloadedAsstetBundleCount();
  f.totalDownloadCount = WebGLLoadUtility::totaDownloadCount();
  f.downloadingCount = WebGLLoadUtility::downloadingCount();
  f.abCount = WebGLBundleCache::totalAbCount();
  f.abMemSize = WebGLBundleCache::totalABMemSize();
  f.delayUnloadAbMemSize = WebGLBundleCache::totalDelayUnloadAbMemSize();
  f.abSizeInMemPolicy = WebGLBundleCache::totalABSizeInMemPolicy();
  f.poolsLoadCountInFrame = WebGLAssetPools::curTotalPoolsLoadCountInFrame;
  f.poolWaitDownloadCount = WebGLAssetPools::totalPoolWaitDownloadCount;
  f.poolWaitLoadCount = WebGLAssetPools::totalPoolWaitLoadCount;
  f.assetMemPolicyCount = WebGLAssetPools::totalAssetMemPolicyCount;
  f.poolLoadAssetTimes = WebGLAssetPools::totalPoolLoadAssetTimes;
  f.poolLoadAssetSize = WebGLAssetPools::totalPoolLoadAssetSize;
  f.sceneTextureCount = SceneLoads::textureCount;
  f.sceneMeshCount = SceneLoads::meshCount;
  f.sceneTextureSize = SceneLoads::textureSize;
  f.sceneMeshSize = SceneLoads::meshSize;
  f.sceneTotalLoadTimes = SceneLoads::totalLoadTimes;
  f.sceneTotalLoadMeshSize = SceneLoads::totalLoadMeshSize;
  const TexturePools& textures = TexturePools::Instance();
  f.textureLoadTextureSize = textures.GetTotalLoadTextureSize();
  f.textureCount = textures.GetTextureCount();
  f.textureSize = textures.GetTextureSize();
  f.actorTextureCount = textures.GetActorTextureCount();
  const MeshPools& meshes = MeshPools::Instance();
  f.meshLoadSize = meshes.GetTotalLoadMeshSize();
  f.meshCount = meshes.GetMeshCount();
  f.meshSize = meshes.GetMeshSize();
  f.clipCount = AnimationClipPools::Instance().GetClipCount();
  f.skeletonDataCount = SkeletonDataAssetPools::Instance().GetSkeletonDataCount();
  f.actorPartDataCount = ActorPartDataAssetPools::Instance().GetActorPartDataAssetCount();
  const ActorObjectPool& actors = ActorObjectPool::Instance();
  f.actorWaitLoading = actors.totalWaitLoadingCount;
  f.actorObjectCount = actors.totalActorObjectCount;
  f.actorGoCount = actors.totalGoCount;
  f.actorPrefabCount = actors.totalPrefabCount;
  f.stealDownloadIndex = WebGLStealDownload::stealDownloadIndex;
  f.targetDownloadIndex = WebGLStealDownload::targetDownloadIndex;
  f.stealDownloadSize = WebGLStealDownload::stealDownloadSize;
  f.prefsTotalTimes = WebGLPlayerPrefs::totalTimes();
  f.prefsTotalSize = WebGLPlayerPrefs::totalSize();
  // Sprites, atlases, materials, templates, instances, any-type assets,
  // render attachments, scene loads and the camera sizes read 0
  // until their services are in the build.
}

void ShowFPS::StartRecord() {
  // Starting twice would replace recorders that are already running, so the flag is checked as
  // well as the opt-in.
  if (!isUseRecored || isRecordering_) return;
  isRecordering_ = true;
  setPassCallsRecorder_ = Runtime::ProfilerRecorder::StartNew(Runtime::RenderCounter::SetPassCalls);
  drawCallsRecorder_ = Runtime::ProfilerRecorder::StartNew(Runtime::RenderCounter::DrawCalls);
  trianglesRecorder_ = Runtime::ProfilerRecorder::StartNew(Runtime::RenderCounter::Triangles);
}

void ShowFPS::StopRecord() {
  // Makes repeated calls do nothing: Update calls this every frame while the overlay is off, and
  // disabling and destroying call it again.
  if (!isRecordering_) return;
  isRecordering_ = false;
  setPassCallsRecorder_.Dispose();
  drawCallsRecorder_.Dispose();
  trianglesRecorder_.Dispose();
}

void ShowFPS::Update() {
  // Until the device is ready nothing below runs, so the label keeps whatever text it has.
  if (!WebGLDevice::IsInitialized()) return;
  const WebGLPlatSetting* setting = WebGLChannelAgent::platSetting();
  // The platform setting may be null; the host's build flag then decides alone.
  const bool debug = GameRoot::settings().debugBuild || (setting && setting->isDebug);
  if (!debug || !swich_) {
    StopRecord();
    if (Runtime::UI::Text* t = text.Get()) t->SetText("");
    return;
  }
  ++m_FrameCount;
  timePassed_ += Runtime::Time::deltaTime();
  if (isUseRecored && !isRecordering_) StartRecord();
  screenWidth_ = Runtime::Screen::width;
  screenHeight_ = Runtime::Screen::height;
  if (timePassed_ > fpsMeasuringDelta) {
    // An average over the whole window, rounded down: 31 frames in 1.02 seconds give 30. Until the
    // first window closes the rate shown is 0.
    m_FPS = std::floor(static_cast<float>(m_FrameCount) / timePassed_);
    timePassed_ = 0;
    m_FrameCount = 0;
  }

  // A replacement source receives last frame's record as it stands and must set or clear the
  // fields itself; ReadFigures does its own clearing.
  if (figureSource) {
    figureSource(figures_);
  } else {
    ReadFigures(figures_);
  }
  // Comes after the source, so live samples win over whatever it supplied. Without recording the
  // source's own values remain.
  if (isRecordering_) {
    figures_.setPassCalls = setPassCallsRecorder_.LastValue();
    figures_.drawCalls = drawCallsRecorder_.LastValue();
    figures_.triangles = trianglesRecorder_.LastValue();
  }
  figures_.screenWidth = screenWidth_;
  figures_.screenHeight = screenHeight_;
  // Has to precede ComposeText, which prints the battery fields this call updates.
  UpdateBattery(static_cast<std::int32_t>(figures_.frameTime), figures_.batteryLevel);
  if (Runtime::UI::Text* t = text.Get()) t->SetText(ComposeText(figures_));
}

// Estimates seconds per battery level from the drops between readings. Levels 100, 99 at 60 s, 98
// at 180 s and 96 at 300 s give a last cost of 120 and then 60, a minimum of 60 and an average of
// (300 - 60) / (99 - 96) = 80. Once measuring has begun, rising or equal levels change nothing but
// the maximum.
void ShowFPS::UpdateBattery(std::int32_t now, std::int32_t level) {
  const std::int32_t oldMax = maxBatteryLevel_;
  if (level > maxBatteryLevel_) maxBatteryLevel_ = level;
  // The first drop only sets the starting point: how long the earlier level had already lasted is
  // unknown, so no cost is computed from it.
  if (lastCaclBatteryCostLevel_ == 0 && firstCaclBatteryCostLevel_ == 0 && level < oldMax) {
    firstCalcBatteryCostTimeStamp_ = lastCalcBatteryCostTimeStamp_ = now;
    firstCaclBatteryCostLevel_ = lastCaclBatteryCostLevel_ = level;
    return;
  }
  if (lastCaclBatteryCostLevel_ >= 1 && level < lastCaclBatteryCostLevel_) {
    // Both divisors are positive: level is below the last recorded level, which never exceeds the
    // first. Whole-number division drops fractions, and a fall of several levels is spread evenly
    // over them.
    caclBatteryCostTime_ = (now - lastCalcBatteryCostTimeStamp_) / (lastCaclBatteryCostLevel_ - level);
    avageBatteryCostTime_ = (now - firstCalcBatteryCostTimeStamp_) / (firstCaclBatteryCostLevel_ - level);
    // A minimum below 1 counts as not yet measured and is replaced; otherwise the smaller cost
    // stays.
    if (!(minCaclBatteryCostTime_ >= 1 && minCaclBatteryCostTime_ < caclBatteryCostTime_))
      minCaclBatteryCostTime_ = caclBatteryCostTime_;
    lastCalcBatteryCostTimeStamp_ = now;
    lastCaclBatteryCostLevel_ = level;
  }
}

std::string ShowFPS::ComposeText(const Figures& f) {
  // Truncates, so 1.5 MiB prints as 1. Peaks fed with bytes go through it after Peak, not before,
  // to keep the stored peak exact.
  const auto mib = [](std::int64_t bytes) { return bytes / kMiB; };
  // 125.7 seconds become 2 and 5, printed without the fraction.
  const std::int64_t minutes = static_cast<std::int64_t>(f.frameTime / 60.0f);
  const std::int64_t seconds = static_cast<std::int64_t>(std::fmod(f.frameTime, 60.0f));
  const std::int64_t lua = static_cast<std::int64_t>(f.luaCountKb / 1024.0);
  // Widened before adding, so the sum of the two 32-bit counts cannot overflow.
  const std::int64_t textureCount = std::int64_t{f.textureCount} + f.spriteCount;
  // Each part is truncated on its own: 1.5 MiB and 1.5 MiB add up to 2, not 3. The result is
  // already in MiB, as is lua, so their peaks are stored in MiB and printed without mib.
  const std::int64_t textureSize = f.spriteTextureSize / kMiB + f.textureSize / kMiB;

  std::string s;
  s.reserve(640);
  s += Format("[{0}.{1}] {2}", minutes, seconds, m_FPS);
  s += ", bl:";
  s += Format("{0}/{1}/{2}s/{3}s/{4}s", f.batteryLevel, maxBatteryLevel_, caclBatteryCostTime_,
              minCaclBatteryCostTime_, avageBatteryCostTime_);
  s += ", dc:";
  if (isUseRecored) {
    s += Format("{0}/{1}/{2}k", f.setPassCalls, f.drawCalls,
                NumberFormat::Fixed(static_cast<float>(f.triangles) / 1000.0f, 1));
  }
  s += ", all:";
  // The memory figure arrives in megabytes, so neither it nor its peak is divided.
  s += Format("{0}/{1}/{2}", f.curMemMb, Peak(maxTotalMem_, f.curMemMb), NumberFormat::Fixed(f.curKillLessHpPercent, 1));
  s += ", reserve:";
  s += Format("{0}/{1}", mib(f.reserveMem), mib(Peak(maxReserveMem_, f.reserveMem)));
  s += " graphic:";
  s += Format("{0}/{1}", mib(f.graphicMem), mib(Peak(maxGraphicMem_, f.graphicMem)));
  s += ", mheap:";
  s += Format("{0}/{1}", mib(f.managedHeap), mib(Peak(maxMonoHeap_, f.managedHeap)));
  s += "\nlua:";
  s += Format("{0}/{1}", lua, Peak(maxLuaMem_, lua));
  s += ", net:";
  // Divided as doubles to keep the fraction: 1572864 bytes print as 1.500m.
  s += Format("{0}m", NumberFormat::Fixed(static_cast<double>(f.netBytes) / static_cast<double>(kMiB), 3));
  s += ", download:";
  s += Format("{0}m/{1}m/{2}/{3}", mib(f.downloadedSize), mib(f.totalDownloadedSize), f.downloadedCount,
              f.totalDownloadCount);
  s += ", ab:";
  s += Format("{0}/{1}/{2}m/{3}m/{4}m", f.abCount, Peak(maxAbCount_, f.abCount), mib(f.abMemSize),
              mib(Peak(maxAbMemSize_, f.abMemSize)), mib(f.delayUnloadAbMemSize));
  s += ", load:";
  s += Format("{0}m/{1}m/{2}m/{3}/{4}", mib(f.spriteLoadTextureSize) + mib(f.textureLoadTextureSize),
              mib(f.atlasLoadSize), mib(f.meshLoadSize), f.poolsLoadCountInFrame,
              Peak(maxLoadCountInFrame_, f.poolsLoadCountInFrame));
  s += ", actor:";
  s += Format("{0}/{1}/{2}/{3}", f.actorWaitLoading, f.actorObjectCount, f.actorGoCount, f.actorPrefabCount);
  s += ", renderattach:";
  s += Format("{0}/{1}/{2}/{3}", f.renderAttachWaitLoading, f.renderAttachAssetCount, f.renderAttachCount,
              f.actorTextureCount);
  s += "\nscene:";
  s += Format("{0}/{1}/{2}m/{3}m", f.sceneTextureCount, f.sceneMeshCount, mib(f.sceneTextureSize),
              mib(f.sceneMeshSize));
  s += ", anim:";
  s += Format("{0}/{1}", f.clipCount, Peak(maxClipCount_, f.clipCount));
  s += ", skdt:";
  s += Format("{0}/{1}", f.skeletonDataCount, Peak(maxSkeletonDataCount_, f.skeletonDataCount));
  s += ", atexture:";
  s += Format("{0}/{1}/{2}m/{3}m", textureCount, Peak(maxTextureCount_, textureCount), textureSize,
              Peak(maxTextureSize_, textureSize));
  s += ", atlas:";
  s += Format("{0}/{1}/{2}m/{3}m", f.atlasCount, Peak(maxAtlasCount_, f.atlasCount), mib(f.atlasMemSize),
              mib(Peak(maxAtlasMemSize_, f.atlasMemSize)));
  s += ", mat:";
  s += Format("{0}/{1}/{2}", f.materialCount, f.trackOrignalMatCount, f.trackCloneMatCount);
  s += ", amesh:";
  s += Format("{0}/{1}/{2}m/{3}m", f.meshCount, Peak(maxMeshCount_, f.meshCount), mib(f.meshSize),
              mib(Peak(maxMeshSize_, f.meshSize)));
  s += ", prefab:";
  s += Format("{0}/{1}", f.prefabCount, Peak(maxPrefabCount_, f.prefabCount));
  s += ", go:";
  s += Format("{0}/{1}/{2}", f.goCountInPool, f.goCount, Peak(maxGoCount_, f.goCount));
  s += "\nasset:";
  s += Format("{0}/{1}", f.assetCount, Peak(maxAssetCount_, f.assetCount));
  s += ", wait:";
  s += Format("{0}/{1}/{2}/{3}", f.downloadingCount, f.poolWaitDownloadCount, f.poolWaitLoadCount,
              f.waitCreatCount);
  s += ", policy:";
  s += Format("{0}m/{1}/{2}", mib(f.abSizeInMemPolicy), f.assetMemPolicyCount, f.goMemPolicyCountInPool);
  s += ", steal:";
  s += Format("{0}/{1}/{2}m", f.stealDownloadIndex, f.targetDownloadIndex, mib(f.stealDownloadSize));
  s += ", storge:";
  s += Format("{0}/{1}kb", f.prefsTotalTimes,
              NumberFormat::Fixed(static_cast<float>(f.prefsTotalSize) / 1024.0f, 2));
  s += ", io:";
  // Loads of pools, scenes and downloads together. The first term widens the count sum to 64 bits,
  // and the sizes are added before the division, so their fractions of a MiB are not lost one by
  // one.
  s += Format("{0}/{1}m", std::int64_t{f.poolLoadAssetTimes} + f.sceneTotalLoadTimes + f.totalDownloadCount,
              mib(f.sceneTotalLoadMeshSize + f.poolLoadAssetSize + f.totalDownloadedSize));
  s += ", apda:";
  s += Format("{0}/{1}", f.actorPartDataCount, Peak(maxActorPartDataAssetCount_, f.actorPartDataCount));
  s += ", uic:";
  s += Format("{0}/{1}", f.uiCameraWidth, f.uiCameraHeight);
  s += ", mainc:";
  s += Format("{0}/{1}", f.mainCameraWidth, f.mainCameraHeight);
  s += ", screen:";
  s += Format("{0}/{1}", f.screenWidth, f.screenHeight);
  return s;
}
