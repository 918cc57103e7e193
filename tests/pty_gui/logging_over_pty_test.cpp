// CSV logging end to end through the real libserialport: a virtual sensor on
// a pseudo-terminal streams IMU and ORI for five seconds, and every sample it
// sent is a row of the log, holding that sample's values. Run through
// tests/harness/pty_sandbox.sh (skipped elsewhere).
#include "app/main_window.h"
#include "connection/device_session.h"
#include "plugged_sensor.h"
#include "serial/libserialport_port.h"
#include "simulator/virtual_sensor.h"
#include "state/app_state.h"
#include "top_bar_driver.h"
#include "workflow_clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <mutex>
#include <numbers>

namespace zirn {
namespace {

using testing::PluggedSensor;
using testing::VirtualTty;

constexpr int kColumns = 13;  // after the time: roll ... temperature

// How far a logged value may lie from the value the sensor measured: the
// rounding its transmission gets (text decimals at low speed; 32-bit floats
// rounded by the decoder at high speed), per column group.
struct Tolerances {
  double attitude, gyro, mag, acc, temperature;
};

struct LoggingCase {
  std::string name;
  double rate_hz;
  bool high_speed;
  Tolerances tolerance;
};

std::array<double, kColumns> expectedRow(const sim::Sample& s) {
  constexpr double kDegrees = 180.0 / std::numbers::pi;
  return {s.roll * kDegrees, s.pitch * kDegrees, s.yaw * kDegrees, s.gyro.x(), s.gyro.y(), s.gyro.z(),
          s.mag.x(),         s.mag.y(),          s.mag.z(),        s.acc.x(),  s.acc.y(),  s.acc.z(),
          s.temperature};
}

std::array<double, kColumns> columnTolerances(const Tolerances& t) {
  return {t.attitude, t.attitude, t.attitude, t.gyro, t.gyro, t.gyro, t.mag, t.mag, t.mag,
          t.acc,      t.acc,      t.acc,      t.temperature};
}

bool matches(const std::array<double, kColumns>& logged, const sim::Sample& sent, const Tolerances& t) {
  const auto expected = expectedRow(sent);
  const auto tolerance = columnTolerances(t);
  for (int i = 0; i < kColumns; ++i)
    if (!(std::abs(logged[i] - expected[i]) <= tolerance[i])) return false;
  return true;
}

class LoggingOverPty : public ::testing::TestWithParam<LoggingCase> {
 protected:
  void SetUp() override {
    if (!VirtualTty::sandboxed()) GTEST_SKIP() << "needs tests/harness/pty_sandbox.sh";
    session.link.setPortSystem(std::make_shared<LibSerialPortSystem>());
    state.app.log_folder = (root.path() + "/logs").toStdString();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  testing::FastWorkflowClock clock;
  QTemporaryDir root;
  DeviceSession session;
  AppState& state = session.state;
  MainWindow window{session};
};

TEST_P(LoggingOverPty, EverySampleSentIsARowWithItsValues) {
  const LoggingCase& c = GetParam();
  sim::SensorOptions options;
  options.rate_hz = c.rate_hz;
  options.high_speed = c.high_speed;
  options.output_mask = 0b11;  // IMU and ORI
  PluggedSensor sensor(options);
  ASSERT_TRUE(testing::scanAllPorts(window));
  ASSERT_TRUE(testing::choosePort(window, sensor.entry("ZIRN-Motion-T16")));
  // A liveness bound: the connect's fixed waits take longer on a loaded machine.
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.console.all.back() == testing::kConnectedLine; }, 15000));

  std::mutex sent_mutex;
  std::vector<sim::Sample> sent;
  sensor.server.changeSensor([&](sim::VirtualSensor& s) {
    s.observeSamples([&](double, const sim::Sample& sample) {
      const std::lock_guard lock(sent_mutex);
      sent.push_back(sample);
    });
  });

  QTest::mouseClick(testing::button(window, "start_logging_button"), Qt::LeftButton);
  QTest::mouseClick(testing::button(window, "GO_button"), Qt::LeftButton);
  QTest::qWait(5000);
  QTest::mouseClick(testing::button(window, "STOP_button"), Qt::LeftButton);
  // Once the sensor sends no more, what was on its way is read and decoded.
  const auto sentCount = [&] {
    const std::lock_guard lock(sent_mutex);
    return sent.size();
  };
  std::size_t last = 0;
  do {
    last = sentCount();
    QTest::qWait(200);
  } while (sentCount() != last);
  QTest::qWait(300);
  QTest::mouseClick(testing::button(window, "end_logging_button"), Qt::LeftButton);
  sensor.server.changeSensor([](sim::VirtualSensor& s) { s.observeSamples({}); });

  const QStringList files = QDir(QString::fromStdString(state.app.log_folder)).entryList({"*.csv"}, QDir::Files);
  ASSERT_EQ(files.size(), 1);
  QFile file(QString::fromStdString(state.app.log_folder) + "/" + files.front());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QList<QByteArray> rows = file.readAll().split('\n');
  ASSERT_GE(rows.size(), 2);
  ASSERT_EQ(rows.back(), "");  // every row ends in "\r\n"
  rows.removeFirst();          // the header
  rows.removeLast();

  const std::lock_guard lock(sent_mutex);
  EXPECT_GE(double(sent.size()), 4.5 * c.rate_hz) << "the sensor streamed for about five seconds";
  ASSERT_EQ(rows.size(), qsizetype(sent.size())) << "one row per sample sent";

  QByteArray previous_time;
  int mismatched = 0, also_fit_the_next = 0;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const QList<QByteArray> fields = rows[i].chopped(1).split(',');
    ASSERT_EQ(fields.size(), kColumns + 1) << rows[i].toStdString();
    EXPECT_GE(fields[0], previous_time) << "row " << i;  // the time stamps sort as text
    previous_time = fields[0];
    std::array<double, kColumns> logged{};
    for (int k = 0; k < kColumns; ++k) logged[k] = fields[k + 1].toDouble();
    if (!matches(logged, sent[i], c.tolerance)) {
      if (++mismatched <= 3)
        ADD_FAILURE() << "row " << i << " " << rows[i].toStdString() << " is not the sample sent at that instant";
    }
    if (i + 1 < rows.size() && matches(logged, sent[i + 1], c.tolerance)) ++also_fit_the_next;
  }
  EXPECT_EQ(mismatched, 0);
  // The comparison tells neighbouring instants apart, so a row shifted by one
  // sample could not pass it.
  EXPECT_LT(also_fit_the_next, rows.size() / 10);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, LoggingOverPty,
    ::testing::Values(
        // Text lines: attitude with 4 decimals, gyro 6, field 2, acceleration 5, temperature 2.
        LoggingCase{"low_speed_51Hz", 51.2, false, {0.5e-4, 0.5e-6, 0.5e-2, 0.5e-5, 0.5e-2}},
        // Packets: floats, rounded on decoding to 4 decimals (degrees, gyro, temperature), whole milligauss
        // and 3 decimals of acceleration; the float's own error is far smaller than these.
        LoggingCase{"high_speed_1024Hz", 1024, true, {0.6e-4, 0.51e-4, 0.501, 0.51e-3, 0.6e-4}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zirn
