// Qt sets the C library's number format from the desktop's at start-up. On
// a desktop that writes decimals with a comma, every number the sensor, the
// axes and the entry fields see must still be read and written with a point.

#include "calibration/accel_parameter_input.h"
#include "simulator/virtual_sensor.h"
#include "text/number_text.h"
#include "virtual_sensor_support.h"
#include "visualization/graph_axes.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>

namespace zirn {
namespace {

// Switches LC_NUMERIC to German; the locale is compiled into a temporary
// folder when the system has none installed.
class UnderACommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_TRUE(useGermanNumbers()) << "no German locale could be made (is Debian's locales package installed?)";
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    ASSERT_STREQ(text, "1,5") << "the C library still writes a point";
  }
  void TearDown() override { std::setlocale(LC_NUMERIC, previous_.c_str()); }

 private:
  static bool useGermanNumbers() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
      if (std::setlocale(LC_NUMERIC, name)) return true;
    static QTemporaryDir folder;
    static const bool made = QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", folder.filePath("de_DE.UTF-8")}) == 0;
    if (!made) return false;
    // Only while the locale is loaded: LOCPATH hides the system's own locales.
    setenv("LOCPATH", folder.path().toLocal8Bit().constData(), 1);
    const bool set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    unsetenv("LOCPATH");
    return set;
  }
  std::string previous_;
};

TEST_F(UnderACommaLocale, AxisLabelsKeepTheirPoint) {
  std::vector<std::string> texts;
  for (const AxisLabel& label : axisLabels(AxisSettings{"", -1.5, 1.5, 0.75}, 0.75)) texts.push_back(label.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"-1.5", "-0.75", "0", "0.75", "1.5"}));
}

TEST_F(UnderACommaLocale, AccelerometerParameterFieldsReadPointNumbers) {
  EXPECT_EQ(accelParameterNumber("0.98"), 0.98);
  EXPECT_EQ(accelParameterNumber("-.5"), -0.5);
  EXPECT_EQ(clampAccelParameterText("1000.5"), "1000");
  EXPECT_EQ(clampAccelParameterText("-1000.5"), "-1000");
  AccelParameterInput input(1.0);
  input.edit("1.25");
  input.leave();
  EXPECT_EQ(input.value(), 1.25);
  EXPECT_EQ(input.text(), "1.25");
}

TEST_F(UnderACommaLocale, ReplyNumbersBeyondADoubleStillRead) {
  EXPECT_EQ(parseReal("1.5e400"), HUGE_VAL);
  EXPECT_EQ(parseReal("-1.5e400"), -HUGE_VAL);
  EXPECT_EQ(parseReal("1.5e-400"), 0.0);
  EXPECT_EQ(fixedText(-2.0625, 3), "-2.062");  // as printf rounds a tie: to even
  const std::string huge = fixedText(1e300, 1);  // every one of its 301 exact digits
  EXPECT_EQ(huge.size(), 303u);
  EXPECT_EQ(huge.substr(0, 20), "10000000000000000525");
  EXPECT_EQ(huge.substr(huge.size() - 2), ".0");
}

TEST_F(UnderACommaLocale, TheVirtualSensorWritesPoints) {
  sim::VirtualSensor sensor{sim::SensorOptions{}};
  EXPECT_EQ(zirn::testing::ask(sensor, "$SETODR,3,3\r\n$GETSTATEINFO\r\n"), "$OK\r\n$STATEINFO,341.33,LS,3,N,N,1,1,1\r\n");
  zirn::testing::ask(sensor, "$SETODR,64,64\r\n");
  const std::string stream = zirn::testing::ask(sensor, "$GO\r\n", 0.5);
  const std::regex imu(R"(\$IMU(,-?\d+\.\d+){10}\r)"), ori(R"(\$ORI(,-?\d+\.\d+){3}\r)");
  int lines = 0;
  for (const std::string& line : zirn::testing::splitText(stream, '\n')) {
    if (line.empty()) continue;
    ++lines;
    EXPECT_TRUE(std::regex_match(line, imu) || std::regex_match(line, ori)) << line;
  }
  EXPECT_GE(lines, 10);
}

}  // namespace
}  // namespace zirn
