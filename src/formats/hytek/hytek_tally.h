#pragma once

// A count of the lines (or records) a reader used and ignored, per record
// code. Readers fill it only when asked; it never changes what they return.

#include <QString>
#include <QtGlobal>

#include <map>

namespace qvl {

struct HytekTally {
    std::map<QString, qint64> used;
    std::map<QString, qint64> ignored;

    void use(const QString& code) { ++used[code]; }
    void ignore(const QString& code) { ++ignored[code]; }

    // Every line counted, used or ignored.
    qint64 lineCount() const
    {
        qint64 lines = 0;
        for (const auto& [code, n] : used)
            lines += n;
        for (const auto& [code, n] : ignored)
            lines += n;
        return lines;
    }
};

} // namespace qvl
