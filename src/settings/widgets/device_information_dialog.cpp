/*
 * Builds a small dialog that shows a device's model, firmware and serial number as one text, with
 * a single button to close it. All the work is in the constructor, which reads the identity once
 * and keeps no reference to it.
 */
#include "settings/widgets/device_information_dialog.h"

#include "look/dialog_buttons.h"
#include "look/icons.h"
#include "look/theme.h"
#include "settings/device_information.h"
#include "state/device_identity.h"
#include "text/byte_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zirn {

DeviceInformationDialog::DeviceInformationDialog(const DeviceIdentity& identity, QWidget* parent) : QDialog(parent) {
  setObjectName("device_information_dialog");
  setWindowTitle("Device Information");
  // The dialog frees itself once closed, so it must be created with new and never on the stack.
  setAttribute(Qt::WA_DeleteOnClose);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 16, 24, 16);
  auto* title = new QHBoxLayout();
  auto* caption = new QLabel("Device Information", this);
  caption->setStyleSheet("font-size: 20px; font-weight: bold;");
  auto* icon = new QLabel(this);
  icon->setPixmap(materialPixmap(icon::info, qcolour(ZIRN_color), 28));
  title->addWidget(caption);
  title->addStretch(1);
  title->addWidget(icon);
  column->addLayout(title);

  auto* text = new QLabel(
      latin1Text(deviceInformationText(identity.model, identity.firmware, identity.serial_number)),
      this);
  text->setObjectName("device_information_text");
  // Without this the label guesses the format, and angle brackets in a device string could be
  // taken for rich text.
  text->setTextFormat(Qt::PlainText);
  text->setMargin(20);
  column->addWidget(text);

  auto* actions = new QHBoxLayout();
  actions->addStretch(1);
  auto* done = answerButton("Done", "device_information_done_button", colours::green, colours::lightGreen, this);
  actions->addWidget(done);
  column->addLayout(actions);
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace zirn
