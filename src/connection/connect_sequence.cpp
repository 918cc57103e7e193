/*
 * Connecting closes the old link, opens the chosen port and puts a fixed series of questions to
 * the sensor within one exclusive section. The answers go into AppState as they arrive, except
 * most of the state-info reply, which is carried back to connectToSensor, checked and applied
 * last. Only then does the link start listening. A port error or an unusable reply ends in giveUp,
 * which closes the link and puts the identity fields back. A link lost later goes through
 * connectionLost, which does the same and empties the graph lists.
 */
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

// Labels and names are parallel lists, matched by index, so the loop stops at the shorter one as
// well as at the found count. A value that matches no name leaves the label as it was.
void showChosenLabel(AppState& state, const std::string& value) {
  const auto listed = static_cast<long long>(std::min(state.scan.port_labels.size(), state.scan.port_names.size()));
  for (long long i = 0; i < state.scan.found_device_count && i < listed; ++i)
    if (state.scan.port_names[i] == value) state.scan.selected_port_label = state.scan.port_labels[i];
}

// The order matters: forgetConnection clears sensor_connected, so the flag is set after it, and
// the signal goes out last so that its receivers see the finished state. The flag is thus already
// true while the sensor is still being asked; giveUp takes it back.
void enterConnecting(DeviceSession& session) {
  forgetConnection(session.state);
  session.state.connection.sensor_connected = true;
  emit session.connecting();
}

// Whatever the sensor still streams, or answers to $STOP, is drained unread.
QCoro::Task<> stopTheStream(LinkSection& section) { co_await section.query(stopCommand(), 1500, 100); }

// identifyModel comes last because it emits modelIdentified: by then the firmware and serial
// number in the state belong to the same sensor as the model.
QCoro::Task<> readIdentity(DeviceSession& session, LinkSection& section) {
  AppState& state = session.state;
  const Reply reply = co_await section.query(getIdCommand(), 60, 100);
  state.identity.id_reply = reply.text;
  state.identity.model = reply.field(1);
  state.identity.firmware = reply.field(2);
  state.identity.serial_number = reply.field(3);
  identifyModel(session, state.identity.model);
}

// The stream mode and output types are taken at once; the reply is handed back so that the rest
// can wait until every exchange has succeeded.
QCoro::Task<Reply> readStateInfo(AppState& state, LinkSection& section) {
  Reply reply = co_await section.query(getStateInfoCommand(), 60, 100);
  state.settings.state_info_reply = reply.text;
  state.settings.state_info_array = reply.fields;
  const std::string& speed = reply.field(2);
  // "HS" means binary lines and "LS" text lines. Any other text leaves both mode fields as the
  // last connection set them.
  if (speed == "HS") state.settings.stream_mode_setting = state.settings.stream_mode = StreamMode::binary;
  if (speed == "LS") state.settings.stream_mode_setting = state.settings.stream_mode = StreamMode::text;
  state.settings.output_types_label.clear();
  state.settings.output_config = reply.integer(3);
  OutputTypes types = outputTypesFromMask(state.settings.output_config);
  state.settings.selected_output_data_types = std::move(types.flags);
  state.settings.output_types_label = std::move(types.label);
  co_return reply;
}

// The range also becomes the graph limit, so a reply field of "16" gives 16 for both and the label
// "16 g".
QCoro::Task<> readAccelRange(AppState& state, LinkSection& section) {
  const Reply reply = co_await section.query(getAccelRangeCommand(), 60, 100);
  state.settings.accel_range = state.view.accel_graph_limit = reply.real(1);
  state.settings.accel_range_label = reply.field(1) + " g";
}

QCoro::Task<> readGyroRange(AppState& state, LinkSection& section) {
  const Reply reply = co_await section.query(getGyroRangeCommand(), 60, 100);
  state.settings.gyro_range = state.view.gyro_graph_limit = reply.real(1);
  state.settings.gyro_range_label = reply.field(1) + " dps";
}

// The two pointer tables must keep the same order as the reply: entry 0 takes field 1 and entry 5
// takes field 6. The texts are made from the parsed numbers, not copied from the reply.
QCoro::Task<> readAccelParams(AppState& state, LinkSection& section) {
  const Reply reply = co_await section.query(getAccelParamsCommand(), 600, 100);
  double* values[] = {&state.calibration.accel_Ox, &state.calibration.accel_Oy, &state.calibration.accel_Oz,
                      &state.calibration.accel_thetax, &state.calibration.accel_thetay, &state.calibration.accel_thetaz};
  std::string* texts[] = {&state.calibration.accel_Ox_text, &state.calibration.accel_Oy_text, &state.calibration.accel_Oz_text,
                          &state.calibration.accel_thetax_text, &state.calibration.accel_thetay_text, &state.calibration.accel_thetaz_text};
  for (std::size_t i = 0; i < 6; ++i) *values[i] = reply.real(i + 1);
  for (std::size_t i = 0; i < 6; ++i) *texts[i] = numberText(*values[i]);
}

QCoro::Task<> skipRateInfo(LinkSection& section) { co_await section.query(getOdrInfoCommand(), 60, 100); }

