#include "connection/connect_sequence.h"

#include "connection/device_session.h"
#include "state/console_log.h"
#include "serial/command_line.h"
#include "serial/output_types.h"
#include "serial/sensor_commands.h"
#include "serial/sensor_models.h"
#include "state/app_state.h"
#include "text/number_text.h"
#include "state/workflow_wait.h"

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace std::chrono_literals;

namespace zirn {

namespace {

void showChosenLabel(AppState& state, const std::string& value) {
  const auto listed = static_cast<long long>(std::min(state.selectableports.size(), state.selectableportsCOM.size()));
  for (long long i = 0; i < state.found_device_count && i < listed; ++i)
    if (state.selectableportsCOM[i] == value) state.selected_port_label = state.selectableports[i];
}

void enterConnecting(DeviceSession& session) {
  forgetConnection(session.state);
  session.state.sensor_connected = true;
  emit session.connecting();
}

// Whatever the sensor still streams, or answers to $STOP, is drained unread.
QCoro::Task<> stopTheStream(LinkSection& section) { co_await section.query(stopCommand(), 1500, 100); }

QCoro::Task<> readIdentity(DeviceSession& session, LinkSection& section) {
  AppState& state = session.state;
  const Reply reply = co_await section.query(getIdCommand(), 60, 100);
  state.id_reply = reply.text;
  state.device_model = reply.field(1);
  state.firmware_version = reply.field(2);
  state.serial_number = reply.field(3);
  identifyModel(session, state.device_model);
}

QCoro::Task<Reply> readStateInfo(AppState& state, LinkSection& section) {
  Reply reply = co_await section.query(getStateInfoCommand(), 60, 100);
  state.state_info_reply = reply.text;
  state.state_info_array = reply.fields;
  const std::string& speed = reply.field(2);
  if (speed == "HS") state.stream_mode_setting = state.stream_mode = StreamMode::binary;
  if (speed == "LS") state.stream_mode_setting = state.stream_mode = StreamMode::text;
  state.output_types_label.clear();
  state.output_config = reply.integer(3);
  OutputTypes types = outputTypesFromMask(state.output_config);
  state.selected_output_data_types = std::move(types.flags);
  state.output_types_label = std::move(types.label);
  co_return reply;
}

QCoro::Task<> readAccelRange(AppState& state, LinkSection& section) {
  const Reply reply = co_await section.query(getAccelRangeCommand(), 60, 100);
  state.accel_range = state.accel_graph_limit = reply.real(1);
  state.accel_range_label = reply.field(1) + " g";
}

QCoro::Task<> readGyroRange(AppState& state, LinkSection& section) {
  const Reply reply = co_await section.query(getGyroRangeCommand(), 60, 100);
  state.gyro_range = state.gyro_graph_limit = reply.real(1);
  state.gyro_range_label = reply.field(1) + " dps";
}

QCoro::Task<> readAccelParams(AppState& state, LinkSection& section) {
  const Reply reply = co_await section.query(getAccelParamsCommand(), 600, 100);
  double* values[] = {&state.accel_Ox, &state.accel_Oy, &state.accel_Oz,
                      &state.accel_thetax, &state.accel_thetay, &state.accel_thetaz};
  std::string* texts[] = {&state.accel_Ox_text, &state.accel_Oy_text, &state.accel_Oz_text,
                          &state.accel_thetax_text, &state.accel_thetay_text, &state.accel_thetaz_text};
  for (std::size_t i = 0; i < 6; ++i) *values[i] = reply.real(i + 1);
  for (std::size_t i = 0; i < 6; ++i) *texts[i] = numberText(*values[i]);
}

QCoro::Task<> skipRateInfo(LinkSection& section) { co_await section.query(getOdrInfoCommand(), 60, 100); }

// "1"/"0" (or "Y"/"N") set the flag; any other text leaves it.
void applyFlag(const std::string& text, const char* yes, const char* no, bool& flag) {
  if (text == yes) flag = true;
  if (text == no) flag = false;
}

void applyCalibration(const std::string& text, Colour& icon, std::string& status) {
  if (text == "Y") icon = colours::green, status = "Calibrated.";
  if (text == "N") icon = colours::red, status = "Not Calibrated!";
}

// Everything applyStateInfo reads, checked before the connection is
// announced, so that a short reply is never reported as a connected sensor.
void checkStateInfo(const Reply& reply) {
  const double odr = reply.real(1);
  // A rate of zero would put the graphs' time axes at minus infinity.
  if (!std::isfinite(odr) || odr <= 0) throw ReplyError("output data rate out of range: " + reply.field(1));
  reply.field(8);
}

void applyStateInfo(AppState& state, const Reply& reply) {
  const double odr = reply.real(1);
  state.odr = state.odr_selected = odr;
  state.odr_label = reply.field(1) + " Hz";
  state.graph_timer_min = state.graph_timer_min_imu = -(256 / odr);
  state.attitude_graph_oldest = state.measurement_graph_oldest = 0.0;
  const std::string& speed = reply.field(2);
  if (speed == "HS") state.speed_type_label = "High Speed";
  if (speed == "LS") state.speed_type_label = "Low Speed";
  const std::string& mag = reply.field(6);
  applyFlag(mag, "1", "0", state.mag_usage);
  if (mag == "1" || mag == "0") state.mag_usage_label = state.mag_usage ? "True" : "False";
  applyFlag(reply.field(7), "1", "0", state.accel_usage);
  applyFlag(reply.field(8), "1", "0", state.filter_usage);
  applyCalibration(reply.field(4), state.gyroscope_calibration_icon_color, state.gyro_calibration_status);
  applyCalibration(reply.field(5), state.magnetic_calibration_icon_color, state.mag_calibration_status);
}

// The sensor did not answer as it should: nothing listens to the port, and
// the user is told to start again from a scan.
void giveUp(DeviceSession& session) {
  session.link.close();
  forgetConnection(session.state);
  logError(session.state, "Sensor did not answer correctly. Please scan and reconnect.\r\n");
}

// The exchanges, in one section: nothing else reaches the sensor in between.
QCoro::Task<Reply> askTheSensor(DeviceSession& session) {
  AppState& state = session.state;
  LinkSection section = co_await session.link.exclusive();
  co_await stopTheStream(section);
  session.link.startConnectionCheck();
  co_await readIdentity(session, section);
  Reply state_info = co_await readStateInfo(state, section);
  co_await readAccelRange(state, section);
  co_await readGyroRange(state, section);
  co_await readAccelParams(state, section);
  co_await skipRateInfo(section);
  co_return state_info;
}

}  // namespace

QCoro::Task<> connectToSensor(DeviceSession& session, std::string value) {
  AppState& state = session.state;
  state.resetRollingLists();
  showChosenLabel(state, value);
  if (value == kNoDeviceValue) co_return;
  session.link.close();
  enterConnecting(session);
  state.port_dropdown_enabled = false;
  try {
    state.selected_port_name = value;
    session.link.open(value, PortConfig::link());
    // Nothing the last connection left unfinished belongs to this one.
    session.stream.reset();
    co_await waitFor(100ms);
    const Reply state_info = co_await askTheSensor(session);
    checkStateInfo(state_info);
    logInformation(state, "Sensor Connected.\r\n");
    applyStateInfo(state, state_info);
    session.link.listen();
  } catch (const PortError& e) {
    giveUp(session);
    if (e.permissionDenied()) emit session.portAccessDenied(value);
  } catch (const ReplyError&) {
    giveUp(session);
  }
}

void identifyModel(DeviceSession& session, const std::string& model) {
  AppState& state = session.state;
  state.device_model = model;
  if (model == kImuOnlyModelName) state.roll = state.pitch = state.yaw = 0.0;
  emit session.modelIdentified(model);
}

void connectionLost(DeviceSession& session) {
  AppState& state = session.state;
  session.link.close();
  logInformation(state, "Sensor Communication Lost.\r\n");
  forgetConnection(state);
  state.selected_port_label = "--Sensor Connection Lost--";
  state.resetRollingLists();
}

void forgetConnection(AppState& state) {
  state.selected_port_name.clear();
  state.sensor_connected = false;
  state.device_model = state.firmware_version = state.serial_number = kDeviceNotConnected;
}

}  // namespace zirn
