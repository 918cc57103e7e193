#pragma once

#include <QToolButton>

namespace zirn {

class DeviceSession;

// The top bar's information button: opens "Device Information". Always enabled.
class InformationButton : public QToolButton {
  Q_OBJECT
 public:
  InformationButton(DeviceSession& session, QWidget* parent);
};

// The top bar's settings button: opens "Settings". Always enabled.
class SettingsButton : public QToolButton {
  Q_OBJECT
 public:
  SettingsButton(DeviceSession& session, QWidget* parent);
};

}  // namespace zirn
