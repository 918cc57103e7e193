/*
 * Fetches the version file and the installer into the temporary folder and turns what happened
 * into a verdict. The coroutines of UpdateChecker share one network manager and build their
 * requests with requestFor. checkVersion stores its finding in the caller's UpdateState, which is
 * held by reference and must live until the task ends. fetchInstaller downloads the installer,
 * then its signature, and checks the file on disk; once the installer is downloaded, it stays
 * there only if that check succeeds.
 */
#include "update/update_check.h"

#include "update/minisign.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QPointer>
#include <QUrl>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace zirn {

namespace {
// A .minisig file is a few hundred bytes.
constexpr qint64 kMaxSignatureBytes = 64 * 1024;
constexpr qsizetype kMaxExtensionLength = 16;

// The extension comes from a URL and becomes part of a local file name, so it is limited to ASCII
// letters, digits and underscores. The code point test is needed because isLetterOrNumber also
// accepts letters of other scripts.
bool plainExtension(const QString& extension) {
  if (extension.isEmpty() || extension.size() > kMaxExtensionLength) return false;
  return std::all_of(extension.begin(), extension.end(),
                     [](QChar c) { return c.unicode() < 128 && (c.isLetterOrNumber() || c == '_'); });
}
// `name` in the temporary folder. Where another user's file holds that name
// (the folder is shared, as /tmp is) it can be neither replaced nor removed:
// then in a folder of this user's own below it. Should that folder not be
// private, the shared name stays, and writing it fails as before.
QString ownTempFile(const QString& name) {
  const QString shared = QDir::tempPath() + "/" + name;
  struct stat held {};
  // lstat judges a symbolic link itself, not its target. If it fails, usually because nothing has
  // that name, the shared path is used.
  if (::lstat(QFile::encodeName(shared).constData(), &held) != 0 || held.st_uid == ::getuid()) return shared;
  const QString folder = QDir::tempPath() + "/zirn-device-manager-" + QString::number(::getuid());
  const QByteArray folder_bytes = QFile::encodeName(folder);
  ::mkdir(folder_bytes.constData(), 0700);  // may exist already
  struct stat own {};
  // Checked whether mkdir made the folder or found it. The mask keeps the group and other bits:
  // 0700 leaves 0 and passes, 0750 leaves 050 and is refused.
  if (::lstat(folder_bytes.constData(), &own) != 0 || !S_ISDIR(own.st_mode) || own.st_uid != ::getuid() ||
      (own.st_mode & 077) != 0)
    return shared;
  return folder + "/" + name;
}
}  // namespace

QString versionFilePath() { return ownTempFile("ZIRNDeviceManager.txt"); }

QString installerPathFor(const std::string& setup_url) {
  // Only the part after the last dot counts: "setup.tar.gz" gives "gz". QUrl's file name leaves
  // out the query.
  const QString extension = QFileInfo(QUrl(QString::fromStdString(setup_url)).fileName()).suffix();
  return ownTempFile("ZIRNDeviceManager" + (plainExtension(extension) ? "." + extension : QString()));
}

UpdateChecker::UpdateChecker(UpdateSettings settings, std::string installed_version)
    : settings_(std::move(settings)), installed_version_(std::move(installed_version)) {}

// Defined here because the unique_ptr needs the complete QNetworkAccessManager to delete it, and
// the header only declares that class.
UpdateChecker::~UpdateChecker() = default;

QNetworkAccessManager& UpdateChecker::client() {
  if (!client_) client_ = std::make_unique<QNetworkAccessManager>();
  return *client_;
}

DownloadRequest UpdateChecker::requestFor(const QUrl& url) const {
  QNetworkRequest request(url);
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
  // Added to a copy of the default configuration, so other connections in the process do not trust
  // these certificates.
  if (!settings_.extraCaCertificates.isEmpty()) tls.addCaCertificates(settings_.extraCaCertificates);
  request.setSslConfiguration(tls);
  DownloadRequest download_request;
  download_request.request = request;
  // Only the stall limit is common to all requests; callers add total time, size, progress and
  // cancelling.
  download_request.limits.stall = settings_.limits.stall;
  return download_request;
}

