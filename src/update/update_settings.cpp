/*
 * Settles the update server, the extra CA certificates and the signing key, each on its own, from
 * the command line, the environment or the built-in values. firstGiven picks the text and
 * resolveUpdateSettings validates it. A refused value leaves its setting empty and adds a line to
 * the problems, while the other settings are still resolved. The version file's address is derived
 * from the base URL when asked for.
 */
#include "update/update_settings.h"

#include <QFile>

#ifndef ZIRN_DEFAULT_UPDATE_URL
#define ZIRN_DEFAULT_UPDATE_URL ""
#endif
#ifndef ZIRN_DEFAULT_UPDATE_PUBKEY
#define ZIRN_DEFAULT_UPDATE_PUBKEY ""
#endif

namespace zirn {

namespace {
const QString kVersionFilePath = "/zirndevicemanager/ZIRNDeviceManager.txt";

// A variable that is set but empty counts as not given, so it cannot switch off a built-in value.
QString firstGiven(const QString& command_line, const QProcessEnvironment& environment, const char* variable,
                   const QString& built_in) {
  if (!command_line.isEmpty()) return command_line;
  const QString from_environment = environment.value(variable);
  return from_environment.isEmpty() ? built_in : from_environment;
}
}  // namespace

QUrl UpdateSettings::versionFileUrl() const {
  if (baseUrl.isEmpty()) return {};
  QUrl url = baseUrl;
  // Trailing slashes go because the appended path starts with one: "/dl/" becomes "/dl" and then
  // "/dl/zirndevicemanager/ZIRNDeviceManager.txt".
  QString path = url.path();
  while (path.endsWith('/')) path.chop(1);
  url.setPath(path + kVersionFilePath);
  return url;
}

UpdateOptions builtInUpdateOptions() {
  // The CA file has no built-in value.
  return {QStringLiteral(ZIRN_DEFAULT_UPDATE_URL), QString(), QStringLiteral(ZIRN_DEFAULT_UPDATE_PUBKEY)};
}

ResolvedUpdateSettings resolveUpdateSettings(const UpdateOptions& command_line, const QProcessEnvironment& environment,
                                             const UpdateOptions& built_in) {
  ResolvedUpdateSettings resolved;
  UpdateSettings& settings = resolved.settings;

  // Trimmed after the choice: a command line value of blanks still wins over the environment, and
  // then counts as no server.
  const QString url_text = firstGiven(command_line.url, environment, "ZIRN_UPDATE_URL", built_in.url).trimmed();
  if (!url_text.isEmpty()) {
    const QUrl url(url_text, QUrl::StrictMode);
    // Tested before validity, so a text without a scheme, such as "host/path", gets the message
    // about https.
    if (url.scheme().compare("https", Qt::CaseInsensitive) != 0) {
      resolved.problems << QString("Update server \"%1\" refused: only https:// addresses are used. "
                                   "The update check is off.")
                               .arg(url_text);
    } else if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment()) {
      // A query or fragment is refused because versionFileUrl replaces only the path and would
      // carry it along.
      resolved.problems << QString("Update server \"%1\" is not a server address (https://host[:port][/path]). "
                                   "The update check is off.")
                               .arg(url_text);
    } else {
      settings.baseUrl = url;
    }
  }

  const QString ca_file = firstGiven(command_line.caFile, environment, "ZIRN_UPDATE_CA", built_in.caFile);
  if (!ca_file.isEmpty()) {
    // Tested separately because fromPath returns an empty list both for a missing file and for one
    // without certificates.
    if (!QFile::exists(ca_file)) {
      resolved.problems << QString("Update CA file \"%1\" not found; only the system's CAs are trusted.").arg(ca_file);
    } else {
      settings.extraCaCertificates = QSslCertificate::fromPath(ca_file, QSsl::Pem);
      if (settings.extraCaCertificates.isEmpty())
        resolved.problems << QString("Update CA file \"%1\" holds no PEM certificate; only the system's CAs are trusted.")
                                 .arg(ca_file);
    }
  }

  const QString key_text =
      firstGiven(command_line.publicKey, environment, "ZIRN_UPDATE_PUBKEY", built_in.publicKey).trimmed();
  if (!key_text.isEmpty()) {
    // A failed parse leaves the key empty, and UpdateChecker::fetchInstaller then ends with
    // NotVerified.
    settings.publicKey = parseMinisignPublicKey(key_text.toStdString());
    if (!settings.publicKey)
      resolved.problems << QString("Update public key \"%1\" is not a minisign Ed25519 public key; "
                                   "downloaded installers will not be started.")
                               .arg(key_text);
  }
  return resolved;
}

}  // namespace zirn
