#pragma once

#include "ui/zoomed_font.h"

#include <QAbstractButton>

class QBoxLayout;
class QLabel;

namespace qvl {

// A plain button over a whole row: its label is whatever is put into
// `contentLayout()` (the children let the mouse through to the button).
// Nothing is drawn around it; pressing tints the row and keyboard focus
// rings it. Wrapping texts inside keep their height for the width.
class RowButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit RowButton(QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);

    QBoxLayout* contentLayout() const { return m_layout; }
    // Adds a widget to the label and lets the mouse through it.
    void addContent(QWidget* widget, int stretch = 0, Qt::Alignment alignment = {});

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QBoxLayout* m_layout;
};

// A button in the link style: the symbol before the text, both in the
// brand's accent colour, text in `font` (zoomed) and wrapped when the row is
// narrower than the text. The accessible name is the text.
class LinkButton : public RowButton {
    Q_OBJECT
public:
    LinkButton(const QString& text, const QString& symbol, QWidget* parent = nullptr);
    LinkButton(const QString& text, const QString& symbol, const ZFont& font, QWidget* parent = nullptr);

    QString linkText() const;
    QLabel* textLabel() const { return m_text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateLook();

    QString m_symbol;
    QLabel* m_icon = nullptr;
    QLabel* m_text;
};

// A label in a zoomed page font.
QLabel* pageLabel(const QString& text, const ZFont& font, QWidget* parent);

// A ZFont of a text style at `size` points with an optional weight.
ZFont pageFont(TextStyle style, double size, std::optional<QFont::Weight> weight = std::nullopt);

} // namespace qvl
