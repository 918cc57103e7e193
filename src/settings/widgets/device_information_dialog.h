#pragma once

#include <QDialog>

namespace zirn {

struct DeviceIdentity;

// "Device Information": the identity read at connect time, as it was when
// the dialog opened.
class DeviceInformationDialog : public QDialog {
  Q_OBJECT
 public:
  DeviceInformationDialog(const DeviceIdentity& identity, QWidget* parent);
};

}  // namespace zirn
