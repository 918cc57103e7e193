/*
 * Parses minisign public keys and signature texts, and checks a byte array or a file against them
 * with OpenSSL. Both verify functions begin with checkedHeader, which parses the signature text,
 * compares key ids and checks the signature over the trusted comment. The content is looked at
 * once that header is Valid. It then goes to checkMessage either as raw bytes or as a BLAKE2b-512
 * digest, as the signature's own tag decides. No state is kept between calls.
 */
#include "update/minisign.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>
#include <vector>

namespace zirn {

namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// lines() cuts at the line feed only, so a CRLF text still carries its carriage return here.
// strictBase64 would refuse that or a trailing blank.
std::string_view withoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line;
}

// A final line feed adds no empty entry: "a\nb\n" gives two lines, "a\n\nb" three. The views point
// into `text`, which must outlive them.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> result;
  while (!text.empty()) {
    const std::size_t at = text.find('\n');
    result.push_back(text.substr(0, at));
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return result;
}

std::optional<QByteArray> strictBase64(std::string_view text) {
  // Without the abort option Qt skips characters outside the alphabet, so a damaged line would
  // still decode to something.
  auto decoded = QByteArray::fromBase64Encoding(QByteArray(text.data(), qsizetype(text.size())),
                                                QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return *decoded;
}

// Does no bounds check: the caller must know that `from` holds `offset` + N bytes. The parsers
// make sure of it by testing the exact size first.
template <std::size_t N>
void copyBytes(std::array<std::uint8_t, N>& to, const QByteArray& from, qsizetype offset) {
  std::copy_n(reinterpret_cast<const std::uint8_t*>(from.constData()) + offset, N, to.begin());
}

struct PkeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// `signature` must point to 64 bytes. A failure inside OpenSSL gives false, the same as a
// signature that does not match.
bool ed25519Verify(const MinisignPublicKey& key, const std::uint8_t* signature, const std::uint8_t* message,
                   std::size_t length) {
  std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.key.data(), key.key.size()));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!pkey || !ctx) return false;
  // The digest argument is null because Ed25519 does its own hashing; OpenSSL refuses a digest
  // named here.
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  // Ed25519 needs a non-null pointer even for an empty message.
  static const std::uint8_t empty = 0;
  // The result can be negative on an error as well as 0 on a mismatch, so it is compared with 1
  // and not used as a truth value.
  return EVP_DigestVerify(ctx.get(), signature, 64, length ? message : &empty, length) == 1;
}

// BLAKE2b-512 of what `feed` hands over, block by block.
template <typename Feed>
std::optional<std::array<std::uint8_t, 64>> blake2b512(Feed feed) {
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_blake2b512(), nullptr) != 1) return std::nullopt;
  // `feed` receives an update function that returns false when hashing fails. It must return false
  // itself if it could not hand over everything, and then no digest is produced.
  const bool fed = feed([&](const char* data, std::size_t size) {
    return EVP_DigestUpdate(ctx.get(), data, size) == 1;
  });
  std::array<std::uint8_t, 64> digest{};
  unsigned int length = 0;
  if (!fed || EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1 || length != digest.size())
    return std::nullopt;
  return digest;
}

// The signature parsed, with whether its key and trusted comment check out.
std::pair<MinisignSignature, SignatureCheck> checkedHeader(std::string_view signature_text,
                                                           const MinisignPublicKey& key) {
  const auto signature = parseMinisignSignature(signature_text);
  if (!signature) return std::pair{MinisignSignature{}, SignatureCheck::Malformed};
  // Compared before any cryptography, so a signature by a different key is reported as OtherKey
  // and not as Invalid.
  if (signature->keyId != key.keyId) return std::pair{*signature, SignatureCheck::OtherKey};
  // The trusted comment is signed together with the file's signature.
  QByteArray global(reinterpret_cast<const char*>(signature->signature.data()), 64);
  // The signed message is the 64 raw signature bytes followed by the comment without its prefix: a
  // 20-byte comment makes 84 bytes.
  global.append(signature->trustedComment.data(), qsizetype(signature->trustedComment.size()));
  if (!ed25519Verify(key, signature->globalSignature.data(), reinterpret_cast<const std::uint8_t*>(global.constData()),
                     std::size_t(global.size())))
    return std::pair{*signature, SignatureCheck::Invalid};
  return std::pair{*signature, SignatureCheck::Valid};
}

SignatureCheck checkMessage(const MinisignPublicKey& key, const MinisignSignature& signature,
                            const std::uint8_t* message, std::size_t length) {
  return ed25519Verify(key, signature.signature.data(), message, length) ? SignatureCheck::Valid
                                                                         : SignatureCheck::Invalid;
}

}  // namespace

