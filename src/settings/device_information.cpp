/*
 * Joins the three values under fixed labels, with "\r\n" between lines and none after the last; an
 * empty value leaves its label standing.
 */
#include "settings/device_information.h"

namespace zirn {

std::string deviceInformationText(std::string_view model, std::string_view firmware, std::string_view serial) {
  std::string text = "Device Model: ";
  text += model;
  text += "\r\nFirmware Version: ";
  text += firmware;
  text += "\r\nSerial Number: ";
  text += serial;
  return text;
}

}  // namespace zirn
