#pragma once

#include <QList>
#include <QString>

namespace qvl {

// What a roster merge did, as the merge panes show it.
struct MergeSummary {
    struct Row {
        QString label;
        QString detail;
        qint64 count = 0;
        bool operator==(const Row&) const = default;
    };

    QString title;
    QString headline;
    QList<Row> counts;

    bool operator==(const MergeSummary&) const = default;

    // Adds every row with a non-zero count of `other`: to the row with the
    // same label when there is one, else as a new row at the end.
    void addCounts(const MergeSummary& other)
    {
        for (const Row& row : other.counts) {
            if (row.count == 0)
                continue;
            bool found = false;
            for (Row& mine : counts) {
                if (mine.label == row.label) {
                    mine.count += row.count;
                    found = true;
                    break;
                }
            }
            if (!found)
                counts.append(row);
        }
    }
};

} // namespace qvl
