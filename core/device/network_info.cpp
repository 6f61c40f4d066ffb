#include "core/device/network_info.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

namespace Vantor {

std::string NetworkInfo::GetMacAddress() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return {};
  std::string out;
  for (const ifaddrs* it = list; it && out.empty(); it = it->ifa_next) {
    if (!it->ifa_addr || it->ifa_addr->sa_family != AF_PACKET) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
    const int length = link->sll_halen < sizeof link->sll_addr ? link->sll_halen : sizeof link->sll_addr;
    bool anyByte = false;
    for (int i = 0; i < length; ++i) anyByte |= link->sll_addr[i] != 0;
    if (!anyByte) continue;
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < length; ++i) {
      out += kHex[link->sll_addr[i] >> 4];
      out += kHex[link->sll_addr[i] & 15];
    }
  }
  ::freeifaddrs(list);
  return out;
}

}  // namespace Vantor
