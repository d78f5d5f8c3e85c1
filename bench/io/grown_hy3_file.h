#pragma once

// The largest real HY3 results file grown to about 10,000 lines: its teams
// repeated under other codes and names, their swimmers renamed and without
// registration IDs, so that every copy brings swimmers and swims of its own.
// Shared by the benchmarks that import a file of that size.

#include "formats/hytek/hy3_file.h"
#include "store/document/text_decoding.h"

#include <QFile>
#include <QString>

#include <vector>

namespace qvl::bench {

inline const char* const kGrownHY3Source =
    "/tests/fixtures/hytek/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.hy3";
// About 10,000 lines from the 733-line file.
inline constexpr int kGrownHY3Copies = 14;

// The file under `sourceDir` as it is.
inline HY3File realHY3File(const QString& sourceDir)
{
    const QString path = sourceDir + QString::fromUtf8(kGrownHY3Source);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return HY3File::parse(decodeTextFile(f.readAll()));
}

// The file with its teams repeated `copies` times in all.
inline HY3File grownHY3File(const QString& sourceDir, int copies = kGrownHY3Copies)
{
    HY3File file = realHY3File(sourceDir);
    const std::vector<HY3Team> teams = file.teams;
    for (int copy = 1; copy < copies; ++copy) {
        for (HY3Team team : teams) {
            team.code = team.code.left(3) + QString::number(copy);
            team.name += QStringLiteral(" %1").arg(copy);
            for (HY3Athlete& a : team.athletes) {
                a.lastName += QStringLiteral("x%1").arg(copy);
                a.registrationID.clear();
            }
            file.teams.push_back(team);
        }
    }
    return file;
}

} // namespace qvl::bench
