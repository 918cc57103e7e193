#pragma once
// The command lines the application's own workflows send, one named
// function each, built by commandLine(). Typed commands pass through as
// the user wrote them.

#include <string>

namespace zirn {

std::string goCommand();             // "$GO\r\n": start the stream
std::string stopCommand();           // "$STOP\r\n": end the stream
std::string getIdCommand();          // "$GETID\r\n": model, firmware, serial number
std::string getStateInfoCommand();   // "$GETSTATEINFO\r\n"
std::string getAccelRangeCommand();  // "$GETACCELRANGE\r\n"
std::string getGyroRangeCommand();   // "$GETGYRORANGE\r\n"
std::string getAccelParamsCommand(); // "$GETACCELPARAMS\r\n"
std::string getOdrInfoCommand();     // "$GETODRINFO\r\n"

}  // namespace zirn
