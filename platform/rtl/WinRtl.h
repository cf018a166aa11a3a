// Win32 arithmetic helpers the program calls, in the global namespace under their Win32 names.
#pragma once

#include "platform/rtl/wintypes.h"

// number * numerator / denominator with a 64-bit intermediate, rounded half away from zero. Answers -1
// when the denominator is 0 or the result does not fit in 32 bits.
int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);
