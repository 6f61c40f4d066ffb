// Weighted length limits for names typed into input fields: an ASCII
// character weighs 0.65, any other UTF-16 unit 1.
#pragma once

#include <string>
#include <string_view>

namespace Vantor {

class TextInputLimitChar {
 public:
  static constexpr int kDefaultMaxCharacters = 6;
  // The field's character limit while typing: two units per allowed character.
  static int FieldCharacterLimit(int maxCharacters) { return 2 * maxCharacters; }
  // The longest prefix of `text` (UTF-8) whose weight stays within
  // `maxCharacters`. A character outside the basic plane (two units) is kept
  // or cut whole, so the prefix is always valid text.
  static std::string Trim(std::string_view text, int maxCharacters);
};

}  // namespace Vantor
