/*
 * Plays a sensor's side of a serial line in memory. A write looks up its scripted reply and
 * appends it to the input buffer, which reads then drain; bytes fed by the test skip that buffer
 * while a reader is listening and reach it as queued signals. One mutex guards the buffer, the
 * script and the logs. The port system returns the same port object for a name each time, so its
 * records carry over from one connection to the next.
 */
#include "scripted_port.h"

#include <QMetaObject>

#include <cerrno>
#include <chrono>
#include <thread>

namespace zirn::testing {

void ScriptedPort::answer(const std::string& command, std::string reply) {
  std::lock_guard lock(mutex_);
  replies_[command] = std::move(reply);
}

void ScriptedPort::feed(const std::string& bytes) {
  std::lock_guard lock(mutex_);
  if (listener_ && listener_->listening())
    listener_->deliverChunk(bytes);
  else
    input_ += bytes;
}

void ScriptedPort::dropLink() {
  std::lock_guard lock(mutex_);
  // Nothing resets this flag, so later opens fail too. The reader stops listening as it reports
  // the error, so a second drop reports nothing.
  dropped_ = true;
  if (listener_ && listener_->listening()) listener_->deliverError();
}

std::vector<std::string> ScriptedPort::writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

std::vector<std::string> ScriptedPort::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::string ScriptedPort::pendingInput() const {
  std::lock_guard lock(mutex_);
  return input_;
}

bool ScriptedPort::open() {
  std::lock_guard lock(mutex_);
  ++opens;
  // A refused attempt still counts in opens.
  open_ = !refuse_open && !refuse_access && !dropped_;
  return open_;
}

PortError ScriptedPort::openFailure() const {
  std::lock_guard lock(mutex_);
  return refuse_access ? PortError::fromOsError(EACCES, "Permission denied") : SerialPort::openFailure();
}

bool ScriptedPort::isOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

// The caller must already hold the mutex, which is not recursive. The drop is tested first, so a
// port both dropped and closed reports -5, not -1.
void ScriptedPort::refuseIfDropped() const {
  if (dropped_) throw PortError(-5, "Input/output error");
  if (!open_) throw PortError(-1, "port not open");
}

void ScriptedPort::configure(const PortConfig& config) {
  std::lock_guard lock(mutex_);
  refuseIfDropped();
  ++configures;
  last_config = config;
}

int ScriptedPort::write(std::string_view bytes) {
  const std::string command(bytes);
  // Runs before the lock is taken, so the callback may call writes() or feed() without
  // deadlocking. It also sees writes that are then refused.
  if (on_write) on_write(command);
  std::lock_guard lock(mutex_);
  refuseIfDropped();
  if (refuse_writes || command == refuse_write_of) throw PortError(-5, "Input/output error");
  writes_.push_back(command);
  events_.push_back("write " + command);
  // The whole write must equal the command, so one sent in two pieces gets no reply. The entry
  // stays in the script and answers every repeat.
  if (auto reply = replies_.find(command); reply != replies_.end()) input_ += reply->second;
  return static_cast<int>(bytes.size());
}

std::string ScriptedPort::read(std::size_t max_bytes, int timeout_ms) {
  // Sleeps without the lock, so bytes fed during the delay are still returned by this read.
  if (read_delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(read_delay_ms));
  std::lock_guard lock(mutex_);
  refuseIfDropped();
  if (refuse_reads) throw PortError(-5, "Input/output error");
  ++reads;
  read_requests.emplace_back(max_bytes, timeout_ms);
  // With "abcdef" waiting and a maximum of 4, this returns "abcd" and leaves "ef". An empty buffer
  // gives an empty string at once; the timeout is only recorded.
  std::string taken = input_.substr(0, max_bytes);
  input_.erase(0, taken.size());
  events_.push_back("read " + std::to_string(max_bytes));
  return taken;
}

void ScriptedPort::flush() {
  std::lock_guard lock(mutex_);
  ++flushes;
  input_.clear();
}

void ScriptedPort::close() {
  std::lock_guard lock(mutex_);
  ++closes;
  open_ = false;
}

void ScriptedPort::dispose() {
  std::lock_guard lock(mutex_);
  ++disposes;
}

// The reader keeps a reference to this port, so the port must outlive it.
std::shared_ptr<PortReader> ScriptedPort::makeReader(int) { return std::make_shared<ScriptedReader>(*this); }

void ScriptedPort::setListener(ScriptedReader* reader) {
  std::lock_guard lock(mutex_);
  listener_ = reader;
}

void ScriptedReader::listen() {
  listening_ = true;
  port_.setListener(this);
}

void ScriptedReader::close() {
  // A reader that never listened, or has already reported its error, emits no ended signal.
  if (!listening_) return;
  listening_ = false;
  QMetaObject::invokeMethod(this, [this] { emit ended(); }, Qt::QueuedConnection);
}

void ScriptedReader::deliverChunk(const std::string& bytes) {
  const QByteArray chunk(bytes.data(), qsizetype(bytes.size()));
  // Queued because the port calls this with its mutex held: a slot run directly would deadlock on
  // calling back into the port. The chunk is a copy, since the caller's string may be gone by
  // then.
  QMetaObject::invokeMethod(this, [this, chunk] { emit this->chunk(chunk); }, Qt::QueuedConnection);
}

void ScriptedReader::deliverError() {
  listening_ = false;
  QMetaObject::invokeMethod(this, [this] { emit error(-5, "Input/output error"); }, Qt::QueuedConnection);
}

std::shared_ptr<ScriptedPort> ScriptedPortSystem::add(const std::string& name) {
  ports_.push_back(std::make_shared<ScriptedPort>(name));
  return ports_.back();
}

std::shared_ptr<ScriptedPort> ScriptedPortSystem::port(const std::string& name) const {
  for (const auto& p : ports_)
    if (p->name() == name) return p;
  return nullptr;
}

std::vector<std::string> ScriptedPortSystem::listPorts() {
  std::vector<std::string> names;
  for (const auto& p : ports_) names.push_back(p->name());
  return names;
}

std::shared_ptr<SerialPort> ScriptedPortSystem::createPort(const std::string& name) {
  if (name.empty()) return std::make_shared<PlaceholderPort>();
  if (auto p = port(name)) return p;
  throw PortError(-2, "no such port: " + name);
}

void scriptSensor(ScriptedPort& port, const SensorScript& sensor) {
  // Keys include the line ending because they are matched against whole writes. The default sensor
  // answers "$ID,ZIRN-Motion-T16,2.4.1,ZM160042".
  port.answer("$GETID\r\n", "$ID," + sensor.model + "," + sensor.firmware + "," + sensor.serial + "\r\n");
  port.answer("$GETSTATEINFO\r\n", sensor.state_info);
  port.answer("$GETACCELRANGE\r\n", sensor.accel_range);
  port.answer("$GETGYRORANGE\r\n", sensor.gyro_range);
  port.answer("$GETACCELPARAMS\r\n", sensor.accel_params);
  port.answer("$GETODRINFO\r\n", "$ODRINFO,1024,10\r\n");
}

}  // namespace zirn::testing
