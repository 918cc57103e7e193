#pragma once

#include <string>

namespace zirn {

inline const std::string kAppVersion = "1.0.0";

// The application: where logs go, and the version it shows.
struct AppInfo {
  std::string log_folder;
  std::string app_version_label = kAppVersion;
};

}  // namespace zirn
