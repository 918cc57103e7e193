// CSV logging while the simulated sensor streams: one row per sample the
// sensor sent while logging was on, in both transmission modes.
#include "app/main_window.h"
#include "connection/device_session.h"
#include "simulator/sensor_motion.h"
#include "simulator/simulated_port_system.h"
#include "state/app_state.h"
#include "top_bar_driver.h"
#include "virtual_sensor_support.h"

#include <Eigen/Core>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zirn {
namespace {

struct StreamCase {
  std::string name;
  double rate_hz;
  bool high_speed;
};

class LoggingWhileStreaming : public ::testing::TestWithParam<StreamCase> {};

struct LoggedRow {
  double roll, pitch;  // degrees, as text lines carry them
  Eigen::Vector3d acc;
};

LoggedRow loggedRow(const QList<QByteArray>& fields) {
  return {fields[1].toDouble(), fields[2].toDouble(),
          Eigen::Vector3d(fields[10].toDouble(), fields[11].toDouble(), fields[12].toDouble())};
}

// How far (degrees) the gravity an attitude predicts lies from a measured
// acceleration. The simulated sensor turns without linear acceleration and
// its filter holds roll and pitch to gravity, so for one instant this is
// only noise; against a neighbouring instant it is also the turn between.
double tiltMismatch(const LoggedRow& attitude, const LoggedRow& measured) {
  constexpr double kRadians = 3.141592653589793 / 180.0;
  const Eigen::Vector3d gravity = sim::bodyToWorld(attitude.roll * kRadians, attitude.pitch * kRadians, 0.0)
                                      .transpose() *
                                  sim::restingSpecificForceNed();
  return testing::angleDegrees(gravity, measured.acc);
}

TEST_P(LoggingWhileStreaming, WritesOneRowPerSampleSent) {
  const StreamCase& c = GetParam();
  sim::SensorOptions sensor;
  sensor.rate_hz = c.rate_hz;
  sensor.high_speed = c.high_speed;
  sensor.output_mask = 0b11;  // IMU and ORI
  auto system = std::make_shared<sim::SimulatedPortSystem>(std::vector<sim::SimulatedSensor>{{"SIM1", sensor}});
  QTemporaryDir root;
  DeviceSession session(system);
  AppState& state = session.state;
  state.log_folder = (root.path() + "/logs").toStdString();
  MainWindow window{session};
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(testing::scanAllPorts(window));
  ASSERT_TRUE(testing::choosePort(window, "ZIRN-Motion-T16 (SIM1)"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.Console_data_all.back() == testing::kConnectedLine; }, 5000));

  QTest::mouseClick(testing::button(window, "start_logging_button"), Qt::LeftButton);
  QTest::mouseClick(testing::button(window, "GO_button"), Qt::LeftButton);
  QTest::qWait(1500);
  QTest::mouseClick(testing::button(window, "STOP_button"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !system->streaming("SIM1"); }, 3000));
  QTest::qWait(300);  // what was already on its way is decoded
  QTest::mouseClick(testing::button(window, "end_logging_button"), Qt::LeftButton);

  const QStringList files = QDir(QString::fromStdString(state.log_folder)).entryList({"*.csv"}, QDir::Files);
  ASSERT_EQ(files.size(), 1);
  QFile file(QString::fromStdString(state.log_folder) + "/" + files.front());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> rows = file.readAll().split('\n');
  ASSERT_GE(rows.size(), 2);
  EXPECT_EQ(rows.front(), "TimeandDate,Roll,Pitch,Yaw,GyroX,GyroY,GyroZ,MagX,MagY,MagZ,AccelX,AccelY,AccelZ,Temp\r");
  EXPECT_EQ(rows.back(), "");  // the last row ends in "\r\n" too
  const long long data_rows = rows.size() - 2;
  const long long sent = system->counters("SIM1").samples_sent;
  EXPECT_GT(sent, c.rate_hz);  // more than a second of samples
  EXPECT_EQ(data_rows, sent);
  QByteArray previous_time;
  std::vector<LoggedRow> logged;
  for (qsizetype i = 1; i + 1 < rows.size(); ++i) {
    const QList<QByteArray> fields = rows[i].chopped(1).split(',');
    ASSERT_EQ(fields.size(), 14) << rows[i].toStdString();
    EXPECT_GE(fields[0], previous_time);  // the time stamps sort as text
    previous_time = fields[0];
    logged.push_back(loggedRow(fields));
  }
  if (c.high_speed) return;  // packets carry radians, and an instant's types in one frame anyway

  // Text lines: $IMU comes before the $ORI of its instant, so a row written
  // at the $IMU line would hold the previous instant's attitude. A row's
  // attitude fits its own acceleration, not the next row's.
  double own = 0.0, next = 0.0;
  for (std::size_t i = 0; i + 1 < logged.size(); ++i) {
    own += tiltMismatch(logged[i], logged[i]);
    next += tiltMismatch(logged[i + 1], logged[i]);
  }
  own /= double(logged.size() - 1);
  next /= double(logged.size() - 1);
  EXPECT_LT(own, 0.5 * next) << "mean mismatch with its own row " << own << " degrees, with the next " << next;
}

INSTANTIATE_TEST_SUITE_P(Modes, LoggingWhileStreaming,
                         ::testing::Values(StreamCase{"low_speed_51Hz", 51.2, false},
                                           StreamCase{"high_speed_1024Hz", 1024, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zirn