QCoro::Task<VersionVerdict> UpdateChecker::checkVersion(UpdateState& state, std::chrono::milliseconds time_limit) {
  const QUrl url = settings_.versionFileUrl();
  if (url.isEmpty()) co_return VersionVerdict::Failure;
  DownloadRequest request = requestFor(url);
  request.limits.total = time_limit;
  request.limits.maxBytes = qint64(kMaxVersionFileBytes);
  const QString path = versionFilePath();
  if (co_await downloadToFile(client(), std::move(request), path) != DownloadOutcome::Done)
    co_return VersionVerdict::Failure;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) co_return VersionVerdict::Failure;
  // One byte beyond the limit is asked for, so that readVersionFile can see an oversized file:
  // 65537 bytes fail, 65536 do not.
  const QByteArray content = file.read(qint64(kMaxVersionFileBytes) + 1);
  const VersionFileReading reading =
      readVersionFile(std::string_view(content.constData(), std::size_t(content.size())), installed_version_);
  // Applied on Failure too, since the second line may have been read even so.
  applyVersionFileReading(state, reading);
  co_return reading.verdict;
}

QCoro::Task<VersionVerdict> UpdateChecker::startupCheck(UpdateState& state) {
  return checkVersion(state, settings_.limits.startupCheck);
}

// The URL and the progress callback are taken by value because they must survive the suspensions.
QCoro::Task<FetchedInstaller> UpdateChecker::fetchInstaller(std::string setup_url, DownloadProgress progress,
                                                            const QObject* cancel_with) {
  // Made before the first suspension: `cancel_with` may be destroyed during one, and the raw
  // pointer would not show it.
  const QPointer<const QObject> still_wanted(cancel_with);
  const QUrl url(QString::fromStdString(setup_url));
  if (!url.isValid() || url.isRelative()) co_return FetchedInstaller{InstallerFetch::DownloadFailed, {}};
  const QString path = installerPathFor(setup_url);

  DownloadRequest installer_request = requestFor(url);
  installer_request.progress = std::move(progress);
  installer_request.cancelWith = cancel_with;
  const DownloadOutcome downloaded = co_await downloadToFile(client(), std::move(installer_request), path);
  if (downloaded == DownloadOutcome::Cancelled) co_return FetchedInstaller{InstallerFetch::Cancelled, {}};
  if (downloaded != DownloadOutcome::Done) co_return FetchedInstaller{InstallerFetch::DownloadFailed, {}};

  DownloadRequest signature_request = requestFor(QUrl(QString::fromStdString(setup_url + ".minisig")));
  signature_request.limits.maxBytes = kMaxSignatureBytes;
  signature_request.cancelWith = cancel_with;
  std::optional<QByteArray> signature;
  // Without a key no signature is fetched; `signature` stays empty and the outcome is NotVerified.
  if (settings_.publicKey) signature = co_await downloadToMemory(client(), std::move(signature_request));
  // A null `cancel_with` means there is nothing to cancel with, so only one that was given and has
  // since gone counts as cancelled.
  if (cancel_with && !still_wanted) {
    QFile::remove(path);
    co_return FetchedInstaller{InstallerFetch::Cancelled, {}};
  }
  // The order matters: `signature` can only be set when there is a public key, so testing it first
  // guards both dereferences.
  const bool verified =
      signature && verifyMinisignFile(path, std::string_view(signature->constData(), std::size_t(signature->size())),
                                      *settings_.publicKey) == SignatureCheck::Valid;
  if (!verified) {
    QFile::remove(path);
    co_return FetchedInstaller{InstallerFetch::NotVerified, {}};
  }
  co_return FetchedInstaller{InstallerFetch::Verified, path};
}

}  // namespace zirn
