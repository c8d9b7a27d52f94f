/*
 * Repairs, in place, high words of a sample's tick readings by comparing low words.
 */
#include "host/scope/TimeSyncSample.h"

void FixTimeSyncHighWords(TimeSyncSample& sample)
{
    for (SplitWord64* later : {&sample.second, &sample.third})
        later->high = sample.reference.high + (later->low < sample.reference.low ? 1 : 0);
}

void FixTimeSyncReferenceHigh(TimeSyncSample& sample)
{
    SplitWord64& reference = sample.reference;
    const SplitWord64& second = sample.second;
    // Zero counts as missing: there is then nothing to derive from, and a reference that has its
    // high word keeps it.
    if (second.high == 0 || reference.high != 0)
        return;

    if (sample.third.low < second.low)
        reference.high = second.high + 1;
    else if (reference.low <= second.low)
        reference.high = second.high;
    else if (sample.third.low > second.low)
        reference.high = second.high - 1;
}
