/*
 * Stands in for the host's serial ports by running virtual sensors in the same process. Each port
 * name maps to one SimulatedLink, shared by the port handles and readers made for it and guarded
 * by its mutex. Sensors have no thread of their own: whoever needs fresh state calls pump(), which
 * advances the sensor to the present and collects its output. A port takes ownership of the link
 * by its handle id, and a reader's worker thread runs for as long as that id still owns it.
 * Changes that may matter to a sleeping worker are followed by a notify on `changed`.
 */
#include "simulator/simulated_port_system.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace zirn::sim {

using Clock = std::chrono::steady_clock;

namespace {
// Not a value of the simulator's own, so callers can treat these failures like those of a real
// port.
constexpr int kPortFailure = -2;                // libserialport's SP_ERR_FAIL
constexpr std::size_t kInputBufferSize = 65536;  // what the host buffers unread
// A reader hands over what accumulated at most this often, as a USB serial
// adapter does: waking per packet at 1024 Hz would cost the host more than a
// real port ever does.
constexpr auto kDeliveryGap = std::chrono::milliseconds(10);

PortError removed() { return PortError(kPortFailure, "the device was removed"); }
PortError notOpen() { return PortError(kPortFailure, "the port is not open"); }
}  // namespace

// One sensor on its cable: the sensor, the bytes that reached the host and
// were not read yet, and which handle holds the port open. Guarded by
// `mutex`; `changed` wakes waiting readers when something happened.
class SimulatedLink {
 public:
  SimulatedLink(const SensorOptions& options, Clock::time_point epoch) : sensor(options), epoch_(epoch) {}

  // Brings the sensor up to now and moves what it sent into the host's buffer.
  void pump() {
    // Output is collected only while a handle holds the port open; the sensor's time moves on
    // either way.
    const bool listened = owner != 0;
    sensor.advanceTo(std::chrono::duration<double>(Clock::now() - epoch_).count(), listened);
    if (!listened) return;
    const std::string out = sensor.takeOutput();
    // Bytes that don't fit are dropped, as in a full host buffer: with 65500 waiting there is room
    // for 36, so a 62-byte packet loses its last 26. The inner min keeps the unsigned subtraction
    // from wrapping.
    input.append(out, 0, std::min(out.size(), kInputBufferSize - std::min(input.size(), kInputBufferSize)));
  }

  // When to look again: the sensor's next event, or `limit` if sooner.
  Clock::time_point wakeTime(Clock::time_point limit) const {
    // A non-finite time means no event is due. Otherwise the time is rounded up and a microsecond
    // added, so that the pump after waking finds the event already due instead of falling just
    // short of it and sleeping again.
    const double next = sensor.nextEventTime();
    if (!std::isfinite(next)) return limit;
    const auto at = epoch_ + std::chrono::ceil<Clock::duration>(std::chrono::duration<double>(next)) +
                    std::chrono::microseconds(1);
    return std::min(limit, at);
  }

  std::string take(std::size_t max_bytes) {
    std::string bytes = input.substr(0, max_bytes);
    input.erase(0, bytes.size());
    return bytes;
  }

  std::mutex mutex;
  std::condition_variable changed;
  VirtualSensor sensor;
  std::string input;
  int owner = 0;  // the handle holding the port open; 0 when closed
  PortConfig config;

 private:
  Clock::time_point epoch_;
};

namespace {

// Starts at 1 because an owner of 0 means the port is closed.
std::atomic<int> next_handle_id{1};

// Delivers the link's bytes as they arrive, from a thread of its own, to the
// thread the reader lives in.
class SimulatedReader final : public PortReader {
 public:
  SimulatedReader(std::shared_ptr<SimulatedLink> link, int handle, int timeout_ms)
      : link_(std::move(link)), handle_(handle), timeout_(timeout_ms) {}
  // The worker uses this object's members, so it has to be joined before they go.
  ~SimulatedReader() override { stopWorker(); }

  void listen() override {
    if (listening_ || closed_) return;
    listening_ = true;
    if (!link_) {
      postError(notOpen());
      return;
    }
    worker_ = std::thread([this] { run(); });
  }

  void close() override {
    if (closed_) return;
    // Set before the worker stops, so chunks and errors still queued for this thread are discarded
    // and nothing follows ended().
    closed_ = true;
    stopWorker();
    emit ended();
  }

