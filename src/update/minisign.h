#pragma once
// minisign signatures checked with OpenSSL: Ed25519 over the file ("Ed"),
// or over its BLAKE2b-512 hash ("ED"), plus the signature over the trusted
// comment, by the one key we trust.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zirn {

using MinisignKeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
  MinisignKeyId keyId{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED": the signed message is BLAKE2b-512(file)
  MinisignKeyId keyId{};
  std::array<std::uint8_t, 64> signature{};
  std::string trustedComment;
  std::array<std::uint8_t, 64> globalSignature{};  // over signature + trusted comment
};

// The key's base64 line, or a whole .pub file (comment line first).
std::optional<MinisignPublicKey> parseMinisignPublicKey(std::string_view text);

// A .minisig file: untrusted comment, signature line, trusted comment,
// global signature line.
std::optional<MinisignSignature> parseMinisignSignature(std::string_view text);

enum class SignatureCheck { Valid, Malformed, OtherKey, Invalid, Unreadable };

SignatureCheck verifyMinisign(const QByteArray& data, std::string_view signature_text, const MinisignPublicKey& key);
// Reads the file itself; a prehashed signature is checked without holding the file in memory.
SignatureCheck verifyMinisignFile(const QString& path, std::string_view signature_text,
                                  const MinisignPublicKey& key);

}  // namespace zirn
