// Text assets: raw bytes from a bundle (Lua sources, tables, atlas texts).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/scene/object.h"

namespace Runtime {

class TextAsset final : public Object {
  RUNTIME_OBJECT(TextAsset, Object)
 public:
  explicit TextAsset(std::string name = {}, std::vector<std::uint8_t> bytes = {});
  TextAsset(const TextAsset&) = default;

  // The bytes as stored. The pointer and length stay valid and unchanged
  // until the asset is unloaded (destroyed); a copy has its own bytes.
  std::span<const std::uint8_t> bytes() const { return bytes_; }
  const std::uint8_t* data() const { return bytes_.data(); }
  std::size_t dataSize() const { return bytes_.size(); }
  // The bytes as UTF-8 text, without a leading byte order mark.
  std::string_view text() const;

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace Runtime
