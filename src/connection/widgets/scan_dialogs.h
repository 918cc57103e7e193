#pragma once
// The two dialogs of Scan All Ports: the question before it, and the
// progress shown while it runs.

#include <QCoroTask>
#include <QDialog>
#include <QString>

class QLabel;
class QTimer;

namespace zirn {

// Asks whether to scan (ending any connection); true for "Yes".
QCoro::Task<bool> confirmScan(QWidget* parent);

// "All ports are scanning please wait" with moving dots. It has no buttons
// and ignores Escape and the window's close button: only the scan closes it.
class ScanProgressDialog : public QDialog {
  Q_OBJECT
 public:
  // `progress_dots` is the top bar's counter; it carries over between scans.
  ScanProgressDialog(int& progress_dots, QWidget* parent);

  void reject() override {}

  // The dots for counter c, advancing c: ".", ".", "..", "...", ".", "..", ...
  static QString nextDots(int& progress_dots);

 private:
  void rebuild();

  int& progress_dots_;
  QLabel* message_;
  QTimer* rebuild_timer_;
};

}  // namespace zirn
