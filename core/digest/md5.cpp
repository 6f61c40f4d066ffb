#include "core/digest/md5.h"

#include <fmt/format.h>

#include "core/digest/md5_digest.h"

namespace {

DigestResult<Digest::Md5Bytes> FileDigest(const std::filesystem::path& path, std::string_view operation) {
  DigestResult<Digest::Md5Bytes> result;
  std::string cause;
  result.value = Digest::Md5OfFile(path, cause);
  if (!result.value) result.error = std::string(operation) + " fail:" + cause;
  return result;
}

DigestResult<std::uint32_t> FoldedFileDigest(const std::filesystem::path& path) {
  auto digest = FileDigest(path, "GetMD5FromFile");
  if (!digest.value) return {std::nullopt, std::move(digest.error)};
  return {Digest::Fold(*digest.value), {}};
}

}  // namespace

std::uint32_t MD5::GetMD5FromString(std::string_view text) {
  return Digest::Fold(Digest::Md5Of(text));
}

DigestResult<std::uint32_t> MD5::GetMD5FromFile(const std::filesystem::path& path) {
  return FoldedFileDigest(path);
}

std::string MD52::GetMD5(std::string_view text) {
  return Digest::ToHex(Digest::Md5Of(text), false);
}

namespace SrpEngine {

std::uint32_t MD5::GetMD5FromString(std::string_view text) {
  return Digest::Fold(Digest::Md5Of(text));
}

std::uint32_t MD5::GetMD5FromByte(std::span<const std::uint8_t> bytes) {
  return Digest::Fold(Digest::Md5Of(bytes));
}

DigestResult<std::uint32_t> MD5::GetMD5FromFile(const std::filesystem::path& path) {
  return FoldedFileDigest(path);
}

DigestResult<std::string> MD5::GetMD5XFromFile(const std::filesystem::path& path) {
  auto digest = FileDigest(path, "GetMD5XFromFile");
  if (!digest.value) return {std::nullopt, std::move(digest.error)};
  return {Digest::ToHex(*digest.value, true), {}};
}

DigestResult<std::string> MD5::GetMd5In16Bit(const std::filesystem::path& path) {
  auto folded = FoldedFileDigest(path);
  if (!folded.value) return {std::nullopt, std::move(folded.error)};
  return {fmt::format("{:016}", *folded.value), {}};
}

}  // namespace SrpEngine
