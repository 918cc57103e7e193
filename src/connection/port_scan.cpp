#include "connection/port_scan.h"

#include "connection/connect_sequence.h"
#include "connection/device_session.h"
#include "connection/streaming_control.h"
#include "state/console_log.h"
#include "serial/sensor_commands.h"
#include "serial/sensor_models.h"
#include "state/app_state.h"
#include "state/workflow_wait.h"
#include "text/comma_split.h"

#include <chrono>

using namespace std::chrono_literals;

namespace zirn {

namespace {

QCoro::Task<> endConnection(DeviceSession& session) {
  co_await waitFor(50ms);
  // A connect still asking the sensor (its reads wait off the UI thread, so
  // the scan button stays live) finishes first: its read must not lose the
  // port under it.
  LinkSection turn = co_await session.link.exclusive();
  if (session.link.isOpen()) {
    logInformation(session.state.console, "Sensor Communication Ended.\r\n");
    session.link.close();
  }
  turn.end();
  forgetConnection(session.state);
  co_await waitFor(200ms);
}

void forgetFoundSensors(AppState& state) {
  state.scan.port_labels.clear();
  state.scan.port_names.clear();
  state.scan.found_device_count = 0;
  state.scan.scan_reply_text.clear();
}

void noteIfSupported(AppState& state, const std::string& port_name) {
  const std::vector<std::string>& fields = state.scan.scan_reply_fields;
  if (fields.size() < 2 || !isSupportedModel(fields[1])) return;
  state.scan.port_labels.push_back(fields[1] + " (" + port_name + ")");
  state.scan.port_names.push_back(port_name);
  state.scan.found_device_count = static_cast<long long>(state.scan.port_labels.size());
}

QCoro::Task<> askIdentity(AppState& state, SensorLink& probe, const std::string& port_name) {
  LinkSection section = co_await probe.exclusive();
  co_await waitFor(50ms);
  co_await section.query(stopCommand(), 600, 100);
  co_await waitFor(100ms);
  state.scan.scan_reply_text = (co_await section.query(getIdCommand(), 600, 200)).text;
  co_await waitFor(20ms);
  if (state.scan.scan_reply_text.starts_with("$ID")) {
    // The whole reply, not only its first line: field 1 is all the scan needs.
    state.scan.scan_reply_fields = splitAtCommas(state.scan.scan_reply_text);
    co_await waitFor(20ms);
    noteIfSupported(state, port_name);
    state.scan.scan_reply_text.clear();
  }
}

// One link of its own for each probed port, closed again before the next.
QCoro::Task<> probe(DeviceSession& session, const std::string& port_name) {
  SensorLink probe(session.link.portSystem());
  co_await waitFor(100ms);
  try {
    probe.open(port_name, PortConfig::scan());
  } catch (const PortError& e) {
    // A port that opened but refused the settings is asked all the same. One
    // the user may not open is worth telling them how to fix.
    if (e.permissionDenied()) emit session.portAccessDenied(port_name);
  }
  co_await waitFor(100ms);
  if (!probe.isOpen()) co_return;
  try {
    co_await askIdentity(session.state, probe, port_name);
  } catch (const PortError&) {
  }
  probe.close();
  co_await waitFor(50ms);
}

void showScanResult(AppState& state) {
  const bool found = state.scan.found_device_count != 0;
  state.scan.selected_port_label = found ? "Choose COM Port" : "--No Device Found--";
  state.scan.port_dropdown_enabled = found;
}

}  // namespace

QCoro::Task<> scanPorts(DeviceSession& session) {
  AppState& state = session.state;
  showStopped(state.connection);
  state.settings.odr_label = "Set ODR";
  state.settings.speed_type_label = "Set Speed";
  if (session.link.isOpen()) co_await endConnection(session);
  co_await waitFor(1500ms);
  forgetFoundSensors(state);
  const std::vector<std::string> ports = session.link.listPorts();
  co_await waitFor(50ms);
  for (const std::string& port_name : ports) co_await probe(session, port_name);
  showScanResult(state);
  co_await waitFor(300ms);
}

}  // namespace zirn
