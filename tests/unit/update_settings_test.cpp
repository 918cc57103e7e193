/*
 * Checks how update settings are resolved from three sources and how unusable values are reported.
 * resolveUpdateSettings takes the command-line options, an environment and the built-in defaults,
 * in falling order of precedence. It returns the settings that take effect together with a list of
 * problem texts. An unusable value leaves its setting empty and adds a problem, so the tests look
 * at both halves. The environment is passed in as an object, so the results do not hang on the
 * variables of the test process.
 */
#include "update/update_settings.h"

#include "minisign_signer.h"

#include <gtest/gtest.h>

namespace zirn {
namespace {

// Starts from an empty environment, so just the listed variables exist. A name given twice keeps
// its later value, because insert replaces.
QProcessEnvironment environment(std::initializer_list<std::pair<QString, QString>> values) {
  QProcessEnvironment env;
  for (const auto& [name, value] : values) env.insert(name, value);
  return env;
}

TEST(UpdateSettings, CommandLineOverEnvironmentOverBuiltIn) {
  const UpdateOptions built_in{"https://built.in", {}, {}};
  auto url = [&](const QString& option, const QProcessEnvironment& env) {
    return resolveUpdateSettings({option, {}, {}}, env, built_in).settings.baseUrl.toString();
  };
  EXPECT_EQ(url({}, {}), "https://built.in");
  EXPECT_EQ(url({}, environment({{"ZIRN_UPDATE_URL", "https://from.env:8443"}})), "https://from.env:8443");
  // Both sources hold a usable address here, so the result shows precedence and not a fallback.
  EXPECT_EQ(url("https://from.option", environment({{"ZIRN_UPDATE_URL", "https://from.env"}})), "https://from.option");
  EXPECT_TRUE(resolveUpdateSettings({}, {}, {}).settings.baseUrl.isEmpty());
}

TEST(UpdateSettings, TheVersionFileHangsBelowTheServersAddress) {
  auto file = [](const QString& base) {
    return resolveUpdateSettings({base, {}, {}}, {}, {}).settings.versionFileUrl().toString();
  };
  EXPECT_EQ(file("https://updates.example.org"), "https://updates.example.org/zirndevicemanager/ZIRNDeviceManager.txt");
  EXPECT_EQ(file("https://updates.example.org/"), "https://updates.example.org/zirndevicemanager/ZIRNDeviceManager.txt");
  // A port and a path already in the address must survive; the file's path is appended after
  // "/mirror/" without doubling the slash.
  EXPECT_EQ(file("https://h:8443/mirror/"), "https://h:8443/mirror/zirndevicemanager/ZIRNDeviceManager.txt");
  // Without a server there must be no file address either, not a bare relative path that looks
  // usable.
  EXPECT_EQ(file(""), "");
}

TEST(UpdateSettings, OnlyHttpsServersAreTakenAndTheRefusalSaysWhy) {
  // The values fail in different ways: two wrong schemes, no scheme, no host, and a query part
  // that would get in the way of appending the file's path.
  for (const QString refused : {"http://updates.example.org", "ftp://updates.example.org", "updates.example.org",
                                 "https://", "https://h/x?y=1"}) {
    const ResolvedUpdateSettings resolved = resolveUpdateSettings({refused, {}, {}}, {}, {});
    EXPECT_TRUE(resolved.settings.baseUrl.isEmpty()) << refused.toStdString();
    // Must be an ASSERT, since the next lines index the first problem.
    ASSERT_EQ(resolved.problems.size(), 1) << refused.toStdString();
    EXPECT_TRUE(resolved.problems[0].contains(refused)) << resolved.problems[0].toStdString();
    EXPECT_TRUE(resolved.problems[0].contains("update check is off")) << resolved.problems[0].toStdString();
  }
  const auto http = resolveUpdateSettings({}, environment({{"ZIRN_UPDATE_URL", "http://h"}}), {});
  EXPECT_TRUE(http.problems[0].contains("https://")) << http.problems[0].toStdString();
  EXPECT_TRUE(resolveUpdateSettings({"HTTPS://h", {}, {}}, {}, {}).problems.isEmpty());
}

TEST(UpdateSettings, PublicKeyFromAnySourceAndABadOneIsReported) {
  testing::MinisignTestKey key;
  const QString line = QString::fromStdString(key.publicKeyLine());
  const auto from_env = resolveUpdateSettings({}, environment({{"ZIRN_UPDATE_PUBKEY", line}}), {});
  ASSERT_TRUE(from_env.settings.publicKey);
  EXPECT_EQ(from_env.settings.publicKey->key, key.publicKey().key);
  EXPECT_TRUE(from_env.problems.isEmpty());

  testing::MinisignTestKey other;
  // The environment and the built-in default both carry the first key, so finding the other key's
  // id proves that the option won.
  const auto option_wins = resolveUpdateSettings({{}, {}, QString::fromStdString(other.publicKeyLine())},
                                                 environment({{"ZIRN_UPDATE_PUBKEY", line}}), {{}, {}, line});
  EXPECT_EQ(option_wins.settings.publicKey->keyId, other.keyId());

  const auto bad = resolveUpdateSettings({{}, {}, "RWQnotakey"}, {}, {});
  EXPECT_FALSE(bad.settings.publicKey);
  ASSERT_EQ(bad.problems.size(), 1);
  EXPECT_TRUE(bad.problems[0].contains("will not be started"));
  EXPECT_FALSE(resolveUpdateSettings({}, {}, {}).settings.publicKey);
}

TEST(UpdateSettings, AMissingCaFileIsReported) {
  const auto resolved = resolveUpdateSettings({{}, "/nonexistent/ca.pem", {}}, {}, {});
  EXPECT_TRUE(resolved.settings.extraCaCertificates.isEmpty());
  ASSERT_EQ(resolved.problems.size(), 1);
  EXPECT_TRUE(resolved.problems[0].contains("/nonexistent/ca.pem"));
}

}  // namespace
}  // namespace zirn
