// The minisign parsers and the check built on them. Any text: a signature
// that parses writes back to text that parses the same, and nothing the
// fuzzer writes passes as signed by our key. Real signatures over any data
// and comment: valid, and invalid once one byte of the data changes.
#include "fuzz_check.h"
#include "minisign_signer.h"
#include "update/minisign.h"

#include <QByteArray>

#include <string>

namespace {

const zirn::testing::MinisignTestKey& trustedKey() {
  static const zirn::testing::MinisignTestKey key;
  return key;
}

std::string base64(const QByteArray& bytes) { return bytes.toBase64().toStdString(); }

template <std::size_t N>
QByteArray raw(const std::array<std::uint8_t, N>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(N));
}

std::string written(const zirn::MinisignSignature& s) {
  return "untrusted comment: again\n" + base64((s.prehashed ? "ED" : "Ed") + raw(s.keyId) + raw(s.signature)) +
         "\ntrusted comment: " + s.trustedComment + "\n" + base64(raw(s.globalSignature)) + "\n";
}

bool same(const zirn::MinisignSignature& a, const zirn::MinisignSignature& b) {
  return a.prehashed == b.prehashed && a.keyId == b.keyId && a.signature == b.signature &&
         a.trustedComment == b.trustedComment && a.globalSignature == b.globalSignature;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const zirn::MinisignPublicKey key = trustedKey().publicKey();
  // Signing costs a thousand parses: one input in 64 signs.
  if (input.ConsumeIntegralInRange<int>(0, 63) == 0) {
    const bool prehashed = input.ConsumeBool();
    std::string comment = input.ConsumeRandomLengthString(100);
    comment = comment.substr(0, comment.find_first_of("\r\n"));
    const std::string message = input.ConsumeRemainingBytesAsString();
    const QByteArray file(message.data(), qsizetype(message.size()));
    const std::string signature = trustedKey().sign(file, prehashed, comment);
    FUZZ_CHECK(zirn::verifyMinisign(file, signature, key) == zirn::SignatureCheck::Valid);
    FUZZ_CHECK(zirn::parseMinisignSignature(signature)->trustedComment == comment);
    if (!file.isEmpty()) {
      QByteArray changed = file;
      changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 0x01);
      FUZZ_CHECK(zirn::verifyMinisign(changed, signature, key) == zirn::SignatureCheck::Invalid);
    }
    return 0;
  }
  const std::string text = input.ConsumeRandomLengthString(1000);
  const std::string message = input.ConsumeRemainingBytesAsString();
  if (const auto signature = zirn::parseMinisignSignature(text)) {
    const auto again = zirn::parseMinisignSignature(written(*signature));
    FUZZ_CHECK(again && same(*again, *signature));
  }
  if (const auto other = zirn::parseMinisignPublicKey(text)) {
    const auto again = zirn::parseMinisignPublicKey(base64("Ed" + raw(other->keyId) + raw(other->key)));
    FUZZ_CHECK(again && again->keyId == other->keyId && again->key == other->key);
  }
  FUZZ_CHECK(zirn::verifyMinisign(QByteArray(message.data(), qsizetype(message.size())), text, key) !=
             zirn::SignatureCheck::Valid);
  return 0;
}
