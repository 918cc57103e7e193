#pragma once
// A port double for logic tests: records what is written, answers reads from
// a script, and can refuse writes the way a pulled device does. on_write runs
// before a write is recorded, so a test can see the state the writer left.

#include "serial/serial_port.h"

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zirn::testing {

class FakePort final : public SerialPort {
 public:
  const std::string& name() const override { return name_; }
  bool open() override { return is_open = true; }
  bool isOpen() const override { return is_open; }
  void configure(const PortConfig&) override {}
  int write(std::string_view bytes) override {
    if (refuse_writes) throw PortError(5, "Input/output error");
    if (on_write) on_write(bytes);
    written += bytes;
    return static_cast<int>(bytes.size());
  }
  // The next scripted reply, cut at max_bytes; the rest is read next time.
  std::string read(std::size_t max_bytes, int timeout_ms) override {
    reads.emplace_back(max_bytes, timeout_ms);
    if (replies.empty()) return {};
    std::string reply = replies.front().substr(0, max_bytes);
    replies.front().erase(0, max_bytes);
    if (replies.front().empty()) replies.pop_front();
    return reply;
  }
  void flush() override {}
  void close() override { is_open = false; }
  void dispose() override {}
  std::shared_ptr<PortReader> makeReader(int) override { return nullptr; }

  bool is_open = false;
  bool refuse_writes = false;
  std::string written;
  std::function<void(std::string_view)> on_write;
  std::deque<std::string> replies;
  std::vector<std::pair<std::size_t, int>> reads;  // (max_bytes, timeout_ms) of each read

 private:
  std::string name_ = "FAKE";
};

}  // namespace zirn::testing
