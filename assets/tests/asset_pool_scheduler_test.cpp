// The generic pool over the real download scheduler and two loopback update
// servers: a request downloads, caches and loads; a cancel during the
// download withdraws the pool's requester bit, so the transfer never starts.
#include <gtest/gtest.h>

#include "assets/tests/download_fixture.h"
#include "assets/pools/webgl_asset_pools.h"
#include "runtime/assets/text_asset.h"

namespace AssetsTest {
namespace {

using SrpEngine::WebGL::WebGLAssetPools;

class PoolSchedulerTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    WebGLAssetPools::SetBundleSource(nullptr);
    WebGLAssetPools::Setting setting;
    setting.loadRequester = LoadRequester::TexturePool;
    pool.Initialize(Runtime::TextAsset::StaticType(), setting);
    // After the scheduler and the bundle cache, as the host steps them.
    engine.AddBeforeFrameHook([this] {
      WebGLAssetPools::ClearInEveryFrame();
      pool.Update();
    });
  }
  void TearDown() override {
    pool.Destroy();
    WebGLAssetPools::DestroyGlobalPoolData();
    DownloadTest::TearDown();
  }
  SrpEngine::WebGL::LoadAssetCallback Keep(Runtime::Object*& into, int& calls) {
    return [&into, &calls](std::uint64_t, const std::string&, const std::string&, Runtime::Object* asset,
                           const std::any&) {
      into = asset;
      ++calls;
    };
  }

  WebGLAssetPools pool;
};

TEST_F(PoolSchedulerTest, ARequestDownloadsCachesAndLoads) {
  const TestBundle& b = AddBundle("ui/panel", 300);
  Runtime::Object* asset = nullptr;
  int calls = 0;
  pool.LoadAsset(1, b.name, "text0.txt", LoadPriority::Normal, false, Keep(asset, calls));
  ASSERT_TRUE(StepUntil([&] { return calls > 0; }));
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(static_cast<Runtime::TextAsset*>(asset)->dataSize(), 300u);
  EXPECT_EQ(primary.Hits(b.path), 1);
  EXPECT_EQ(ReadFile(CacheFile(b)), b.bytes);
  // Its only counted asset is loaded: the bundle went with the unload that keeps it.
  EXPECT_EQ(pool.FindBundleItem(b.name)->loadState, WebGLAssetPools::LoadState::LoadSuccButUnloadFlase);
  EXPECT_EQ(calls, 1);
}

TEST_F(PoolSchedulerTest, ACancelDuringTheDownloadWithdrawsTheRequesterBit) {
  const TestBundle& b = AddBundle("ui/later");
  Runtime::Object* asset = nullptr;
  int calls = 0;
  pool.LoadAsset(2, b.name, "text0.txt", LoadPriority::Normal, false, Keep(asset, calls));
  engine.RunFrame();  // the pool asks the scheduler; the item waits for its next pass
  ASSERT_TRUE(WebGLLoadUtility::IsWaiting(b.name));
  pool.CancleLoadAsset(2);
  ASSERT_TRUE(StepUntil([&] { return WebGLLoadUtility::loadingCount() == 0; }));
  engine.RunFrames(3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(primary.Hits(b.path), 0);
  EXPECT_EQ(pool.BundleRecordCount(), 0);
  EXPECT_EQ(pool.Validate(), "");
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace AssetsTest
