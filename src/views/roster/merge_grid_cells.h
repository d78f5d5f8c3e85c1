#pragma once

// The two cells the merge comparison grids are built of: the header of a
// record's column (a button holding lines the caller builds) and a choice
// cell (a button showing one value of one record, marked when chosen).

#include <QAbstractButton>
#include <QLayout>
#include <QString>

namespace qvl {

// What both cells are: a button, marked selected or not, at least
// `minWidth` × zoom wide and of fixed height, that measures itself again
// when the zoom changes.
class MergeGridButton : public QAbstractButton {
public:
    MergeGridButton(bool selected, double minWidth, QWidget* parent);

protected:
    bool event(QEvent* event) override;

    bool m_selected;
    double m_minWidth;
};

// A column header: the caller's lines stacked 2 points apart at the leading
// edge, in a box at least `minWidth` × zoom wide. The whole box is the
// button.
class MergeColumnHeader : public MergeGridButton {
    Q_OBJECT
public:
    MergeColumnHeader(bool selected, double minWidth, QWidget* parent = nullptr);
    bool isSelectedColumn() const { return m_selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A choice cell: a check mark (chosen) or an empty circle, then the value on
// one line, or "—" for an empty value; tinted with the accent when chosen.
class MergeChoiceCell : public MergeGridButton {
    Q_OBJECT
public:
    MergeChoiceCell(bool selected, const QString& text, double minWidth, QWidget* parent = nullptr);
    bool isSelectedValue() const { return m_selected; }
    // What the cell shows: the value, or "—".
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double zoom() const;
};

MergeChoiceCell* mergeChoiceCell(bool selected, const QString& text, double minWidth, QWidget* parent = nullptr);

} // namespace qvl
