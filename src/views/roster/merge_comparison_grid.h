#pragma once

// The comparison grid the athlete and team merge sheets share: a header per
// record to pick the kept one, a row of choice cells per field, dividers and
// secondary row titles. Each sheet adds its own rows of counts below.

#include "merge/merge_records.h"
#include "model/localization.h"
#include "views/roster/merge_grid_cells.h"

#include <QColor>
#include <QGridLayout>
#include <QList>
#include <QString>

#include <functional>
#include <map>

class QLabel;
class QScrollArea;
class QWidget;

namespace qvl {

class MergeComparisonGrid {
public:
    // `owner` is the pane: its palette gives the colours and its zoom sizes
    // the header symbols.
    MergeComparisonGrid(int columns, QWidget* owner, QWidget* parent);

    QWidget* widget() const { return m_grid; }
    QGridLayout* layout() const { return m_layout; }
    int row() const { return m_row; }
    int columns() const { return m_columns; }
    QColor secondary() const { return m_secondary; }

    // The header of `column` (from 0): the keep mark and `keepCaption` (or
    // "Merge into kept") above `name`.
    MergeColumnHeader* addHeader(int column, bool kept, const QString& keepCaption, const QString& name,
                                 double minWidth);
    // A divider across the title column and every record column; moves on a row.
    void addDivider();
    // The title of the current row, in the secondary colour.
    void addRowTitle(const QString& text);
    void nextRow() { ++m_row; }

    // The header row then a divider; `keep` is called with the clicked column.
    template <typename Record, typename Model, typename Name, typename Keep>
    QList<MergeColumnHeader*> addHeaderRow(const QList<Record>& records, const Model& model, const QString& keepCaption,
                                           const Name& name, double minWidth, QObject* context, const Keep& keep)
    {
        QList<MergeColumnHeader*> headers;
        for (int i = 0; i < m_columns; ++i) {
            const Record record = records.at(i);
            MergeColumnHeader* header = addHeader(i, model.isKept(record), keepCaption, name(record), minWidth);
            QObject::connect(header, &QAbstractButton::clicked, context, [keep, record] { keep(record); });
            headers.append(header);
        }
        nextRow();
        addDivider();
        return headers;
    }

    // One row of choice cells per field, then a divider; `choose` is called
    // with the clicked cell's field and record.
    template <typename Field, typename Fields, typename Record, typename Model, typename Choose>
    void addChoiceRows(const Fields& fields, const QList<Record>& records, const Model& model, double minWidth,
                       std::map<Field, QList<MergeChoiceCell*>>& cells, QObject* context, const Choose& choose)
    {
        for (Field field : fields) {
            addRowTitle(localized(mergeFieldTitle(field)));
            QList<MergeChoiceCell*>& row = cells[field];
            for (int i = 0; i < m_columns; ++i) {
                const Record record = records.at(i);
                MergeChoiceCell* cell = mergeChoiceCell(model.isChosen(field, record), model.cellText(record, field),
                                                        minWidth, m_grid);
                QObject::connect(cell, &QAbstractButton::clicked, context,
                                 [choose, field, record] { choose(field, record); });
                m_layout->addWidget(cell, m_row, i + 1);
                row.append(cell);
            }
            nextRow();
        }
        addDivider();
    }

    // A label showing a count in the body font with even digits.
    QLabel* addNumber(int column, qint64 value);

private:
    QWidget* m_owner;
    QWidget* m_grid;
    QGridLayout* m_layout;
    int m_columns;
    int m_row = 0;
    QColor m_secondary;
    QColor m_accentMark;
    QColor m_accentText;
};

namespace mergekit {

// The rounded surface panel holding the scrollable comparison; `content`
// makes the grid inside the given scroll area.
QWidget* comparisonPanel(QWidget* page, const std::function<QWidget*(QScrollArea*)>& content);

} // namespace mergekit

} // namespace qvl