 private:
  void run() {
    pthread_setname_np(pthread_self(), kSensorThreadName);
    std::unique_lock lock(link_->mutex);
    Clock::time_point next_delivery{};
    while (!stop_) {
      link_->pump();
      // Checked on every pass, so closing or replugging the port ends the reader with an error.
      if (link_->owner != handle_) {
        lock.unlock();
        postError(notOpen());
        return;
      }
      const auto now = Clock::now();
      if (!link_->input.empty() && now >= next_delivery) {
        std::string bytes = link_->take(link_->input.size());
        next_delivery = now + kDeliveryGap;
        // Unlocked while posting, so port calls on other threads needn't wait. The link may change
        // meanwhile, hence the fresh pass through the loop.
        lock.unlock();
        postChunk(QByteArray(bytes.data(), qsizetype(bytes.size())));
        lock.lock();
        continue;
      }
      // Removal is reported once the buffer is empty, so bytes that arrived before the unplug are
      // delivered first.
      if (link_->input.empty() && link_->sensor.unplugged()) {
        lock.unlock();
        postError(removed());
        return;
      }
      // With nothing buffered it sleeps until the sensor's next event or the timeout, which merely
      // starts another pass. With bytes waiting it sleeps out the rest of the 10 ms gap; at 1024
      // packets a second about ten gather per chunk.
      link_->changed.wait_until(lock, link_->input.empty() ? link_->wakeTime(now + timeout_) : next_delivery);
    }
  }

  void postChunk(const QByteArray& bytes) {
    QMetaObject::invokeMethod(
        this, [this, bytes] {
          if (!closed_) emit chunk(bytes);
        },
        Qt::QueuedConnection);
  }

  void postError(const PortError& e) {
    // The code and text are copied because the call runs later, when `e` may no longer exist.
    QMetaObject::invokeMethod(
        this, [this, code = e.code(), message = QString::fromStdString(e.what())] {
          if (!closed_) emit error(code, message);
        },
        Qt::QueuedConnection);
  }

  void stopWorker() {
    if (!worker_.joinable()) return;
    {
      // The flag is set under the mutex although it is atomic: otherwise the worker could test it,
      // miss the notify and then go to sleep. The lock is released before join() because the
      // worker needs it to leave its wait.
      std::lock_guard lock(link_->mutex);
      stop_ = true;
    }
    link_->changed.notify_all();
    worker_.join();
  }

  std::shared_ptr<SimulatedLink> link_;
  int handle_;
  std::chrono::milliseconds timeout_;
  std::thread worker_;
  std::atomic<bool> stop_{false};
  bool listening_ = false;  // these two on the reader's own thread only
  bool closed_ = false;
};

class SimulatedPort final : public SerialPort {
 public:
  SimulatedPort(std::string name, std::shared_ptr<SimulatedLink> link)
      : name_(std::move(name)), link_(std::move(link)), id_(next_handle_id++) {}
  ~SimulatedPort() override { close(); }

  const std::string& name() const override { return name_; }

  bool open() override {
    if (!link_) return false;
    std::lock_guard lock(link_->mutex);
    // Pumped first so that an unplug already due is noticed. Opening again through the same handle
    // succeeds and keeps the unread bytes.
    link_->pump();
    if (link_->owner == id_) return true;
    if (link_->sensor.unplugged() || link_->owner != 0) return false;
    link_->owner = id_;
    link_->input.clear();
    return true;
  }

  bool isOpen() const override {
    if (!link_) return false;
    std::lock_guard lock(link_->mutex);
    return link_->owner == id_;
  }

  void configure(const PortConfig& config) override {
    auto lock = live();
    link_->config = config;
  }

  int write(std::string_view bytes) override {
    auto lock = live();
    link_->sensor.receive(bytes);
    // The command may have brought the sensor's next event forward, so a sleeping reader must work
    // out its wake time again.
    link_->changed.notify_all();
    return int(bytes.size());
  }

  std::string read(std::size_t max_bytes, int timeout_ms) override {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    auto lock = live();
    // Waits for the full max_bytes or the deadline, so a timeout returns what has gathered,
    // possibly nothing. A zero timeout returns what live() just pumped in.
    while (link_->input.size() < max_bytes && Clock::now() < deadline) {
      link_->changed.wait_until(lock, link_->wakeTime(deadline));
      link_->pump();
      if (link_->sensor.unplugged()) throw removed();
    }
    return link_->take(max_bytes);
  }

  void flush() override {
    if (!link_) return;
    std::lock_guard lock(link_->mutex);
    if (link_->owner != id_) return;
    // Collects what the sensor has sent up to now, so that it is discarded too and doesn't turn up
    // in the next read.
    link_->pump();
    link_->input.clear();
  }

  void close() override {
    if (!link_) return;
    {
      std::lock_guard lock(link_->mutex);
      // A handle that lost the port, for example to a replug, must not close it for the handle
      // that opened it since.
      if (link_->owner != id_) return;
      link_->owner = 0;
      link_->input.clear();
    }
    link_->changed.notify_all();
  }

  void dispose() override { close(); }

