#pragma once
// The command lines that change the sensor's settings and calibration, one
// named function per command, each a whole line ending in "\r\n". The
// connect, scan and stream commands live with the connection code.

#include <array>
#include <string>

namespace zirn::commands {

// The same divider for the high-speed and the low-speed rate: 1024 / divider Hz.
std::string setOdr(int divider);
std::string setMagUse(bool on);
std::string setAccelUse(bool on);
std::string setFilterOn(bool on);
// Speed 0 low (text lines), 1 high (binary packets); mask bit 0 IMU ... 5 DV.
std::string setOutConf(int speed, int output_mask);
std::string setAccelRange(int g);
std::string setGyroRange(int dps);
std::string setRawData(bool on);
// Only the header: the 48-byte coefficient block and "\r\n" follow as writes of their own.
std::string setCalibCoeff();
// "\r\n" after the coefficient block: the sensor takes the block as stored.
std::string endCalibCoeff();
std::string saveCal();
std::string gyCal();
std::string getCalInfo();
// Ox, Oy, Oz, thetax, thetay, thetaz, each in the shortest text that reads back.
std::string setAccelParams(const std::array<double, 6>& params);
std::string factoryReset();

}  // namespace zirn::commands
