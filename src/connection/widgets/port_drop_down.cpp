/*
 * Mirrors the scan result held in AppState into a combo box by polling it every 50 ms. The box
 * never keeps a current entry: its placeholder carries the label, so the state alone decides what
 * the field shows. Choosing an entry starts connectToSensor. Wheel and arrow keys are held back,
 * because a mere change of entry would start a connection.
 */
#include "connection/widgets/port_drop_down.h"

#include "look/theme.h"
#include "connection/connect_sequence.h"
#include "connection/device_session.h"
#include "state/app_state.h"
#include "text/byte_text.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace zirn {

PortDropDown::PortDropDown(DeviceSession& session, QWidget* parent)
    : QComboBox(parent), session_(session), scan_(session.state.scan) {
  setObjectName("com_port_select_drop_down");
  setMinimumWidth(260);
  setStyleSheet(QString("QComboBox { color: white; background-color: %1; border: 1px solid %2;"
                        " padding: 4px 8px; }"
                        "QComboBox:disabled { color: %2; }"
                        "QComboBox QAbstractItemView { color: black; background-color: white;"
                        " selection-color: white; selection-background-color: %3; }")
                    .arg(cssColour(ZIRN_color), cssColour(colours::grey), cssColour(ZIRN_color_6)));
  // The list draws its entries with its own colours, not the field's white.
  setItemDelegate(new QStyledItemDelegate(this));
  // activated comes from the user's choice only, not from setCurrentIndex in the code.
  connect(this, &QComboBox::activated, this, &PortDropDown::chosen);
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &PortDropDown::refresh);
  timer->start(50);
  refresh();
}

// With nothing found, the one entry carries kNoDeviceValue, which connectToSensor recognises and
// does not open.
PortDropDown::Entries PortDropDown::entriesFor(const ScanResult& scan) {
  if (scan.found_device_count == 0) return {{"--No Device Found--", kNoDeviceValue}};
  Entries entries;
  const auto listed = static_cast<long long>(std::min(scan.port_labels.size(), scan.port_names.size()));
  for (long long i = 0; i < scan.found_device_count && i < listed; ++i)
    entries.emplace_back(scan.port_labels[i], scan.port_names[i]);
  return entries;
}

void PortDropDown::refresh() {
  Entries entries = entriesFor(scan_);
  // The list is rebuilt only when it differs; doing so on every tick would disturb it while the
  // user has it open.
  if (entries != shown_) {
    QSignalBlocker quiet(this);
    clear();
    for (const auto& [label, value] : entries)
      addItem(latin1Text(label), latin1Text(value));
    shown_ = std::move(entries);
  }
  // The field always shows the label, never the entry last chosen.
  if (currentIndex() != -1) {
    QSignalBlocker quiet(this);
    setCurrentIndex(-1);
  }
  const QString label = scan_.selected_port_label.empty() ? QString(kBeforeFirstScanHint)
                                                           : latin1Text(scan_.selected_port_label);
  if (placeholderText() != label) setPlaceholderText(label);
  setEnabled(scan_.port_dropdown_enabled);
}

// Ignored events pass to the parent, so a page can still scroll with the pointer over the box.
void PortDropDown::wheelEvent(QWheelEvent* event) { event->ignore(); }

void PortDropDown::keyPressEvent(QKeyEvent* event) {
  const bool alt = event->modifiers() & Qt::AltModifier;
  switch (event->key()) {
    // The keys that open the list still do.
    case Qt::Key_Space:
    case Qt::Key_F4:
    case Qt::Key_Select:
      QComboBox::keyPressEvent(event);
      return;
    case Qt::Key_Up:
    case Qt::Key_Down:
      // Alt with an arrow opens the list; an arrow alone would step to another entry and choose
      // it.
      if (alt) {
        QComboBox::keyPressEvent(event);
        return;
      }
      break;
    default:
      break;
  }
  event->ignore();
}

void PortDropDown::chosen(int index) {
  // Read before the index is reset. Latin-1 both ways gives back the same bytes that refresh put
  // in.
  const std::string value = itemData(index).toString().toLatin1().toStdString();
  {
    QSignalBlocker quiet(this);
    setCurrentIndex(-1);
  }
  // The state may have disabled the box since the last refresh, for instance when a connect began.
  if (!scan_.port_dropdown_enabled) return;
  // Runs until its first wait and then returns here, with the drop-down already disabled in the
  // state, so the refresh below shows that at once.
  connectToSensor(session_, value);
  refresh();
}

}  // namespace zirn
