/*
 * Holds one source function for the whole process and asks it again on each Get, so a response
 * that arrives late is seen without a new SetSource; both path lookups accept a null table.
 */
#include "platform/query_content.h"

namespace Platform {
namespace {

QueryContent::Source& TheSource() {
  // Built on first use, as an empty function that Get turns into null.
  static QueryContent::Source source;
  return source;
}

}  // namespace

void QueryContent::SetSource(Source source) {
  TheSource() = std::move(source);
}

std::shared_ptr<const Json::Analysis::JsonObject> QueryContent::Get() {
  const Source& source = TheSource();
  return source ? source() : nullptr;
}

std::string QueryContent::TextAt(const Json::Analysis::JsonObject* table,
                                 std::initializer_list<std::string_view> keys) {
  if (!table) return {};
  auto element = table->GetValue(keys);
  return element ? element->ToString() : std::string();
}

bool QueryContent::Has(const Json::Analysis::JsonObject* table,
                       std::initializer_list<std::string_view> keys) {
  return table && table->GetValue(keys) != nullptr;
}

}  // namespace Platform