std::optional<MinisignPublicKey> parseMinisignPublicKey(std::string_view text) {
  for (std::string_view line : lines(text)) {
    line = withoutLineEnd(line);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // Blank and comment lines are skipped; the first other line decides the result, and nothing
    // after it is tried.
    if (line.empty() || line.starts_with(kUntrustedPrefix)) continue;
    const auto bytes = strictBase64(line);
    // The 42 bytes are a 2-byte tag, the 8-byte key id and the 32-byte key, hence the offsets 2
    // and 10 below.
    if (!bytes || bytes->size() != 42 || !bytes->startsWith("Ed")) return std::nullopt;
    MinisignPublicKey key;
    copyBytes(key.keyId, *bytes, 2);
    copyBytes(key.key, *bytes, 10);
    return key;
  }
  return std::nullopt;
}

std::optional<MinisignSignature> parseMinisignSignature(std::string_view text) {
  const auto all = lines(text);
  if (all.size() < 4 || !all[0].starts_with(kUntrustedPrefix) || !all[2].starts_with(kTrustedPrefix))
    return std::nullopt;
  const auto signature_bytes = strictBase64(withoutLineEnd(all[1]));
  const auto global_bytes = strictBase64(withoutLineEnd(all[3]));
  // The signature line holds 2 tag bytes, 8 key id bytes and 64 signature bytes, 74 in all; the
  // global one is a bare 64-byte signature.
  if (!signature_bytes || signature_bytes->size() != 74 || !global_bytes || global_bytes->size() != 64)
    return std::nullopt;
  MinisignSignature signature;
  // The two tags differ only in the case of the second letter, so the comparison must stay
  // case-sensitive.
  if (signature_bytes->startsWith("ED")) {
    signature.prehashed = true;
  } else if (!signature_bytes->startsWith("Ed")) {
    return std::nullopt;
  }
  copyBytes(signature.keyId, *signature_bytes, 2);
  copyBytes(signature.signature, *signature_bytes, 10);
  // withoutLineEnd is not used here: it would also strip trailing blanks, which are part of the
  // signed comment, and the global signature would no longer match.
  std::string_view comment = all[2].substr(kTrustedPrefix.size());
  // Every carriage return before the line feed belongs to the line end: the
  // text written back must read the same.
  while (comment.ends_with('\r')) comment.remove_suffix(1);
  signature.trustedComment = std::string(comment);
  copyBytes(signature.globalSignature, *global_bytes, 0);
  return signature;
}

SignatureCheck verifyMinisign(const QByteArray& data, std::string_view signature_text, const MinisignPublicKey& key) {
  const auto [signature, header_check] = checkedHeader(signature_text, key);
  if (header_check != SignatureCheck::Valid) return header_check;
  if (!signature.prehashed)
    return checkMessage(key, signature, reinterpret_cast<const std::uint8_t*>(data.constData()),
                        std::size_t(data.size()));
  const auto digest = blake2b512([&](auto&& update) { return update(data.constData(), std::size_t(data.size())); });
  if (!digest) return SignatureCheck::Invalid;
  return checkMessage(key, signature, digest->data(), digest->size());
}

SignatureCheck verifyMinisignFile(const QString& path, std::string_view signature_text,
                                  const MinisignPublicKey& key) {
  const auto [signature, header_check] = checkedHeader(signature_text, key);
  // The header is settled before the file is opened, so a bad signature text is reported as such
  // even when the file cannot be read.
  if (header_check != SignatureCheck::Valid) return header_check;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return SignatureCheck::Unreadable;
  if (signature.prehashed) {
    // blake2b512 returns nothing both for a failed read and for a failed hash; this flag, set
    // inside the lambda, tells them apart.
    bool read_error = false;
    const auto digest = blake2b512([&](auto&& update) {
      QByteArray block;
      // Blocks are 65536 bytes: a file of 150000 bytes arrives as 65536, 65536 and 18928. An empty
      // block means the end or an error, which the error state then settles.
      while (!(block = file.read(1 << 16)).isEmpty())
        if (!update(block.constData(), std::size_t(block.size()))) return false;
      read_error = file.error() != QFileDevice::NoError;
      return !read_error;
    });
    if (read_error) return SignatureCheck::Unreadable;
    if (!digest) return SignatureCheck::Invalid;
    return checkMessage(key, signature, digest->data(), digest->size());
  }
  // Plain Ed25519 needs the whole message at once; a mapping spares a copy.
  const qint64 size = file.size();
  // An empty file cannot be mapped, so it is checked separately; ed25519Verify replaces the null
  // pointer.
  if (size == 0) return checkMessage(key, signature, nullptr, 0);
  const uchar* mapped = file.map(0, size);
  // The mapping lasts as long as `file` is open, which covers this call.
  if (mapped) return checkMessage(key, signature, mapped, std::size_t(size));
  // Not every file can be mapped; then the whole content is read into memory.
  const QByteArray all = file.readAll();
  if (file.error() != QFileDevice::NoError) return SignatureCheck::Unreadable;
  return checkMessage(key, signature, reinterpret_cast<const std::uint8_t*>(all.constData()), std::size_t(all.size()));
}

}  // namespace zirn
