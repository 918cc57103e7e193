#pragma once

#include <string>

namespace zirn {

inline const std::string kDeviceNotConnected = "--Device Not Connected--";

// Who the connected sensor says it is.
struct DeviceIdentity {
  std::string id_reply;
  std::string model = kDeviceNotConnected;
  std::string firmware = kDeviceNotConnected;
  std::string serial_number = kDeviceNotConnected;
};

}  // namespace zirn
