#pragma once

// The random state of one generated practice. Every choice the generator
// makes draws from one state seeded from the request, so that the same
// request always gives the same practice.

#include <QtGlobal>

namespace qvl {

struct PracticeRandomState {
    quint64 value = 0;

    // One xorshift step (13, 7, 17 on 64 bits); a state of 0 stays 0.
    quint64 advance()
    {
        quint64 x = value;
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        value = x;
        return x;
    }

    // Advances once, also for a single candidate, and gives the index of the
    // chosen one among `count` (0 when there are none).
    qsizetype pick(qsizetype count)
    {
        const quint64 x = advance();
        return count > 0 ? qsizetype(x % quint64(count)) : 0;
    }
};

} // namespace qvl
