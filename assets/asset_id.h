// The identity of one asset: the bundle that holds it and its name inside
// that bundle. Stored in components and settings records; the loading
// services take the two names apart. Plain value, main thread or any.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/field_visitor.h"

namespace Vantor {

class AssetID {
 public:
  // Both names (and the guid) empty.
  static const AssetID Empty;

  // Three absent fields; only Parse of an empty text makes one otherwise.
  AssetID() = default;
  AssetID(std::string bundle, std::string asset)
      : bundleName_(std::move(bundle)), assetName_(std::move(asset)), assetGUID_(std::string()) {}

  // "bundle:asset", split at the first colon; nothing is trimmed. An absent or
  // empty text gives an identity with absent names. A text without a colon
  // gives nothing and sets `error` to "Can not parse AssetID.".
  static std::optional<AssetID> Parse(std::optional<std::string_view> text, std::string* error = nullptr);

  // The names; an absent name reads as "".
  std::string_view BundleName() const {
    return bundleName_ ? std::string_view(*bundleName_) : std::string_view();
  }
  std::string_view AssetName() const {
    return assetName_ ? std::string_view(*assetName_) : std::string_view();
  }
  void SetBundleName(std::string name) { bundleName_ = std::move(name); }
  void SetAssetName(std::string name) { assetName_ = std::move(name); }
  bool HasBundleName() const { return bundleName_.has_value(); }
  bool HasAssetName() const { return assetName_.has_value(); }
  std::string_view AssetGUID() const {
    return assetGUID_ ? std::string_view(*assetGUID_) : std::string_view();
  }

  // True when either name is absent or empty.
  bool IsEmpty() const { return BundleName().empty() || AssetName().empty(); }

  // "bundle: asset" (colon and blank), so Parse does not give the same identity back.
  std::string ToString() const;
  // Exact, case-sensitive names; two absent names are equal, absent and empty are not.
  bool Equals(const AssetID& other) const {
    return bundleName_ == other.bundleName_ && assetName_ == other.assetName_;
  }
  bool operator==(const AssetID& other) const { return Equals(other); }
  // h(bundle) * 397 ^ h(asset) in wrapping 32-bit arithmetic; absent names hash as 0.
  std::int32_t GetHashCode() const;
  // Always "".
  std::string GetAssetPath() const { return {}; }

  // Stored as bundleName, assetName, assetGUID.
  void VisitFields(Runtime::FieldVisitor& v);

 private:
  std::optional<std::string> bundleName_;
  std::optional<std::string> assetName_;
  std::optional<std::string> assetGUID_;
};

// Equality comparer for hashed containers keyed by AssetID.
class AssetIDComparer {
 public:
  static const AssetIDComparer& Default();
  bool Equals(const AssetID& x, const AssetID& y) const { return x.Equals(y); }
  std::int32_t GetHashCode(const AssetID& obj) const { return obj.GetHashCode(); }
  // std::unordered_map adapters.
  bool operator()(const AssetID& x, const AssetID& y) const { return x.Equals(y); }
  std::size_t operator()(const AssetID& obj) const { return static_cast<std::uint32_t>(obj.GetHashCode()); }
};

}  // namespace Vantor

template <>
struct std::hash<Vantor::AssetID> {
  std::size_t operator()(const Vantor::AssetID& id) const {
    return static_cast<std::uint32_t>(id.GetHashCode());
  }
};
