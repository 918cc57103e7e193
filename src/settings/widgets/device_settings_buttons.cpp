/*
 * Provides two tool buttons that share one look and each open a dialog over the window they sit
 * in. The information dialog opens directly from the click, while the settings dialog goes through
 * a coroutine that may first have to wait. Both click handlers hold the session by reference, so
 * it must outlive the buttons.
 */
#include "settings/widgets/device_settings_buttons.h"

#include "look/icons.h"
#include "look/theme.h"
#include "connection/device_session.h"
#include "settings/widgets/device_information_dialog.h"
#include "settings/widgets/settings_dialog.h"

#include <QCoroTask>
#include <QPointer>

namespace zirn {

namespace {
void dressTopBarButton(QToolButton& button, char16_t glyph, const char* object_name, const char* tooltip) {
  button.setObjectName(object_name);
  button.setToolTip(tooltip);
  button.setIcon(materialIcon(glyph, qcolour(ZIRN_icon_color), 25));
  button.setIconSize(QSize(25, 25));
  button.setFixedSize(35, 35);
  button.setAutoRaise(true);
  QColor hovered = qcolour(ZIRN_color_6);
  hovered.setAlphaF(0.3f);
  // The hover colour has to be written with its alpha, as #AARRGGBB; the plain name would drop the
  // 0.3 and paint it solid.
  button.setStyleSheet(QString("QToolButton { background-color: %1; border: none; }"
                               "QToolButton:hover { background-color: %2; }")
                           .arg(cssColour(ZIRN_color), hovered.name(QColor::HexArgb)));
}
// The settings the dialog opens with are what Close puts back: it waits
// for a connect still reading them.
QCoro::Task<> openSettingsDialog(DeviceSession& session, QWidget* parent) {
  // The window can be destroyed during the wait; the pointer then reads null and no dialog is
  // made.
  const QPointer<QWidget> window(parent);
  co_await session.link.untilFree();
  if (window) (new SettingsDialog(session, window))->open();
}

}  // namespace

InformationButton::InformationButton(DeviceSession& session, QWidget* parent) : QToolButton(parent) {
  dressTopBarButton(*this, icon::info, "information_button", "Device Information");
  connect(this, &QToolButton::clicked, this,
          [this, &session] { (new DeviceInformationDialog(session.state.identity, window()))->open(); });
}

SettingsButton::SettingsButton(DeviceSession& session, QWidget* parent) : QToolButton(parent) {
  dressTopBarButton(*this, icon::settings, "settings_button", "Device Settings");
  connect(this, &QToolButton::clicked, this, [this, &session] { openSettingsDialog(session, window()); });
}

}  // namespace zirn
