#pragma once
// GO and STOP: start and stop the sensor's data stream. The colours record
// which of the two was pressed last.

namespace zirn {

struct ConnectionState;
class DeviceSession;

// Empties the graph lists, then sends $GO.
void startStreaming(DeviceSession& session);
void stopStreaming(DeviceSession& session);
// The colours of the stopped state, without sending anything.
void showStopped(ConnectionState& connection);

}  // namespace zirn
