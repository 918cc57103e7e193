/*
 * Checks the reading of minisign public keys and signatures and the verification of data in memory
 * and in files. A test key signs the data, so valid, foreign and altered signatures can all be
 * made on the spot. Each kind of failure must give its own SignatureCheck value: Invalid for a
 * signature that does not fit, OtherKey for a different key id, Malformed for a text that cannot
 * be read as a signature, and Unreadable for a missing file.
 */
#include "update/minisign.h"

#include "minisign_signer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace zirn {
namespace {

using testing::MinisignTestKey;

// Repeatable bytes that look irregular: 7, 138, 18 and so on. The pattern repeats after 251 bytes,
// which does not line up with blocks whose size is a power of two.
QByteArray installerBytes(int size) {
  QByteArray bytes(size, '\0');
  for (int i = 0; i < size; ++i) bytes[i] = char((i * 131 + 7) % 251);
  return bytes;
}

std::string replaceLine(const std::string& text, int index, const std::string& line) {
  std::string result;
  int n = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    result += (n == index ? line : text.substr(start, end - start)) + "\n";
    start = end + 1;
    ++n;
  }
  return result;
}

TEST(Minisign, PublicKeyFromItsLineOrAPubFile) {
  MinisignTestKey key;
  const auto from_line = parseMinisignPublicKey(key.publicKeyLine());
  ASSERT_TRUE(from_line);
  EXPECT_EQ(from_line->keyId, key.keyId());
  EXPECT_EQ(from_line->key, key.publicKey().key);
  // The key line is also found below a comment line, with carriage returns at the line ends.
  const auto from_file =
      parseMinisignPublicKey("untrusted comment: minisign public key ABCD\r\n" + key.publicKeyLine() + "\r\n");
  ASSERT_TRUE(from_file);
  EXPECT_EQ(from_file->key, key.publicKey().key);

  EXPECT_FALSE(parseMinisignPublicKey(""));
  EXPECT_FALSE(parseMinisignPublicKey("not base64 at all!"));
  // 42 bytes is the right length for 2 label, 8 key id and 32 key bytes, so only the label "EE"
  // can be the reason for the refusal.
  EXPECT_FALSE(parseMinisignPublicKey(QByteArray(42, 'E').toBase64().toStdString()));  // not "Ed"
  // Forty characters are still valid base64, but they decode to 30 bytes instead of 42.
  EXPECT_FALSE(parseMinisignPublicKey(key.publicKeyLine().substr(0, 40)));
}

// One signature form and data size. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct SignatureRow {
  const char* name;
  bool prehashed;
  int size;
};

class MinisignForms : public ::testing::TestWithParam<SignatureRow> {};

