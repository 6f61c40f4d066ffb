// Asset identities, priorities and serial ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "assets/asset_id.h"
#include "assets/load_types.h"
#include "assets/download/webgl_load_utility.h"

namespace {

using SrpEngine::WebGL::LoadPriority;
using Vantor::AssetID;

// The text is split at the first colon and nothing is trimmed: "a:b:c" gives bundle "a" and asset
// "b:c", and " a : b" keeps its spaces on both sides. One blank half is enough for IsEmpty, though
// the parse itself succeeds.
TEST(AssetIdTest, ParseTable) {
  struct Case {
    const char* text;
    const char* bundle;
    const char* asset;
    bool empty;
  };
  const Case cases[] = {
      {"misc/setting:baseressetting.asset", "misc/setting", "baseressetting.asset", false},
      {"a:b:c", "a", "b:c", false},
      {":x", "", "x", true},
      {"a:", "a", "", true},
      {" a : b", " a ", " b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto id = AssetID::Parse(c.text);
    // ASSERT leaves the test body here, since the lines below dereference the result.
    ASSERT_TRUE(id);
    EXPECT_EQ(id->BundleName(), c.bundle);
    EXPECT_EQ(id->AssetName(), c.asset);
    EXPECT_EQ(id->IsEmpty(), c.empty);
  }
}

// Text without a colon is an error and fills the message, while absent or zero-length text parses
// to an id with no names at all.
TEST(AssetIdTest, ParseFailuresAndAbsentNames) {
  std::string error;
  EXPECT_FALSE(AssetID::Parse("nocolon", &error));
  EXPECT_EQ(error, "Can not parse AssetID.");

  for (auto text : {std::optional<std::string_view>(), std::optional<std::string_view>("")}) {
    const auto id = AssetID::Parse(text);
    ASSERT_TRUE(id);
    EXPECT_FALSE(id->HasBundleName());
    EXPECT_FALSE(id->HasAssetName());
    EXPECT_TRUE(id->IsEmpty());
    // Absent names are not the empty names of Empty.
    EXPECT_FALSE(id->Equals(AssetID::Empty));
    EXPECT_TRUE(id->Equals(AssetID()));
  }
}

// ToString writes a space after the colon and Parse keeps it, so the asset name "b" comes back as
// " b". Text from ToString therefore can't stand in for the id as a key.
TEST(AssetIdTest, TextFormDoesNotRoundTrip) {
  const AssetID id("a", "b");
  EXPECT_EQ(id.ToString(), "a: b");
  const auto back = AssetID::Parse(id.ToString());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->AssetName(), " b");
  EXPECT_NE(*back, id);
  EXPECT_EQ(id.GetAssetPath(), "");
  EXPECT_EQ(id.AssetGUID(), "");
}

TEST(AssetIdTest, EqualityIsExactAndHashFollowsIt) {
  EXPECT_TRUE(AssetID::Empty.IsEmpty());
  // Case counts, so two names that differ only in case are two ids.
  EXPECT_NE(AssetID("A", "b"), AssetID("a", "b"));
  EXPECT_EQ(AssetID("a", "b"), AssetID("a", "b"));
  EXPECT_EQ(AssetID("a", "b").GetHashCode(), AssetID("a", "b").GetHashCode());
  const auto& comparer = Vantor::AssetIDComparer::Default();
  EXPECT_EQ(&comparer, &Vantor::AssetIDComparer::Default());
  EXPECT_TRUE(comparer.Equals(AssetID("x", "y"), AssetID("x", "y")));

  // The comparer serves as both hash and equality; equal ids must hash alike or the second "a",
  // "b" would be stored as a third element.
  std::unordered_set<AssetID, Vantor::AssetIDComparer, Vantor::AssetIDComparer> set;
  set.insert(AssetID("a", "b"));
  set.insert(AssetID("a", "b"));
  set.insert(AssetID("a", "c"));
  EXPECT_EQ(set.size(), 2u);
}

TEST(LoadTypesTest, ComparerSortsHighestFirst) {
  std::vector<LoadPriority> priorities{LoadPriority::Low, LoadPriority::WxSync, LoadPriority::Normal,
                                       LoadPriority::WxSync};
  // Here the comparer is used as a less-than predicate, where the higher priority counts as less.
  std::sort(priorities.begin(), priorities.end(),
            SrpEngine::WebGL::WebGLLoadUtility::ResourcePriorityComparer{});
  EXPECT_EQ(priorities, (std::vector<LoadPriority>{LoadPriority::WxSync, LoadPriority::WxSync,
                                                   LoadPriority::Normal, LoadPriority::Low}));
  SrpEngine::WebGL::ResourcePriorityComparer comparer;
  // Compare is negative when its first argument goes first, so High against Low is below zero.
  EXPECT_LT(comparer.Compare(LoadPriority::High, LoadPriority::Low), 0);
  EXPECT_EQ(comparer.Compare(LoadPriority::High, LoadPriority::High), 0);
  EXPECT_GT(comparer.Compare(LoadPriority::Steal, LoadPriority::Sync), 0);
}

TEST(LoadTypesTest, NamesForLogs) {
  using namespace SrpEngine::WebGL;
  EXPECT_EQ(LoadPriorityName(LoadPriority::UIRenderSync), "UIRenderSync");
  EXPECT_EQ(LoadRequesterName(LoadRequester::Dependence), "Dependence");
  EXPECT_EQ(LoadRequesterName(LoadRequester::ActorPartDataAssetPools), "ActorPartDataAssetPools");
  // A value without an enumerator is printed as its number.
  EXPECT_EQ(LoadRequesterName(static_cast<LoadRequester>(10)), "10");
  EXPECT_EQ(LoadResultName(LoadResult::Cancel), "Cancel");
  EXPECT_EQ(static_cast<int>(WebGLLoadUtility::LoadRequester::Dependence), 16384);
}

TEST(SerialIdTest, CounterStartsAtTwoToTheThirtyTwoAndNeverRestarts) {
  using SrpEngine::WebGL::WebGLRes;
  // Other tests in this process may have drawn ids already; the counter only moves on.
  const std::uint64_t first = WebGLRes::ApplyForSerialId();
  // 4294967296 is 2^32, one more than 32 bits can hold, so ids need a 64-bit type wherever they
  // are kept.
  EXPECT_GE(first, std::uint64_t{4294967296});
  EXPECT_EQ(WebGLRes::ApplyForSerialId(), first + 1);
  // The two draws took first and first + 1. The exact values hold only while no other thread draws
  // an id in between.
  EXPECT_EQ(WebGLRes::PeekNextSerialId(), first + 2);
  EXPECT_EQ(WebGLRes::kFirstSerialId, std::uint64_t{4294967296});
}

}  // namespace
