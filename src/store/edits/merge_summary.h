#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qvl {

// What a roster merge did, as the merge panes show it: a title naming the
// edit, one sentence naming what was merged into what, and one count per kind
// of record the merge touched, in the order each kind was first counted.
// Summaries are reports, not values to compare: there is no equality.
struct MergeSummary {
    struct Count {
        QString singular; // "swim moved"
        QString plural;   // "swims moved"
        qint64 count = 0;
    };

    QString title;
    QString headline;
    QList<Count> counts;

    // Adds `count` to the line whose singular phrase is `singular` (its plural
    // phrase stays as first given), else appends a new line. A count of 0
    // adds nothing, so a kind that never occurred has no line.
    void add(const QString& singular, const QString& plural, qint64 count)
    {
        if (count == 0)
            return;
        for (Count& mine : counts) {
            if (mine.singular == singular) {
                mine.count += count;
                return;
            }
        }
        counts.append(Count{singular, plural, count});
    }

    // Adds every count line of `from`, in its order; its title and headline
    // are ignored.
    void addCounts(const MergeSummary& from)
    {
        for (const Count& line : from.counts)
            add(line.singular, line.plural, line.count);
    }

    // "2 swims moved", "1 swim moved": one text per line whose count is above
    // 0, in order.
    QStringList countLines() const
    {
        QStringList lines;
        for (const Count& line : counts) {
            if (line.count <= 0)
                continue;
            lines.append(QString::number(line.count) + QLatin1Char(' ')
                         + (line.count == 1 ? line.singular : line.plural));
        }
        return lines;
    }
};

} // namespace qvl
