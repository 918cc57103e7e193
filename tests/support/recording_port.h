#pragma once
// A port double that opens on request and records every write. on_write runs
// before the bytes are recorded, so a test can look at the state the writer
// left behind at that moment.

#include "serial/serial_port.h"

#include <functional>
#include <string>

namespace zirn {

class RecordingPort final : public SerialPort {
 public:
  const std::string& name() const override { return name_; }
  bool open() override { return is_open = true; }
  bool isOpen() const override { return is_open; }
  void configure(const PortConfig&) override {}
  int write(std::string_view bytes) override {
    if (on_write) on_write(bytes);
    written += bytes;
    ++writes;
    return static_cast<int>(bytes.size());
  }
  std::string read(std::size_t, int) override { return {}; }
  void flush() override {}
  void close() override { is_open = false; }
  void dispose() override {}
  std::shared_ptr<PortReader> makeReader(int) override { return nullptr; }

  bool is_open = false;
  std::string written;
  int writes = 0;
  std::function<void(std::string_view)> on_write;

 private:
  std::string name_ = "TEST";
};

}  // namespace zirn
