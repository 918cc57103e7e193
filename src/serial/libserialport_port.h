#pragma once
// Real serial ports, through libserialport.

#include "serial/serial_port.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zirn {

// The library's port object, shared by a handle and the readers made from it.
struct SpPortObject;
// What a reader shares with its background worker.
struct SpReaderWorker;

class LibSerialPort final : public SerialPort {
 public:
  explicit LibSerialPort(const std::string& name);  // throws PortError
  ~LibSerialPort() override;

  const std::string& name() const override { return name_; }
  bool open() override;
  // The library's code and message; the OS's errno for an OS refusal.
  PortError openFailure() const override;
  bool isOpen() const override;
  void configure(const PortConfig& config) override;
  int write(std::string_view bytes) override;
  // A timeout below 1 ms is taken as 1 ms: the library would wait forever.
  std::string read(std::size_t max_bytes, int timeout_ms) override;
  // flush, close and dispose never raise: they also run after an unplug.
  void flush() override;
  void close() override;
  // Drops the library object; readers made from this handle keep it until
  // their worker has stopped. Nothing but name() and isOpen() works after.
  void dispose() override;
  // Throws PortError once the handle is disposed.
  std::shared_ptr<PortReader> makeReader(int timeout_ms) override;

 private:
  SpPortObject& object() const;  // throws PortError once disposed
  PortError disposed() const;

  std::string name_;
  std::shared_ptr<SpPortObject> object_;
  // Guards object_ between dispose() and a read on a pool thread.
  mutable std::mutex handle_mutex_;
  std::optional<PortError> open_failure_;
};

// listen() starts a thread that waits for receive-ready or error events (up
// to timeout_ms at a time), reads what is waiting and posts it to this
// object's thread. After close(), or the error event, it reads nothing more
// and ends at its next wake-up, at most timeout_ms later.
class LibSerialPortReader final : public PortReader {
 public:
  LibSerialPortReader(std::shared_ptr<SpPortObject> port, int timeout_ms);
  ~LibSerialPortReader() override;

  void listen() override;
  void close() override;  // emits ended() once; nothing is delivered after it

 private:
  friend struct SpReaderWorker;
  void deliverChunk(const QByteArray& bytes);
  void deliverError(int code, const QString& message);

  std::shared_ptr<SpReaderWorker> worker_;
  bool listened_ = false;
  bool closed_ = false;
  bool failed_ = false;
};

class LibSerialPortSystem final : public PortSystem {
 public:
  // Empty when the library finds no port list without an OS error; throws
  // PortError when the OS refused.
  std::vector<std::string> listPorts() override;
  std::shared_ptr<SerialPort> createPort(const std::string& name) override;
};

}  // namespace zirn
