/*
 * Compares the command lines built for the sensor with their exact text, line end included. The
 * builders are called with plain values and return strings, so no port or session is needed.
 */
#include "serial/settings_commands.h"

#include <gtest/gtest.h>

#include <limits>

namespace zirn {
namespace {

TEST(SettingsCommands, EachBuildsItsWholeLine) {
  // setOdr writes its number twice and switches become 1 or 0. Ranges go out as whole numbers,
  // while the calibration values are reals: 12.0 keeps its ".0" and 1e-7 its exponent.
  // endCalibCoeff is a bare line end.
  const std::pair<std::string, std::string> cases[] = {
      {commands::setOdr(20), "$SETODR,20,20\r\n"},
      {commands::setOdr(1024), "$SETODR,1024,1024\r\n"},
      {commands::setMagUse(true), "$SETMAGUSE,1\r\n"},
      {commands::setMagUse(false), "$SETMAGUSE,0\r\n"},
      {commands::setAccelUse(true), "$SETACCELUSE,1\r\n"},
      {commands::setAccelUse(false), "$SETACCELUSE,0\r\n"},
      {commands::setFilterOn(true), "$SETFILTERON,1\r\n"},
      {commands::setFilterOn(false), "$SETFILTERON,0\r\n"},
      {commands::setOutConf(1, 3), "$SETOUTCONF,1,3\r\n"},
      {commands::setOutConf(0, 1), "$SETOUTCONF,0,1\r\n"},
      {commands::setAccelRange(60), "$SETACCELRANGE,60\r\n"},
      {commands::setGyroRange(4000), "$SETGYRORANGE,4000\r\n"},
      {commands::setRawData(true), "$SETRAWDATA,1\r\n"},
      {commands::setRawData(false), "$SETRAWDATA,0\r\n"},
      {commands::setCalibCoeff(), "$SETCALIBCOEFF\r\n"},
      {commands::endCalibCoeff(), "\r\n"},
      {commands::saveCal(), "$SAVECAL\r\n"},
      {commands::gyCal(), "$GYCAL\r\n"},
      {commands::getCalInfo(), "$GETCALINFO\r\n"},
      {commands::factoryReset(), "$FACTORYRESET\r\n"},
      {commands::setAccelParams({0.0, 0.0, 0.0, 1.0, 1.0, 1.0}), "$SETACCELPARAMS,0.0,0.0,0.0,1.0,1.0,1.0\r\n"},
      {commands::setAccelParams({-0.25, 12.0, 1e-7, 1.5, 1000.0, -1000.0}),
       "$SETACCELPARAMS,-0.25,12.0,1e-7,1.5,1000.0,-1000.0\r\n"},
  };
  for (const auto& [built, expected] : cases) EXPECT_EQ(built, expected);
  // 13 characters of text plus CR and LF make 15.
  EXPECT_EQ(commands::factoryReset().size(), 15u);
}

}  // namespace
}  // namespace zirn
