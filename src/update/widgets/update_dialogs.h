#pragma once
// The update check's dialogs: a message with "OK", and the offer to install
// that shows the installer's download.

#include <QDialog>
#include <QString>

#include <QCoroTask>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zirn {

// Opens a message with one "OK" button and resolves when it closes.
QCoro::Task<> showUpdateMessage(QWidget* parent, const char* object_name, const QString& title, const QString& text);

struct UpdateOfferTexts {
  const char* objectName;
  QString title;
  QString message;
  QString confirm;  // green; starts the download
  const char* confirmName;
  QString cancel;   // red; closes the dialog
  const char* cancelName;
  bool cancelFirst = false;  // the closing button left of the confirming one
};

// Stays open while the installer downloads; closing it cancels the download.
class UpdateOfferDialog : public QDialog {
  Q_OBJECT
 public:
  UpdateOfferDialog(const UpdateOfferTexts& texts, QWidget* parent);

  void showDownloading(bool downloading);
  // `total` is -1 when the server did not say.
  void showProgress(qint64 received, qint64 total);

 signals:
  void installRequested();
  // The cancelling button was pressed (not Escape or the window's close button).
  void declined();

 private:
  QPushButton* confirm_;
  QProgressBar* progress_;
};

}  // namespace zirn
