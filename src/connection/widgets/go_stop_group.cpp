/*
 * Builds the GO and STOP buttons with the received rate beside them. A click changes the colours
 * in AppState through the streaming functions, and a fast timer redraws the buttons from there. A
 * one-second timer works out from the link and the GO colour whether a stream should be running,
 * feeds that to the rate counter and shows its reading. Decoded samples are counted as they
 * arrive, between those ticks.
 */
#include "connection/widgets/go_stop_group.h"

#include "look/group_frame.h"
#include "look/icons.h"
#include "look/state_icon_button.h"
#include "look/theme.h"
#include "connection/device_session.h"
#include "connection/streaming_control.h"
#include "state/app_state.h"
#include "state/sample.h"

#include <optional>
#include <vector>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace zirn {

namespace {

// Blank while stopped; red, with a tooltip saying why, after two silent seconds.
// Only what changed is set again: a style sheet set again, even an equal
// one, polishes the label anew and lays out its row.
void showRate(QLabel* label, std::optional<ReceivedRateReading> reading) {
  // No reading means stopped, which is not silence: the text is then empty and the colour white.
  const bool silent = reading && reading->silent;
  label->setText(reading ? QString("%1/s").arg(reading->perSecond) : QString());
  const QString tip = silent ? "No data received for 2 s" : "Samples received per second";
  if (label->toolTip() != tip) label->setToolTip(tip);
  if (label->property("silent") != QVariant(silent)) label->setProperty("silent", silent);
  const QString sheet = QString("QLabel { color: %1; font-size: 11px; padding-bottom: 10px; }")
                            .arg(silent ? cssColour(colours::red) : cssColour(colours::white));
  if (label->styleSheet() != sheet) label->setStyleSheet(sheet);
}

}  // namespace

GoStopGroup::GoStopGroup(DeviceSession& session, QWidget* parent) : QWidget(parent), session_(session) {
  setObjectName("GO_and_STOP_container");
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, qcolour(ZIRN_color));
  setPalette(background);

  auto* go = new StateIconButton(icon::play_circle, session_.state.connection.GO_color, this);
  go->setObjectName("GO_button");
  go->setToolTip("GO");
  auto* stop = new StateIconButton(icon::stop_circle, session_.state.connection.STOP_color, this);
  stop->setObjectName("STOP_button");
  stop->setToolTip("STOP");
  connect(go, &QToolButton::clicked, this, [this, go, stop] {
    startStreaming(session_);
    // Both are redrawn at once, since a click on one changes the colours of both.
    go->refresh();
    stop->refresh();
  });
  connect(stop, &QToolButton::clicked, this, [this, go, stop] {
    stopStreaming(session_);
    go->refresh();
    stop->refresh();
  });

  auto* rate = new QLabel(this);
  rate->setObjectName("received_rate_label");
  // A fixed width keeps the row from shifting as the number gains or loses digits.
  rate->setFixedWidth(64);
  rate->setAlignment(Qt::AlignCenter);
  showRate(rate, std::nullopt);
  // Batches that arrive while the counter is stopped are ignored by it, so no check is needed
  // here.
  connect(&session_.stream, &StreamReceiver::samplesDecoded, this, [this](const std::vector<Sample>& samples) {
    rate_.samplesArrived(samples.size(), ReceivedRate::Clock::now());
  });
  auto* rate_timer = new QTimer(this);
  connect(rate_timer, &QTimer::timeout, this, [this, rate] {
    const auto now = ReceivedRate::Clock::now();
    // GO green means the sensor was asked to stream and nothing stopped it since.
    const bool streaming = session_.link.isOpen() && session_.state.connection.GO_color == colours::green;
    // Only a change since the last tick starts or stops the counter; starting it on every tick
    // would reset the silence clock each second. On the starting tick the period is zero, so the
    // label reads 0/s, and the first real rate comes a second later.
    if (streaming && !streaming_) rate_.streamStarted(now);
    if (!streaming && streaming_) rate_.streamStopped();
    streaming_ = streaming;
    showRate(rate, rate_.reading(now));
  });
  rate_timer->setTimerType(Qt::PreciseTimer);  // a coarse one may tick 5 % early
  rate_timer->start(1000);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(groupSeparator(this));
  row->addLayout(captionAboveButtons(this, "Go / Stop", "GO_and_STOP_caption", {go, stop}));
  row->addWidget(rate, 0, Qt::AlignBottom);
  row->addWidget(groupSeparator(this));

  // The colours also change without a click, as when a scan calls showStopped, so the buttons are
  // redrawn 20 times a second.
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, [go, stop] {
    go->refresh();
    stop->refresh();
  });
  timer->start(50);
}

}  // namespace zirn
