#pragma once
// The frame the coach's tool pages are built in: a scrolling column of
// cards, rows of segment buttons, pickers with their labels, the side pane
// that lists what a tool made (a bold title with its buttons, a divider,
// then the list), and the bar of choices over a computed result. Each page
// keeps its own fields and what they do; the frame only lays them out the
// same way everywhere. Main thread only.

#include <QString>

#include <utility>
#include <vector>

class QButtonGroup;
class QComboBox;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace qvl {

// A frameless scroll area whose content is padded by 16 points with 14
// between the cards. The page hands `content` to `scroll` (setWidget) once
// its cards are in.
struct ToolColumn {
    QScrollArea* scroll;
    QWidget* content;
    QVBoxLayout* column;
};
// The column as a widget of `parent`, for the page to place.
ToolColumn makeToolColumn(QWidget* parent, double zoom);
// The column filling `page`, which gets a layout without margins.
ToolColumn fillWithToolColumn(QWidget* page, double zoom);

// A row of checkable buttons that touch each other, one per choice (its
// title and its id in `group`, which the row owns).
QWidget* segmentButtons(const std::vector<std::pair<QString, int>>& choices, QButtonGroup*& group, QWidget* parent);

// A picker `width` wide with its label (localized `title`) before it in
// `row`, or above it in a column of its own added to `row`.
QComboBox* pickerLabelledBeside(const QString& title, int width, QHBoxLayout* row, QWidget* parent);
QComboBox* pickerLabelledAbove(const QString& title, int width, QHBoxLayout* row, QWidget* parent);

// The side pane that lists what the tool made: a padded header holding the
// bold title (localized) and then the buttons the page adds to `header`, a
// divider, then what the page adds to `column`.
struct ToolSidePane {
    QWidget* pane;
    QHBoxLayout* header;
    QVBoxLayout* column;
};
ToolSidePane makeToolSidePane(const QString& title, int minimumWidth, double zoom, QWidget* parent);

// The choices over a computed result, in one or more lines with a padding
// of 8 points, then a divider and the result's area filling the rest of the
// page.
class ToolChoiceBar {
public:
    // Gives `page` a layout without margins and starts the bar's first
    // line, its controls `spacing` apart (the style's spacing when -1).
    // `lineSpacing` is the room between lines.
    ToolChoiceBar(QWidget* page, double zoom, int spacing, int lineSpacing = 0);

    QWidget* bar() const { return m_bar; }
    QHBoxLayout* line() const { return m_line; }
    // Starts the next line, its controls the style's spacing apart.
    void newLine();
    // `control` after its label in the line (no label when `text` is empty).
    void addLabelled(const QString& text, QWidget* control);
    // Ends the bar with a stretch and the divider; returns the result's
    // area, whose layout has no margins.
    QWidget* finish(QVBoxLayout*& resultLayout);

private:
    QWidget* m_page;
    QVBoxLayout* m_pageLayout;
    QWidget* m_bar;
    QVBoxLayout* m_lines;
    QHBoxLayout* m_line;
};

} // namespace qvl
