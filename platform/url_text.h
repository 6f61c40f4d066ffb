// URL handling shared by the bridges that build or keep URLs steered by a
// server: the absolute-http(s) test for URLs received from outside, query
// value escaping, and the short form written to logs so that device data
// and tokens in a query never reach a release log.
#pragma once

#include <string>
#include <string_view>

namespace Platform::UrlText {

// "http://" or "https://" (scheme in any case), a non-empty host, and no
// blank, control byte, backslash or ',' anywhere (',' separates saved lists).
bool IsAbsoluteHttpUrl(std::string_view url);

// The text as one query value: UTF-8 bytes, with letters, digits and "-._~"
// kept and every other byte as "%XX" (upper-case hex).
std::string EscapeQueryValue(std::string_view value);

// What a log line may show of a URL: "scheme://host[:port]", without user
// information, path or query; "<no host>" when there is none.
std::string ForLog(std::string_view url);

}  // namespace Platform::UrlText
