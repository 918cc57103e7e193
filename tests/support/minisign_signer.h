#pragma once
// A minisign signer of our own for tests: a fresh Ed25519 key per object
// (OpenSSL's key generation, as `openssl genpkey -algorithm ed25519`), and
// .minisig text in the "Ed" or pre-hashed "ED" form.

#include "update/minisign.h"

#include <QByteArray>

#include <memory>
#include <string>

typedef struct evp_pkey_st EVP_PKEY;

namespace zirn::testing {

class MinisignTestKey {
 public:
  MinisignTestKey();

  // The public key's base64 line, as minisign -P takes it.
  std::string publicKeyLine() const;
  MinisignPublicKey publicKey() const;
  const MinisignKeyId& keyId() const { return key_id_; }

  std::string sign(const QByteArray& data, bool prehashed = false,
                   const std::string& trusted_comment = "timestamp:1700000000\tfile:installer") const;
  // A signature made by this key but labelled with `other`'s key id.
  std::string signAs(const MinisignKeyId& other, const QByteArray& data) const;

  // Raw Ed25519 over `message`.
  QByteArray rawSign(const QByteArray& message) const;

 private:
  std::string signWith(const MinisignKeyId& id, const QByteArray& data, bool prehashed,
                       const std::string& trusted_comment) const;

  std::shared_ptr<EVP_PKEY> key_;
  MinisignKeyId key_id_{};
};

}  // namespace zirn::testing
