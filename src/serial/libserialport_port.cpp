#include "serial/libserialport_port.h"

#include <libserialport.h>

#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace zirn {

namespace {

std::string describe(sp_return result) {
  switch (result) {
    case SP_ERR_ARG: return "invalid argument, or the port is not open";
    case SP_ERR_MEM: return "out of memory";
    case SP_ERR_SUPP: return "not supported";
    default: return "failed";
  }
}

// The library's code and message for a failed call. Call right after it, on
// the same thread: the library reads the thread's errno.
PortError portError(int result, const char* operation) {
  if (result == SP_ERR_FAIL) {
    char* message = sp_last_error_message();
    PortError error = PortError::fromOsError(sp_last_error_code(), message ? message : operation);
    sp_free_error_message(message);
    return error;
  }
  return PortError(result, std::string(operation) + ": " + describe(static_cast<sp_return>(result)));
}

// libserialport 0.1.1 leaves xon_xoff of a new configuration uninitialised,
// so sp_set_config would apply or refuse whatever the memory held. Set it to
// what the port has, which is what leaving it alone means.
int keepXonXoff(sp_port* port, sp_port_config* config) {
  sp_port_config* current = nullptr;
  int result = sp_new_config(&current);
  if (result == SP_OK) result = sp_get_config(port, current);
  sp_xonxoff xon_xoff = SP_XONXOFF_DISABLED;
  if (result == SP_OK) result = sp_get_config_xon_xoff(current, &xon_xoff);
  if (result == SP_OK) result = sp_set_config_xon_xoff(config, xon_xoff);
  sp_free_config(current);
  return result;
}

int check(int result, const char* operation) {
  if (result < 0) throw portError(result, operation);
  return result;
}

}  // namespace

struct SpPortObject {
  explicit SpPortObject(sp_port* p) : port(p) {}
  ~SpPortObject() {
    sp_close(port);  // refused when not open
    sp_free_config(config);
    sp_free_port(port);
  }
  SpPortObject(const SpPortObject&) = delete;
  SpPortObject& operator=(const SpPortObject&) = delete;

  sp_port* const port;
  sp_port_config* config = nullptr;  // the one applied last; owner's thread only
  // Held by a reader's worker while it reads, and by the owner while it opens
  // or closes the port, so a worker never reads a descriptor that was closed
  // under it (or reused by the next port opened).
  std::mutex io;
  // Counts the closes, under `io`: a read that began before one ends.
  unsigned closes = 0;
};

// ---------------------------------------------------------------- handle ---

LibSerialPort::LibSerialPort(const std::string& name) : name_(name) {
  sp_port* port = nullptr;
  check(sp_get_port_by_name(name.c_str(), &port), "create handle");
  object_ = std::make_shared<SpPortObject>(port);
}

LibSerialPort::~LibSerialPort() = default;

PortError LibSerialPort::disposed() const { return PortError(SP_ERR_ARG, "the handle of " + name_ + " is disposed"); }

SpPortObject& LibSerialPort::object() const {
  if (!object_) throw disposed();
  return *object_;
}

bool LibSerialPort::open() {
  if (!object_) return false;
  if (isOpen()) return true;  // opening again would lose the open descriptor
  std::lock_guard lock(object_->io);
  const int result = sp_open(object_->port, SP_MODE_READ_WRITE);
  if (result == SP_OK) {
    open_failure_.reset();
    return true;
  }
  open_failure_ = portError(result, "open");
  return false;
}

PortError LibSerialPort::openFailure() const { return open_failure_ ? *open_failure_ : SerialPort::openFailure(); }

bool LibSerialPort::isOpen() const {
  int handle = -1;
  return object_ && sp_get_port_handle(object_->port, &handle) == SP_OK && handle > 0;
}

