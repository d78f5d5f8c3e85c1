#pragma once

// Short texts laid out as tags in rows of at most six, in order: items 1-6
// form the first row, 7-12 the second, and so on. Rows are stacked from the
// leading edge 4 points apart; in a row the tags sit 6 points apart. Each tag
// is the text (plain, callout size) on a faint capsule. An empty list shows
// nothing. Main thread only.

#include <QStringList>
#include <QWidget>

namespace qvl {

class FlowText : public QWidget {
    Q_OBJECT
public:
    explicit FlowText(const QStringList& items, double zoom = 1.0, QWidget* parent = nullptr);

    const QStringList& items() const { return m_items; }
    // The items of each row, in order.
    static QList<QStringList> rows(const QStringList& items);
    static constexpr qsizetype itemsPerRow = 6;

private:
    QStringList m_items;
};

} // namespace qvl
