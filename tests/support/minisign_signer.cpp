/*
 * Makes a throwaway Ed25519 key with a random key id, and writes its public half and its
 * signatures as the base64 text minisign uses. The key and id are set once in the constructor and
 * only read afterwards, so everything one object produces matches. Both public signing calls end
 * in one builder that takes the id as an argument, which is how a signature can carry a foreign
 * label.
 */
#include "minisign_signer.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace zirn::testing {

namespace {
QByteArray bytesOf(const auto& array) {
  return QByteArray(reinterpret_cast<const char*>(array.data()), qsizetype(array.size()));
}

QByteArray blake2b512(const QByteArray& data) {
  unsigned char digest[64];
  unsigned int length = 0;
  EVP_Digest(data.constData(), std::size_t(data.size()), digest, &length, EVP_blake2b512(), nullptr);
  return QByteArray(reinterpret_cast<const char*>(digest), int(length));
}
}  // namespace

MinisignTestKey::MinisignTestKey() {
  // The shared pointer stores the free function, so the header needs only a forward declaration of
  // the key type, and copies of this object share one key.
  key_.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free);
  if (!key_ || RAND_bytes(key_id_.data(), int(key_id_.size())) != 1)
    throw std::runtime_error("no Ed25519 test key");
}

MinisignPublicKey MinisignTestKey::publicKey() const {
  MinisignPublicKey pk;
  pk.keyId = key_id_;
  // The length goes in as the buffer's capacity and comes back as the bytes written, 32 for
  // Ed25519.
  std::size_t length = pk.key.size();
  EVP_PKEY_get_raw_public_key(key_.get(), pk.key.data(), &length);
  return pk;
}

std::string MinisignTestKey::publicKeyLine() const {
  const MinisignPublicKey pk = publicKey();
  return ("Ed" + bytesOf(pk.keyId) + bytesOf(pk.key)).toBase64().toStdString();
}

QByteArray MinisignTestKey::rawSign(const QByteArray& message) const {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  unsigned char signature[64];
  std::size_t length = sizeof signature;
  // The digest argument is null because Ed25519 does its own hashing, and OpenSSL signs with it
  // only in this one-shot form.
  if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
      EVP_DigestSign(ctx.get(), signature, &length, reinterpret_cast<const unsigned char*>(message.constData()),
                     std::size_t(message.size())) != 1)
    throw std::runtime_error("Ed25519 signing failed");
  return QByteArray(reinterpret_cast<const char*>(signature), int(length));
}

std::string MinisignTestKey::signWith(const MinisignKeyId& id, const QByteArray& data, bool prehashed,
                                      const std::string& trusted_comment) const {
  const QByteArray signature = rawSign(prehashed ? blake2b512(data) : data);
  // The second signature covers the raw first signature followed by the comment text, without its
  // "trusted comment: " prefix, so changing either one breaks it.
  const QByteArray global = rawSign(signature + QByteArray::fromStdString(trusted_comment));
  // Four lines; the second encodes 2 tag bytes, 8 id bytes and 64 signature bytes, 74 in all, as
  // 100 base64 characters.
  return "untrusted comment: signature from a test key\n" +
         (QByteArray(prehashed ? "ED" : "Ed") + bytesOf(id) + signature).toBase64().toStdString() + "\n" +
         "trusted comment: " + trusted_comment + "\n" + global.toBase64().toStdString() + "\n";
}

std::string MinisignTestKey::sign(const QByteArray& data, bool prehashed, const std::string& trusted_comment) const {
  return signWith(key_id_, data, prehashed, trusted_comment);
}

std::string MinisignTestKey::signAs(const MinisignKeyId& other, const QByteArray& data) const {
  return signWith(other, data, false, "timestamp:1700000000");
}

}  // namespace zirn::testing