void LibSerialPort::configure(const PortConfig& wanted) {
  SpPortObject& o = object();
  sp_port_config* config = nullptr;
  check(sp_new_config(&config), "configure");
  // Fields not set here stay -1: the library leaves them as the port has them.
  int result = sp_set_config_baudrate(config, wanted.baudrate);
  if (result == SP_OK) result = sp_set_config_bits(config, wanted.bits);
  if (result == SP_OK) result = sp_set_config_parity(config, SP_PARITY_NONE);
  if (result == SP_OK) result = sp_set_config_stopbits(config, wanted.stopbits);
  if (wanted.scan_flow_control) {
    if (result == SP_OK) result = sp_set_config_cts(config, SP_CTS_IGNORE);
    if (result == SP_OK) result = sp_set_config_dsr(config, SP_DSR_IGNORE);
    if (result == SP_OK) result = sp_set_config_dtr(config, SP_DTR_OFF);
    if (result == SP_OK) result = sp_set_config_rts(config, SP_RTS_OFF);
    if (result == SP_OK) result = sp_set_config_xon_xoff(config, SP_XONXOFF_DISABLED);
  } else if (result == SP_OK) {
    result = keepXonXoff(o.port, config);
  }
  if (result == SP_OK) result = sp_set_config(o.port, config);
  if (result != SP_OK) {
    PortError error = portError(result, "configure");
    sp_free_config(config);
    throw error;
  }
  sp_free_config(o.config);
  o.config = config;
}

int LibSerialPort::write(std::string_view bytes) {
  return check(sp_nonblocking_write(object().port, bytes.data(), bytes.size()), "write");
}

std::string LibSerialPort::read(std::size_t max_bytes, int timeout_ms) {
  // The owner may close and dispose the handle while this read waits on a
  // pool thread: the read keeps the library object alive and waits in short
  // slices under its lock, so a close waits one slice at most and the read
  // then ends instead of reading a descriptor closed under it.
  const std::shared_ptr<SpPortObject> o = [this] {
    std::lock_guard lock(handle_mutex_);
    return object_;
  }();
  if (!o) throw disposed();
  std::string bytes(max_bytes, '\0');
  if (max_bytes == 0) return bytes;
  using Clock = std::chrono::steady_clock;
  constexpr auto kSlice = std::chrono::milliseconds(10);
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 1));
  std::size_t got = 0;
  std::optional<unsigned> began;
  for (;;) {
    {
      std::lock_guard lock(o->io);
      if (!began) began = o->closes;
      if (o->closes != *began) throw PortError(SP_ERR_ARG, "read: the port was closed");
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      const auto slice = std::clamp(left, std::chrono::milliseconds(1), kSlice);
      got += static_cast<std::size_t>(check(
          sp_blocking_read(o->port, bytes.data() + got, max_bytes - got, static_cast<unsigned>(slice.count())), "read"));
    }
    if (got == max_bytes || Clock::now() >= deadline) break;
  }
  bytes.resize(got);
  return bytes;
}

void LibSerialPort::flush() {
  if (object_) sp_flush(object_->port, SP_BUF_BOTH);
}

void LibSerialPort::close() {
  if (!object_) return;
  std::lock_guard lock(object_->io);
  sp_close(object_->port);
  ++object_->closes;
}

void LibSerialPort::dispose() {
  std::lock_guard lock(handle_mutex_);
  object_.reset();
}

std::shared_ptr<PortReader> LibSerialPort::makeReader(int timeout_ms) {
  object();
  return std::make_shared<LibSerialPortReader>(object_, timeout_ms);
}

// ---------------------------------------------------------------- reader ---

constexpr auto kDeliveryGap = std::chrono::milliseconds(10);

struct SpReaderWorker {
  SpReaderWorker(std::shared_ptr<SpPortObject> p, int timeout, LibSerialPortReader* r)
      : port(std::move(p)), timeout_ms(static_cast<unsigned>(std::max(timeout, 1))), reader(r) {}

  void run();
  // Posts to the reader's thread, unless the reader is gone.
  template <typename Delivery>
  void post(Delivery delivery) {
    std::lock_guard lock(reader_mutex);
    if (reader)
      QMetaObject::invokeMethod(reader, [r = reader, delivery] { delivery(*r); }, Qt::QueuedConnection);
  }
  void postError(int result, const char* operation) {
    PortError e = portError(result, operation);
    post([code = e.code(), message = QString::fromLocal8Bit(e.what())](LibSerialPortReader& r) {
      r.deliverError(code, message);
    });
  }
  void detach() {
    stop = true;
    std::lock_guard lock(reader_mutex);
    reader = nullptr;
  }

