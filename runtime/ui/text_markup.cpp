/*
 * Decides from the text between '<' and '>' whether a tag is interpreted, by splitting it at the
 * first '=' and checking the value its name requires. Closes builds on the same decision.
 */
#include "runtime/ui/text_markup.h"

#include <array>

namespace Runtime::UI::TextMarkup {
namespace {

bool IsInteger(std::string_view value) {
  // One sign may lead: "+12" passes, while "+" alone leaves nothing and fails.
  if (!value.empty() && (value.front() == '+' || value.front() == '-')) value.remove_prefix(1);
  if (value.empty()) return false;
  for (char c : value)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::string_view OpeningTagName(std::string_view tag) {
  const std::size_t equals = tag.find('=');
  const std::string_view name = tag.substr(0, equals);
  if (equals == std::string_view::npos) return name == "b" || name == "i" ? name : std::string_view();
  const std::string_view value = tag.substr(equals + 1);
  if (name == "size" || name == "material") return IsInteger(value) ? name : std::string_view();
  if (name == "color") return value.empty() ? std::string_view() : name;
  return {};
}

bool Closes(std::string_view openTag, std::string_view closeName) {
  const std::string_view name = OpeningTagName(openTag);
  // The empty check keeps an uninterpreted tag from matching an empty closeName.
  return !name.empty() && name == closeName;
}

}  // namespace Runtime::UI::TextMarkup
