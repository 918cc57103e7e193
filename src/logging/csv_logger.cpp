/*
 * Gathers rows on the owner's thread and passes them in batches to a one-thread pool, whose
 * results come back as queued calls. A batch leaves when enough rows are pending or at a timer
 * tick. Each run has its own appender, shared with the jobs still in flight, so a late result can
 * be told from one of the current run. A run stops in finishRun or, after long failure, in
 * batchWritten; both wait for the writer before touching the appender, which serves one thread at
 * a time.
 */
#include "logging/csv_logger.h"

#include <QCoreApplication>

namespace zirn {

namespace {
const QString kLoggingError = "Logging Error.\r\n";
}

CsvLogger::CsvLogger(QString log_folder, QObject* parent, LoggingTiming timing)
    : QObject(parent), folder_(std::move(log_folder)), timing_(timing) {
  writer_.setMaxThreadCount(1);  // one writer keeps the batches in order
  // A negative expiry keeps the idle writer thread alive between batches.
  writer_.setExpiryTimeout(-1);
  batch_timer_.setInterval(timing_.batchInterval);
  connect(&batch_timer_, &QTimer::timeout, this, [this] {
    // While retrying_ is set an empty batch goes out too: the appender holds rows that need
    // another try even when no new samples come.
    if (!pending_.empty() || retrying_) sendBatch();
  });
}

CsvLogger::~CsvLogger() {
  if (active_) finishRun();
  writer_.waitForDone();
}

std::optional<QString> CsvLogger::start(std::string_view identity_reply) {
  return start(identity_reply, QDateTime::currentDateTime());
}

std::optional<QString> CsvLogger::start(std::string_view identity_reply, const QDateTime& local_now) {
  // The old run ends before the new header is tried, so a failure below leaves logging off with
  // the old path_ still named as the recent file.
  if (active_) {
    finishRun();
    recent_available_ = true;
    emit activeChanged(false);
  }
  const QString path = logFilePath(folder_, logFilePrefix(identity_reply), fileTimestamp(local_now));
  if (auto failure = writeLogHeader(folder_, path)) return failure;

  path_ = path;
  recent_available_ = false;
  appender_ = std::make_shared<LogFileAppender>(path);
  retrying_ = false;
  failure_reported_ = false;
  active_ = true;
  batch_timer_.start();
  emit activeChanged(true);
  return std::nullopt;
}

void CsvLogger::end() {
  const bool was_active = active_;
  if (active_) finishRun();
  recent_available_ = true;
  if (was_active) emit activeChanged(false);
}

void CsvLogger::appendSample(const LogSample& sample) {
  if (!active_) return;
  pending_.push_back(sample);
  // With the defaults of 256 rows and 100 ms, a stream above about 2560 rows a second is sent by
  // count, a slower one by the timer.
  if (pending_.size() >= timing_.batchRows) sendBatch();
}

void CsvLogger::appendSamples(const std::vector<Sample>& samples) {
  // The carried values follow the stream even while logging is off, so the
  // first row of a run has them.
  for (const Sample& sample : samples) appendSample(rows_.rowFor(sample));
}

void CsvLogger::sendBatch() {
  auto rows = std::make_shared<std::vector<LogSample>>(std::move(pending_));
  pending_.clear();
  pending_.reserve(timing_.batchRows);
  std::shared_ptr<LogFileAppender> appender = appender_;
  writer_.start([this, appender, rows] {
    const LogFileAppender::Result result = appender->append(*rows, LogFileAppender::Clock::now());
    QMetaObject::invokeMethod(this, [this, appender, result] { batchWritten(appender, result); },
                              Qt::QueuedConnection);
  });
}

void CsvLogger::batchWritten(const std::shared_ptr<LogFileAppender>& appender,
                             const LogFileAppender::Result& result) {
  // A run that has ended had its leftovers written (or reported) by finishRun.
  if (!active_ || appender != appender_) return;
  retrying_ = !result.written;
  if (result.written) return;
  reportFailure();
  // failingFor counts from the first failed append of the streak: with the default limit, 9.9 s of
  // failure means another try and 10 s ends the run.
  if (result.failingFor < timing_.giveUpAfter) return;

  active_ = false;
  batch_timer_.stop();
  writer_.waitForDone();
  // Batches queued behind the failed one have run by now, so the appender's count covers them too;
  // pending_ holds the rows not yet handed over.
  const std::size_t lost = appender_->dropUnwritten() + pending_.size();
  pending_.clear();
  retrying_ = false;
  // What reached the file stays available as the recent file.
  recent_available_ = true;
  emit errorLine(QString("Logging stopped: the log file could not be written for %1 s.\r\n")
                     .arg(QString::number(double(timing_.giveUpAfter.count()) / 1000.0)));
  reportLostRows(lost);
  emit activeChanged(false);
}

void CsvLogger::finishRun() {
  active_ = false;
  batch_timer_.stop();
  writer_.waitForDone();
  // Rows kept from failed appends go first, then pending_, so arrival order holds. Using the
  // appender on this thread is allowed because the writer is idle.
  const LogFileAppender::Result result = appender_->append(pending_, LogFileAppender::Clock::now());
  pending_.clear();
  retrying_ = false;
  if (!result.written) {
    reportFailure();
    reportLostRows(appender_->dropUnwritten());
  }
}

void CsvLogger::reportFailure() {
  if (failure_reported_) return;
  failure_reported_ = true;
  emit errorLine(kLoggingError);
}

void CsvLogger::reportLostRows(std::size_t rows) {
  if (rows > 0) emit errorLine(QString("%1 rows could not be written to the log file.\r\n").arg(rows));
}

}  // namespace zirn
