#pragma once
// The one owner of the open port and its stream listener. Every write and
// read to the sensor goes through here, one exchange at a time: while an
// exchange has the port, the listener is paused (it would take the reply)
// and other writes wait their turn. Reads run on a pool thread and are
// awaited, so the window keeps drawing while the sensor answers.

#include "serial/command_line.h"
#include "serial/serial_port.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <coroutine>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zirn {

class SensorLink;

// Whether a written line shows in the console as sent ("H > ").
enum class Echo { logged, silent };

// The port to one workflow for a whole step list: the stream listener is
// paused and every other write waits until the section ends (when this
// object goes). Only the holder writes and reads, through these methods.
class LinkSection {
 public:
  LinkSection(LinkSection&& other) noexcept;
  LinkSection& operator=(LinkSection&&) = delete;
  LinkSection(const LinkSection&) = delete;
  ~LinkSection();

  // Raw bytes: a command line, the calibration block, the factory reset.
  void write(std::string_view bytes);  // throws PortError
  // One read of at most max_bytes within timeout_ms, off the UI thread.
  QCoro::Task<std::string> read(std::size_t max_bytes, int timeout_ms);  // throws PortError
  // Writes command, then reads its reply, both off the UI thread.
  QCoro::Task<Reply> query(std::string command, std::size_t max_bytes, int timeout_ms);  // throws PortError
  // Ends the section before this object goes.
  void end();

 private:
  friend class SensorLink;
  friend struct LinkTurn;
  explicit LinkSection(SensorLink* link) : link_(link) {}
  SensorLink* link_;
};

// What `co_await link.exclusive()` waits on: the link's next free turn.
struct LinkTurn {
  SensorLink* link;
  bool await_ready() const;
  void await_suspend(std::coroutine_handle<> waiter);
  LinkSection await_resume() const { return LinkSection(link); }
};

class SensorLink : public QObject {
  Q_OBJECT
 public:
  static constexpr int kReaderTimeoutMs = 500;

  explicit SensorLink(std::shared_ptr<PortSystem> ports = nullptr, QObject* parent = nullptr);
  ~SensorLink() override;

  void setPortSystem(std::shared_ptr<PortSystem> ports) { ports_ = std::move(ports); }
  const std::shared_ptr<PortSystem>& portSystem() const { return ports_; }
  // The port system's list; nothing without a system or when it refuses.
  std::vector<std::string> listPorts() const;

  // Makes a handle for port_name, opens and configures it, closing any port
  // open before. A port that does not open leaves the link closed. Throws
  // PortError; a configuration refused after opening leaves the port open.
  void open(const std::string& port_name, const PortConfig& config = PortConfig::link());
  // Ends the listener, flushes, closes and disposes the handle: the one
  // teardown of a port. Nothing it still has queued counts as a loss.
  void close();
  bool isOpen() const;
  // The open port's name; empty when closed.
  const std::string& portName() const { return port_name_; }

  // Listens to the open port: chunks come as chunkReceived, a failure as
  // lost() (once). Paused while an exchange has the port.
  void listen();
  bool listening() const { return listen_wanted_; }
  // Ends the listening for good, the port staying open: what the sensor
  // sends next is read by nobody until listen() again.
  void stopListening();

  // A line (with its "\r\n"): written, then lineSent; a refused write gives
  // writeFailed instead. While an exchange has the port it waits its turn.
  // Without an open port it is only announced: lineSent, nothing written.
  void send(std::string line, Echo echo = Echo::logged);
  // Written without a lineSent (the update button's $STOP, raw bytes).
  void sendSilently(std::string bytes) { send(std::move(bytes), Echo::silent); }

  // Waits for the port, then has it alone until the returned section goes:
  //   LinkSection section = co_await link.exclusive();
  LinkTurn exclusive() { return LinkTurn{this}; }
  // One exchange in a section of its own.
  QCoro::Task<Reply> query(std::string command, std::size_t max_bytes, int timeout_ms);  // throws PortError
  // True while a section holds the port.
  bool busy() const { return busy_; }
  // Done at once while nothing holds the port; otherwise once the sections
  // before it are over (a dialog that shows what a connect is reading).
  QCoro::Task<> untilFree();

  // The one-second check: "\n" to the open port on every tick, skipped while
  // a section holds the port. Started once; a refused write ends it for good.
  void startConnectionCheck();
  bool connectionCheckStarted() const { return check_started_; }
  QTimer& connectionCheckTimer() { return check_timer_; }

 signals:
  void chunkReceived(const QByteArray& bytes);
  void lost();
  void lineSent(const std::string& line);
  void writeFailed(const std::string& line, const std::string& message, zirn::Echo echo);

 private:
  friend class LinkSection;
  friend struct LinkTurn;

  // A write that waits for the port, or a section waiting to begin.
  struct Waiting {
    std::coroutine_handle<> section;  // null for a write
    std::string bytes;
    Echo echo = Echo::logged;
  };

  void beginSection();
  void endSection();
  void writeNow(const std::string& bytes, Echo echo);
  void startReader();
  void stopReader();
  void checkConnection();

  std::shared_ptr<PortSystem> ports_;
  std::shared_ptr<SerialPort> port_;
  std::string port_name_;
  std::shared_ptr<PortReader> reader_;
  bool listen_wanted_ = false;
  bool busy_ = false;
  std::deque<Waiting> waiting_;
  QTimer check_timer_;
  bool check_started_ = false;
};

}  // namespace zirn
