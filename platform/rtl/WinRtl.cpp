/*
 * Scales an integer by a fraction through a 64-bit product, which two 32-bit factors cannot
 * overflow.
 */
#include "platform/rtl/WinRtl.h"

#include <cstdint>
#include <limits>

int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0)
        return -1;
    const int64_t product = int64_t(nNumber) * int64_t(nNumerator);
    const int64_t d = nDenominator;
    int64_t q = product / d;
    const int64_t r = product % d;
    // |2r| >= |d| rounds away from zero.
    const uint64_t twiceR = uint64_t(r < 0 ? -r : r) * 2;
    const uint64_t absD = uint64_t(d < 0 ? -d : d);
    // The sign comes from the operands because q may be 0: -1 * 1 / 2 has q 0 and r -1, and gives
    // -1.
    if (twiceR >= absD)
        q += ((product < 0) != (d < 0)) ? -1 : 1;
    if (q > std::numeric_limits<int32_t>::max() || q < std::numeric_limits<int32_t>::min())
        return -1;
    return static_cast<int>(q);
}
