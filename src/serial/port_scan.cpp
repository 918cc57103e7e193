/*
 * Finds supported sensors by asking each listed port that opens for its identity, and fills the
 * port dropdown with the matches. port_scan() first ends a live connection, then probes the ports
 * one after another through the shared state.port1 and state.reader1, so two scans must not
 * overlap. probe() opens a port, ask_identity() stops its stream and reads the reply, and
 * note_if_supported() keeps the port if the model name matches. A port that fails is passed over
 * and the scan goes on.
 */
#include "serial/port_scan.h"

#include "console/console_log.h"
#include "serial/command_line.h"
#include "serial/connect_sequence.h"
#include "serial/port_io.h"
#include "serial/streaming_control.h"
#include "state/app_state.h"
#include "state/workflow_wait.h"

#include <chrono>

using namespace std::chrono_literals;

namespace zirn {

namespace {

QCoro::Task<> end_connection(AppState& state) {
  co_await waitFor(50ms);
  logInformation(state, "Sensor Communication Ended.\r\n");
  end_listener(state);
  // The port is flushed and closed before dispose(), after which a real handle answers only name()
  // and isOpen().
  state.AHRS_port->flush();
  state.AHRS_port->close();
  state.AHRS_port->dispose();
  forget_connection(state);
  co_await waitFor(200ms);
}

void forget_found_sensors(AppState& state) {
  state.selectableports.clear();
  state.selectableportsCOM.clear();
  state.found_device_count = 0;
  state.scan_reply_text.clear();
}

std::vector<std::string> list_ports(AppState& state) {
  if (!state.port_system) return {};
  try {
    return state.port_system->listPorts();
  } catch (const PortError&) {
    return {};  // nothing to probe, like a machine without ports
  }
}

void open_for_probe(AppState& state) {
  try {
    // A refusal is dropped here because probe() decides by isOpen() whether to go on.
    state.port1->open();
    state.port1->configure(PortConfig::scan());
  } catch (const PortError&) {
  }
}

// The whole reply, not only its first line: field 1 is all the scan needs.
std::vector<std::string> split_at_commas(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
    fields.push_back(text.substr(start, comma - start));
  // The rest after the last comma, so text without a comma gives one field and empty text one
  // empty field.
  fields.push_back(text.substr(start));
  return fields;
}

void note_if_supported(AppState& state, const std::string& port_name) {
  const std::vector<std::string>& fields = state.scan_reply_fields;
  // The size check comes first: a reply such as "$ID" alone has no field 1 to compare.
  if (fields.size() < 2 || (fields[1] != kAhrsModelName && fields[1] != kImuOnlyModelName)) return;
  state.selectableports.push_back(fields[1] + " (" + port_name + ")");
  state.selectableportsCOM.push_back(port_name);
  state.found_device_count = static_cast<long long>(state.selectableports.size());
}

QCoro::Task<> ask_identity(AppState& state, const std::string& port_name) {
  co_await waitFor(50ms);
  // The reply to $STOP is thrown away: this read takes up stream bytes still arriving, which would
  // otherwise stand before "$ID" and fail the prefix test.
  co_await exchange_off_thread(state.port1, "$STOP\r\n", 600, 100);
  co_await waitFor(100ms);
  state.scan_reply_text = co_await exchange_off_thread(state.port1, "$GETID\r\n", 600, 200);
  co_await waitFor(20ms);
  if (state.scan_reply_text.starts_with("$ID")) {
    state.scan_reply_fields = split_at_commas(state.scan_reply_text);
    co_await waitFor(20ms);
    note_if_supported(state, port_name);
    state.scan_reply_text.clear();
  }
}

QCoro::Task<> probe(AppState& state, const std::string& port_name) {
  state.port1 = create_port(state, port_name);
  co_await waitFor(50ms);
  state.reader1 = state.port1->makeReader(500);
  co_await waitFor(50ms);
  open_for_probe(state);
  co_await waitFor(100ms);
  if (!state.port1->isOpen()) co_return;
  try {
    // Caught here so that a refused write or read still reaches the flush and close below.
    co_await ask_identity(state, port_name);
  } catch (const PortError&) {
  }
  state.port1->flush();
  state.reader1->close();
  state.port1->close();
  co_await waitFor(50ms);
}

void show_scan_result(AppState& state) {
  const bool found = state.found_device_count != 0;
  state.selected_port_label = found ? "Choose COM Port" : "--No Device Found--";
  state.port_dropdown_enabled = found;
}

}  // namespace

QCoro::Task<> port_scan(AppState& state) {
  show_stopped(state);
  state.odr_label = "Set ODR";
  state.speed_type_label = "Set Speed";
  if (state.AHRS_port->isOpen()) co_await end_connection(state);
  co_await waitFor(1500ms);
  forget_found_sensors(state);
  const std::vector<std::string> ports = list_ports(state);
  co_await waitFor(50ms);
  for (const std::string& port_name : ports) {
    try {
      co_await probe(state, port_name);
    } catch (const PortError&) {
      // A name the port system refuses is passed over.
    }
  }
  show_scan_result(state);
  co_await waitFor(300ms);
}

}  // namespace zirn