TEST_P(MinisignForms, AcceptsTheSignedBytesAndNothingElse) {
  const SignatureRow& row = GetParam();
  MinisignTestKey key;
  const QByteArray data = installerBytes(row.size);
  const std::string signature = key.sign(data, row.prehashed);
  const auto parsed = parseMinisignSignature(signature);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->prehashed, row.prehashed);
  // The parsed comment comes without its "trusted comment: " label.
  EXPECT_EQ(parsed->trustedComment, "timestamp:1700000000\tfile:installer");

  EXPECT_EQ(verifyMinisign(data, signature, key.publicKey()), SignatureCheck::Valid);
  QByteArray tampered = data;
  // Empty data has no byte to change, so one is added. Otherwise a single bit in the middle is
  // flipped, the smallest possible change.
  if (tampered.isEmpty()) tampered.append('x');
  else tampered[tampered.size() / 2] = char(tampered[tampered.size() / 2] ^ 1);
  EXPECT_EQ(verifyMinisign(tampered, signature, key.publicKey()), SignatureCheck::Invalid);
  EXPECT_EQ(verifyMinisign(data + "!", signature, key.publicKey()), SignatureCheck::Invalid);

  QTemporaryDir dir;
  QFile file(dir.filePath("installer"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(data);
  // Closing writes out the buffered bytes, without which the verification could read a shorter
  // file.
  file.close();
  EXPECT_EQ(verifyMinisignFile(file.fileName(), signature, key.publicKey()), SignatureCheck::Valid);
  EXPECT_EQ(verifyMinisignFile(dir.filePath("missing"), signature, key.publicKey()), SignatureCheck::Unreadable);
}

// "Ed" signs the data itself and "ED" signs its BLAKE2b hash. Both forms also run with no data at
// all, where a valid signature must still be accepted.
INSTANTIATE_TEST_SUITE_P(Forms, MinisignForms,
                         ::testing::Values(SignatureRow{"Ed", false, 5000}, SignatureRow{"ED", true, 300000},
                                           SignatureRow{"EdEmpty", false, 0}, SignatureRow{"EDEmpty", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Minisign, RefusesOtherKeysForgedCommentsAndDamagedFiles) {
  MinisignTestKey trusted;
  MinisignTestKey other;
  const QByteArray data = installerBytes(4096);
  const MinisignPublicKey key = trusted.publicKey();
  const std::string good = trusted.sign(data);

  // The key id is compared before the signature counts, so a sound signature by another key gives
  // OtherKey and not Invalid.
  EXPECT_EQ(verifyMinisign(data, other.sign(data), key), SignatureCheck::OtherKey);
  // Another key's signature under our key id is simply wrong.
  EXPECT_EQ(verifyMinisign(data, other.signAs(trusted.keyId(), data), key), SignatureCheck::Invalid);
  // Our signature under another key id is not ours.
  EXPECT_EQ(verifyMinisign(data, trusted.signAs(other.keyId(), data), key), SignatureCheck::OtherKey);
  // The data and its own signature are untouched here. The change is caught by the last line,
  // which signs the trusted comment together with the first signature.
  EXPECT_EQ(verifyMinisign(data, replaceLine(good, 2, "trusted comment: timestamp:1"), key), SignatureCheck::Invalid);
  EXPECT_EQ(verifyMinisign(data, replaceLine(good, 0, "a comment without its label"), key), SignatureCheck::Malformed);
  EXPECT_EQ(verifyMinisign(data, replaceLine(good, 1, "####"), key), SignatureCheck::Malformed);
  // An Ed25519 signature has 64 bytes, so 63 make the line malformed before any verification.
  EXPECT_EQ(verifyMinisign(data, replaceLine(good, 3, QByteArray(63, 'a').toBase64().toStdString()), key),
            SignatureCheck::Malformed);
  // Searching from the end finds the trusted comment line. Searching from the start would stop
  // inside "untrusted" in the first line.
  EXPECT_EQ(verifyMinisign(data, good.substr(0, good.rfind("trusted")), key), SignatureCheck::Malformed);
  EXPECT_EQ(verifyMinisign(data, "", key), SignatureCheck::Malformed);
  // An unknown algorithm label is refused even with a good signature behind it.
  const QByteArray line = QByteArray::fromBase64(QByteArray::fromStdString(good.substr(good.find('\n') + 1, 100)));
  // The line's 100 characters decode to 74 bytes: 2 label, 8 key id and 64 signature bytes. Only
  // the label is replaced.
  EXPECT_EQ(verifyMinisign(data, replaceLine(good, 1, ("Xd" + line.mid(2)).toBase64().toStdString()), key),
            SignatureCheck::Malformed);
  // "\r\n" line ends, as a signature file edited on another system has them.
  std::string crlf;
  for (char c : good) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(verifyMinisign(data, crlf, key), SignatureCheck::Valid);
  // More than one carriage return before a line feed is still a line end.
  const std::size_t comment_end = crlf.find("\r\n", crlf.find("\ntrusted comment: "));
  // The extra carriage return follows the trusted comment. If it stayed in the comment, the
  // signature over that comment would no longer fit.
  const std::string doubled = crlf.substr(0, comment_end) + "\r" + crlf.substr(comment_end);
  EXPECT_EQ(parseMinisignSignature(doubled)->trustedComment, parseMinisignSignature(good)->trustedComment);
  EXPECT_EQ(verifyMinisign(data, doubled, key), SignatureCheck::Valid);
}

}  // namespace
}  // namespace zirn
