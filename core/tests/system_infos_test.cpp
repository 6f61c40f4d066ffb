/*
 * Checks the device helpers: cached capability answers, a component that removes itself, the
 * network address and typed preferences. SystemInfos keeps its flags and answers in static state
 * and asks the runtime for a capability at the first call, so a test has to set capabilities and
 * the simulator flag before that call. The preference store is process-wide too, which is why its
 * test resets it at both ends.
 */
#include "core/device/system_infos.h"

#include <gtest/gtest.h>

#include <climits>

#include "core/device/check_frame.h"
#include "core/device/network_info.h"
#include "core/device/player_pref_helper.h"
#include "runtime/render/system_info.h"
#include "runtime/tests/test_engine.h"

namespace {

using RuntimeTest::EngineTest;
using SrpEngine::SystemInfos;

// Restores the capabilities and clears the cached answers around each test; either one left behind
// would decide the results of the next.
class SystemInfosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Runtime::SystemInfo::capabilities();
    SystemInfos::ResetForTests();
  }
  void TearDown() override {
    Runtime::SystemInfo::SetCapabilities(saved_);
    SystemInfos::ResetForTests();
  }
  Runtime::GpuCapabilities saved_;
};

TEST_F(SystemInfosTest, FlagsAndBattery) {
  EXPECT_FALSE(SystemInfos::GetIsAssetBundle());
  SystemInfos::SetIsAssetBundle(true);
  // The setter writes the public static directly, so code that reads the field sees the same value
  // as the getter.
  EXPECT_TRUE(SystemInfos::s_isAssetBundle);
  SystemInfos::SetBatteryLevel(57);
  EXPECT_EQ(SystemInfos::GetBatteryLevel(), 57);
  EXPECT_FALSE(SystemInfos::GetIsSimulator());
  EXPECT_FALSE(SystemInfos::IsSupportsDynamicScale());
}

TEST_F(SystemInfosTest, AnswersAreCachedWithTheSimulatorFlagOfTheFirstCall) {
  Runtime::GpuCapabilities caps;
  caps.supportsComputeShaders = true;
  caps.maxComputeBufferInputsVertex = 4;
  caps.supportsAsyncCompute = true;
  caps.usesLoadStoreActions = true;
  caps.supportsAsyncGPUReadback = true;
  caps.supportsInstancing = true;
  Runtime::SystemInfo::SetCapabilities(caps);
  // Zeroed here so that the count checked below covers just the questions of this test.
  Runtime::SystemInfo::ResetQueryCount();

  EXPECT_TRUE(SystemInfos::IsSupportComputeShader());  // asked before the simulator flag
  SystemInfos::SetIsSimulator(true);
  EXPECT_TRUE(SystemInfos::IsSupportComputeShader());
  // The capabilities say yes to this and the next three, but they are first asked after the
  // simulator flag was set, and so answer no.
  EXPECT_FALSE(SystemInfos::IsSupportBufferInputsVertex());
  EXPECT_FALSE(SystemInfos::IsSupportsAsyncCompute());
  EXPECT_FALSE(SystemInfos::IsUseLoadSoreActions());
  EXPECT_FALSE(SystemInfos::IsSupportsAsyncGPUReadback());
  EXPECT_TRUE(SystemInfos::IsSupportsInstancing());  // the simulator plays no part
  const int asked = Runtime::SystemInfo::queryCount();
  // One query for each of the six different questions. The repeated compute shader call adds none,
  // and the answers that the simulator turned to false still cost one each.
  EXPECT_EQ(asked, 6);
  caps.supportsInstancing = false;
  Runtime::SystemInfo::SetCapabilities(caps);
  EXPECT_TRUE(SystemInfos::IsSupportsInstancing());
  EXPECT_EQ(Runtime::SystemInfo::queryCount(), asked);

  // Without this the earlier cached answer would be returned and the new value of 3 would never be
  // looked at.
  SystemInfos::ResetForTests();
  caps.maxComputeBufferInputsVertex = 3;
  Runtime::SystemInfo::SetCapabilities(caps);
  EXPECT_FALSE(SystemInfos::IsSupportBufferInputsVertex());
}

