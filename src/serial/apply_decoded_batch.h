#pragma once
// The one place decoded values reach the state, on the UI thread: latest
// values, the graph lists, and the console.

#include "serial/decoded_batch.h"

namespace zirn {

struct AppState;

// Values in arrival order, then the console lines; their texts are moved
// out of the batch.
void applyDecodedBatch(AppState& state, DecodedBatch& batch);

}  // namespace zirn
