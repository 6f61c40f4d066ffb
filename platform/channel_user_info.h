// The role and account record that accompanies most channel SDK calls,
// handed to the Java side as one JSON object text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Vantor {

struct ChannelUserInfo {
  std::int32_t ZoneID = 0;
  std::optional<std::string> ZoneName;
  std::int32_t RoleID = 0;
  std::optional<std::string> RoleName;
  std::int32_t RoleLevel = 0;
  std::int32_t Currency = 0;
  std::int32_t Diamond = 0;
  std::int32_t VIP = 0;
  std::optional<std::string> GuildName;
  std::optional<std::string> UserID;
  std::int64_t CreateTime = 0;
  std::optional<std::string> ProductName;
  std::optional<std::string> ProductDesc;
  std::optional<std::string> Ratio;
  std::optional<std::string> paramStr;
  std::optional<std::string> RoleCapability;

  // The sixteen members in order; numbers in decimal, texts as escaped JSON
  // strings (null as ""), CreateTime as a string, RoleCapability under
  // "roleCapability".
  std::string GetJson() const;
};

}  // namespace Vantor
