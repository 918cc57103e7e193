#pragma once
// Where updates come from and whom they must be signed by: a build-time
// default for each, overridden by the environment and then by the command
// line.

#include "update/minisign.h"

#include <QList>
#include <QProcessEnvironment>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>

namespace zirn {

struct UpdateLimits {
  // The start-up check gives up here so the window always opens.
  std::chrono::milliseconds startupCheck{5000};
  // Any download gives up after this long without a byte arriving.
  std::chrono::milliseconds stall{60000};
};

struct UpdateSettings {
  // Empty when no server is set or the one given was refused: then every
  // check fails.
  QUrl baseUrl;
  // Trusted on top of the system's CAs (private servers, tests).
  QList<QSslCertificate> extraCaCertificates;
  // Without a key no installer is ever started.
  std::optional<MinisignPublicKey> publicKey;
  UpdateLimits limits;

  QUrl versionFileUrl() const;
};

// Values as given on the command line; empty when not given.
struct UpdateOptions {
  QString url;
  QString caFile;
  QString publicKey;
};

struct ResolvedUpdateSettings {
  UpdateSettings settings;
  // One line each, for stderr at start-up.
  QStringList problems;
};

// The values built in with the ZIRN_UPDATE_URL and ZIRN_UPDATE_PUBKEY CMake options.
UpdateOptions builtInUpdateOptions();

// Command line over environment (ZIRN_UPDATE_URL, ZIRN_UPDATE_CA,
// ZIRN_UPDATE_PUBKEY) over `built_in`. Only https:// servers are taken.
ResolvedUpdateSettings resolveUpdateSettings(const UpdateOptions& command_line, const QProcessEnvironment& environment,
                                             const UpdateOptions& built_in = builtInUpdateOptions());

}  // namespace zirn
