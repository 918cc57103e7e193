#pragma once

namespace zirn {

// The application's style and palette in place of the desktop's: the
// panels have colours of their own, and a dark desktop palette would put
// its light text on them.
void useOwnLook();

}  // namespace zirn
