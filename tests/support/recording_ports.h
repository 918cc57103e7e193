#pragma once
// A port system that hands out another system's ports and notes every
// write they make, each as one entry with its time: a test can then tell a
// block written at once from one written in pieces.

#include "serial/serial_port.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zirn::testing {

struct RecordedWrite {
  std::string bytes;
  std::chrono::steady_clock::time_point at;
};

class WriteRecord {
 public:
  void add(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    writes_.push_back({std::string(bytes), std::chrono::steady_clock::now()});
  }
  std::vector<RecordedWrite> writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    writes_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedWrite> writes_;
};

class RecordingPort final : public SerialPort {
 public:
  RecordingPort(std::shared_ptr<SerialPort> port, std::shared_ptr<WriteRecord> record)
      : port_(std::move(port)), record_(std::move(record)) {}

  const std::string& name() const override { return port_->name(); }
  bool open() override { return port_->open(); }
  PortError openFailure() const override { return port_->openFailure(); }
  bool isOpen() const override { return port_->isOpen(); }
  void configure(const PortConfig& config) override { port_->configure(config); }
  int write(std::string_view bytes) override {
    const int written = port_->write(bytes);
    record_->add(bytes);
    return written;
  }
  std::string read(std::size_t max_bytes, int timeout_ms) override { return port_->read(max_bytes, timeout_ms); }
  void flush() override { port_->flush(); }
  void close() override { port_->close(); }
  void dispose() override { port_->dispose(); }
  std::shared_ptr<PortReader> makeReader(int timeout_ms) override { return port_->makeReader(timeout_ms); }

 private:
  std::shared_ptr<SerialPort> port_;
  std::shared_ptr<WriteRecord> record_;
};

class RecordingPortSystem final : public PortSystem {
 public:
  explicit RecordingPortSystem(std::shared_ptr<PortSystem> ports) : ports_(std::move(ports)) {}

  std::vector<std::string> listPorts() override { return ports_->listPorts(); }
  std::shared_ptr<SerialPort> createPort(const std::string& name) override {
    return std::make_shared<RecordingPort>(ports_->createPort(name), record_);
  }
  // The writes of every port it made, in order.
  const std::shared_ptr<WriteRecord>& record() const { return record_; }

 private:
  std::shared_ptr<PortSystem> ports_;
  std::shared_ptr<WriteRecord> record_ = std::make_shared<WriteRecord>();
};

}  // namespace zirn::testing
