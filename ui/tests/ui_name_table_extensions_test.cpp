// The name-table helpers' shared arrays: at least 64 slots, grown to the
// largest table, filled from the front and reset behind the entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/ui/ui_name_table.h"
#include "ui/ui_name_table_extensions.h"

namespace {

using Runtime::GameObject;

class UINameTableExtensionsTest : public ::testing::Test {
 protected:
  void SetUp() override { engine->Start(); }
  void TearDown() override {
    // The arrays are shared by all tests, so they are emptied here before the engine and the
    // widgets they refer to go away.
    UINameTableExtensions::ClearCachedLookupInfo();
    engine.reset();
  }
  Vantor::UINameTable* Table(int entries) {
    auto* table = GameObject::Create("view")->AddComponent<Vantor::UINameTable>();
    for (int i = 0; i < entries; ++i) table->Add("w" + std::to_string(i), GameObject::Create("widget"));
    return table;
  }

  Runtime::FakeClock clock;
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
};

TEST_F(UINameTableExtensionsTest, TheSharedArraysGrowToTheLargestTableAndResetBehindTheEntries) {
  {
    auto [keys, values, count] = UINameTableExtensions::GetLookupInfo(*Table(2));
    EXPECT_EQ(count, 2);
    ASSERT_EQ(keys.size(), 64u);
    ASSERT_EQ(values.size(), 64u);
    // Both orders are accepted, so the test does not depend on how the table orders its entries.
    EXPECT_TRUE((keys[0] == "w0" && keys[1] == "w1") || (keys[0] == "w1" && keys[1] == "w0"));
    EXPECT_NE(values[0].Get(), nullptr);
    EXPECT_EQ(keys[2], "");
  }
  {
    // Seventy entries do not fit in 64 slots. The arrays grow to exactly 70, so every slot holds a
    // name.
    auto [keys, values, count] = UINameTableExtensions::GetLookupInfo(*Table(70));
    EXPECT_EQ(count, 70);
    EXPECT_EQ(keys.size(), 70u);
    EXPECT_TRUE(std::none_of(keys.begin(), keys.end(), [](const std::string& k) { return k.empty(); }));
  }
  {
    // The previous call filled all 70 slots. With one entry now, slots 1 to 69 must be emptied, or
    // a caller could read names and widgets of the earlier table.
    auto [keys, values, count] = UINameTableExtensions::GetLookupInfo(*Table(1));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(keys.size(), 70u);  // the arrays do not shrink
    EXPECT_EQ(keys[0], "w0");
    EXPECT_TRUE(std::all_of(keys.begin() + 1, keys.end(), [](const std::string& k) { return k.empty(); }));
    EXPECT_TRUE(std::all_of(values.begin() + 1, values.end(), [](const auto& v) { return v.Get() == nullptr; }));
    // The clearing shows through the bindings taken above, so they refer to the shared arrays and
    // are not copies. A caller must not keep them across another call.
    UINameTableExtensions::ClearCachedLookupInfo();
    EXPECT_EQ(keys[0], "");
    EXPECT_EQ(values[0].Get(), nullptr);
  }
}

}  // namespace
