/*
 * Gives the open port to one exchange at a time and runs blocking reads on a pool thread. A
 * workflow awaits exclusive(): LinkTurn grants a free port at once or queues the coroutine in
 * waiting_, and the LinkSection it gets hands the port on through endSection() when it goes.
 * Writes made through send() meanwhile wait in the same queue, so order is kept. busy_ marks a
 * held port, while listen_wanted_ remembers that the stream reader should return once the queue is
 * empty. The link's own state is used without a lock, so calls belong on its thread.
 */
#include "serial/sensor_link.h"

#include <QCoroFuture>
#include <QFuture>
#include <QMetaObject>
#include <QPromise>
#include <QThreadPool>

#include <functional>
#include <optional>
#include <utility>

namespace zirn {

namespace {

struct Received {
  std::string bytes;
  std::optional<PortError> error;
};

// Runs `work` on a pool thread. Not a coroutine itself: the callers await
// the future, and a PortError `work` raised is raised again there.
QFuture<Received> startOffThread(std::function<std::string()> work) {
  auto promise = std::make_shared<QPromise<Received>>();
  QFuture<Received> done = promise->future();
  promise->start();
  QThreadPool::globalInstance()->start([promise, work] {
    Received result;
    try {
      result.bytes = work();
    } catch (const PortError& e) {
      result.error = e;
    }
    promise->addResult(std::move(result));
    promise->finish();
  });
  return done;
}

std::string bytesOf(Received result) {
  if (result.error) throw *result.error;
  return std::move(result.bytes);
}

PortError notOpen() { return PortError(-1, "the port is not open"); }

}  // namespace

// ------------------------------------------------------------- section ---

LinkSection::LinkSection(LinkSection&& other) noexcept : link_(std::exchange(other.link_, nullptr)) {}

LinkSection::~LinkSection() { end(); }

void LinkSection::end() {
  // The pointer is cleared first, so an explicit end() followed by the destructor releases the
  // port once, and a moved-from section releases nothing.
  if (SensorLink* link = std::exchange(link_, nullptr)) link->endSection();
}

void LinkSection::write(std::string_view bytes) {
  if (!link_ || !link_->port_) throw notOpen();
  link_->port_->write(bytes);
}

QCoro::Task<std::string> LinkSection::read(std::size_t max_bytes, int timeout_ms) {
  if (!link_ || !link_->port_) throw notOpen();
  // A copy of the pointer keeps the handle object alive for the pool thread even if the link drops
  // its port meanwhile.
  const std::shared_ptr<SerialPort> port = link_->port_;
  // Started in a statement of its own: GCC 12 mishandles a lambda that
  // captures frame variables inside a co_await expression.
  QFuture<Received> pending = startOffThread([port, max_bytes, timeout_ms] { return port->read(max_bytes, timeout_ms); });
  co_return bytesOf(co_await pending);
}

QCoro::Task<Reply> LinkSection::query(std::string command, std::size_t max_bytes, int timeout_ms) {
  if (!link_ || !link_->port_) throw notOpen();
  const std::shared_ptr<SerialPort> port = link_->port_;
  QFuture<Received> pending = startOffThread([port, command, max_bytes, timeout_ms] {
    port->write(command);
    return port->read(max_bytes, timeout_ms);
  });
  co_return toReply(bytesOf(co_await pending));
}

bool LinkTurn::await_ready() const {
  // A queue that is not empty also means waiting: while endSection() sends queued writes busy_ is
  // false, and a newcomer must not overtake them.
  if (link->busy_ || !link->waiting_.empty()) return false;
  link->beginSection();
  return true;
}

void LinkTurn::await_suspend(std::coroutine_handle<> waiter) { link->waiting_.push_back({waiter, {}, Echo::silent}); }

// ---------------------------------------------------------------- link ---

SensorLink::SensorLink(std::shared_ptr<PortSystem> ports, QObject* parent) : QObject(parent), ports_(std::move(ports)) {
  connect(&check_timer_, &QTimer::timeout, this, &SensorLink::checkConnection);
}

SensorLink::~SensorLink() { stopReader(); }

std::vector<std::string> SensorLink::listPorts() const {
  if (!ports_) return {};
  try {
    return ports_->listPorts();
  } catch (const PortError&) {
    return {};  // nothing to offer, like a machine without ports
  }
}

void SensorLink::open(const std::string& port_name, const PortConfig& config) {
  // Also clears listen_wanted_, so listen() has to be called again after a reopen.
  close();
  if (!ports_) throw PortError(-1, "no port system");
  std::shared_ptr<SerialPort> port = ports_->createPort(port_name);
  if (!port->open()) throw port->openFailure();
  port_ = std::move(port);
  port_name_ = port_name;
  port_->configure(config);
}

void SensorLink::close() {
  listen_wanted_ = false;
  stopReader();
  if (!port_) return;
  port_->flush();
  port_->close();
  port_->dispose();
  port_.reset();
  port_name_.clear();
}

bool SensorLink::isOpen() const { return port_ && port_->isOpen(); }

void SensorLink::listen() {
  if (!port_) return;
  listen_wanted_ = true;
  if (!busy_) startReader();
}

void SensorLink::stopListening() {
  listen_wanted_ = false;
  stopReader();
}

void SensorLink::startReader() {
  stopReader();
  reader_ = port_->makeReader(kReaderTimeoutMs);
  PortReader* reader = reader_.get();
  connect(reader, &PortReader::chunk, this, &SensorLink::chunkReceived);
  // The raw pointer is only compared, never followed; capturing the shared pointer would make the
  // reader keep itself alive.
  connect(reader, &PortReader::error, this, [this, reader] {
    if (reader_.get() != reader) return;
    // Without this, the end of the next section would start a reader again on the failed port.
    listen_wanted_ = false;
    emit lost();
  });
  reader->listen();
}

void SensorLink::stopReader() {
  if (!reader_) return;
  // Disconnected before close(), so nothing the reader emits while closing reaches the link.
  disconnect(reader_.get(), nullptr, this, nullptr);
  reader_->close();
  reader_.reset();
}

void SensorLink::send(std::string line, Echo echo) {
  if (busy_ && isOpen()) {
    waiting_.push_back({{}, std::move(line), echo});
    return;
  }
  writeNow(line, echo);
}

void SensorLink::writeNow(const std::string& bytes, Echo echo) {
  if (isOpen()) {
    try {
      port_->write(bytes);
    } catch (const PortError& e) {
      emit writeFailed(bytes, e.what(), echo);
      return;
    }
  }
  if (echo == Echo::logged) emit lineSent(bytes);
}

QCoro::Task<Reply> SensorLink::query(std::string command, std::size_t max_bytes, int timeout_ms) {
  LinkSection section = co_await exclusive();
  co_return co_await section.query(std::move(command), max_bytes, timeout_ms);
}

QCoro::Task<> SensorLink::untilFree() {
  if (!busy_ && waiting_.empty()) co_return;
  // Takes a turn and gives it up at once: the section goes with this coroutine, which lets the
  // next waiter in.
  LinkSection turn = co_await exclusive();
}

void SensorLink::beginSection() {
  busy_ = true;
  stopReader();
}

void SensorLink::endSection() {
  busy_ = false;
  // Writes that waited go out in the order they came, up to the next section.
  while (!waiting_.empty()) {
    // Taken off the queue before use, since a slot run by writeNow() may call back into the link
    // and change waiting_.
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    if (!next.section) {
      writeNow(next.bytes, next.echo);
      continue;
    }
    // With write A, section S and write B queued, A goes out, S is resumed, and B stays until S
    // ends. busy_ is set now so that other writes keep waiting before the queued resume runs.
    busy_ = true;
    // Resumed from the event loop, not from inside the section that ended.
    QMetaObject::invokeMethod(this, [section = next.section] { section.resume(); }, Qt::QueuedConnection);
    return;
  }
  if (listen_wanted_ && isOpen()) startReader();
}

void SensorLink::startConnectionCheck() {
  if (check_started_) return;
  check_started_ = true;
  check_timer_.start(1000);
}

void SensorLink::checkConnection() {
  if (busy_ || !isOpen()) return;
  try {
    port_->write("\n");
  } catch (const PortError&) {
    // check_started_ stays true, so a later startConnectionCheck() does nothing.
    check_timer_.stop();
  }
}

}  // namespace zirn
