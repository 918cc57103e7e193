#include "virtual_tty.h"

// termios2 carries the real baud rate; it cannot share a file with <termios.h>.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace zirn::testing {

namespace {

constexpr const char* kSysTty = "/sys/class/tty";
// Where the /sys/class/tty entries point: any directory whose path does not
// contain "virtual" (libserialport skips those).
constexpr const char* kSysDevices = "/sys/class/tty/.zirn-sim";

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error("VirtualTty: " + what + ": " + std::strerror(errno));
}

// Unique among the processes running now: /dev is shared by all of them.
std::string nextDeviceName() {
  static std::atomic<int> counter{0};
  int k = counter++;
  if (k >= 1000) throw std::runtime_error("VirtualTty: too many ports in one process");
  return "ttySIM" + std::to_string(static_cast<long long>(getpid()) * 1000 + k);
}

int remainingMs(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

bool VirtualTty::sandboxed() {
  const char* flag = std::getenv("ZIRN_PTY_SANDBOX");
  return flag && std::string_view(flag) == "1" && access(kSysTty, W_OK) == 0;
}

VirtualTty::VirtualTty(WhileClosed while_closed) {
  if (!sandboxed()) throw std::runtime_error("VirtualTty: not inside tests/harness/pty_sandbox.sh");
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0) fail("posix_openpt");
  char slave_path[64];
  if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, slave_path, sizeof slave_path) != 0)
    fail("pty set-up");
  slave_ = open(slave_path, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) fail(std::string("open ") + slave_path);

  // Raw, like a serial line: no echo, no line editing, no CR/LF mapping.
  termios2 t{};
  if (ioctl(master_, TCGETS2, &t) != 0) fail("TCGETS2");
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~(CSIZE | PARENB);
  t.c_cflag |= CS8;
  if (ioctl(master_, TCSETS2, &t) != 0) fail("TCSETS2");
  // A new pty may reuse the number of an earlier one: start from a present
  // device's lines.
  int lines = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR | TIOCM_CAR;
  ioctl(slave_, TIOCMSET, &lines);

  std::string device = nextDeviceName();
  name_ = "/dev/" + device;
  sys_link_ = std::string(kSysTty) + "/" + device;
  sys_target_ = std::string(kSysDevices) + "/" + device;
  if (mkdir(kSysDevices, 0755) != 0 && errno != EEXIST) fail(std::string("mkdir ") + kSysDevices);
  if (mkdir(sys_target_.c_str(), 0755) != 0 && errno != EEXIST) fail("mkdir " + sys_target_);
  if (symlink(sys_target_.c_str(), sys_link_.c_str()) != 0) fail("symlink " + sys_link_);
  unlink(name_.c_str());  // left behind by an earlier process with our pid
  if (symlink(slave_path, name_.c_str()) != 0) fail("symlink " + name_);
  slave_path_ = slave_path;
  if (while_closed == WhileClosed::bytesLost) {
    // The master holds the pty; the slave reopens with the settings above.
    close(slave_);
    slave_ = -1;
  }
}

VirtualTty::~VirtualTty() {
  if (!name_.empty()) unlink(name_.c_str());
  if (!sys_link_.empty()) unlink(sys_link_.c_str());
  if (!sys_target_.empty()) rmdir(sys_target_.c_str());
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

void VirtualTty::send(std::string_view bytes) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (!bytes.empty()) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) fail("write to " + name_);
    pollfd p{master_, POLLOUT, 0};
    if (poll(&p, 1, remainingMs(deadline)) == 0) fail("pty full: " + name_);
  }
}

std::string VirtualTty::receive(std::size_t max_bytes, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string bytes;
  while (bytes.size() < max_bytes) {
    char buffer[4096];
    ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, max_bytes - bytes.size()));
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) fail("read from " + name_);
    pollfd p{master_, POLLIN, 0};
    int left = remainingMs(deadline);
    if (left == 0 || poll(&p, 1, left) == 0) break;
  }
  return bytes;
}

LineSettings VirtualTty::lineSettings() const {
  termios2 t{};
  // The master reads the slave's settings.
  if (ioctl(master_, TCGETS2, &t) != 0) fail("TCGETS2");
  int lines = 0;
  // The shim keeps one copy of the lines per pty, so any slave descriptor reads them.
  const int slave = slave_ >= 0 ? slave_ : open(slave_path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  const int got = slave >= 0 ? ioctl(slave, TIOCMGET, &lines) : -1;
  if (slave != slave_ && slave >= 0) close(slave);
  if (got != 0) fail("TIOCMGET (is the ioctl shim preloaded?)");
  LineSettings s;
  s.baudrate = t.c_ospeed;
  switch (t.c_cflag & CSIZE) {
    case CS5: s.data_bits = 5; break;
    case CS6: s.data_bits = 6; break;
    case CS7: s.data_bits = 7; break;
    default: s.data_bits = 8; break;
  }
  s.parity = t.c_cflag & PARENB;
  s.stop_bits = (t.c_cflag & CSTOPB) ? 2 : 1;
  s.xon_xoff = t.c_iflag & (IXON | IXOFF);
  s.dtr = lines & TIOCM_DTR;
  s.rts = lines & TIOCM_RTS;
  return s;
}

void VirtualTty::setXonXoff(bool on) {
  termios2 t{};
  if (ioctl(master_, TCGETS2, &t) != 0) fail("TCGETS2");
  t.c_iflag = on ? (t.c_iflag | IXON | IXOFF) : (t.c_iflag & ~(IXON | IXOFF));
  if (ioctl(master_, TCSETS2, &t) != 0) fail("TCSETS2");
}

void VirtualTty::refuseAccess() {
  if (chmod(slave_path_.c_str(), 0) != 0) fail("chmod " + slave_path_);
}

void VirtualTty::hangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

}  // namespace zirn::testing
