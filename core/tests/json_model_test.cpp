/*
 * Exercises the JSON tree in memory: nested lookup, object and array editing, equality, hashing
 * and writing. Trees come either from the reader, through ReadObject or JsonConvert, or from
 * elements built by hand, and a built tree must equal the one read back from its text. Lookups and
 * edits that miss report null, false or -1. Equality goes by kind and value rather than by
 * pointer, and equal values must hash alike.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "core/json/json_array.h"
#include "core/json/json_convert.h"
#include "core/json/json_object.h"
#include "core/json/json_scalars.h"

namespace Json::Analysis {
namespace {

// Reads with the default, lenient options; the text must hold an object at its root.
std::shared_ptr<JsonObject> ReadObject(std::string_view text) {
  return JsonCast<JsonObject>(JsonConvert::AnalysisJson(text).root);
}

// The path goes from object to object, one key per step. It does not enter arrays, so {"arr", "b"}
// finds nothing although the array's first element has a "b". An empty path gives null, not the
// root itself.
TEST(JsonModel, GetValueWalksNestedObjects) {
  const auto root = ReadObject("{\"a\":{\"b\":true,\"c\":[1]},\"arr\":[{\"b\":1}],\"s\":\"x\"}");
  ASSERT_TRUE(root);
  auto flag = JsonCast<JsonBoolean>(root->GetValue({"a", "b"}));
  ASSERT_TRUE(flag);
  EXPECT_TRUE(flag->Value);
  EXPECT_EQ(root->GetValue({"arr", "b"}), nullptr);  // an array before the last key
  EXPECT_EQ(root->GetValue({"s", "b"}), nullptr);
  EXPECT_EQ(root->GetValue({"a", "missing"}), nullptr);
  EXPECT_EQ(root->GetValue({}), nullptr);
  EXPECT_EQ(root->GetValue({"a"})->Kind(), JsonKind::Object);
  ASSERT_TRUE(root->GetArrayValue({"a", "c"}));
  EXPECT_EQ(root->GetArrayValue({"a", "c"})->Count(), 1);
  EXPECT_EQ(root->GetArrayValue({"a", "b"}), nullptr);
  const std::vector<std::string_view> path = {"a", "c"};
  EXPECT_EQ(root->GetValue(path)->ToString(), "[1]");
}

TEST(JsonModel, ObjectKeepsInsertionOrderAndRefusesDuplicates) {
  JsonObject object;
  // Enough keys to pass from the linear search to the key index.
  for (int i = 0; i < 20; ++i) {
    // Key and value run in opposite directions: k19 holds 0, k3 holds 16 and k2 holds 17, so a
    // wrong slot shows up as a wrong number.
    ASSERT_TRUE(object.Add("k" + std::to_string(19 - i), std::make_shared<JsonNumber>(i)));
  }
  EXPECT_FALSE(object.Add("k3", std::make_shared<JsonNull>()));
  EXPECT_EQ(object.Count(), 20);
  EXPECT_EQ(object.Keys().front(), "k19");
  EXPECT_EQ(JsonCast<JsonNumber>(object.Item("k3"))->Value, 16);
  EXPECT_EQ(object.Item("K3"), nullptr);  // keys are case-sensitive

  object.SetItem("k3", std::make_shared<JsonString>("v"));
  EXPECT_EQ(object.Item("k3")->ToString(), "v");
  EXPECT_TRUE(object.Contains({"k3", std::make_shared<JsonString>("v")}));
  EXPECT_FALSE(object.Contains({"k3", std::make_shared<JsonString>("w")}));
  // Only the key of the pair decides a removal: the stored value is "v", not null, and still goes.
  EXPECT_TRUE(object.Remove(JsonObject::Pair{"k3", std::make_shared<JsonNull>()}));
  EXPECT_FALSE(object.ContainsKey("k3"));
  EXPECT_EQ(JsonCast<JsonNumber>(object.Item("k2"))->Value, 17);  // the index follows the removal
  EXPECT_FALSE(object.Remove("k3"));
  object.SetItem("new", std::make_shared<JsonBoolean>(true));
  EXPECT_EQ(object.Keys().back(), "new");
  JsonElementPtr found;
  EXPECT_TRUE(object.TryGetValue("new", found));
  EXPECT_EQ(found->ToString(), "true");
  object.Clear();
  EXPECT_EQ(object.ToString(), "{}");
  EXPECT_FALSE(object.ContainsKey("new"));
}

TEST(JsonModel, ArrayOperationsStayInRange) {
  JsonArray array;
  array.Add(std::make_shared<JsonNumber>(1));
  array.Add(std::make_shared<JsonString>("a"));
  EXPECT_TRUE(array.Insert(0, std::make_shared<JsonNull>()));
  // Inserting at the count, 3 here, appends; 5 is past the new count of 4 and is refused.
  EXPECT_TRUE(array.Insert(3, std::make_shared<JsonBoolean>(false)));
  EXPECT_FALSE(array.Insert(5, std::make_shared<JsonNull>()));
  EXPECT_FALSE(array.Insert(-1, std::make_shared<JsonNull>()));
  EXPECT_EQ(array.ToString(), "[null,1,\"a\",false]");
  EXPECT_EQ(array.Item(4), nullptr);
  EXPECT_EQ(array.Item(-1), nullptr);
  EXPECT_FALSE(array.SetItem(4, std::make_shared<JsonNull>()));
  EXPECT_FALSE(array.RemoveAt(4));

  const JsonString a("a");
  // The search compares values, so a separate string on the stack finds the stored one.
  EXPECT_EQ(array.IndexOf(&a), 2);
  EXPECT_TRUE(array.Remove(&a));
  EXPECT_FALSE(array.Contains(&a));
  EXPECT_EQ(array.IndexOf(nullptr), -1);

  std::vector<JsonElementPtr> copy(4);
  // After the removal three elements remain and fill slots 1 to 3. From slot 2 they would need a
  // fifth slot, so that copy is refused.
  EXPECT_TRUE(array.CopyTo(copy, 1));
  EXPECT_EQ(copy[3]->ToString(), "false");
  EXPECT_FALSE(array.CopyTo(copy, 2));
  array.Clear();
  EXPECT_EQ(array.ToString(), "[]");
}

TEST(JsonModel, EqualityAndHashFollowValues) {
  const auto a = ReadObject("{\"x\":[1,\"s\",null,{\"y\":false}],\"z\":2}");
  const auto b = ReadObject("{\"z\":2,\"x\":[1,\"s\",null,{\"y\":false}]}");
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->Equals(b.get()));  // object equality ignores order
  EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
  EXPECT_NE(a->ToString(), b->ToString());
  const auto c = ReadObject("{\"z\":2,\"x\":[1,\"s\",null,{\"y\":true}]}");
  EXPECT_FALSE(a->Equals(c.get()));

  // Arrays compare position by position.
  const auto order1 = JsonConvert::AnalysisJson("[1,2]").root;
  const auto order2 = JsonConvert::AnalysisJson("[2,1]").root;
  EXPECT_FALSE(order1->Equals(order2.get()));

  // Two NaNs count as equal here, unlike with the == operator on doubles, and 0 equals -0. The
  // hash therefore can't simply follow the raw bits, which differ between 0 and -0.
  const JsonNumber nan1(std::numeric_limits<double>::quiet_NaN()), nan2(std::nan("1"));
  EXPECT_TRUE(nan1.Equals(&nan2));
  EXPECT_EQ(nan1.GetHashCode(), nan2.GetHashCode());
  const JsonNumber zero(0.0), negativeZero(-0.0);
  EXPECT_TRUE(zero.Equals(&negativeZero));
  EXPECT_EQ(zero.GetHashCode(), negativeZero.GetHashCode());

  const JsonNull null1, null2;
  EXPECT_TRUE(null1.Equals(&null2));
  EXPECT_EQ(null1.GetHashCode(), null2.GetHashCode());
  EXPECT_EQ(JsonBoolean(true).GetHashCode(), 1u);
  EXPECT_EQ(JsonBoolean(false).GetHashCode(), 0u);
  EXPECT_EQ(JsonArray().GetHashCode(), 0u);
  EXPECT_EQ(JsonObject().GetHashCode(), 0u);

  // Different kinds never compare equal, even with the same text form.
  const JsonString text("1");
  const JsonNumber one(1);
  EXPECT_EQ(text.ToString(), one.ToString());
  EXPECT_FALSE(text.Equals(static_cast<const JsonElement*>(&one)));
  EXPECT_FALSE(text.Equals(static_cast<const JsonElement*>(nullptr)));
  EXPECT_TRUE(text.Equals(&text));
}

TEST(JsonModel, BuiltTreeWritesAndReadsBack) {
  auto root = std::make_shared<JsonObject>();
  // A string element holds its text already escaped: these four characters are a, backslash, quote
  // and b, and writing only puts quotes around them.
  root->Add("s", std::make_shared<JsonString>("a\\\"b"));
  auto list = std::make_shared<JsonArray>();
  list->Add(std::make_shared<JsonString>("t"));
  list->Add(std::make_shared<JsonNumber>(0.25));
  list->Add(std::make_shared<JsonNull>());
  list->Add(nullptr);  // an empty slot writes as null
  root->Add("list", list);
  auto inner = std::make_shared<JsonObject>();
  inner->Add("deep", std::make_shared<JsonObject>());
  root->Add("inner", inner);

  const std::string written = root->ToString();
  EXPECT_EQ(written, "{\"s\":\"a\\\"b\",\"list\":[\"t\",0.25,null,null],\"inner\":{\"deep\":{}}}");
  const auto read = ReadObject(written);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->ToString(), written);
  // The reader made a JsonNull of the empty slot, so the built tree gets one too before the two
  // are compared.
  list->SetItem(3, std::make_shared<JsonNull>());
  EXPECT_TRUE(root->Equals(read.get()));
  // ConvertJsonStr gives the quoted form, whereas ToString on a string element gives the bare
  // text.
  EXPECT_EQ(ConvertJsonStr(root->Item("s").get()), "\"a\\\"b\"");
  EXPECT_EQ(ConvertJsonStr(list->Item(1).get()), "0.25");
}

}  // namespace
}  // namespace Json::Analysis
