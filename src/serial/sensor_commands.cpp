/*
 * Builds the fixed command lines of the connect, scan and stream workflows; each function passes a
 * bare name to commandLine(), which adds the framing, so "GO" becomes "$GO\r\n".
 */
#include "serial/sensor_commands.h"

#include "serial/command_line.h"

namespace zirn {

std::string goCommand() { return commandLine("GO"); }
std::string stopCommand() { return commandLine("STOP"); }
std::string getIdCommand() { return commandLine("GETID"); }
std::string getStateInfoCommand() { return commandLine("GETSTATEINFO"); }
std::string getAccelRangeCommand() { return commandLine("GETACCELRANGE"); }
std::string getGyroRangeCommand() { return commandLine("GETGYRORANGE"); }
std::string getAccelParamsCommand() { return commandLine("GETACCELPARAMS"); }
std::string getOdrInfoCommand() { return commandLine("GETODRINFO"); }

}  // namespace zirn
