#include "platform/url_text.h"

#include <cctype>

namespace Platform::UrlText {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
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
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  return rest;
}

}  // namespace

bool IsAbsoluteHttpUrl(std::string_view url) {
  const std::size_t scheme = HttpSchemeLength(url);
  if (scheme == 0) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f || c == '\\' || c == ',') return false;
  std::string_view authority = Authority(url, scheme);
  std::string_view host = authority.substr(0, authority.rfind(':'));
  if (!authority.empty() && authority.front() == '[') host = authority;  // an IPv6 literal
  return !host.empty();
}

std::string EscapeQueryValue(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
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
  for (unsigned char c : authority) out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
  return out;
}

}  // namespace Platform::UrlText
