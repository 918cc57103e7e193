#include "update/download.h"

#include "state/workflow_wait.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace zirn {

QCoro::Task<DownloadOutcome> download(QNetworkAccessManager& client, DownloadRequest request,
                                      std::function<bool(const QByteArray&)> sink) {
  const DownloadLimits limits = request.limits;
  QPointer<QNetworkReply> reply = client.get(request.request);
  // The client owns its replies: one may be gone with it before this frame ends.
  struct ReplyRelease {
    QPointer<QNetworkReply>& reply;
    ~ReplyRelease() {
      if (reply) reply->deleteLater();
    }
  } const release{reply};
  // Every connection below ends with this frame.
  QObject connections;
  std::optional<DownloadOutcome> stopped;
  qint64 received = 0;

  // Aborting from the event loop keeps the reply's own signal handlers out of it.
  auto stop = [&](DownloadOutcome why) {
    if (stopped) return;
    stopped = why;
    QMetaObject::invokeMethod(reply.data(), &QNetworkReply::abort, Qt::QueuedConnection);
  };

  QTimer stall;
  stall.setSingleShot(true);
  stall.setInterval(limits.stall);
  QObject::connect(&stall, &QTimer::timeout, &connections, [&] { stop(DownloadOutcome::Stalled); });
  stall.start();
  QTimer total;
  total.setSingleShot(true);
  QObject::connect(&total, &QTimer::timeout, &connections, [&] { stop(DownloadOutcome::TimedOut); });
  if (limits.total.count() > 0) total.start(limits.total);
  if (request.cancelWith)
    QObject::connect(request.cancelWith, &QObject::destroyed, &connections, [&] { stop(DownloadOutcome::Cancelled); });

  auto take = [&] {
    if (stopped) return;
    const QByteArray bytes = reply->readAll();
    if (bytes.isEmpty()) return;
    if (limits.maxBytes >= 0 && received + bytes.size() > limits.maxBytes) return stop(DownloadOutcome::TooLarge);
    received += bytes.size();
    if (!sink(bytes)) return stop(DownloadOutcome::FileError);
    stall.start();
    // Progress follows the bytes taken, not downloadProgress: Qt emits that at
    // most every 100 ms, so the last bytes before a stall would never show.
    if (request.progress) {
      const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
      request.progress(received, length.isValid() ? length.toLongLong() : -1);
    }
  };
  QObject::connect(reply, &QNetworkReply::readyRead, &connections, take);

  if (!reply->isFinished() && !co_await signalOrGone(reply.data(), &QNetworkReply::finished))
    co_return DownloadOutcome::Cancelled;
  take();
  if (stopped) co_return *stopped;
  if (reply->error() != QNetworkReply::NoError) co_return DownloadOutcome::NetworkError;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status < 200 || status > 299) co_return DownloadOutcome::HttpStatus;
  co_return DownloadOutcome::Done;
}

QCoro::Task<DownloadOutcome> downloadToFile(QNetworkAccessManager& client, DownloadRequest request, QString path) {
  // The temporary folder is shared: never write through a file or link
  // someone else left under our name.
  QFile::remove(path);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) co_return DownloadOutcome::FileError;
  DownloadOutcome outcome = co_await download(client, std::move(request), [&file](const QByteArray& bytes) {
    return file.write(bytes) == bytes.size();
  });
  if (outcome == DownloadOutcome::Done && !file.flush()) outcome = DownloadOutcome::FileError;
  file.close();
  if (outcome != DownloadOutcome::Done) file.remove();
  co_return outcome;
}

QCoro::Task<std::optional<QByteArray>> downloadToMemory(QNetworkAccessManager& client, DownloadRequest request) {
  QByteArray content;
  const DownloadOutcome outcome = co_await download(client, std::move(request), [&content](const QByteArray& bytes) {
    content += bytes;
    return true;
  });
  if (outcome != DownloadOutcome::Done) co_return std::nullopt;
  co_return content;
}

}  // namespace zirn
