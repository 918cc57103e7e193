/*
 * Takes the application from a chosen port to a live data stream and back to the unconnected
 * state. connect_sequence closes the old port, opens the new one, stops its stream and sends the
 * queries one by one, copying each reply into the shared AppState. The listener starts last,
 * because a reader running earlier could take the bytes of a reply. From then on chunks go to
 * stream_decoder, while a reader error leads to connection_lost. A PortError or ReplyError during
 * the queries ends in give_up.
 */
#include "serial/connect_sequence.h"

#include "console/console_log.h"
#include "serial/command_line.h"
#include "serial/output_types.h"
#include "serial/port_io.h"
#include "serial/stream_decoder.h"
#include "state/app_state.h"
#include "state/number_text.h"
#include "state/workflow_wait.h"
#include "visualization/view_toggles.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace std::chrono_literals;

namespace zirn {

namespace {

constexpr int kReaderTimeoutMs = 500;

// The loop stays within both lists even if found_device_count is larger. Without a match the label
// is kept; with duplicates the last match wins.
void show_chosen_label(AppState& state, const std::string& value) {
  const auto listed = static_cast<long long>(std::min(state.selectableports.size(), state.selectableportsCOM.size()));
  for (long long i = 0; i < state.found_device_count && i < listed; ++i)
    if (state.selectableportsCOM[i] == value) state.selected_port_label = state.selectableports[i];
}

// The listener ends first, so that closing the port on purpose is not taken for a lost connection.
void close_current_port(AppState& state) {
  end_listener(state);
  state.AHRS_port->flush();
  state.AHRS_port->close();
}

// forget_connection clears sensor_connected, so the flag is set after it. It also replaces
// AHRS_port, so the old port must be closed before this call.
void enter_connecting(AppState& state) {
  forget_connection(state);
  state.sensor_connected = true;
  restoreViewTooltips(state);
}

void open_chosen_port(AppState& state, const std::string& value) {
  state.selected_port_name = value;
  state.AHRS_port = create_port(state, value);
  state.reader = state.AHRS_port->makeReader(kReaderTimeoutMs);
  state.AHRS_port->open();
  state.AHRS_port->configure(PortConfig::link());
}

// Whatever the sensor still streams, or answers to $STOP, is drained unread.
void stop_the_stream(AppState& state) {
  // Bytes left over here would otherwise be read as the start of the $GETID reply. The read takes
  // at most 1500 bytes.
  state.AHRS_port->write("$STOP\r\n");
  state.AHRS_port->read(1500, 100);
}

// Runs once however often the user reconnects: a second connect would make each tick call
// connection_check twice. The lambda holds a reference, so state must outlive the timer.
void subscribe_connection_check(AppState& state) {
  if (state.connection_checker_started) return;
  state.connection_checker_started = true;
  if (!state.connection_checker) state.connection_checker = std::make_unique<QTimer>();
  QObject::connect(state.connection_checker.get(), &QTimer::timeout, [&state] { connection_check(state); });
  state.connection_checker->start(1000);
}

// The raw reply and its fields are stored before any field is asked for, so they remain in the
// state when a short reply throws.
void read_identity(AppState& state) {
  const Reply reply = query(*state.AHRS_port, "$GETID\r\n", 60, 100);
  state.id_reply = reply.text;
  state.id_fields = reply.fields;
  state.device_model = reply.field(1);
  state.firmware_version = reply.field(2);
  state.serial_number = reply.field(3);
}

// Returns the reply so that check_state_info and apply_state_info can use it later without a
// second query. A speed other than "HS" or "LS" leaves both speed settings as they were.
Reply read_state_info(AppState& state) {
  Reply reply = query(*state.AHRS_port, "$GETSTATEINFO\r\n", 60, 100);
  state.state_info_reply = reply.text;
  state.state_info_array = reply.fields;
  const std::string& speed = reply.field(2);
  if (speed == "HS") state.speed_type_setting = state.speed_type = 2;
  if (speed == "LS") state.speed_type_setting = state.speed_type = 1;
  state.output_types_label.clear();
  state.output_config = reply.integer(3);
  OutputTypes types = outputTypesFromMask(state.output_config);
  state.selected_output_data_types = std::move(types.flags);
  state.output_types_label = std::move(types.label);
  return reply;
}

// real(1) throws before anything is assigned, so an unreadable reply leaves the old range. The
// label keeps the sensor's own spelling: "16" becomes "16 g".
void read_accel_range(AppState& state) {
  const Reply reply = query(*state.AHRS_port, "$GETACCELRANGE\r\n", 60, 100);
  state.accel_range = state.accel_graph_limit = reply.real(1);
  state.accel_range_label = reply.field(1) + " g";
}

void read_gyro_range(AppState& state) {
  const Reply reply = query(*state.AHRS_port, "$GETGYRORANGE\r\n", 60, 100);
  state.gyro_range = state.gyro_graph_limit = reply.real(1);
  state.gyro_range_label = reply.field(1) + " dps";
}

void read_accel_params(AppState& state) {
  const Reply reply = query(*state.AHRS_port, "$GETACCELPARAMS\r\n", 600, 100);
  double* values[] = {&state.accel_Ox, &state.accel_Oy, &state.accel_Oz,
                      &state.accel_thetax, &state.accel_thetay, &state.accel_thetaz};
  std::string* texts[] = {&state.accel_Ox_text, &state.accel_Oy_text, &state.accel_Oz_text,
                          &state.accel_thetax_text, &state.accel_thetay_text, &state.accel_thetaz_text};
  // Field 0 is the tag, hence i + 1: field 1 goes to accel_Ox and field 4 to accel_thetax. The
  // texts change only after all six numbers have been read.
  for (std::size_t i = 0; i < 6; ++i) *values[i] = reply.real(i + 1);
  for (std::size_t i = 0; i < 6; ++i) *texts[i] = numberText(*values[i]);
}

// The reply is read and dropped; left on the port, it would reach stream_decoder once the listener
// starts.
void skip_rate_info(AppState& state) { query(*state.AHRS_port, "$GETODRINFO\r\n", 60, 100); }

// "1"/"0" (or "Y"/"N") set the flag; any other text leaves it.
void apply_flag(const std::string& text, const char* yes, const char* no, bool& flag) {
  if (text == yes) flag = true;
  if (text == no) flag = false;
}

void apply_calibration(const std::string& text, Colour& icon, std::string& status) {
  if (text == "Y") icon = colours::green, status = "Calibrated.";
  if (text == "N") icon = colours::red, status = "Not Calibrated!";
}

// Everything apply_state_info reads, checked before the connection is
// announced, so that a short reply is never reported as a connected sensor.
void check_state_info(const Reply& reply) {
  const double odr = reply.real(1);
  // A rate of zero would put the graphs' time axes at minus infinity.
  if (!std::isfinite(odr) || odr <= 0) throw ReplyError("output data rate out of range: " + reply.field(1));
  // Index 8 is the highest that apply_state_info uses; if it exists, so do all those below it.
  reply.field(8);
}

void apply_state_info(AppState& state, const Reply& reply) {
  const double odr = reply.real(1);
  state.odr = state.odr_selected = odr;
  state.odr_label = reply.field(1) + " Hz";
  // The time 256 samples take, as a negative offset: at 100 Hz the axis starts at -2.56.
  state.graph_timer_min = state.graph_timer_min_imu = -(256 / odr);
  state.attitude_graph_oldest = state.measurement_graph_oldest = 0.0;
  const std::string& speed = reply.field(2);
  if (speed == "HS") state.speed_type_label = "High Speed";
  if (speed == "LS") state.speed_type_label = "Low Speed";
  const std::string& mag = reply.field(6);
  apply_flag(mag, "1", "0", state.mag_usage);
  // Other text leaves mag_usage alone, so the label is left alone with it.
  if (mag == "1" || mag == "0") state.mag_usage_label = state.mag_usage ? "True" : "False";
  apply_flag(reply.field(7), "1", "0", state.accel_usage);
  apply_flag(reply.field(8), "1", "0", state.filter_usage);
  apply_calibration(reply.field(4), state.gyroscope_calibration_icon_color, state.gyro_calibration_status);
  apply_calibration(reply.field(5), state.magnetic_calibration_icon_color, state.mag_calibration_status);
}

// The sensor did not answer as it should: nothing listens to the port, and
// the user is told to start again from a scan.
void give_up(AppState& state) {
  state.AHRS_port->close();
  state.sensor_connected = false;
  logError(state, "Sensor did not answer correctly. Please scan and reconnect.\r\n");
}

}  // namespace

// value is taken by copy because the coroutine still needs its parameters after suspending; state
// is a reference and must outlive the whole sequence.
QCoro::Task<> connect_sequence(AppState& state, std::string value) {
  state.resetRollingLists();
  show_chosen_label(state, value);
  // Returns before the port is touched, so choosing "None" leaves a current connection open.
  if (value == kNoDeviceValue) co_return;
  close_current_port(state);
  enter_connecting(state);
  state.port_dropdown_enabled = false;
  try {
    open_chosen_port(state, value);
    // Suspends without blocking the thread, so the event loop runs on during the wait.
    co_await waitFor(100ms);
    stop_the_stream(state);
    subscribe_connection_check(state);
    read_identity(state);
    apply_model(state);
    const Reply state_info = read_state_info(state);
    read_accel_range(state);
    read_gyro_range(state);
    read_accel_params(state);
    skip_rate_info(state);
    // Checked after the last query, so a failure in any of them also comes before the "Connected"
    // line.
    check_state_info(state_info);
    logInformation(state, "Sensor Connected.\r\n");
    apply_state_info(state, state_info);
    listener_default(state);
  } catch (const PortError&) {
    give_up(state);
  } catch (const ReplyError&) {
    give_up(state);
  }
}

// Needs device_model from read_identity. Zeroing the angles keeps an earlier sensor's attitude
// from staying in the state.
void apply_model(AppState& state) {
  const bool imu_only = state.device_model == kImuOnlyModelName;
  if (imu_only) state.roll = state.pitch = state.yaw = 0.0;
  applyModelViews(state, state.device_model);
}

void listener_default(AppState& state) {
  state.reader = state.AHRS_port->makeReader(kReaderTimeoutMs);
  PortReader* reader = state.reader.get();
  // Both signals are connected before listen(), so the first chunk has a receiver. With the reader
  // as context, the connections end when it is destroyed.
  QObject::connect(reader, &PortReader::chunk, reader,
                   [&state](const QByteArray& chunk) { stream_decoder(state, chunk); });
  QObject::connect(reader, &PortReader::error, reader, [&state, reader] {
    // An error from a reader that has since been replaced must not tear down the new connection.
    if (state.reader.get() == reader) connection_lost(state);
  });
  reader->listen();
}

// Disconnecting before close() keeps the reader's last signals from reaching any handler. The
// object stays in state.reader, so it survives when this runs inside its own error signal.
void end_listener(AppState& state) {
  if (!state.reader) return;
  QObject::disconnect(state.reader.get(), nullptr, nullptr, nullptr);
  state.reader->close();
}

void connection_check(AppState& state) {
  if (!state.AHRS_port->isOpen()) return;
  try {
    state.AHRS_port->write("\n");
  } catch (const PortError&) {
    QObject::disconnect(state.connection_checker.get(), &QTimer::timeout, nullptr, nullptr);
  }
}

// The port is flushed, closed and disposed of before forget_connection swaps the handle;
// afterwards these calls would reach the placeholder instead.
void connection_lost(AppState& state) {
  end_listener(state);
  state.AHRS_port->flush();
  state.AHRS_port->close();
  state.AHRS_port->dispose();
  logInformation(state, "Sensor Communication Lost.\r\n");
  forget_connection(state);
  state.selected_port_label = "--Sensor Connection Lost--";
  state.resetRollingLists();
}

// The placeholder keeps AHRS_port non-null, so callers use it without a null check. The old port
// is not closed here; that is up to the caller.
void forget_connection(AppState& state) {
  state.selected_port_name.clear();
  state.AHRS_port = std::make_shared<PlaceholderPort>();
  state.sensor_connected = false;
  state.device_model = state.firmware_version = state.serial_number = kDeviceNotConnected;
}

}  // namespace zirn
