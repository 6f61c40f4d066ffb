#include "host/bindings/bindings.h"

namespace HostBindings {

void ProvideAll(LuaBindingTable& table) {
  ProvideCoreBindings(table);
  ProvideHostBindings(table);
  ProvideAssetBindings(table);
  ProvidePlatformBindings(table);
}

}  // namespace HostBindings
