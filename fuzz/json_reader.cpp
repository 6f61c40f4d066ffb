// Feeds arbitrary bytes to the JSON reader in both modes. Besides not
// crashing, a text either mode accepts must write out as JSON that reads back
// to the same text, and whatever the strict mode accepts the lenient mode must
// accept with the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/json/json_convert.h"

using Json::Analysis::JsonConvert;
using Json::Analysis::JsonReadOptions;
using Json::Analysis::JsonReadResult;
using Json::Analysis::JsonReadStatus;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckResult(const JsonReadResult& result) {
  Check(result.Ok() == (result.root != nullptr));
  Check((result.status == JsonReadStatus::AnalysisError) == result.error.has_value());
  if (result.error) Check(result.error->Index() >= 0 && !result.error->Message().empty());
}

// The written form of an accepted tree reads back and writes the same again.
void CheckRoundTrip(const JsonReadResult& result, const JsonReadOptions& options) {
  const std::string written = result.root->ToString();
  const JsonReadResult again = JsonConvert::AnalysisJson(written, options);
  Check(again.Ok());
  Check(again.root->ToString() == written);
  Check(again.root->Kind() == result.root->Kind());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const JsonReadOptions lenientOptions{.strict = false, .maxDepth = 64};
  const JsonReadOptions strictOptions{.strict = true, .maxDepth = 64};

  const JsonReadResult lenient = JsonConvert::AnalysisJson(text, lenientOptions);
  const JsonReadResult strict = JsonConvert::AnalysisJson(text, strictOptions);
  CheckResult(lenient);
  CheckResult(strict);
  if (lenient.Ok()) CheckRoundTrip(lenient, lenientOptions);
  if (strict.Ok()) {
    CheckRoundTrip(strict, strictOptions);
    Check(lenient.Ok() && lenient.root->Equals(strict.root.get()));
  }
  return 0;
}
