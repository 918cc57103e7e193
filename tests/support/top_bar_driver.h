#pragma once
// Drives the top bar's port controls the way a user does: press, answer,
// choose. For widget tests only.

#include "console_probe.h"
#include "state/app_state.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace zirn::testing {

inline QDialog* openDialog(QWidget& window, const char* name) {
  for (QDialog* dialog : window.findChildren<QDialog*>(name))
    if (dialog->isVisible()) return dialog;
  return nullptr;
}

inline QAbstractButton* button(QWidget& parent, const char* name) {
  return parent.findChild<QAbstractButton*>(name);
}

// Presses Scan All Ports and answers its question. With "Yes", waits until
// the progress dialog has come and gone; false if it never closed.
inline bool scanAllPorts(QWidget& window, bool yes = true, int timeout_ms = 20000) {
  QTest::mouseClick(button(window, "scan_all_ports_button"), Qt::LeftButton);
  QDialog* question = nullptr;
  if (!QTest::qWaitFor([&] { return (question = openDialog(window, "scan_confirmation_dialog")) != nullptr; }))
    return false;
  QTest::mouseClick(button(*question, yes ? "scan_yes_button" : "scan_no_button"), Qt::LeftButton);
  if (!yes) return QTest::qWaitFor([&] { return !openDialog(window, "scan_confirmation_dialog"); });
  QPointer<QDialog> progress;
  if (!QTest::qWaitFor([&] { return (progress = openDialog(window, "scan_progress_dialog")) != nullptr; }))
    return false;
  return QTest::qWaitFor([&] { return !progress || !progress->isVisible(); }, timeout_ms);
}

inline QComboBox* portDropDown(QWidget& window) {
  return window.findChild<QComboBox*>("com_port_select_drop_down");
}

inline QStringList entryLabels(QComboBox* combo) {
  QStringList labels;
  for (int i = 0; i < combo->count(); ++i) labels << combo->itemText(i);
  return labels;
}

// Opens the drop-down's list, once it offers the entry with this label, and
// clicks that entry.
inline bool choosePort(QWidget& window, const QString& label) {
  QComboBox* combo = portDropDown(window);
  int index = -1;
  if (!QTest::qWaitFor([&] { return combo->isEnabled() && (index = combo->findText(label)) >= 0; })) return false;
  combo->showPopup();
  QAbstractItemView* list = combo->view();
  if (!QTest::qWaitFor([&] { return list->isVisible(); })) return false;
  const QRect entry = list->visualRect(list->model()->index(index, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
  return true;
}

// The colour most of the icon's painted pixels have.
inline QColor iconColour(const QAbstractButton* b) {
  const QImage image = b->icon().pixmap(b->iconSize()).toImage();
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) == 255) ++counts[image.pixel(x, y)];
  QRgb most = 0;
  int best = 0;
  for (const auto& [rgb, n] : counts)
    if (n > best) most = rgb, best = n;
  return QColor::fromRgba(most);
}

// A sensor as an earlier scan left it in the drop-down, ready to be chosen.
inline void offerSensor(AppState& state, const std::string& label, const std::string& port) {
  state.scan.port_labels = {label};
  state.scan.port_names = {port};
  state.scan.found_device_count = 1;
  state.scan.selected_port_label = "Choose COM Port";
  state.scan.port_dropdown_enabled = true;
}

// After a scan that ended a streaming connection: the stream's lines came up
// to the end line and nothing after it, no loss was reported, and Go / Stop
// show the stopped state.
inline void expectEndedByScan(const AppState& state) {
  EXPECT_EQ(countLines(state.console.all, kEndedLine), 1);
  EXPECT_EQ(linesAfter(state.console.all, kEndedLine), std::vector<std::string>{});
  EXPECT_EQ(countLines(state.console.all, kLostLine), 0);
  EXPECT_EQ(state.connection.GO_color, colours::white);
  EXPECT_EQ(state.connection.STOP_color, colours::red);
  EXPECT_EQ(state.settings.odr_label, "Set ODR");
  EXPECT_EQ(state.settings.speed_type_label, "Set Speed");
}

// Shows the window at 1920×1080, scans and connects to the sensor `entry`
// names, as the streaming benchmarks start; the step that failed, or none.
inline const char* showAndConnect(QWidget& window, const AppState& state, const QString& entry) {
  window.resize(1920, 1080);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return "showing the window";
  if (!scanAllPorts(window)) return "the scan";
  if (!choosePort(window, entry)) return "choosing the sensor";
  if (!QTest::qWaitFor([&] { return state.console.all.back() == kConnectedLine; }, 10000)) return "connecting";
  return nullptr;
}

}  // namespace zirn::testing
