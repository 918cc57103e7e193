#pragma once
// Reading the sensor's replies to the connect-time queries: one blocking
// read, the text before the first "\r", split at ",".

#include "serial/serial_port.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zirn {

struct AppState;

inline const std::string kModelAhrs = "ZIRN-Motion-T16";
inline const std::string kModelImuOnly = "ZIRN-Motion-T16-KX-M";

// A reply without the field asked for, or with a field that is not a number.
class ReplyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Reply {
  std::string text;                 // everything the read returned
  std::vector<std::string> fields;  // its first line split at ","

  const std::string& field(std::size_t index) const;  // throws ReplyError
  double real(std::size_t index) const;                // throws ReplyError
  long long integer(std::size_t index) const;          // throws ReplyError
};

Reply parseReply(std::string text);

// Writes the command and reads what comes back, on the calling thread.
Reply query(SerialPort& port, std::string_view command, std::size_t max_bytes, int timeout_ms);

// Output data type mask → `selected_output_data_types` and `output_types_label`.
void applyOutputMask(AppState& state, long long mask);

}  // namespace zirn
