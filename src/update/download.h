#pragma once
// Downloads that stream as they arrive and give up on their own: after a
// stall, after a total time, past a size. A status outside 200 to 299 is a
// failure.

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QObject;

namespace zirn {

enum class DownloadOutcome { Done, NetworkError, HttpStatus, TooLarge, Stalled, TimedOut, FileError, Cancelled };

struct DownloadLimits {
  std::chrono::milliseconds stall{60000};
  std::chrono::milliseconds total{0};  // 0: no limit
  qint64 maxBytes = -1;                // -1: no limit
};

// Bytes received so far and the announced size (-1 when unknown).
using DownloadProgress = std::function<void(qint64 received, qint64 total)>;

struct DownloadRequest {
  QNetworkRequest request;
  DownloadLimits limits;
  DownloadProgress progress;
  // The download is cancelled when this object is destroyed.
  const QObject* cancelWith = nullptr;
};

// Hands each piece to `sink` as it arrives; a false return ends it with FileError.
QCoro::Task<DownloadOutcome> download(QNetworkAccessManager& client, DownloadRequest request,
                                      std::function<bool(const QByteArray&)> sink);

// Replaces `path` with the download; on any failure the file is removed.
QCoro::Task<DownloadOutcome> downloadToFile(QNetworkAccessManager& client, DownloadRequest request, QString path);

// For small things (signatures); maxBytes should be set.
QCoro::Task<std::optional<QByteArray>> downloadToMemory(QNetworkAccessManager& client, DownloadRequest request);

}  // namespace zirn
