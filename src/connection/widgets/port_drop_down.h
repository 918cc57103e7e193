#pragma once

#include <QComboBox>

#include <string>
#include <utility>
#include <vector>

namespace zirn {

struct ScanResult;
class DeviceSession;

// The sensors found by the last scan. The field shows `selected_port_label`,
// or a hint before the first scan; choosing an entry from the opened list
// connects to it. Usable only while `port_dropdown_enabled` is true.
class PortDropDown : public QComboBox {
  Q_OBJECT
 public:
  explicit PortDropDown(DeviceSession& session, QWidget* parent = nullptr);

  // Label and value of each entry, in order.
  using Entries = std::vector<std::pair<std::string, std::string>>;
  static Entries entriesFor(const ScanResult& scan);
  // Shown in the field while no scan has set a label.
  static constexpr const char* kBeforeFirstScanHint = "No sensor, press Scan";

 protected:
  // Connecting takes a deliberate choice from the opened list: the wheel,
  // the arrows and typing over the closed box choose nothing.
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void refresh();
  void chosen(int index);

  DeviceSession& session_;
  ScanResult& scan_;
  Entries shown_;
};

}  // namespace zirn
