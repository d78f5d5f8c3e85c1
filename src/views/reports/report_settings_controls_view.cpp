/*
 * Supplies the small controls the report settings are built from: a segmented picker, a combo box
 * that can be refilled, captions, the "not at the defaults" mark with its row label, and a layout
 * of even columns. The two pickers report only what the user chooses; setting them from code stays
 * silent, so a view can refresh them from its model without starting a loop. The flow layout does
 * its measuring and its placing in one routine, so the height it reports matches what it then lays
 * out.
 */
#include "views/reports/report_settings_controls_view.h"

#include "model/localization.h"
#include "ui/brand_palette.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace qvl {

// ----- segmented picker ------------------------------------------------------

ReportSegmentedPicker::ReportSegmentedPicker(const QStringList& labels, QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    // The chosen segment must stand out in both appearances; the style's own
    // checked look is too faint in the dark one.
    setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid palette(mid); background: palette(button); color: palette(button-text);"
        " padding: 2px 8px; }"
        "QToolButton:checked { background: palette(highlight); color: palette(highlighted-text); }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < labels.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        row->addWidget(button);
        // The position serves as the button's id, so the ids sent by chosen and returned by
        // currentIndex() are indexes into the labels.
        m_group->addButton(button, i);
        m_buttons.push_back(button);
    }
    row->addStretch(1);
    setLabels(labels);
    // idClicked comes from clicks only, not from setChecked(), so a selection made in code doesn't
    // emit chosen.
    connect(m_group, &QButtonGroup::idClicked, this, &ReportSegmentedPicker::chosen);
}

// Renames the existing segments and doesn't add or remove any: surplus labels are ignored, and
// segments without a new label keep their text.
void ReportSegmentedPicker::setLabels(const QStringList& labels)
{
    for (int i = 0; i < labels.size() && size_t(i) < m_buttons.size(); ++i) {
        QString text = labels[i];
        m_buttons[size_t(i)]->setText(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
}

// Takes an index from 0 to count() - 1; any other value, such as -1, leaves no segment chosen.
void ReportSegmentedPicker::setCurrentIndex(int index)
{
    // Silences the group only; the buttons still emit their own toggled signals.
    const QSignalBlocker block(m_group);
    if (index < 0 || size_t(index) >= m_buttons.size()) {
        // An exclusive group keeps one button down; lift it for "none".
        m_group->setExclusive(false);
        for (QToolButton* button : m_buttons)
            button->setChecked(false);
        // Must be switched back on before returning, or several segments could be down at once
        // afterwards.
        m_group->setExclusive(true);
        return;
    }
    m_buttons[size_t(index)]->setChecked(true);
}

int ReportSegmentedPicker::currentIndex() const
{
    // Gives -1 when no segment is down, which setCurrentIndex() accepts as "none".
    return m_group->checkedId();
}

QToolButton* ReportSegmentedPicker::segment(int index) const
{
    // at() throws std::out_of_range for a bad index. A negative one becomes a huge unsigned number
    // and throws too.
    return m_buttons.at(size_t(index));
}

int ReportSegmentedPicker::count() const
{
    return int(m_buttons.size());
}

// ----- picker combo -------------------------------------------------------------

ReportPickerCombo::ReportPickerCombo(QWidget* parent) : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated is sent only when the user picks an entry, also when it is the one already shown,
    // so m_choose is not called by rebuild().
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_choose)
            m_choose(index);
    });
}

void ReportPickerCombo::rebuild(const QStringList& labels, int currentRow)
{
    // Clearing, refilling and selecting would each announce a changed index; the block covers all
    // three until the method returns.
    const QSignalBlocker block(this);
    QStringList shown;
    for (int i = 0; i < count(); ++i)
        shown << itemText(i);
    // The entries are replaced only if the texts or their order differ, so a refresh with the same
    // labels just moves the selection.
    if (shown != labels) {
        clear();
        addItems(labels);
    }
    // Needed in both cases, since refilling loses the earlier selection. A row of -1 leaves the
    // combo without one.
    setCurrentIndex(currentRow);
}

// ----- caption, mark, row label -------------------------------------------------------

QLabel* reportCaptionLabel(const QString& text, double zoom, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Keeps Qt from guessing the format, so a text that looks like markup is shown as written.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(10 * zoom);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

ReportDefaultsMark::ReportDefaultsMark(double zoom, QWidget* parent) : QWidget(parent)
{
    // At least one pixel: at zoom 0.05 the product is 0.35, which would round to nothing.
    const int side = std::max(1, int(std::lround(7 * zoom)));
    setFixedSize(side, side);
    setToolTip(localized(QStringLiteral("Not at the defaults")));
}

void ReportDefaultsMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brandAccent().resolved(this));
    painter.drawEllipse(rect());
}

