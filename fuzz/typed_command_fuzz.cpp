// The console's typed-command interpreter on any line and any settings:
// nothing happens without an open port; what goes out is the line as typed
// with "\r\n"; a change of settings never goes without the line that makes
// it; a rate taken from a typed line keeps the graphs' time window finite.
#include "fuzz_check.h"
#include "console/typed_command.h"
#include "state/app_state.h"

#include <cmath>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  zirn::AppState state;
  const bool port_open = input.ConsumeBool();
  state.settings.stream_mode = input.PickValueInArray({zirn::StreamMode::none, zirn::StreamMode::text, zirn::StreamMode::binary});
  // Rates the state can hold: what a sensor reported, or what was chosen.
  state.settings.odr_selected = input.PickValueInArray({51.0, 1.0, 1024.0, 51.2, 0.5, 2048.0});
  state.settings.odr = state.settings.odr_selected;
  const std::string text = input.ConsumeRemainingBytesAsString();

  const zirn::TypedCommandOutcome outcome = zirn::interpretTypedCommand(text, state.settings, port_open);
  if (!port_open) {
    FUZZ_CHECK(outcome == zirn::TypedCommandOutcome{});
    return 0;
  }
  if (outcome.line_to_send) FUZZ_CHECK(*outcome.line_to_send == text + "\r\n");
  if (!outcome.line_to_send) {
    FUZZ_CHECK(outcome.changes == zirn::TypedStateChanges{});
    FUZZ_CHECK(!outcome.warning);
  }
  if (outcome.warning) FUZZ_CHECK(text == "$GYCAL");

  zirn::applyTypedStateChanges(outcome.changes, state);
  if (outcome.changes.odr) {
    FUZZ_CHECK(std::isfinite(state.settings.odr) && state.settings.odr > 0);
    FUZZ_CHECK(std::isfinite(state.view.graph_timer_min) && state.view.graph_timer_min <= 0);
  }
  if (outcome.changes.odr_divider) FUZZ_CHECK(*outcome.changes.odr_divider >= 1 && *outcome.changes.odr_divider <= 1024);
  FUZZ_CHECK(state.settings.selected_output_data_types.size() >= 4);
  return 0;
}
