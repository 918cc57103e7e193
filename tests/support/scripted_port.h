#pragma once
// The port double of every test: it answers commands from a script, takes
// bytes fed by the test, refuses what the test tells it to, drops the link
// on request and records what the code did to it, in order. Writes and
// reads may come from a pool thread; the rest is for the UI thread.

#include "serial/serial_port.h"

#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zirn::testing {

class ScriptedReader;

class ScriptedPort final : public SerialPort {
 public:
  explicit ScriptedPort(std::string name) : name_(std::move(name)) {}

  // Script: after `command` is written, `reply` waits in the input buffer.
  void answer(const std::string& command, std::string reply);
  // Bytes from the sensor: to the listening reader if there is one, else
  // into the input buffer.
  void feed(const std::string& bytes);
  // The cable is pulled: a listening reader reports one error, and every
  // later write or read is refused.
  void dropLink();

  bool refuse_open = false;           // open() fails quietly, as on a busy port
  bool refuse_access = false;         // open() fails as for a user outside the dialout group
  std::string refuse_write_of;        // writing exactly this command raises
  bool refuse_writes = false;         // every write raises, as on a pulled device
  bool refuse_reads = false;          // every read raises
  int read_delay_ms = 0;              // every read blocks this long, like a silent line

  // Runs on the writing thread before a write is recorded, so a test can
  // see the state the writer left.
  std::function<void(const std::string&)> on_write;

  // What the code did.
  std::vector<std::string> writes() const;
  // Writes and reads in the order they happened: "write <bytes>" and
  // "read <max bytes>" (the read's entry once it has taken its bytes).
  std::vector<std::string> events() const;
  std::string pendingInput() const;
  int opens = 0, configures = 0, flushes = 0, closes = 0, disposes = 0, reads = 0;
  std::optional<PortConfig> last_config;
  std::vector<std::pair<std::size_t, int>> read_requests;  // max bytes, timeout

  // SerialPort
  const std::string& name() const override { return name_; }
  bool open() override;
  PortError openFailure() const override;
  bool isOpen() const override;
  void configure(const PortConfig& config) override;
  int write(std::string_view bytes) override;
  std::string read(std::size_t max_bytes, int timeout_ms) override;
  void flush() override;
  void close() override;
  void dispose() override;
  std::shared_ptr<PortReader> makeReader(int timeout_ms) override;

  // Called by the reader.
  void setListener(ScriptedReader* reader);

 private:
  void refuseIfDropped() const;

  std::string name_;
  mutable std::mutex mutex_;
  bool open_ = false;
  bool dropped_ = false;
  std::string input_;
  std::vector<std::string> writes_;
  std::vector<std::string> events_;
  std::map<std::string, std::string> replies_;
  QPointer<ScriptedReader> listener_;
};

// Delivers the port's fed bytes and its one error, queued like a real
// reader's worker would.
class ScriptedReader final : public PortReader {
  Q_OBJECT
 public:
  explicit ScriptedReader(ScriptedPort& port) : port_(port) {}
  void listen() override;
  void close() override;
  bool listening() const { return listening_; }

  void deliverChunk(const std::string& bytes);
  void deliverError();

 private:
  ScriptedPort& port_;
  bool listening_ = false;
};

// Hands out the registered ports by name; unknown names are refused.
class ScriptedPortSystem final : public PortSystem {
 public:
  std::shared_ptr<ScriptedPort> add(const std::string& name);
  std::shared_ptr<ScriptedPort> port(const std::string& name) const;

  std::vector<std::string> listPorts() override;
  std::shared_ptr<SerialPort> createPort(const std::string& name) override;

 private:
  std::vector<std::shared_ptr<ScriptedPort>> ports_;
};

// The replies of a whole sensor, for the queries sent when connecting.
struct SensorScript {
  std::string model = "ZIRN-Motion-T16";
  std::string firmware = "2.4.1";
  std::string serial = "ZM160042";
  std::string state_info = "$STATEINFO,100,LS,3,Y,N,1,1,0\r\n";
  std::string accel_range = "$ACCELRANGE,16\r\n";
  std::string gyro_range = "$GYRORANGE,2000\r\n";
  std::string accel_params = "$ACCELPARAMS,0.01,-0.02,2,1,1.0005,0.9995\r\n";
};
void scriptSensor(ScriptedPort& port, const SensorScript& sensor = {});

}  // namespace zirn::testing
