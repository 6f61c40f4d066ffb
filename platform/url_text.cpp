/*
 * Tests and rewrites URLs by scanning their bytes, without a full parser. The two http tests and
 * the log form share one helper that cuts out the host part, so they agree on where a host ends.
 * The request and query-value writers build a new text and check nothing, so a caller tests a URL
 * first where that matters.
 */
#include "platform/url_text.h"

namespace Platform::UrlText {
namespace {

// ASCII only: <cctype> follows the C locale, which may class other bytes as letters.
char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7f;
}

// The prefix must be given in lower case, because only the text is lowered.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (AsciiLower(text[i]) != prefix[i]) return false;
  return true;
}

// The length of "scheme://" for http and https, else 0.
std::size_t HttpSchemeLength(std::string_view url) {
  if (StartsWithNoCase(url, "http://")) return 7;
  if (StartsWithNoCase(url, "https://")) return 8;
  return 0;
}

// host[:port] after the scheme, with any user information dropped.
std::string_view Authority(std::string_view url, std::size_t schemeLength) {
  std::string_view rest = url.substr(schemeLength);
  // The cut comes before the search for '@', so an '@' in a path or query is not taken for the end
  // of user information.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  return rest;
}

}  // namespace

bool IsAbsoluteHttpUrl(std::string_view url) {
  const std::size_t scheme = HttpSchemeLength(url);
  if (scheme == 0) return false;
  for (unsigned char c : url)
    if (IsControl(c)) return false;
  std::string_view authority = Authority(url, scheme);
  // "host:80" gives "host", a text without ':' stays whole, and ":80" gives an empty host, which
  // is refused.
  std::string_view host = authority.substr(0, authority.rfind(':'));
  if (!authority.empty() && authority.front() == '[') host = authority;  // an IPv6 literal
  return !host.empty() && authority.find(' ') == std::string_view::npos;
}

bool IsListableHttpUrl(std::string_view url) {
  return IsAbsoluteHttpUrl(url) && url.find_first_of(" \\,") == std::string_view::npos;
}

std::string ForRequest(std::string_view url) {
  std::string out;
  out.reserve(url.size());
  for (char c : url) {
    // Only blanks change: an existing "%20" stays as it is, so a second pass alters nothing.
    if (c == ' ')
      out += "%20";
    else
      out += c;
  }
  return out;
}

std::string EscapeQueryValue(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  // The byte must be unsigned, or a UTF-8 byte above 0x7F could give a negative index into kHex.
  // '/' is 0x2F and becomes "%2F".
  for (unsigned char c : value) {
    if (IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string ForLog(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos || scheme == 0) return "<no host>";
  std::string_view authority = Authority(url, scheme + 3);
  if (authority.empty()) return "<no host>";
  std::string out(url.substr(0, scheme + 3));
  for (unsigned char c : authority) out += IsControl(c) ? '?' : static_cast<char>(c);
  return out;
}

}  // namespace Platform::UrlText
