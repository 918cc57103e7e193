/*
 * Builds the command lines for settings and calibration, turning each argument into text and
 * leaving the framing to commandLine(). The functions only return strings; sending them, and
 * sending the coefficient block between setCalibCoeff() and endCalibCoeff(), is up to the caller.
 */
#include "serial/settings_commands.h"

#include "serial/command_line.h"
#include "text/number_text.h"

namespace zirn::commands {

namespace {
std::string flagCommand(std::string_view name, bool on) { return commandLine(name, {on ? "1" : "0"}); }
}  // namespace

std::string setOdr(int divider) {
  // Divider 4 goes into both fields, giving 1024 / 4 = 256 Hz for either rate.
  const std::string d = std::to_string(divider);
  return commandLine("SETODR", {d, d});
}

std::string setMagUse(bool on) { return flagCommand("SETMAGUSE", on); }
std::string setAccelUse(bool on) { return flagCommand("SETACCELUSE", on); }
std::string setFilterOn(bool on) { return flagCommand("SETFILTERON", on); }
std::string setRawData(bool on) { return flagCommand("SETRAWDATA", on); }

// setOutConf(1, 5) asks for binary packets with bits 0 and 2 set, IMU and ROT.
std::string setOutConf(int speed, int output_mask) {
  return commandLine("SETOUTCONF", {std::to_string(speed), std::to_string(output_mask)});
}

std::string setAccelRange(int g) { return commandLine("SETACCELRANGE", {std::to_string(g)}); }
std::string setGyroRange(int dps) { return commandLine("SETGYRORANGE", {std::to_string(dps)}); }

std::string setCalibCoeff() { return commandLine("SETCALIBCOEFF"); }
std::string endCalibCoeff() { return "\r\n"; }
std::string saveCal() { return commandLine("SAVECAL"); }
std::string gyCal() { return commandLine("GYCAL"); }
std::string getCalInfo() { return commandLine("GETCALINFO"); }
std::string factoryReset() { return commandLine("FACTORYRESET"); }

std::string setAccelParams(const std::array<double, 6>& params) {
  std::array<std::string, 6> texts;
  // std::to_string would keep six decimals and turn 0.0000001 into 0.000000.
  for (std::size_t i = 0; i < params.size(); ++i) texts[i] = numberText(params[i]);
  return commandLine("SETACCELPARAMS", {texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]});
}

}  // namespace zirn::commands
