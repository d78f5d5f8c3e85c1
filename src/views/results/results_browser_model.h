#pragma once
// The rows of the Results page's "Browse" mode: every swim of one meet in one
// flat list, searched by name or event text, in event-number order with the
// swims of one event by place (the rounds interleave), and the browser's
// selection and search. The rows are built anew from the store's index on
// every call. Main thread only.

#include "model/swim_result.h"
#include "ui/data_table.h"

#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <vector>

namespace qvl {

class DatabaseIndex;
class StoreFace;

struct ResultsBrowserRow {
    QUuid id;
    qint64 num = 0;
    QString event;  // "#12 100 Free"
    QString name;   // the athlete, or "ABC 'A'"
    QString team;
    QString round;  // "F", "P", ...
    QString time;   // "1:05.43L", "DQ", "NT", "12.50 pts"
    QString place;
    QString points;
    QString hl;     // "2/0"
    QString flags;  // "", "X", "L", "N", "XL", "XN"

    bool operator==(const ResultsBrowserRow&) const = default;

    // Event number, then for one event the place (unplaced counts as 999),
    // else the event text.
    static bool browseOrder(const ResultsBrowserRow& a, const ResultsBrowserRow& b);
};

// The row of one swim; `comma` writes times with a decimal comma.
ResultsBrowserRow resultsBrowserRow(const SwimResult& swim, const DatabaseIndex& index, bool comma);

// The table's columns, in their default order.
using ResultsBrowserColumn = DataTableColumn;
const std::vector<ResultsBrowserColumn>& resultsBrowserColumns();
// The text of one column of a row.
QString resultsBrowserCell(const ResultsBrowserRow& row, int column);

class ResultsBrowserModel {
public:
    explicit ResultsBrowserModel(StoreFace& store, const QUuid& meetID = {});

    const QUuid& meetID() const { return m_meetID; }
    // Another meet starts with no search and no selection, so no batch
    // action reaches a swim of the meet shown before.
    void setMeetID(const QUuid& meetID);

    const QString& search() const { return m_search; }
    void setSearch(const QString& search) { m_search = search; }
    QSet<QUuid>& selection() { return m_selection; }
    const QSet<QUuid>& selection() const { return m_selection; }

    // The rows shown: searched (name or event, lower-cased substring), then
    // in browse order (stable).
    std::vector<ResultsBrowserRow> rows() const;
    // "12 swims" (also "1 swims").
    static QString countText(qsizetype rows);
    // "3 selected"; empty for none.
    QString selectedText() const;

    void setDecimalComma(std::function<bool()> comma) { m_comma = std::move(comma); }

private:
    StoreFace& m_store;
    QUuid m_meetID;
    QString m_search;
    QSet<QUuid> m_selection;
    std::function<bool()> m_comma;
};

} // namespace qvl
