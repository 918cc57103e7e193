#pragma once
// The sensor's line convention: commands "$NAME,arg,...\r\n" and replies of
// the same shape, read with one blocking read of a stated size and timeout.

#include "serial/serial_port.h"

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zirn {

inline constexpr std::string_view kAhrsModelName = "ZIRN-Motion-T16";
inline constexpr std::string_view kImuOnlyModelName = "ZIRN-Motion-T16-KX-M";

// "$" + name, each argument after a ",", then "\r\n".
std::string commandLine(std::string_view name, std::initializer_list<std::string_view> args = {});

// A reply field that is missing, or one that does not read as the number
// asked for. It ends the sequence that reads the reply.
class ReplyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text before the first "\r", split at every ",". An empty text gives
// one empty field.
std::vector<std::string> replyFields(std::string_view text);

struct Reply {
  std::string text;                 // everything the read returned
  std::vector<std::string> fields;  // replyFields(text); field 0 is the tag

  const std::string& field(std::size_t index) const;  // throws ReplyError
  double real(std::size_t index) const;               // throws ReplyError
  long long integer(std::size_t index) const;         // throws ReplyError
};

Reply toReply(std::string text);
// One read of at most max_bytes within timeout_ms. A longer reply is cut;
// its rest stays in the port for the next read. Throws PortError.
Reply readReply(SerialPort& port, std::size_t max_bytes, int timeout_ms);
// Writes command (a whole command line) and reads its reply.
Reply query(SerialPort& port, std::string_view command, std::size_t max_bytes, int timeout_ms);

}  // namespace zirn
