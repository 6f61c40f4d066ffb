#include "platform/channel_user_info.h"

#include <fmt/format.h>

namespace Vantor {
namespace {

// Standard JSON escaping: quotation mark, backslash and control characters.
void AppendString(std::string& out, const std::optional<std::string>& text) {
  out += '"';
  for (unsigned char c : text.value_or("")) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20)
          out += fmt::format("\\u{:04x}", c);
        else
          out += static_cast<char>(c);
    }
  }
  out += '"';
}

void Member(std::string& out, const char* name) {
  out += out.size() > 1 ? ",\"" : "\"";
  out += name;
  out += "\":";
}

void Number(std::string& out, const char* name, std::int64_t value) {
  Member(out, name);
  out += std::to_string(value);
}

void Text(std::string& out, const char* name, const std::optional<std::string>& value) {
  Member(out, name);
  AppendString(out, value);
}

}  // namespace

std::string ChannelUserInfo::GetJson() const {
  std::string out = "{";
  Number(out, "ZoneID", ZoneID);
  Text(out, "ZoneName", ZoneName);
  Number(out, "RoleID", RoleID);
  Text(out, "RoleName", RoleName);
  Number(out, "RoleLevel", RoleLevel);
  Number(out, "Currency", Currency);
  Number(out, "Diamond", Diamond);
  Number(out, "VIP", VIP);
  Text(out, "GuildName", GuildName);
  Text(out, "UserID", UserID);
  Text(out, "CreateTime", std::to_string(CreateTime));
  Text(out, "ProductName", ProductName);
  Text(out, "ProductDesc", ProductDesc);
  Text(out, "Ratio", Ratio);
  Text(out, "paramStr", paramStr);
  Text(out, "roleCapability", RoleCapability);
  out += '}';
  return out;
}

}  // namespace Vantor
