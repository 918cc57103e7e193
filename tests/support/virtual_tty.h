#pragma once
// A pseudo-terminal that libserialport takes for a serial port: the test
// plays the device on the pty's master side while the code under test opens
// /dev/ttySIMn like any port. Needs a process started by
// tests/harness/pty_sandbox.sh; in CMake, register the test executable with
// zirn_add_pty_tests(<target>) (tests/CMakeLists.txt), which links this.
//
//   if (!VirtualTty::sandboxed()) GTEST_SKIP() << "needs tests/harness/pty_sandbox.sh";
//   VirtualTty device;                       // listed by sp_list_ports from now on
//   auto port = LibSerialPortSystem().createPort(device.name());
//   port->open();
//   device.send("$ID,ZIRN-Motion-T16,1.0,42\r\n");   // the sensor talks
//   device.receive(5, 1000);                 // what the application wrote
//   device.hangUp();                         // the sensor is unplugged
//
// Each VirtualTty of a process gets its own n (several processes may run at
// once: /dev is shared); the destructor removes its /dev and /sys entries.
// The slave end is raw from the start. By default bytes sent while the
// application has the port closed wait in the pty until it reads them; with
// WhileClosed::bytesLost the test keeps no end of the slave open, so a device
// server on the master sees a hang-up while the application has the port
// closed and drops what it sends then, as a real line does.

#include <cstddef>
#include <string>
#include <string_view>

namespace zirn::testing {

// The line as the application last configured it.
struct LineSettings {
  unsigned baudrate = 0;
  int data_bits = 0;
  bool parity = false;
  int stop_bits = 0;
  bool xon_xoff = false;  // input or output software flow control
  bool dtr = false;       // modem lines, as set through the ioctl shim
  bool rts = false;
};

enum class WhileClosed { bytesWait, bytesLost };

class VirtualTty {
 public:
  // True inside pty_sandbox.sh, where ports can be registered.
  static bool sandboxed();

  // Throws std::runtime_error, e.g. outside the sandbox.
  explicit VirtualTty(WhileClosed while_closed = WhileClosed::bytesWait);
  ~VirtualTty();
  VirtualTty(const VirtualTty&) = delete;
  VirtualTty& operator=(const VirtualTty&) = delete;

  // "/dev/ttySIMn": the name the port system lists and opens.
  const std::string& name() const { return name_; }
  // The device's end (the master), non-blocking; -1 after hangUp().
  int deviceFd() const { return master_; }

  // Device to application. Throws when the pty stays full for a second.
  void send(std::string_view bytes);
  // Application to device: returns once max_bytes arrived or timeout_ms
  // passed, with what arrived.
  std::string receive(std::size_t max_bytes, int timeout_ms);
  LineSettings lineSettings() const;
  // Turns software flow control on or off on the line, as another program
  // may have left a port.
  void setXonXoff(bool on);
  // Closes the device's end: the application's port is hung up, as when a
  // USB adapter is pulled.
  void hangUp();
  // From now on opening the port fails with EACCES, as for a user outside
  // the dialout group: the node grants nobody access, and the ioctl shim
  // holds root to that too. lineSettings() no longer works either.
  void refuseAccess();

 private:
  int master_ = -1;
  int slave_ = -1;  // keeps the pty alive between the application's opens
  std::string slave_path_;
  std::string name_;
  std::string sys_link_;
  std::string sys_target_;
};

}  // namespace zirn::testing