  const std::shared_ptr<SpPortObject> port;
  const unsigned timeout_ms;
  std::atomic<bool> stop{false};
  std::mutex reader_mutex;
  LibSerialPortReader* reader;
};

void SpReaderWorker::run() {
  sp_event_set* events = nullptr;
  int result = sp_new_event_set(&events);
  if (result == SP_OK)
    result = sp_add_port_events(events, port->port, static_cast<sp_event>(SP_EVENT_RX_READY | SP_EVENT_ERROR));
  if (result != SP_OK) postError(result, "listen");

  while (result == SP_OK && !stop) {
    auto wait_start = std::chrono::steady_clock::now();
    result = sp_wait(events, timeout_ms);
    if (result != SP_OK) {
      postError(result, "wait");
      break;
    }
    auto waited = std::chrono::steady_clock::now() - wait_start;
    int waiting = 0;
    {
      std::lock_guard lock(port->io);
      if (stop) break;
      waiting = sp_input_waiting(port->port);
      if (waiting < 0) {
        postError(waiting, "input waiting");
        break;
      }
      if (waiting > 0) {
        QByteArray bytes(waiting, Qt::Uninitialized);
        int count = sp_nonblocking_read(port->port, bytes.data(), static_cast<std::size_t>(waiting));
        if (count < 0) {
          postError(count, "read");
          break;
        }
        // Fewer when the owner flushed in between; nothing then.
        bytes.truncate(count);
        if (count > 0) post([bytes](LibSerialPortReader& r) { r.deliverChunk(bytes); });
      }
    }
    // At most one hand-over per kDeliveryGap: at the full rate the port
    // signals for every packet, and a wake-up of both threads per packet
    // cost more than decoding it. The bytes wait in the driver meanwhile.
    if (waiting > 0 && !stop) std::this_thread::sleep_for(kDeliveryGap);
    // A port that keeps signalling with nothing to read must not make this
    // loop spin; data never waits behind it, since it would be counted.
    if (waiting == 0 && waited < std::chrono::milliseconds(timeout_ms / 2))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  sp_free_event_set(events);
}

LibSerialPortReader::LibSerialPortReader(std::shared_ptr<SpPortObject> port, int timeout_ms)
    : worker_(std::make_shared<SpReaderWorker>(std::move(port), timeout_ms, this)) {}

LibSerialPortReader::~LibSerialPortReader() { worker_->detach(); }

void LibSerialPortReader::listen() {
  if (listened_ || closed_) return;
  listened_ = true;
  // Detached: it holds what it uses and stops by itself once told to.
  std::thread([worker = worker_] { worker->run(); }).detach();
}

void LibSerialPortReader::close() {
  if (closed_) return;
  closed_ = true;
  worker_->detach();
  // A read the worker began before it was told to stop ends first: whatever
  // is written next (a command) gets its reply to the next reader, not here.
  { std::lock_guard lock(worker_->port->io); }
  emit ended();
}

void LibSerialPortReader::deliverChunk(const QByteArray& bytes) {
  if (!closed_) emit chunk(bytes);
}

void LibSerialPortReader::deliverError(int code, const QString& message) {
  if (closed_ || failed_) return;
  failed_ = true;
  emit error(code, message);
}

// ---------------------------------------------------------------- system ---

std::vector<std::string> LibSerialPortSystem::listPorts() {
  sp_port** list = nullptr;
  int result = sp_list_ports(&list);
  if (result != SP_OK) {
    if (result == SP_ERR_FAIL && sp_last_error_code() != 0) throw portError(result, "list ports");
    return {};
  }
  std::vector<std::string> names;
  for (sp_port** p = list; *p; ++p) names.emplace_back(sp_get_port_name(*p));
  sp_free_port_list(list);
  return names;
}

std::shared_ptr<SerialPort> LibSerialPortSystem::createPort(const std::string& name) {
  if (name.empty()) return std::make_shared<PlaceholderPort>();
  return std::make_shared<LibSerialPort>(name);
}

}  // namespace zirn
