#pragma once
// A state part that reaches up into the serial layer: the layer check must
// refuse this tree.
#include "serial/link.h"
