// Records held by pointer: made, kept or dropped by what the data says, and
// never made by a visitor that only walks the fields.
#include <gtest/gtest.h>

#include <memory>

#include "runtime/assets/json_field_reader.h"

namespace {

using Runtime::FieldVisitor;

struct Switch {
  bool enable = false;
  void VisitFields(FieldVisitor& v) { Runtime::Visit(v, "enable", enable); }
};

struct Holder {
  std::shared_ptr<Switch> a, b, c;
  void VisitFields(FieldVisitor& v) {
    Runtime::VisitOptional(v, "a", a);
    Runtime::VisitOptional(v, "b", b);
    Runtime::VisitOptional(v, "c", c);
  }
};

TEST(OptionalRecordTest, TheDataMakesKeepsOrDropsARecord) {
  Holder holder;
  holder.b = std::make_shared<Switch>();
  holder.c = std::make_shared<Switch>();
  Switch* kept = holder.b.get();
  const auto data = nlohmann::json::parse(R"({"a": {"enable": true}, "c": null})");
  Runtime::JsonFieldReader reader(data);
  holder.VisitFields(reader);
  ASSERT_TRUE(holder.a);
  EXPECT_TRUE(holder.a->enable);
  EXPECT_EQ(holder.b.get(), kept);  // absent: as it was
  EXPECT_FALSE(holder.c);           // null: dropped
  EXPECT_TRUE(reader.problems().empty());

  struct Walker : FieldVisitor {
    int records = 0;
    bool BeginRecord(const char*) override { return ++records, true; }
  } walker;
  Holder empty;
  empty.VisitFields(walker);
  EXPECT_FALSE(empty.a || empty.b || empty.c);
  EXPECT_EQ(walker.records, 0);
  holder.VisitFields(walker);
  EXPECT_EQ(walker.records, 2);  // the held ones are walked
}

}  // namespace
