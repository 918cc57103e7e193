/*
 * Builds the logging buttons and ties them to a CsvLogger that it refers to but does not own, so
 * the logger must outlive the presses. The icon colours are read from the logger's state rather
 * than from the presses. They are refreshed on activeChanged, and so also follow a run that the
 * logger stops by itself.
 */
#include "logging/widgets/logging_group.h"

#include "look/dialog_buttons.h"
#include "look/group_frame.h"
#include "look/icons.h"
#include "look/theme.h"
#include "logging/csv_logger.h"
#include "platform/desktop_opener.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zirn {

namespace {

constexpr int kIconSize = 25;

// The button belongs to parent, but the caller must still place it in a layout. Its resting
// background is the group's own colour, so until the mouse is over it only the glyph stands out.
QToolButton* iconButton(const char* object_name, const QString& tooltip, char16_t glyph, Colour colour,
                        QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(object_name);
  button->setToolTip(tooltip);
  button->setFixedSize(35, 35);
  button->setIconSize(QSize(kIconSize, kIconSize));
  button->setAutoRaise(true);
  button->setStyleSheet(QString("QToolButton { background-color: %1; border: none; }"
                                "QToolButton:hover { background-color: %2; }")
                            .arg(cssColour(ZIRN_color), cssColour(ZIRN_color_6)));
  button->setIcon(materialIcon(glyph, qcolour(colour), kIconSize));
  // Kept so that setIconColour can draw the same glyph again; an icon does not tell which
  // character it came from.
  button->setProperty("glyph", QVariant::fromValue(int(glyph)));
  return button;
}

// Meant for buttons made by iconButton: without the "glyph" property the character would read as 0
// and the picture would be lost.
void setIconColour(QToolButton* button, Colour colour) {
  button->setIcon(materialIcon(char16_t(button->property("glyph").toInt()), qcolour(colour), kIconSize));
}

// A modal message with one "OK" button that closes it.
void showMessage(QWidget* parent, const QString& name, const QString& title, const QString& text) {
  // On the heap and deleted on close, because open() returns at once while the dialog is still
  // showing.
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(name + "_dialog");
  dialog->setWindowTitle(title);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* column = new QVBoxLayout(dialog);
  auto* message = new QLabel(text, dialog);
  message->setObjectName(name + "_message");
  column->addWidget(message);
  // The temporary behind qPrintable lives until the end of this statement, long enough for the
  // object name to be set from it. The name "recent_file" gives "recent_file_ok_button".
  QPushButton* ok = answerButton("OK", qPrintable(name + "_ok_button"), colours::green, colours::lightGreen, dialog);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(ok);
  column->addLayout(buttons);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  dialog->open();
}

}  // namespace

LoggingGroup::LoggingGroup(CsvLogger& logger, std::function<std::string()> identity_reply,
                           std::function<QString()> log_folder, QWidget* parent)
    : QWidget(parent),
      logger_(logger),
      identity_reply_(std::move(identity_reply)),
      log_folder_(std::move(log_folder)) {
  setObjectName("logging_container");
  // The Window colour set below is painted only because auto fill is on.
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, qcolour(ZIRN_color));
  setPalette(background);

  start_ = iconButton("start_logging_button", "Start Logging", logging_glyph::start, colours::white, this);
  end_ = iconButton("end_logging_button", "End Logging", logging_glyph::end, colours::red, this);
  auto* recent =
      iconButton("open_recent_file_button", "Open Recent File", logging_glyph::recentFile, colours::white, this);
  auto* folder =
      iconButton("open_log_folder_button", "Open Log Folder", logging_glyph::logFolder, colours::white, this);
  connect(start_, &QToolButton::clicked, this, &LoggingGroup::startLogging);
  connect(end_, &QToolButton::clicked, this, [this] { logger_.end(); });
  connect(recent, &QToolButton::clicked, this, &LoggingGroup::openRecentFile);
  connect(folder, &QToolButton::clicked, this, &LoggingGroup::openLogFolder);
  connect(&logger_, &CsvLogger::activeChanged, this, &LoggingGroup::refreshColours);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addLayout(captionAboveButtons(this, "Logging", "logging_caption", {start_, end_, recent, folder}));
  row->addWidget(groupSeparator(this));
  // The icons were made in their idle colours; this takes the logger's actual state, since it may
  // already be running.
  refreshColours();
}

void LoggingGroup::startLogging() {
  // The folder must be set before start, which builds the file path from it. A run still going
  // keeps its file, as its appender holds the full path.
  logger_.setLogFolder(log_folder_());
  if (auto failure = logger_.start(identity_reply_()))
    showMessage(window(), "logging_failure", "Logging", "Logging could not be started: " + *failure);
  refreshColours();
}

void LoggingGroup::openRecentFile() {
  // False while a run is going: a successful start clears it and the end of the run sets it, so a
  // press during a run shows the message.
  if (logger_.recentFileAvailable())
    desktopOpener().open(logger_.currentFilePath());
  else
    showMessage(window(), "recent_file", "Recent File", "There are no recent file!");
}

// Asks for the folder afresh, as logger_ holds the one from the last press of Start.
void LoggingGroup::openLogFolder() { desktopOpener().open(log_folder_()); }

// A running log shows Start green and End white; an idle one shows Start white and End red.
void LoggingGroup::refreshColours() {
  const bool active = logger_.isActive();
  setIconColour(start_, active ? colours::green : colours::white);
  setIconColour(end_, active ? colours::white : colours::red);
}

}  // namespace zirn
