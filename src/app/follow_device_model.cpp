/*
 * Connects a session's signals to the view state inside that same session. The session is also the
 * connections' context, so the captured state reference cannot outlive what it refers to.
 */
#include "app/follow_device_model.h"

#include "connection/device_session.h"
#include "visualization/view_toggles.h"

#include <QVariant>

namespace zirn {

void followDeviceModel(DeviceSession& session) {
  // Once per session, however many windows show it.
  constexpr const char* kFollowing = "zirn_follows_device_model";
  // A second set of connections would run both handlers twice per signal.
  if (session.property(kFollowing).toBool()) return;
  session.setProperty(kFollowing, true);
  AppState& state = session.state;
  QObject::connect(&session, &DeviceSession::connecting, &session, [&state] { restoreViewTooltips(state.view); });
  QObject::connect(&session, &DeviceSession::modelIdentified, &session,
                   [&state](const std::string& model) { applyModelViews(state.view, model); });
}

}  // namespace zirn
