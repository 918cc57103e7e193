#pragma once
// The update check's network side: the version file, and the installer with
// its signature. No dialogs here; the button and the alert decide what to show.

#include "update/download.h"
#include "update/update_settings.h"
#include "update/version_file.h"

#include <QString>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <string>

class QNetworkAccessManager;
class QObject;

namespace zirn {

// Local copies in the user's temporary folder, replaced each time; in a
// folder of the user's own there when another user's file has the name.
QString versionFilePath();
// "ZIRNDeviceManager" with the extension of the URL's file name, if it has a plain one.
QString installerPathFor(const std::string& setup_url);

enum class InstallerFetch { Verified, DownloadFailed, NotVerified, Cancelled };

struct FetchedInstaller {
  InstallerFetch outcome = InstallerFetch::DownloadFailed;
  QString path;  // the verified installer; nothing is left behind otherwise
};

class UpdateChecker {
 public:
  UpdateChecker(UpdateSettings settings, std::string installed_version);
  ~UpdateChecker();
  UpdateChecker(const UpdateChecker&) = delete;
  UpdateChecker& operator=(const UpdateChecker&) = delete;

  const UpdateSettings& settings() const { return settings_; }

  // Downloads and reads the version file into `state`; Failure for any fault.
  // `time_limit` (0: none) bounds the whole check.
  QCoro::Task<VersionVerdict> checkVersion(UpdateState& state, std::chrono::milliseconds time_limit = {});
  // The check before the window opens, bounded so the window always opens.
  QCoro::Task<VersionVerdict> startupCheck(UpdateState& state);

  // Downloads the installer and its minisign signature (URL + ".minisig")
  // and keeps the installer only when the trusted key signed it.
  QCoro::Task<FetchedInstaller> fetchInstaller(std::string setup_url, DownloadProgress progress,
                                               const QObject* cancel_with);

 private:
  QNetworkAccessManager& client();
  DownloadRequest requestFor(const QUrl& url) const;

  UpdateSettings settings_;
  std::string installed_version_;
  std::unique_ptr<QNetworkAccessManager> client_;
};

}  // namespace zirn
