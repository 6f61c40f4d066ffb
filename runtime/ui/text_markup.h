// The rich-text tags the text generator interprets, and how a closing tag
// pairs with an opening one. Anything else between '<' and '>' is shown as
// it is. Callers that predict which characters become glyphs (the emoji
// markup parser) use the same rule as the generator.
#pragma once

#include <string_view>

namespace Runtime::UI::TextMarkup {

// The name of the tag whose text (between '<' and '>') is `tag` when the
// generator interprets it: "b" and "i" bare, "size" and "material" with an
// integer value, "color" with a non-empty value. Empty for any other text.
std::string_view OpeningTagName(std::string_view tag);

// True when "</closeName>" closes the opening tag of text `openTag`: the
// opening tag is one the generator interprets and its name is exactly
// `closeName` ("</c>" does not close "<color=red>").
bool Closes(std::string_view openTag, std::string_view closeName);

}  // namespace Runtime::UI::TextMarkup
