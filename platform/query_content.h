// Where the bridges find the launch-query response: the host's content
// table (its GetQueryContentTab), handed over as a source function because
// the host sits above this layer. Without a source, or before the response
// has arrived, there is none. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/json/json_object.h"

namespace Platform {

class QueryContent {
 public:
  using Source = std::function<std::shared_ptr<const Json::Analysis::JsonObject>()>;

  // Replaces the source; an empty one means no response.
  static void SetSource(Source source);
  // The response as the source gives it now, or null.
  static std::shared_ptr<const Json::Analysis::JsonObject> Get();
  // The text form of the element at the key path in `table`, or "" when the
  // table is null or the path is missing (a string's raw value, a number's
  // text, and so on).
  static std::string TextAt(const Json::Analysis::JsonObject* table,
                            std::initializer_list<std::string_view> keys);
  // Whether the path exists in `table`.
  static bool Has(const Json::Analysis::JsonObject* table, std::initializer_list<std::string_view> keys);
};

}  // namespace Platform
