#pragma once
// A header of the serial layer, for the layer check's own test.
