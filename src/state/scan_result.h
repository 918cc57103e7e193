#pragma once

#include <string>
#include <vector>

namespace zirn {

// The ports the last scan found and the one chosen.
struct ScanResult {
  // The port chosen last; empty without a connection.
  std::string selected_port_name;
  std::vector<std::string> port_labels{" "};
  std::vector<std::string> port_names{" "};
  long long found_device_count = 0;
  std::string selected_port_label;
  bool port_dropdown_enabled = false;
  std::string scan_reply_text;
  std::vector<std::string> scan_reply_fields;
};

}  // namespace zirn
