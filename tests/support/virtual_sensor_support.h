#pragma once
// Helpers for driving a VirtualSensor in tests: ask and wait, step through
// samples, read the stream back.

#include "simulator/sensor_measurements.h"
#include "simulator/virtual_sensor.h"

#include <Eigen/Core>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace zirn::testing {

using sim::VirtualSensor;

// Writes a command, lets `wait` seconds pass, returns what came back.
inline std::string ask(VirtualSensor& sensor, const std::string& bytes, double wait = 0.01) {
  sensor.receive(bytes);
  sensor.advanceTo(sensor.now() + wait);
  return sensor.takeOutput();
}

inline std::vector<std::string> splitText(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// Fields of one line without its "\r\n".
inline std::vector<std::string> fieldsOf(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return splitText(line, ',');
}

// One low-speed sample read back from its lines.
struct StreamedSample {
  double t = 0.0;  // when the sensor sent it
  Eigen::Vector3d gyro, mag, acc;
  double temperature = 0.0;
  bool has_ori = false;
  Eigen::Vector3d ori_degrees = Eigen::Vector3d::Zero();
  std::vector<std::string> lines;
};

inline Eigen::Vector3d vectorAt(const std::vector<std::string>& f, int first) {
  return {std::stod(f[first]), std::stod(f[first + 1]), std::stod(f[first + 2])};
}

// Steps the clock from event to event and reads each sample's text lines
// (the sensor must be going at low speed, with nothing else to send).
inline std::vector<StreamedSample> collectTextSamples(VirtualSensor& sensor, int count) {
  std::vector<StreamedSample> samples;
  while (int(samples.size()) < count && std::isfinite(sensor.nextEventTime())) {
    sensor.advanceTo(sensor.nextEventTime());
    const std::string text = sensor.takeOutput();
    if (text.empty()) continue;
    StreamedSample s;
    s.t = sensor.now();
    for (const std::string& line : splitText(text, '\n')) {
      s.lines.push_back(line + "\n");
      const auto f = fieldsOf(line);
      if (f[0] == "$IMU") {
        s.gyro = vectorAt(f, 1);
        s.mag = vectorAt(f, 4);
        s.acc = vectorAt(f, 7);
        s.temperature = std::stod(f[10]);
      } else if (f[0] == "$ORI") {
        s.has_ori = true;
        s.ori_degrees = vectorAt(f, 1);
      }
    }
    samples.push_back(s);
  }
  return samples;
}

inline double angleDegrees(const Eigen::Vector3d& a, const Eigen::Vector3d& b) {
  return std::acos(std::clamp(a.dot(b) / (a.norm() * b.norm()), -1.0, 1.0)) * 180.0 / 3.141592653589793;
}

}  // namespace zirn::testing
