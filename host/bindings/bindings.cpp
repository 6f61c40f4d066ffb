#include "host/bindings/bindings.h"

namespace HostBindings {

void ProvideAll(LuaBindingTable& table) {
  ProvideCoreBindings(table);
  ProvideHostBindings(table);
  ProvideOverlayBindings(table);
  ProvideAssetBindings(table);
  ProvidePlatformBindings(table);
}

}  // namespace HostBindings
