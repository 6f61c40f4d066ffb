// Shader property ids: one process-wide integer per property name, the same
// for the same name for the whole process. Safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace Runtime {

class ShaderPropertyIds {
 public:
  // The id of `name`, made on first use. Ids are distinct per name and never 0.
  static int PropertyToID(std::string_view name);
  // The name behind an id, or "" for an id never handed out.
  static std::string NameOf(int id);
  // The same without a copy; names are never moved or removed, so the view
  // stays valid for the whole process.
  static std::string_view NameView(int id);
  // PropertyToID calls so far (tests check that callers cache).
  static int lookupCount();
};

}  // namespace Runtime
