/*
 * Creates Qt widgets and layouts as children of the caller's page and returns bare pointers, so
 * the Qt parent owns them and the returned structs own nothing. The column and pane functions hand
 * back shells for the caller to fill. The choice bar depends on call order: the constructor opens
 * a line, controls join the current line, newLine() closes it and opens another, and finish()
 * closes the last one and places bar, divider and result area. Zoomed sizes are computed once
 * while building, so a later zoom change does not reach them.
 */
#include "ui/tool_page_frame.h"

#include "model/localization.h"
#include "ui/kit_style.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qvl {

namespace tool_page_frame {
namespace {

// A picker `width` wide and its label, which names it for the keyboard.
std::pair<QLabel*, QComboBox*> labelledPicker(const QString& title, int width, QWidget* parent)
{
    auto* label = new QLabel(localized(title), parent);
    // Without this, QLabel would guess the format, and a title that looks like markup would not
    // appear as written.
    label->setTextFormat(Qt::PlainText);
    auto* picker = new QComboBox(parent);
    picker->setFixedWidth(width);
    label->setBuddy(picker);
    return {label, picker};
}

} // namespace
} // namespace tool_page_frame

ToolColumn makeToolColumn(QWidget* parent, double zoom)
{
    ToolColumn made;
    made.scroll = new QScrollArea(parent);
    made.scroll->setWidgetResizable(true);
    made.scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area owns this widget from here on but does not scroll it until setWidget is
    // called.
    made.content = new QWidget(made.scroll);
    made.column = new QVBoxLayout(made.content);
    const int pad = kit::zoomedPixels(16, zoom);
    made.column->setContentsMargins(pad, pad, pad, pad);
    made.column->setSpacing(kit::zoomedPixels(14, zoom));
    return made;
}

ToolColumn fillWithToolColumn(QWidget* page, double zoom)
{
    // Installs itself on `page`, which must not have a layout yet: Qt keeps the first one and only
    // warns.
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    ToolColumn made = makeToolColumn(page, zoom);
    outer->addWidget(made.scroll);
    return made;
}

QWidget* segmentButtons(const std::vector<std::pair<QString, int>>& choices, QButtonGroup*& group, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A button group is exclusive by default, so checking one button unchecks the others; none is
    // checked to begin with. The pointer written to `group` is valid only as long as the row.
    group = new QButtonGroup(row);
    for (const auto& [title, id] : choices) {
        auto* button = new QPushButton(title, row);
        button->setCheckable(true);
        // An id of -1 makes QButtonGroup pick a negative id of its own, so a choice that is to be
        // read back by id needs another value.
        group->addButton(button, id);
        layout->addWidget(button);
    }
    return row;
}

QComboBox* pickerLabelledBeside(const QString& title, int width, QHBoxLayout* row, QWidget* parent)
{
    const auto [label, picker] = tool_page_frame::labelledPicker(title, width, parent);
    row->addWidget(label);
    row->addWidget(picker);
    return picker;
}

QComboBox* pickerLabelledAbove(const QString& title, int width, QHBoxLayout* row, QWidget* parent)
{
    const auto [label, picker] = tool_page_frame::labelledPicker(title, width, parent);
    // Made without a parent; addLayout below gives it to `row`.
    auto* column = new QVBoxLayout;
    column->addWidget(label);
    column->addWidget(picker);
    row->addLayout(column);
    return picker;
}

ToolSidePane makeToolSidePane(const QString& title, int minimumWidth, double zoom, QWidget* parent)
{
    ToolSidePane made;
    made.pane = new QWidget(parent);
    made.pane->setMinimumWidth(minimumWidth);
    made.column = new QVBoxLayout(made.pane);
    made.column->setContentsMargins(0, 0, 0, 0);
    made.column->setSpacing(0);
    made.header = new QHBoxLayout;
    const int pad = kit::zoomedPixels(8, zoom);
    made.header->setContentsMargins(pad, pad, pad, pad);
    auto* heading = new QLabel(localized(title), made.pane);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(kit::font(kit::headlineSize, zoom, QFont::Bold));
    made.header->addWidget(heading);
    // Everything added to the header later comes after this stretch, so the buttons sit at the far
    // end from the title.
    made.header->addStretch(1);
    made.column->addLayout(made.header);
    made.column->addWidget(kit::divider(Qt::Horizontal, made.pane));
    return made;
}

ToolChoiceBar::ToolChoiceBar(QWidget* page, double zoom, int spacing, int lineSpacing) : m_page(page)
{
    m_pageLayout = new QVBoxLayout(page);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pageLayout->setSpacing(0);
    m_bar = new QWidget(page);
    m_lines = new QVBoxLayout(m_bar);
    const int margin = kit::zoomedPixels(8, zoom);
    m_lines->setContentsMargins(margin, margin, margin, margin);
    m_lines->setSpacing(lineSpacing);
    m_line = new QHBoxLayout;
    // A negative value leaves the layout on the style's spacing, while 0 makes the controls touch.
    if (spacing >= 0)
        m_line->setSpacing(spacing);
    m_lines->addLayout(m_line);
}

void ToolChoiceBar::newLine()
{
    // The stretch keeps the finished line's controls together at its start. A pointer taken from
    // line() earlier still means this finished line, not the new one.
    m_line->addStretch(1);
    m_line = new QHBoxLayout;
    m_lines->addLayout(m_line);
}

void ToolChoiceBar::addLabelled(const QString& text, QWidget* control)
{
    if (!text.isEmpty()) {
        auto* label = new QLabel(text, m_bar);
        label->setBuddy(control);
        m_line->addWidget(label);
    }
    // The layout belongs to the bar, so adding the control also makes the bar its parent.
    m_line->addWidget(control);
}

QWidget* ToolChoiceBar::finish(QVBoxLayout*& resultLayout)
{
    // Call this once, after the last control: each call would add another divider and result area
    // to the page.
    m_line->addStretch(1);
    m_pageLayout->addWidget(m_bar);
    auto* divider = new QFrame(m_page);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    m_pageLayout->addWidget(divider);
    auto* result = new QWidget(m_page);
    resultLayout = new QVBoxLayout(result);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    // The bar and the divider have stretch 0, so the result's area takes the spare height.
    m_pageLayout->addWidget(result, 1);
    return result;
}

} // namespace qvl
