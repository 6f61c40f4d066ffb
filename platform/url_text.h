// URL handling shared by the bridges that build or keep URLs steered by a
// server: the absolute-http(s) tests for URLs received from outside, query
// value escaping, and the short form written to logs so that device data
// and tokens in a query never reach a release log.
#pragma once

#include <string>
#include <string_view>

namespace Platform::UrlText {

// "http://" or "https://" (scheme in any case), a non-empty host without
// blanks, and no control byte anywhere. Blanks and ',' may appear after the
// host (a report URL's query can hold both); see ForRequest for sending
// such a URL.
bool IsAbsoluteHttpUrl(std::string_view url);

// IsAbsoluteHttpUrl, and also no blank, backslash or ',' anywhere: the test
// for an entry of a saved list, where ',' separates the entries.
bool IsListableHttpUrl(std::string_view url);

// The URL as a request line can carry it: each blank written as "%20".
std::string ForRequest(std::string_view url);

// The text as one query value: UTF-8 bytes, with ASCII letters, digits and
// "-._~" kept and every other byte as "%XX" (upper-case hex), whatever the
// process's locale.
std::string EscapeQueryValue(std::string_view value);

// What a log line may show of a URL: "scheme://host[:port]", without user
// information, path or query; "<no host>" when there is none.
std::string ForLog(std::string_view url);

}  // namespace Platform::UrlText
