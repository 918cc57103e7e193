/*
 * Defines the shared state's constructor and destructor, both defaulted.
 */
#include "state/app_state.h"

namespace zirn {

AppState::AppState() = default;
AppState::~AppState() = default;

}  // namespace zirn