  std::shared_ptr<PortReader> makeReader(int timeout_ms) override {
    // The reader holds the link and the handle id, not the port, so the link outlives the port
    // object if need be.
    return std::make_shared<SimulatedReader>(link_, id_, timeout_ms);
  }

 private:
  // The link locked and brought up to now; refuses when the port is not
  // open through this handle or the sensor is gone.
  std::unique_lock<std::mutex> live() {
    if (!link_) throw notOpen();
    std::unique_lock lock(link_->mutex);
    if (link_->owner != id_) throw notOpen();
    // Pumping before the unplug test catches a removal that fell due since the last call. The
    // returned lock keeps the link steady for the caller's own work.
    link_->pump();
    if (link_->sensor.unplugged()) throw removed();
    return lock;
  }

  std::string name_;
  std::shared_ptr<SimulatedLink> link_;
  int id_;
};

}  // namespace

std::vector<SimulatedSensor> SimulatedPortSystem::defaultSensors() {
  SensorOptions ahrs;
  ahrs.serial_number = "ZM16001042";
  SensorOptions imu_only;
  imu_only.kind = SensorKind::ImuOnly;
  imu_only.serial_number = "ZM16KX00217";
  // Differs from the default seed of 1, so the two sensors don't share a noise sequence.
  imu_only.seed = 2;
  return {{"SIM1", ahrs}, {"SIM2", imu_only}};
}

SimulatedPortSystem::SimulatedPortSystem() : SimulatedPortSystem(defaultSensors()) {}

SimulatedPortSystem::SimulatedPortSystem(const std::vector<SimulatedSensor>& sensors) {
  // One epoch for the whole set, so the sensors' clocks agree.
  const auto epoch = Clock::now();
  for (const SimulatedSensor& s : sensors) {
    // The first sensor listed under a name keeps it; later ones are skipped.
    if (links_.count(s.port_name)) continue;
    order_.push_back(s.port_name);
    links_[s.port_name] = std::make_shared<SimulatedLink>(s.options, epoch);
  }
}

SimulatedPortSystem::~SimulatedPortSystem() = default;

std::vector<std::string> SimulatedPortSystem::listPorts() {
  std::vector<std::string> ports;
  for (const std::string& name : order_) {
    SimulatedLink& l = *links_.at(name);
    std::lock_guard lock(l.mutex);
    l.pump();
    if (!l.sensor.unplugged()) ports.push_back(name);
  }
  return ports;
}

std::shared_ptr<SerialPort> SimulatedPortSystem::createPort(const std::string& name) {
  if (name.empty()) return std::make_shared<PlaceholderPort>();
  const auto it = links_.find(name);
  // An unknown name still yields a port, but its open() returns false.
  return std::make_shared<SimulatedPort>(name, it == links_.end() ? nullptr : it->second);
}

SimulatedLink& SimulatedPortSystem::link(const std::string& port) const { return *links_.at(port); }

SensorCounters SimulatedPortSystem::counters(const std::string& port) const {
  SimulatedLink& l = link(port);
  std::lock_guard lock(l.mutex);
  l.pump();
  return l.sensor.counters();
}

SensorSettings SimulatedPortSystem::settings(const std::string& port) const {
  SimulatedLink& l = link(port);
  std::lock_guard lock(l.mutex);
  return l.sensor.settings();
}

SensorSettings SimulatedPortSystem::savedSettings(const std::string& port) const {
  SimulatedLink& l = link(port);
  std::lock_guard lock(l.mutex);
  return l.sensor.savedSettings();
}

// `change` runs with the link locked, so it must not call back into this class for the same port:
// the mutex isn't recursive. Pumping first lets the sensor finish its past under the old state.
void SimulatedPortSystem::changeSensor(const std::string& port, const std::function<void(VirtualSensor&)>& change) {
  SimulatedLink& l = link(port);
  {
    std::lock_guard lock(l.mutex);
    l.pump();
    change(l.sensor);
  }
  l.changed.notify_all();
}

bool SimulatedPortSystem::streaming(const std::string& port) const {
  SimulatedLink& l = link(port);
  std::lock_guard lock(l.mutex);
  l.pump();
  return l.sensor.streaming();
}

void SimulatedPortSystem::unplug(const std::string& port) {
  SimulatedLink& l = link(port);
  {
    std::lock_guard lock(l.mutex);
    l.pump();
    l.sensor.unplug();
  }
  l.changed.notify_all();
}

void SimulatedPortSystem::replug(const std::string& port) {
  SimulatedLink& l = link(port);
  {
    std::lock_guard lock(l.mutex);
    l.pump();
    l.sensor.powerCycle();
    // Handles from before the replug now fail as not open until open() is called again.
    l.owner = 0;  // the old handles died with the cable
    l.input.clear();
  }
  l.changed.notify_all();
}

}  // namespace zirn::sim
