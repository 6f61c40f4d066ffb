#include "ui/text_input_limit.h"

#include "runtime/ui/utf8.h"

namespace Vantor {

std::string TextInputLimitChar::Trim(std::string_view text, int maxCharacters) {
  double sum = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t next = i;
    const char32_t c = Runtime::UI::Utf8::Next(text, next);
    // Weight per UTF-16 unit; a pair's two units are weighed together.
    const double weight = c < 0x80 ? 0.65 : (c > 0xFFFF ? 2.0 : 1.0);
    if (sum + weight > maxCharacters) break;
    sum += weight;
    i = next;
  }
  return std::string(text.substr(0, i));
}

}  // namespace Vantor