TEST_F(SystemInfosTest, ComputeGroups) {
  Runtime::GpuCapabilities caps;
  caps.maxComputeWorkGroupSizeX = 1024;
  caps.maxComputeWorkGroupSizeY = 512;
  caps.maxComputeWorkGroupSizeZ = 64;
  caps.maxComputeWorkGroupSize = 1024;
  Runtime::SystemInfo::SetCapabilities(caps);
  const auto g = SystemInfos::GetMaxComputeGroup();
  EXPECT_EQ(g.x, 1024);
  EXPECT_EQ(g.y, 512);
  EXPECT_EQ(g.z, 64);
  EXPECT_EQ(g.total, 1024);
  // 8 * 8 * 16 is 1024, exactly the total allowed, so the limit is inclusive.
  EXPECT_TRUE(SystemInfos::IsSupportComputeGroupSize(8, 8, 16));
  // Each axis is within its own limit here; the product alone causes the refusal.
  EXPECT_FALSE(SystemInfos::IsSupportComputeGroupSize(16, 8, 16));  // 2048 threads in all
  EXPECT_FALSE(SystemInfos::IsSupportComputeGroupSize(1, 1, 65));
  // The product of 1024 would fit, but y is over its limit of 512.
  EXPECT_FALSE(SystemInfos::IsSupportComputeGroupSize(1, 1024, 1));
  // The product of these does not fit in an int, and a wrapped value must not pass for a small
  // group.
  EXPECT_FALSE(SystemInfos::IsSupportComputeGroupSize(INT_MAX, INT_MAX, INT_MAX));
  // Read once.
  caps.maxComputeWorkGroupSizeZ = 1;
  Runtime::SystemInfo::SetCapabilities(caps);
  EXPECT_EQ(SystemInfos::GetMaxComputeGroup().z, 64);
}

TEST_F(EngineTest, CheckFrameIsGoneAfterItsSecondFrame) {
  auto* go = Runtime::GameObject::Create("probe");
  // Held through a Ref, which tests false once the component is destroyed; a plain pointer could
  // not be asked.
  Runtime::Ref<CheckFrame> check(go->AddComponent<CheckFrame>());
  engine->RunFrame();
  ASSERT_TRUE(check);
  EXPECT_EQ(check->frameCnt, 1);
  engine->RunFrame();
  EXPECT_FALSE(check);
  // The component removes itself alone and leaves its game object in place.
  EXPECT_NE(Runtime::GameObject::Find("probe"), nullptr);
}

TEST(NetworkInfoTest, HexDigitsOrNothing) {
  const std::string mac = Vantor::NetworkInfo::GetMacAddress();
  // Two digits per byte, without separators. An empty text is accepted, for a machine that offers
  // no address.
  EXPECT_EQ(mac.size() % 2, 0u);
  EXPECT_EQ(mac.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  if (!mac.empty()) {
    // An address of all zeros must be reported as no address.
    EXPECT_NE(mac, std::string(mac.size(), '0'));
  }
}

TEST(PlayerPrefHelperTest, TypedDefaultsOverTheStore) {
  Runtime::PlayerPrefs::ResetForTests();
  PlayerPrefHelper::DeleteKey("flag");
  EXPECT_FALSE(PlayerPrefHelper::GetBool("flag"));
  EXPECT_TRUE(PlayerPrefHelper::GetBool("flag", true));
  PlayerPrefHelper::SetBool("flag", true);
  // Booleans are stored as the integer 1 in the same store under the same key, so the default of 7
  // is not used.
  EXPECT_EQ(PrefsStore::GetInt("flag", 7), 1);
  EXPECT_TRUE(PlayerPrefHelper::GetBool("flag", false));
  EXPECT_TRUE(PlayerPrefHelper::HasKey("flag"));
  PlayerPrefHelper::SetString("s", "\xE4\xB8\xAD");
  EXPECT_EQ(PlayerPrefHelper::GetString("s"), "\xE4\xB8\xAD");
  EXPECT_EQ(PlayerPrefHelper::GetString("none"), "");
  EXPECT_EQ(PlayerPrefHelper::GetString("none", "d"), "d");
  EXPECT_EQ(PlayerPrefHelper::GetInt("none"), 0);
  EXPECT_EQ(PlayerPrefHelper::GetFloat("none", 1.5f), 1.5f);
  PlayerPrefHelper::DeleteKey("flag");
  EXPECT_FALSE(PlayerPrefHelper::HasKey("flag"));
  PrefsStore::DeleteAll();
  EXPECT_FALSE(PlayerPrefHelper::HasKey("s"));
  Runtime::PlayerPrefs::ResetForTests();
}

}  // namespace
