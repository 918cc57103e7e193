#pragma once

#include "state/console_list.h"

#include <string>

namespace zirn {

// The console's lists and the one shown.
struct ConsoleState {
  ConsoleList all, sent, received, warning, error;
  ConsoleFilter filter = ConsoleFilter::all;
  // What the command entry holds, as the bytes it would send.
  std::string typed_command;
};

}  // namespace zirn
