/*
 * Parses, prints, hashes and stores the bundle and asset names of an identity, keeping absent and
 * empty names apart except when fields are visited.
 */
#include "assets/asset_id.h"

#include <functional>

namespace Vantor {

// Its names are present but empty, so it differs from AssetID() and from a parsed empty text,
// though IsEmpty is true for all three.
const AssetID AssetID::Empty{std::string(), std::string()};

std::optional<AssetID> AssetID::Parse(std::optional<std::string_view> text, std::string* error) {
  if (!text || text->empty()) return AssetID();
  const auto colon = text->find(':');
  if (colon == std::string_view::npos) {
    if (error) *error = "Can not parse AssetID.";
    return std::nullopt;
  }
  // "a:b:c" gives bundle "a" and asset "b:c"; ":x" gives an empty, present bundle name.
  return AssetID(std::string(text->substr(0, colon)), std::string(text->substr(colon + 1)));
}

std::string AssetID::ToString() const {
  std::string text(BundleName());
  text += ": ";
  text += AssetName();
  return text;
}

namespace {
std::uint32_t HashOf(const std::optional<std::string>& name) {
  if (!name) return 0;
  return static_cast<std::uint32_t>(std::hash<std::string_view>{}(*name));
}
}  // namespace

std::int32_t AssetID::GetHashCode() const {
  // Unsigned, because signed overflow would be undefined.
  const std::uint32_t hash = (HashOf(bundleName_) * 397u) ^ HashOf(assetName_);
  return static_cast<std::int32_t>(hash);
}

void AssetID::VisitFields(Runtime::FieldVisitor& v) {
  // Stored identities always carry all three texts.
  std::string bundle(BundleName()), asset(AssetName()), guid(AssetGUID());
  v.Field("bundleName", bundle);
  v.Field("assetName", asset);
  v.Field("assetGUID", guid);
  // Written back even after a plain read, so a visited AssetID() ends with empty names and no
  // longer equals a fresh one.
  bundleName_ = std::move(bundle);
  assetName_ = std::move(asset);
  assetGUID_ = std::move(guid);
}

const AssetIDComparer& AssetIDComparer::Default() {
  static const AssetIDComparer comparer;
  return comparer;
}

}  // namespace Vantor
