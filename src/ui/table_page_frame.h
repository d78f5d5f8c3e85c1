#pragma once

// The frame of a page built as one body: the setup tables (codes, age-group
// systems) and the pages of one column of cards. The body is made again, as
// a whole, when the zoom or the colours change; a refresh shows the page's
// state in it without writing back, and a refresh started while one runs (a
// widget reacting to being filled) does nothing. Side lists of kinds draw
// their rows through `SideListDelegate`. Main thread only.

#include "ui/coalesced_call.h"

#include <QStyledItemDelegate>
#include <QWidget>

class QListWidget;

namespace qvl {

class TablePageFrame : public QWidget {
    Q_OBJECT
public:
    // Builds the page again now (done after a change of zoom or colours).
    void rebuild();
    // Shows the page's state again; nothing before the first build.
    void refresh();

protected:
    TablePageFrame(const QString& objectName, QWidget* parent);

    double zoom() const { return m_zoom; }
    int px(double points) const;
    // True while the page shows its state: a control's change signal is the
    // page's own then, not the user's.
    bool refreshing() const { return m_refreshing; }

    // The page's body, made in the frame, at the current zoom.
    virtual QWidget* buildBody() = 0;
    // Shows the page's state in the body; called by `refresh`.
    virtual void refreshPage() = 0;

    // A list of kinds at the page's leading edge: `width` points wide, no
    // frame, rows drawn by `delegate` (which the list takes).
    QListWidget* sideList(const QString& objectName, double width, QStyledItemDelegate* delegate,
                          QWidget* parent) const;

    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* m_body = nullptr;
    double m_zoom = 1.0;
    bool m_refreshing = false;
    CoalescedCall m_rebuildLater{this, [this] { rebuild(); }};
};

// A row of a side list as it is painted: where, which item, and whether it
// is selected, at the page's zoom.
struct SideListCell {
    const QStyleOptionViewItem& option;
    const QModelIndex& index;
    bool selected;
    double zoom;

    int px(double points) const;
    // The pens of the row's main text and of its secondary text.
    QColor textColor() const;
    QColor secondaryColor() const;
};

// The rows of a side list, drawn by hand at a zoom: the item's face (its
// background, selection and focus), then the page's texts over it, painted
// by `paintTexts` in a saved painter; each row `width` points wide and
// `rowHeight(zoom)` pixels high.
class SideListDelegate final : public QStyledItemDelegate {
public:
    using PaintTexts = void (*)(QPainter* painter, const SideListCell& cell);
    using RowHeight = int (*)(double zoom);

    SideListDelegate(double zoom, double width, RowHeight rowHeight, PaintTexts paintTexts, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), m_zoom(zoom), m_width(width), m_rowHeight(rowHeight), m_paintTexts(paintTexts)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    double m_zoom;
    double m_width;
    RowHeight m_rowHeight;
    PaintTexts m_paintTexts;
};

} // namespace qvl
