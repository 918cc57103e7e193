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

// The main window on simulated sensors, logging into a folder of its own.
class LoggingApp {
 public:
  explicit LoggingApp(std::vector<sim::SimulatedSensor> sensors)
      : system(std::make_shared<sim::SimulatedPortSystem>(std::move(sensors))), session(system) {}

  // Shows the window, scans and connects to the entry `label`.
  ::testing::AssertionResult connect(const QString& label) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return ::testing::AssertionFailure() << "window not exposed";
    if (!testing::scanAllPorts(window)) return ::testing::AssertionFailure() << "scan";
    if (!testing::choosePort(window, label)) return ::testing::AssertionFailure() << "no entry " << label.toStdString();
    if (!QTest::qWaitFor([&] { return state.console.all.back() == testing::kConnectedLine; }, 5000))
      return ::testing::AssertionFailure() << "not connected to " << label.toStdString();
    return ::testing::AssertionSuccess();
  }

  void click(const char* button) { QTest::mouseClick(testing::button(window, button), Qt::LeftButton); }

  // The lines of the one log file, the empty one after the last "\n" included.
  QList<QByteArray> logLines() const {
    const QString folder = QString::fromStdString(state.app.log_folder);
    const QStringList files = QDir(folder).entryList({"*.csv"}, QDir::Files);
    if (files.size() != 1) return {};
    QFile file(folder + "/" + files.front());
    return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>{};
  }

  std::shared_ptr<sim::SimulatedPortSystem> system;
  QTemporaryDir root;
  DeviceSession session;
  AppState& state = session.state;
  // Before the window: its logger takes the folder when it is made.
  const bool folder_set = (state.app.log_folder = (root.path() + "/logs").toStdString(), true);
  MainWindow window{session};
};

TEST_P(LoggingWhileStreaming, WritesOneRowPerSampleSent) {
  const StreamCase& c = GetParam();
  sim::SensorOptions sensor;
  sensor.rate_hz = c.rate_hz;
  sensor.high_speed = c.high_speed;
  sensor.output_mask = 0b11;  // IMU and ORI
  LoggingApp app({{"SIM1", sensor}});
  ASSERT_TRUE(app.connect("ZIRN-Motion-T16 (SIM1)"));

  app.click("start_logging_button");
  app.click("GO_button");
  QTest::qWait(1500);
  app.click("STOP_button");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !app.system->streaming("SIM1"); }, 3000));
  QTest::qWait(300);  // what was already on its way is decoded
  app.click("end_logging_button");

  const QList<QByteArray> rows = app.logLines();
  ASSERT_GE(rows.size(), 2);
  EXPECT_EQ(rows.front(), "TimeandDate,Roll,Pitch,Yaw,GyroX,GyroY,GyroZ,MagX,MagY,MagZ,AccelX,AccelY,AccelZ,Temp\r");
  EXPECT_EQ(rows.back(), "");  // the last row ends in "\r\n" too
  const long long data_rows = rows.size() - 2;
  const long long sent = app.system->counters("SIM1").samples_sent;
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

// A model without attitude output sets the latest attitude to zero when it
// connects; its rows carry that, not the angles of the sensor before it.
TEST(LoggingAfterAModelChange, RowsOfAModelWithoutAttitudeCarryZeroAngles) {
  sim::SensorOptions ahrs;
  ahrs.output_mask = 0b11;  // IMU and ORI
  sim::SensorOptions imu_only;
  imu_only.kind = sim::SensorKind::ImuOnly;
  LoggingApp app({{"SIM1", ahrs}, {"SIM2", imu_only}});
  ASSERT_TRUE(app.connect("ZIRN-Motion-T16 (SIM1)"));
  app.click("GO_button");
  ASSERT_TRUE(QTest::qWaitFor([&] { return app.state.samples.roll != 0.0 && app.state.samples.yaw != 0.0; }, 3000));
  app.click("STOP_button");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !app.system->streaming("SIM1"); }, 3000));

  ASSERT_TRUE(app.connect("ZIRN-Motion-T16-KX-M (SIM2)"));
  app.click("start_logging_button");
  app.click("GO_button");
  ASSERT_TRUE(QTest::qWaitFor([&] { return app.system->counters("SIM2").samples_sent >= 10; }, 3000));
  app.click("STOP_button");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !app.system->streaming("SIM2"); }, 3000));
  QTest::qWait(300);
  app.click("end_logging_button");

  const QList<QByteArray> rows = app.logLines();
  ASSERT_GE(rows.size(), 12);
  for (qsizetype i = 1; i + 1 < rows.size(); ++i) {
    const QList<QByteArray> fields = rows[i].chopped(1).split(',');
    ASSERT_EQ(fields.size(), 14) << rows[i].toStdString();
    EXPECT_EQ(fields[1].toDouble(), 0.0) << rows[i].toStdString();
    EXPECT_EQ(fields[2].toDouble(), 0.0) << rows[i].toStdString();
    EXPECT_EQ(fields[3].toDouble(), 0.0) << rows[i].toStdString();
    EXPECT_NE(fields[10].toDouble(), 0.0) << rows[i].toStdString();  // the accelerometer still logs
  }
}

}  // namespace
}  // namespace zirn
