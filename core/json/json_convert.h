// The JSON reader: a recursive-descent reader over one UTF-8 text. It keeps
// nothing between calls. The lenient mode (the default) is the system's own
// dialect: any Unicode blank between tokens, a trailing comma in arrays,
// escapes kept as written and not checked, the root's opening character not
// checked, and text after the root ignored. The strict mode accepts standard
// JSON only. Both read negative numbers and exponents and bound the nesting.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json/json_analysis_exception.h"
#include "core/json/json_element.h"

namespace Json::Analysis {

struct JsonReadOptions {
  // Standard JSON only (see the header comment for what the lenient mode allows).
  bool strict = false;
  // Containers nested deeper than this fail at the opening bracket; the root is depth 1.
  int maxDepth = 512;
};

enum class JsonReadStatus {
  Ok,
  // The text was refused; `error` holds the message and position.
  AnalysisError,
  // The text ended while a character was still needed (empty text, open
  // container, unterminated string or literal); there is no position.
  EndOfText,
};

struct JsonReadResult {
  // A JsonArray or a JsonObject when Ok, else null.
  JsonElementPtr root;
  JsonReadStatus status = JsonReadStatus::Ok;
  // Set with AnalysisError.
  std::optional<JsonAnalysisException> error;

  bool Ok() const { return status == JsonReadStatus::Ok; }
  // The failure's text for callers that treat every failure alike; "" when Ok.
  std::string Message() const;
};

class JsonConvert {
 public:
  // Message of an EndOfText failure.
  static constexpr std::string_view kEndOfTextMessage = "Index was outside the bounds of the array.";

  // Reads a JsonArray when the first non-blank character is '[', otherwise a JsonObject.
  static JsonReadResult AnalysisJson(std::string_view text, const JsonReadOptions& options = {});
};

}  // namespace Json::Analysis
