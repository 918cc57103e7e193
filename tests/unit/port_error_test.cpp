/*
 * Checks that a PortError keeps its system error code and text, and reports denied permission for
 * EACCES and EPERM alone.
 */
#include "serial/serial_port.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace zirn {
namespace {

TEST(PortError, OnlyRefusedAccessIsPermissionDenied) {
  struct Case {
    int os_error;
    bool denied;
  };
  // A missing or busy port also fails to open, but must not be reported as a lack of rights.
  for (const Case& c : {Case{EACCES, true}, Case{EPERM, true}, Case{ENOENT, false}, Case{EBUSY, false},
                        Case{EIO, false}, Case{0, false}}) {
    const PortError error = PortError::fromOsError(c.os_error, "open");
    EXPECT_EQ(error.permissionDenied(), c.denied) << c.os_error;
    EXPECT_EQ(error.code(), c.os_error);
    EXPECT_STREQ(error.what(), "open");
  }
  // The library's own codes are negative and never about access.
  EXPECT_FALSE(PortError(-1, "the port is not open").permissionDenied());
}

}  // namespace
}  // namespace zirn
