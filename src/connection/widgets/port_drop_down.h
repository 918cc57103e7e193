#pragma once

#include <QComboBox>

#include <string>
#include <utility>
#include <vector>

namespace zirn {

struct AppState;
class DeviceSession;

// The sensors found by the last scan. The field shows `selected_port_label`;
// choosing an entry connects to it. Usable only while
// `port_dropdown_enabled` is true.
class PortDropDown : public QComboBox {
  Q_OBJECT
 public:
  explicit PortDropDown(DeviceSession& session, QWidget* parent = nullptr);

  // Label and value of each entry, in order.
  using Entries = std::vector<std::pair<std::string, std::string>>;
  static Entries entriesFor(const AppState& state);

 private:
  void refresh();
  void chosen(int index);

  DeviceSession& session_;
  AppState& state_;
  Entries shown_;
};

}  // namespace zirn