// "1"/"0" (or "Y"/"N") set the flag; any other text leaves it.
void applyFlag(const std::string& text, const char* yes, const char* no, bool& flag) {
  if (text == yes) flag = true;
  if (text == no) flag = false;
}

// The comma joins both assignments under the one condition, so icon and status change together or
// not at all.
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
  // Field 8 is the highest that applyStateInfo reads. Its value is dropped here; only a failure to
  // read it matters.
  reply.field(8);
}

void applyStateInfo(AppState& state, const Reply& reply) {
  const double odr = reply.real(1);
  state.settings.odr = state.settings.odr_selected = odr;
  state.settings.odr_label = reply.field(1) + " Hz";
  // The axis starts 256 sample periods before now: at 100 Hz that is 256 / 100, so -2.56 seconds.
  state.view.graph_timer_min = state.view.graph_timer_min_imu = -(256 / odr);
  state.view.attitude_graph_oldest = state.view.measurement_graph_oldest = 0.0;
  const std::string& speed = reply.field(2);
  if (speed == "HS") state.settings.speed_type_label = "High Speed";
  if (speed == "LS") state.settings.speed_type_label = "Low Speed";
  const std::string& mag = reply.field(6);
  applyFlag(mag, "1", "0", state.settings.mag_usage);
  // The label follows the flag only when the reply really set it, so text other than "1" or "0"
  // leaves both unchanged together.
  if (mag == "1" || mag == "0") state.settings.mag_usage_label = state.settings.mag_usage ? "True" : "False";
  applyFlag(reply.field(7), "1", "0", state.settings.accel_usage);
  applyFlag(reply.field(8), "1", "0", state.settings.filter_usage);
  applyCalibration(reply.field(4), state.view.gyroscope_calibration_icon_color, state.calibration.gyro_calibration_status);
  applyCalibration(reply.field(5), state.view.magnetic_calibration_icon_color, state.calibration.mag_calibration_status);
}

// The sensor did not answer as it should: nothing listens to the port, and
// the user is told to start again from a scan.
void giveUp(DeviceSession& session) {
  // The drop-down, disabled when the connect began, stays so; a scan that finds a sensor enables
  // it again.
  session.link.close();
  forgetConnection(session.state);
  logError(session.state.console, "Sensor did not answer correctly. Please scan and reconnect.\r\n");
}

// The exchanges, in one section: nothing else reaches the sensor in between.
QCoro::Task<Reply> askTheSensor(DeviceSession& session) {
  AppState& state = session.state;
  LinkSection section = co_await session.link.exclusive();
  // The stream is stopped before the first question, or streamed data could be taken for the
  // identity reply.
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

// The value is taken by copy because the drop-down starts this coroutine without awaiting it, and
// its own string is gone while this one still waits. The session is only referenced and must
// outlive the run.
QCoro::Task<> connectToSensor(DeviceSession& session, std::string value) {
  AppState& state = session.state;
  state.samples.resetRollingLists();
  showChosenLabel(state, value);
  // "None" names no port, so a link that is open stays open.
  if (value == kNoDeviceValue) co_return;
  session.link.close();
  enterConnecting(session);
  state.scan.port_dropdown_enabled = false;
  try {
    // Set only now, since enterConnecting has just cleared the name through forgetConnection.
    state.scan.selected_port_name = value;
    session.link.open(value, PortConfig::link());
    // Nothing the last connection left unfinished belongs to this one.
    session.stream.reset();
    co_await waitFor(100ms);
    const Reply state_info = co_await askTheSensor(session);
    checkStateInfo(state_info);
    logInformation(state.console, "Sensor Connected.\r\n");
    applyStateInfo(state, state_info);
    // Listening starts after the last query, so the replies above went to their own readers and
    // not to the stream.
    session.link.listen();
  } catch (const PortError& e) {
    giveUp(session);
    // The state is already back to "not connected" when the signal's receivers run.
    if (e.permissionDenied()) emit session.portAccessDenied(value);
  } catch (const ReplyError&) {
    giveUp(session);
  }
}

void identifyModel(DeviceSession& session, const std::string& model) {
  AppState& state = session.state;
  state.identity.model = model;
  // Zeroed before the signal, so that angles from an earlier sensor do not linger for a model that
  // sends none.
  if (model == kImuOnlyModelName) state.samples.roll = state.samples.pitch = state.samples.yaw = 0.0;
  emit session.modelIdentified(model);
}

void connectionLost(DeviceSession& session) {
  AppState& state = session.state;
  session.link.close();
  logInformation(state.console, "Sensor Communication Lost.\r\n");
  forgetConnection(state);
  state.scan.selected_port_label = "--Sensor Connection Lost--";
  state.samples.resetRollingLists();
}

// Touches the state only: callers close the link themselves, and settings, calibration and samples
// keep their last values.
void forgetConnection(AppState& state) {
  state.scan.selected_port_name.clear();
  state.connection.sensor_connected = false;
  state.identity.model = state.identity.firmware = state.identity.serial_number = kDeviceNotConnected;
}

}  // namespace zirn
