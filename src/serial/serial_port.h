#pragma once
// The port layer every other subsystem talks to. libserialport is the one
// implementation for real ports; the virtual sensor is the other.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zirn {

// Why a port operation was refused, where the user can do something about it.
enum class PortFailure { other, permissionDenied };

// A port operation the library refused, with the library's code and message.
class PortError : public std::runtime_error {
 public:
  PortError(int code, const std::string& message, PortFailure failure = PortFailure::other)
      : std::runtime_error(message), code_(code), failure_(failure) {}
  // `os_error` is the OS's errno; refused access (EACCES, EPERM) is told apart.
  static PortError fromOsError(int os_error, const std::string& message);

  int code() const { return code_; }
  PortFailure failure() const { return failure_; }
  // The user may not open the port (on Linux: not in the dialout group).
  bool permissionDenied() const { return failure_ == PortFailure::permissionDenied; }

 private:
  int code_;
  PortFailure failure_;
};

struct PortConfig {
  int baudrate = 921600;
  int bits = 8;
  int stopbits = 1;
  // The scan also forces CTS/DSR ignored, DTR/RTS off and XON/XOFF disabled;
  // the connect sequence leaves those as the port has them.
  bool scan_flow_control = false;

  static PortConfig link() { return {}; }
  static PortConfig scan() {
    PortConfig c;
    c.scan_flow_control = true;
    return c;
  }
};

// Delivers what arrives on one port as chunks, from a background worker, to
// the thread that called listen() (queued, in order). An error event is the
// last event (the worker stops); close() ends the stream with ended(), once,
// and nothing is delivered after it.
class PortReader : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~PortReader() override = default;

  virtual void listen() = 0;
  virtual void close() = 0;

 signals:
  void chunk(const QByteArray& bytes);
  void error(int code, const QString& message);
  void ended();
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;

  virtual const std::string& name() const = 0;
  // False when the port did not open; openFailure() then says why.
  virtual bool open() = 0;
  // Why the last open() failed; a plain failure where the port cannot tell.
  virtual PortError openFailure() const;
  virtual bool isOpen() const = 0;
  virtual void configure(const PortConfig& config) = 0;            // throws PortError
  virtual int write(std::string_view bytes) = 0;                   // throws PortError
  // Returns as soon as max_bytes arrived or timeout_ms elapsed.
  virtual std::string read(std::size_t max_bytes, int timeout_ms) = 0;  // throws PortError
  virtual void flush() = 0;
  virtual void close() = 0;
  virtual void dispose() = 0;
  virtual std::shared_ptr<PortReader> makeReader(int timeout_ms) = 0;
};

// Lists the ports of one kind (real or simulated) and makes handles for them.
class PortSystem {
 public:
  virtual ~PortSystem() = default;
  virtual std::vector<std::string> listPorts() = 0;
  // The empty name gives the placeholder handle.
  virtual std::shared_ptr<SerialPort> createPort(const std::string& name) = 0;  // throws PortError
};

// The handle for "no port": never open; close, flush and dispose do nothing.
class PlaceholderPort final : public SerialPort {
 public:
  const std::string& name() const override { return name_; }
  bool open() override { return false; }
  bool isOpen() const override { return false; }
  void configure(const PortConfig&) override { refuse(); }
  int write(std::string_view) override { refuse(); }
  std::string read(std::size_t, int) override { refuse(); }
  void flush() override {}
  void close() override {}
  void dispose() override {}
  std::shared_ptr<PortReader> makeReader(int timeout_ms) override;

 private:
  [[noreturn]] static void refuse() { throw PortError(-1, "the port is not open"); }
  std::string name_;
};

}  // namespace zirn
