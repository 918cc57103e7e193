#include "connection/widgets/go_stop_group.h"

#include "look/group_frame.h"
#include "look/icons.h"
#include "look/theme.h"
#include "connection/device_session.h"
#include "connection/streaming_control.h"
#include "state/app_state.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QTimer>

namespace zirn {

namespace {
constexpr int kIconSize = 25;
}  // namespace

StreamingButton::StreamingButton(char16_t glyph, const Colour& colour, QWidget* parent)
    : QToolButton(parent), glyph_(glyph), colour_(colour) {
  setFixedSize(35, 35);
  setIconSize(QSize(kIconSize, kIconSize));
  setAutoRaise(true);
  setStyleSheet(QString("QToolButton { background-color: %1; border: none; }"
                        "QToolButton:hover { background-color: %2; }")
                    .arg(cssColour(ZIRN_color), cssColour(ZIRN_color_6)));
  refresh();
}

void StreamingButton::refresh() {
  if (colour_ == shown_) return;
  shown_ = colour_;
  setIcon(materialIcon(glyph_, qcolour(shown_), kIconSize));
}

GoStopGroup::GoStopGroup(DeviceSession& session, QWidget* parent) : QWidget(parent), session_(session) {
  setObjectName("GO_and_STOP_container");
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, qcolour(ZIRN_color));
  setPalette(background);

  auto* go = new StreamingButton(icon::play_circle, session_.state.connection.GO_color, this);
  go->setObjectName("GO_button");
  go->setToolTip("GO");
  auto* stop = new StreamingButton(icon::stop_circle, session_.state.connection.STOP_color, this);
  stop->setObjectName("STOP_button");
  stop->setToolTip("STOP");
  connect(go, &QToolButton::clicked, this, [this, go, stop] {
    startStreaming(session_);
    go->refresh();
    stop->refresh();
  });
  connect(stop, &QToolButton::clicked, this, [this, go, stop] {
    stopStreaming(session_);
    go->refresh();
    stop->refresh();
  });

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(groupSeparator(this));
  row->addLayout(captionAboveButtons(this, "Go / Stop", "GO_and_STOP_caption", {go, stop}));
  row->addWidget(groupSeparator(this));

  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, [go, stop] {
    go->refresh();
    stop->refresh();
  });
  timer->start(50);
}

}  // namespace zirn