ReportOptionRowLabel::ReportOptionRowLabel(const QString& title, double zoom, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(std::lround(8 * zoom)));
    // The title comes in as an interface key and is localized here, whereas setState() takes a
    // hint that is ready to show.
    auto* titleLabel = new QLabel(localized(title), this);
    titleLabel->setTextFormat(Qt::PlainText);
    row->addWidget(titleLabel);
    m_mark = new ReportDefaultsMark(zoom, this);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    // The stretch pushes the hint to the right edge and leaves the mark next to the title.
    row->addStretch(1);
    m_hint = reportCaptionLabel(QString(), zoom, this);
    row->addWidget(m_hint);
}

void ReportOptionRowLabel::setState(bool notAtDefaults, const QString& hint)
{
    m_mark->setVisible(notAtDefaults);
    m_hint->setText(hint);
}

// ----- flow layout -------------------------------------------------------------------

ReportFlowLayout::ReportFlowLayout(int minimumColumnWidth, int rowSpacing, QWidget* parent)
    : QLayout(parent), m_minimumColumnWidth(std::max(1, minimumColumnWidth)), m_rowSpacing(rowSpacing)
{
    // doLayout() works on the whole rectangle and doesn't subtract margins, so they have to stay
    // at zero.
    setContentsMargins(0, 0, 0, 0);
}

ReportFlowLayout::~ReportFlowLayout()
{
    // The layout owns its items and must delete them. takeAt(0) returns null once the list is
    // empty, which ends the loop. Deleting an item doesn't delete the widget it holds; that
    // belongs to its parent.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ReportFlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int ReportFlowLayout::count() const
{
    return int(m_items.size());
}

// Qt walks a layout by raising the index until it gets null, so an index past the end is a normal
// call here.
QLayoutItem* ReportFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

// Takes the item out of the list and hands its ownership to the caller.
QLayoutItem* ReportFlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int ReportFlowLayout::heightForWidth(int width) const
{
    // A dry run of the layout: with `place` false no item is moved, and only the height is used.
    return doLayout(QRect(0, 0, width, 0), false);
}

QSize ReportFlowLayout::minimumSize() const
{
    int width = 0;
    for (const QLayoutItem* item : m_items)
        width = std::max(width, item->minimumSize().width());
    // Wide enough for the widest single item, that is, for one column. The height is left at 0
    // because it depends on the width; heightForWidth() gives it.
    return QSize(width, 0);
}

QSize ReportFlowLayout::sizeHint() const
{
    // One line of columns as wide as their widest item.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        // An item counts with at least the minimum column width: with a minimum of 150, items 120
        // and 170 wide add up to 320.
        width += std::max(m_minimumColumnWidth, item->sizeHint().width());
        height = std::max(height, item->sizeHint().height());
    }
    return QSize(width, height);
}

void ReportFlowLayout::setGeometry(const QRect& rect)
{
    // The base class records the rectangle for geometry(); the items are placed by the call after
    // it.
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

// Places the items row by row, or only measures them, and returns the height used. Example:
// minimum width 150, widest item 170, width 600, five items 20 high, row spacing 4. Then 600 / 170
// gives 3 columns of 200 each, the items fill two rows, and the height is 20 + 4 + 20 = 44.
int ReportFlowLayout::doLayout(const QRect& rect, bool place) const
{
    if (m_items.isEmpty())
        return 0;
    int widest = m_minimumColumnWidth;
    for (const QLayoutItem* item : m_items)
        widest = std::max(widest, item->sizeHint().width());
    // Adaptive columns: as many as fit at the minimum width, sharing the
    // width evenly, but never narrower than the widest item.
    const int columns = std::max(1, rect.width() / widest);
    const int columnWidth = columns > 0 ? std::max(widest, rect.width() / columns) : widest;
    int y = rect.y();
    int lineHeight = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        const int column = i % columns;
        // A new row starts at each multiple of the column count except the first item. The
        // finished row's height is added before it is reset, so each row is as high as its own
        // tallest item.
        if (column == 0 && i > 0) {
            y += lineHeight + m_rowSpacing;
            lineHeight = 0;
        }
        QLayoutItem* item = m_items.at(i);
        const QSize hint = item->sizeHint();
        // An item gets its preferred width, not the whole column, so the rest of the column stays
        // empty.
        if (place)
            item->setGeometry(QRect(QPoint(rect.x() + column * columnWidth, y), QSize(std::min(hint.width(), columnWidth), hint.height())));
        lineHeight = std::max(lineHeight, hint.height());
    }
    // The last row's height is added here, without spacing after it. Subtracting the top makes the
    // result a height, whatever position the rectangle has.
    return y + lineHeight - rect.y();
}

} // namespace qvl
