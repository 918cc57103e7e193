#include "simulator/pty_sensor_server.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace zirn::sim {

namespace {
constexpr std::size_t kPendingLimit = 65536;
constexpr int kLongestWaitMs = 20;  // how soon stop() is noticed
constexpr int kNobodyWaitMs = 10;   // poll reports a hang-up at once while the port is closed

[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }
}  // namespace

PtySensorServer::PtySensorServer(const SensorOptions& options)
    : sensor_(options), epoch_(std::chrono::steady_clock::now()) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master_ < 0) fail("posix_openpt");
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
    const int saved = errno;
    ::close(master_);
    errno = saved;
    fail("grantpt/unlockpt");
  }
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) fail("ptsname_r");
  path_ = name;
  // Raw and without echo, so the sensor's bytes are not sent back to it.
  // Closing the slave again leaves the master in hang-up until a program
  // opens the port, which is how the server tells whether anyone listens.
  const int slave = ::open(name, O_RDWR | O_NOCTTY);
  if (slave < 0) fail("open pty slave");
  termios t{};
  if (tcgetattr(slave, &t) == 0) {
    cfmakeraw(&t);
    cfsetspeed(&t, B921600);
    tcsetattr(slave, TCSANOW, &t);
  }
  ::close(slave);
}

PtySensorServer::PtySensorServer(const SensorOptions& options, int master_fd)
    : sensor_(options), epoch_(std::chrono::steady_clock::now()), master_(master_fd), owns_master_(false) {}

PtySensorServer::~PtySensorServer() {
  stop();
  if (master_ >= 0 && owns_master_) ::close(master_);
}

double PtySensorServer::now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch_).count();
}

void PtySensorServer::start() {
  if (thread_.joinable()) return;
  stop_ = false;
  thread_ = std::thread([this] { run(stop_); });
}

void PtySensorServer::stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

SensorCounters PtySensorServer::counters() const {
  std::lock_guard lock(mutex_);
  return sensor_.counters();
}

bool PtySensorServer::unplugged() const {
  std::lock_guard lock(mutex_);
  return sensor_.unplugged();
}

SensorSettings PtySensorServer::settings() const {
  std::lock_guard lock(mutex_);
  return sensor_.settings();
}

SensorSettings PtySensorServer::savedSettings() const {
  std::lock_guard lock(mutex_);
  return sensor_.savedSettings();
}

void PtySensorServer::changeSensor(const std::function<void(VirtualSensor&)>& change) {
  std::lock_guard lock(mutex_);
  // Output made up to now is kept; the serving loop drops it if nobody listens.
  sensor_.advanceTo(now(), true);
  change(sensor_);
}

void PtySensorServer::run(const std::atomic<bool>& stop) {
  std::string pending;  // sent by the sensor, not yet taken by the terminal
  bool listened = false;
  char buffer[4096];
  while (!stop && master_ >= 0) {
    double next;
    {
      std::lock_guard lock(mutex_);
      sensor_.advanceTo(now(), listened);
      if (listened) {
        const std::string out = sensor_.takeOutput();
        pending.append(out, 0, std::min(out.size(), kPendingLimit - std::min(pending.size(), kPendingLimit)));
      }
      if (sensor_.unplugged()) {
        // Pulling the cable: the program holding the port sees it vanish.
        if (owns_master_) ::close(master_);
        master_ = -1;
        return;
      }
      next = sensor_.nextEventTime();
    }
    if (listened && !pending.empty()) {
      const ssize_t n = ::write(master_, pending.data(), pending.size());
      if (n > 0) pending.erase(0, std::size_t(n));
    }

    int wait_ms = kLongestWaitMs;
    if (!pending.empty()) {
      wait_ms = 1;
    } else if (std::isfinite(next)) {
      wait_ms = std::clamp(int(std::ceil((next - now()) * 1000.0)), 0, kLongestWaitMs);
    }
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, wait_ms) < 0 && errno != EINTR) return;
    if (p.revents & POLLHUP) {
      // Nobody has the port open: what the sensor sends now is lost.
      listened = false;
      pending.clear();
      if (!(p.revents & POLLIN)) std::this_thread::sleep_for(std::chrono::milliseconds(kNobodyWaitMs));
    } else {
      listened = true;
    }
    if (p.revents & POLLIN) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) {
        std::lock_guard lock(mutex_);
        sensor_.advanceTo(now(), listened);
        sensor_.receive(std::string_view(buffer, std::size_t(n)));
      }
    }
  }
}

}  // namespace zirn::sim
