#include "connection/widgets/go_stop_group.h"

#include "look/group_frame.h"
#include "look/icons.h"
#include "look/state_icon_button.h"
#include "look/theme.h"
#include "connection/device_session.h"
#include "connection/streaming_control.h"
#include "state/app_state.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QTimer>

namespace zirn {

GoStopGroup::GoStopGroup(DeviceSession& session, QWidget* parent) : QWidget(parent), session_(session) {
  setObjectName("GO_and_STOP_container");
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, qcolour(ZIRN_color));
  setPalette(background);

  auto* go = new StateIconButton(icon::play_circle, session_.state.GO_color, this);
  go->setObjectName("GO_button");
  go->setToolTip("GO");
  auto* stop = new StateIconButton(icon::stop_circle, session_.state.STOP_color, this);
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
