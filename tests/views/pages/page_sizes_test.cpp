// The Results, Top Times, Athletes and Teams pages inside the main window at
// its smallest size (1080 × 700) and at content zoom 1.5 on a full-HD
// screen, in the light and the dark scheme, with a real meet imported: every
// control of the result editor, the athlete inspector, the Top Times choices
// and the team editor is on screen or can be scrolled to, no page is wider
// than the window's page column, and the inspector and the editors never
// scroll sideways. Pictures are written under $QVL_SHOTS_DIR/pages/
// when that is set.

#include "app/main_window.h"
#include "app/navigation_state.h"
#include "app/pinch_zoom_controller.h"
#include "app/scale_controls.h"
#include "app/sidebar_column.h"
#include "ui/sidebar_item.h"
#include "common/gui_test_support.h"
#include "common/manual_scheduler.h"
#include "common/test_support.h"
#include "formats/hytek/hy3_file.h"
#include "io/hy3_import.h"
#include "model/event_key.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "store/document/text_decoding.h"
#include "ui/appearance.h"
#include "ui/fitting_combo_box.h"
#include "ui/folding_bar_row.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/symbol_icon.h"
#include "ui/ui_scale.h"
#include "ui/zoom_environment.h"
#include "ui/zoom_hud_model.h"
#include "ui/zoom_live_model.h"
#include "views/attendance/attendance_calendar_pane.h"
#include "views/attendance/attendance_day_editor.h"
#include "views/attendance/attendance_hub_view.h"
#include "views/attendance/attendance_statistics_pane.h"
#include "views/database/export_view.h"
#include "views/database/import_view.h"
#include "views/entries/entries_by_event.h"
#include "views/entries/entries_view.h"
#include "views/entries/individual_entry_pane.h"
#include "ui/key_by_event_frame.h"
#include "views/meets/event_templates_edits.h"
#include "views/meets/meet_editor.h"
#include "views/meets/meets_view.h"
#include "views/performance/top_times_view.h"
#include "views/results/event_results_pane.h"
#include "views/results/results_key_by_event.h"
#include "ui/athlete_picker.h"
#include "views/results/results_view.h"
#include "views/roster/athletes_row.h"
#include "views/roster/athletes_table.h"
#include "views/roster/athletes_view.h"
#include "views/roster/teams_coaches_table.h"
#include "views/roster/teams_view.h"
#include "views/tools/stopwatch/stopwatch_view.h"
#include "views/training/pool/facility_group_setup_view.h"
#include "views/training/practice/practice_generate_sheet.h"
#include "views/training/season/season_plan_weeks_view.h"
#include "views/training/season/season_planner_view.h"
#include "views/view_pages.h"
#include "views/common/elided_label.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace qvl {
namespace page_sizes_test {
namespace {

QString nameOf(const QWidget* w)
{
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        text += QLatin1Char('#') + w->objectName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w); button && !button->text().isEmpty())
        text += QStringLiteral(" \"") + button->text() + QLatin1Char('"');
    return text;
}

// Why `w` cannot be brought whole on screen, or "" when it can. On the way up
// to its window each widget must lie inside the one it sits in; inside a
// scroll area it is enough that the area scrolls the way its content
// overflows. With `scrolling` false nothing may need scrolling.
QString whyUnreachable(const QWidget* w, bool scrolling = true)
{
    QRect r(QPoint(0, 0), w->size());
    const QWidget* child = w;
    while (!child->isWindow()) {
        const QWidget* parent = child->parentWidget();
        r.translate(child->pos());
        const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
        if (scrolling && area && area->viewport() == parent) {
            // `child` is the area's content; where it sits is how far it is
            // scrolled.
            const QRect inContent = r.translated(-child->pos());
            const QSize view = parent->size();
            const auto reach = [](const QScrollBar* bar, Qt::ScrollBarPolicy policy) {
                return policy == Qt::ScrollBarAlwaysOff ? 0 : bar->maximum();
            };
            const int across = reach(area->horizontalScrollBar(), area->horizontalScrollBarPolicy());
            const int down = reach(area->verticalScrollBar(), area->verticalScrollBarPolicy());
            if (inContent.left() < 0 || inContent.right() >= view.width() + across)
                return nameOf(w) + QStringLiteral(" lies beyond the side of ") + nameOf(area);
            if (inContent.top() < 0 || inContent.bottom() >= view.height() + down)
                return nameOf(w) + QStringLiteral(" lies below the end of ") + nameOf(area);
            // Scrolled to, it takes the viewport's top left corner.
            r = QRect(QPoint(0, 0), r.size().boundedTo(view));
        } else if (!QRect(QPoint(0, 0), parent->size()).contains(r)) {
            return nameOf(w) + QStringLiteral(" is cut off by ") + nameOf(parent);
        }
        child = parent;
    }
    return {};
}

// The controls a person works with under `root`, as shown.
QList<QWidget*> controlsIn(QWidget* root)
{
    QList<QWidget*> controls;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root->window()) || w->width() <= 0)
            continue;
        // A scroll area's own bars are how things are reached, not things to
        // reach; their buttons are parts of other controls.
        if (qobject_cast<QScrollBar*>(w) || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)
            || qobject_cast<QAbstractSpinBox*>(w))
            controls << w;
    }
    return controls;
}

QStringList unreachableIn(QWidget* root, bool scrolling = true)
{
    QStringList problems;
    for (QWidget* w : controlsIn(root)) {
        // A line edit inside a spin box or combo box is part of it.
        if (qobject_cast<QLineEdit*>(w) && (qobject_cast<QAbstractSpinBox*>(w->parentWidget())
                                             || qobject_cast<QComboBox*>(w->parentWidget())))
            continue;
        const QString why = whyUnreachable(w, scrolling);
        if (!why.isEmpty())
            problems << why;
    }
    return problems;
}

// What of `w` its window shows: its rectangle in the window's coordinates,
// cut by every widget it sits in (a scroll area's viewport among them).
QRect shownPart(const QWidget* w)
{
    QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    for (const QWidget* up = w->parentWidget(); up && !r.isEmpty(); up = up->parentWidget()) {
        r &= QRect(up->mapTo(up->window(), QPoint(0, 0)), up->size());
        if (up->isWindow())
            break;
    }
    return r;
}

// Two controls drawn over each other: neither inside the other, and what
// each shows of itself shares more than a pixel's edge with the other. Lists
// and tables count, so a table laid over a button is seen as well.
QStringList overlapsIn(QWidget* root)
{
    QList<QWidget*> controls;
    for (QWidget* w : controlsIn(root)) {
        // A line edit inside a spin box or combo box is part of it.
        if (qobject_cast<QLineEdit*>(w) && (qobject_cast<QAbstractSpinBox*>(w->parentWidget())
                                             || qobject_cast<QComboBox*>(w->parentWidget())))
            continue;
        controls << w;
    }
    for (QAbstractItemView* view : root->findChildren<QAbstractItemView*>()) {
        if (view->isVisibleTo(root->window()) && view->width() > 0 && !view->objectName().startsWith(QLatin1String("qt_")))
            controls << view;
    }
    QList<std::pair<QWidget*, QRect>> shown;
    for (QWidget* w : controls) {
        if (w->window() != root->window())
            continue;
        const QRect r = shownPart(w);
        if (!r.isEmpty())
            shown.append({w, r});
    }
    QStringList problems;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            QWidget* a = shown[i].first;
            QWidget* b = shown[j].first;
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            const QRect both = shown[i].second & shown[j].second;
            if (both.width() > 1 && both.height() > 1)
                problems << nameOf(a) + QStringLiteral(" and ") + nameOf(b) + QStringLiteral(" cover each other");
        }
    }
    return problems;
}

// Scroll areas of the page that scroll sideways: a form or a column of
// cards wider than the window hides what lies past its edge. Lists and
// tables may scroll their columns.
QStringList sidewaysIn(QWidget* root)
{
    QStringList problems;
    for (QScrollArea* area : root->findChildren<QScrollArea*>()) {
        if (area->isVisibleTo(root->window()) && area->horizontalScrollBar()->maximum() > 0)
            problems << nameOf(area) + QStringLiteral(" of ") + nameOf(area->parentWidget())
                            + (area->widget() ? QStringLiteral(" holding ") + nameOf(area->widget()) : QString())
                            + QStringLiteral(" scrolls sideways by %1").arg(area->horizontalScrollBar()->maximum());
    }
    return problems;
}

// Texts a label cannot show whole: a one-line label narrower than its text,
// a wrapping label shorter than its lines.
QStringList cutTextsIn(QWidget* root)
{
    QStringList problems;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(root->window()) || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        if (label->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // Rich text lays itself out; plain text is measured as drawn.
        if (label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            continue;
        const int room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
        const bool cut = label->wordWrap()
                             ? label->height() + 1 < label->heightForWidth(label->width())
                             : label->fontMetrics().horizontalAdvance(label->text().section(u'\n', 0, 0)) > room + 1;
        if (cut)
            problems << nameOf(label) + QStringLiteral(" \"") + label->text().left(40) + QStringLiteral("\" is cut");
    }
    return problems;
}

// The layout `w` sits in, searched from its parent's.
QLayout* layoutHolding(QLayout* layout, const QWidget* w)
{
    if (!layout)
        return nullptr;
    if (layout->indexOf(w) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout* found = layoutHolding(layout->itemAt(i)->layout(), w))
            return found;
    }
    return nullptr;
}

// The free room beside `w` in its row: what its cell has beyond it, and the
// stretches of the row it sits in.
int spareInRow(const QWidget* w)
{
    QLayout* layout = w->parentWidget() ? layoutHolding(w->parentWidget()->layout(), w) : nullptr;
    if (!layout)
        return 0;
    int spare = std::max(0, layout->itemAt(layout->indexOf(w))->geometry().width() - w->width());
    const auto* box = qobject_cast<const QBoxLayout*>(layout);
    if (box && (box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft)) {
        for (int i = 0; i < layout->count(); ++i) {
            if (QSpacerItem* stretch = layout->itemAt(i)->spacerItem())
                spare += stretch->geometry().width();
        }
    }
    return spare;
}

// The free room `w` could grow into: beside it, and beside each widget it
// sits in up to `root` (a picker of a fixed most width leaves its room in
// the row around it). A scroll area ends the walk: its content is as wide
// as its viewport, whatever the rows around the area leave.
int spareBeside(const QWidget* w, const QWidget* root)
{
    int spare = 0;
    for (const QWidget* up = w; up && up != root && !up->isWindow(); up = up->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(up->parentWidget()) || (up->parentWidget()
                && qobject_cast<const QAbstractScrollArea*>(up->parentWidget()->parentWidget())))
            break;
        spare += spareInRow(up);
    }
    return spare;
}

// The width a combo box draws its current text in.
int textRoomOf(const QComboBox* combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.currentText = combo->currentText();
    option.currentIcon = combo->itemIcon(combo->currentIndex());
    option.iconSize = combo->iconSize();
    const QRect field
        = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    return field.width() - (option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4);
}

// The width a line edit draws its text in.
int textRoomOf(const QLineEdit* edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    // QLineEdit keeps two pixels free on each side of its text.
    return contents.width() - margins.left() - margins.right() - 4;
}

// Whether `w` sits inside an item view's viewport: a cell's editor, laid out
// by the view rather than by a layout.
bool isInsideItemView(const QWidget* w)
{
    for (const QWidget* up = w->parentWidget(); up; up = up->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(up))
            return true;
        if (up->isWindow())
            break;
    }
    return false;
}

bool isPartOfSpinOrCombo(const QWidget* w)
{
    return qobject_cast<const QAbstractSpinBox*>(w->parentWidget())
           || qobject_cast<const QComboBox*>(w->parentWidget());
}

// Texts the other controls cannot show whole: a combo box whose current
// text is cut (but a table's cell editor with no room beside it), a line edit whose text is cut while its row leaves room
// beside it, a tick box
// narrower than its words, a line edit that shows the end of a long text
// rather than its beginning, a day chip narrower than its lines, and a list
// whose rows run past its side.
QStringList cutControlsIn(QWidget* root)
{
    QStringList problems;
    const auto quoted = [](const QString& text) { return QStringLiteral(" \"") + text.left(40) + u'"'; };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root->window()) || w->width() <= 0 || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->isEditable()) {
            const QString text = combo->currentText();
            const int needed = combo->fontMetrics().horizontalAdvance(text);
            const int room = textRoomOf(combo);
            // A chosen name cut is cut whether or not its row had room to
            // give: a row with none must give way some other way. A table's
            // cell editors are the table's columns' business.
            if (needed <= room + 1)
                continue;
            if (spareBeside(combo, root) > 8)
                problems << nameOf(combo) + quoted(text) + QStringLiteral(" is cut with room to spare beside it");
            else if (!isInsideItemView(combo))
                problems << nameOf(combo) + quoted(text) + QStringLiteral(" is cut: %1 of %2 px").arg(room).arg(needed);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !isPartOfSpinOrCombo(edit)) {
            const bool placeholder = edit->text().isEmpty();
            const QString text = placeholder ? edit->placeholderText() : edit->displayText();
            const int room = textRoomOf(edit);
            const QFontMetrics metrics = edit->fontMetrics();
            if (metrics.horizontalAdvance(text) <= room + 1)
                continue;
            if (spareBeside(edit, root) > 8)
                problems << nameOf(edit) + quoted(text) + QStringLiteral(" is cut with room to spare beside it");
            else if (!placeholder && !edit->hasFocus()
                     && metrics.horizontalAdvance(text.left(edit->cursorPosition())) > room + 1)
                problems << nameOf(edit) + quoted(text) + QStringLiteral(" shows the end of its text");
        } else if (auto* tick = qobject_cast<QCheckBox*>(w); tick && !tick->text().isEmpty()) {
            if (tick->width() + 1 < tick->sizeHint().width())
                problems << nameOf(tick) + QStringLiteral(" is cut");
        } else if (auto* chip = qobject_cast<SeasonDayChip*>(w)) {
            const double zoom = ZoomEnvironment::zoom(chip);
            const int room = chip->width() - 2 * kit::zoomedPixels(4, zoom);
            const QFontMetrics head(kit::font(kit::captionSize, zoom, QFont::DemiBold));
            const QFontMetrics body(kit::font(kit::captionSize, zoom));
            for (const auto& [text, metrics] :
                 {std::pair{chip->chip().weekday, head}, std::pair{chip->chip().kind, body}}) {
                if (metrics.horizontalAdvance(text) > room + 1)
                    problems << QStringLiteral("the day chip") + quoted(text) + QStringLiteral(" is cut");
            }
        } else if (auto* list = qobject_cast<QListView*>(w); list && list->model() && list->model()->rowCount() > 0) {
            // A list of one column fits its rows: what lies past its side
            // (an age at the row's end) is not seen.
            if (list->viewMode() != QListView::ListMode)
                continue;
            int right = 0;
            for (int r = 0; r < std::min(list->model()->rowCount(), 500); ++r)
                right = std::max(right, list->visualRect(list->model()->index(r, list->modelColumn())).right());
            if (right >= list->viewport()->width() + 1)
                problems << nameOf(list) + QStringLiteral(" draws its rows %1 past its side")
                                               .arg(right + 1 - list->viewport()->width());
        }
    }
    return problems;
}

// Every sideways scroll bar inside the page, as a person sees it: a table, a
// list, a filter row or a form that scrolls across hides what lies past its
// side. Text editors wrap their text or scroll what was typed; grids named
// in `grids` are a table across by design (one column per event).
QStringList scrollsAcrossIn(QWidget* root, const QStringList& grids = {})
{
    QStringList problems;
    for (QAbstractScrollArea* area : root->findChildren<QAbstractScrollArea*>()) {
        if (!area->isVisibleTo(root->window()) || area->width() <= 0 || area->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (qobject_cast<QTextEdit*>(area) || qobject_cast<QPlainTextEdit*>(area) || grids.contains(area->objectName()))
            continue;
        // A combo box's popup list is not on the page.
        if (area->window() != root->window())
            continue;
        const QScrollBar* bar = area->horizontalScrollBar();
        if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && bar->maximum() > 0)
            problems << nameOf(area) + QStringLiteral(" of ") + nameOf(area->parentWidget())
                            + QStringLiteral(" scrolls sideways by %1").arg(bar->maximum());
    }
    return problems;
}

// The room a one-line text has in an item view's cell, the style's margins
// and the decoration taken off.
int cellTextRoom(const QAbstractItemView* view, const QModelIndex& index, const QRect& cell)
{
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    int room = cell.width() - 2 * margin;
    if (!index.data(Qt::DecorationRole).isNull())
        room -= view->iconSize().isValid() ? view->iconSize().width() + 4
                                           : view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view) + 4;
    if (index.flags() & Qt::ItemIsUserCheckable)
        room -= view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view) + 4;
    return room;
}

// Texts shortened with "…" while their row has room for them: an eliding
// label with free room beside it, a table's cell whose text is cut while
// the table has room past its last column, a button narrower than its
// words.
QStringList elidedWithRoomIn(QWidget* root)
{
    QStringList problems;
    const auto quoted = [](const QString& text) { return QStringLiteral(" \"") + text.left(40) + u'"'; };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root->window()) || w->width() <= 0 || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (auto* elided = qobject_cast<ElidedLabel*>(w)) {
            if (elided->text() != elided->fullText() && spareBeside(elided, root) > 8)
                problems << nameOf(elided) + quoted(elided->fullText())
                                + QStringLiteral(" is shortened with %1 px free beside it").arg(spareBeside(elided, root));
        } else if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().isEmpty()
                   && !qobject_cast<QCheckBox*>(button) && !isInsideItemView(button)) {
            if (button->width() + 1 < button->sizeHint().width())
                problems << nameOf(button) + QStringLiteral(" is cut: %1 of %2 px")
                                                 .arg(button->width())
                                                 .arg(button->sizeHint().width());
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()
                   && view->model()->rowCount() > 0 && view->textElideMode() != Qt::ElideNone) {
            auto* table = qobject_cast<QTableView*>(view);
            // A list of one column (a tree of one column too) shows its
            // names whole: it is as wide as the page gives it.
            auto* tree = qobject_cast<QTreeView*>(view);
            const bool list = (qobject_cast<QListView*>(view)
                               && static_cast<QListView*>(view)->viewMode() == QListView::ListMode)
                              || (tree && tree->model()->columnCount(tree->rootIndex()) == 1);
            if (!table && !list)
                continue;
            // Room past the last column, or a list as wide as its viewport.
            int freeAcross = 0;
            if (table) {
                const QHeaderView* header = table->horizontalHeader();
                freeAcross = table->viewport()->width() - header->length();
            }
            const QAbstractItemModel* model = view->model();
            const int rows = std::min(model->rowCount(view->rootIndex()), 300);
            const int columns = model->columnCount(view->rootIndex());
            bool reported = false;
            for (int r = 0; r < rows && !reported; ++r) {
                for (int c = 0; c < columns && !reported; ++c) {
                    if (table && table->isColumnHidden(c))
                        continue;
                    const QModelIndex index = model->index(r, c, view->rootIndex());
                    if (view->indexWidget(index))
                        continue;
                    const QString text = index.data(Qt::DisplayRole).toString().section(u'\n', 0, 0);
                    if (text.isEmpty())
                        continue;
                    const QRect cell = view->visualRect(index);
                    if (cell.isEmpty())
                        continue;
                    const QVariant fontData = index.data(Qt::FontRole);
                    const QFontMetrics metrics(fontData.isValid() ? fontData.value<QFont>() : view->font());
                    const int room = cellTextRoom(view, index, cell);
                    if (metrics.horizontalAdvance(text) <= room + 1)
                        continue;
                    // A list's row is as wide as the list: only a row drawn
                    // narrower than the list leaves room beside its text.
                    if (list)
                        freeAcross = view->viewport()->width() - (cell.right() + 1);
                    if (freeAcross > 8) {
                        problems << nameOf(view) + quoted(text)
                                        + QStringLiteral(" is cut in row %1 column %2 with %3 px free in the row")
                                              .arg(r)
                                              .arg(c)
                                              .arg(freeAcross);
                        reported = true;
                    }
                }
            }
        }
    }
    return problems;
}

// Names of the Athletes table cut while the other shown columns are wider
// than their widest value (a column of empty cells among them), or while
// they are of a common length (150 points, two fifths of the table at
// most: the columns past them would rather be left out); and a Birth
// column cut or left out.
QStringList namesCutBesideRoomIn(AthletesView* page)
{
    QStringList problems;
    const QTableView* table = page->table();
    const QAbstractItemModel* model = page->tableModel();
    const int nameColumn = page->tableModel()->columnOf(kAthleteNameColumn);
    if (!table || !model || nameColumn < 0 || table->isColumnHidden(nameColumn))
        return {QStringLiteral("no Athlete column shown")};
    const QFontMetrics cells(table->font());
    const QFontMetrics titles(table->horizontalHeader()->font());
    const int margin = kit::zoomedPixels(12, ZoomEnvironment::zoom(table));
    int spare = 0;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (c == nameColumn || table->isColumnHidden(c))
            continue;
        int widest = titles.horizontalAdvance(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        for (int r = 0; r < model->rowCount(); ++r)
            widest = std::max(widest, cells.horizontalAdvance(model->index(r, c).data(Qt::DisplayRole).toString()));
        spare += std::max(0, table->columnWidth(c) - widest - margin);
    }
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex index = model->index(r, nameColumn);
        const QString name = index.data(Qt::DisplayRole).toString();
        const int room = cellTextRoom(table, index, QRect(0, 0, table->columnWidth(nameColumn), 1));
        const int lacking = cells.horizontalAdvance(name) - room;
        if (lacking > 1 && lacking <= spare)
            problems << QStringLiteral("\"%1\" is cut by %2 px while the other columns hold %3 px beyond their values")
                            .arg(name)
                            .arg(lacking)
                            .arg(spare);
        else if (lacking > 1 && cells.horizontalAdvance(name) * 5 <= table->viewport()->width() * 2
                 && cells.horizontalAdvance(name) <= kit::zoomedPixels(150, ZoomEnvironment::zoom(table)))
            problems << QStringLiteral("\"%1\" is cut in a table of %2 px").arg(name).arg(table->viewport()->width());
    }
    const int birth = page->tableModel()->columnOf(QStringLiteral("birth"));
    if (birth < 0 || table->isColumnHidden(birth))
        problems << QStringLiteral("the Birth column is left out");
    else {
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex index = model->index(r, birth);
            const QString date = index.data(Qt::DisplayRole).toString();
            if (cells.horizontalAdvance(date) > cellTextRoom(table, index, QRect(0, 0, table->columnWidth(birth), 1)) + 1) {
                problems << QStringLiteral("the birth date %1 is cut").arg(date);
                break;
            }
        }
    }
    return problems;
}

// Entry rows whose name or detail line is shortened while the row's
// boxes stand beside it: the boxes were to go below rather than cut the
// swimmer's name, age or custom time.
QStringList entryTextsCutBesideBoxesIn(QWidget* root)
{
    QStringList problems;
    for (IndividualEntryRowView* row : root->findChildren<IndividualEntryRowView*>()) {
        if (!row->isVisibleTo(root->window()) || !row->editor()->isVisibleTo(row))
            continue;
        const QRect boxes(row->editor()->mapTo(row, QPoint(0, 0)), row->editor()->size());
        for (QLabel* label : {row->nameLabel(), row->detailLabel()}) {
            auto* elided = qobject_cast<ElidedLabel*>(label);
            if (!elided || !elided->isVisibleTo(row) || elided->text() == elided->fullText())
                continue;
            const QRect text(elided->mapTo(row, QPoint(0, 0)), elided->size());
            if (boxes.top() < text.bottom() && text.top() < boxes.bottom())
                problems << QStringLiteral("\"") + elided->fullText() + QStringLiteral("\" is shortened beside the row's boxes");
        }
    }
    return problems;
}

// Widgets a layout gave less than their least size: the size they are
// given (`setMinimumSize`), else their minimum size hint; a table or list
// whose least height is not given must have the height it asks for, up to
// its rows. What a layout squeezes so is cut or drawn over; a widget that
// takes any size (Ignored) is left alone, and so are cells of item views.
QStringList underMinimumIn(QWidget* root)
{
    QStringList problems;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root->window()) || w->isWindow() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (qobject_cast<QScrollBar*>(w) || isInsideItemView(w) || isPartOfSpinOrCombo(w))
            continue;
        QWidget* parent = w->parentWidget();
        if (!parent || !parent->layout() || !layoutHolding(parent->layout(), w))
            continue;
        // A scroll area's viewport and content are sized by the area.
        if (qobject_cast<QAbstractScrollArea*>(parent) || qobject_cast<QAbstractScrollArea*>(parent->parentWidget()))
            continue;
        const QSizePolicy policy = w->sizePolicy();
        const QSize hint = w->minimumSizeHint();
        int leastWidth = w->minimumWidth() > 0 ? w->minimumWidth()
                         : policy.horizontalPolicy() == QSizePolicy::Ignored ? 0
                                                                             : std::max(0, hint.width());
        // What wraps to its width needs the height it has at that width.
        const int wrapped = w->hasHeightForWidth() ? w->heightForWidth(w->width())
                            : w->layout() && w->layout()->hasHeightForWidth()
                                ? w->layout()->totalHeightForWidth(w->width())
                                : -1;
        int leastHeight = w->minimumHeight() > 0 ? w->minimumHeight()
                          : policy.verticalPolicy() == QSizePolicy::Ignored ? 0
                          : wrapped >= 0                                    ? wrapped
                                                                            : std::max(0, hint.height());
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && w->minimumHeight() <= 0 && view->model()) {
            // As tall as it asks, or as its rows are when they are fewer.
            const int rows = view->model()->rowCount(view->rootIndex());
            int content = view->height() - view->viewport()->height();
            for (int r = 0; r < std::min(rows, 4); ++r)
                content += std::max(0, view->visualRect(view->model()->index(r, 0, view->rootIndex())).height());
            leastHeight = std::max(leastHeight, std::min(view->sizeHint().height(), content));
        }
        // A widget given a most size under its hint is meant that small.
        leastWidth = std::min(leastWidth, w->maximumWidth());
        leastHeight = std::min(leastHeight, w->maximumHeight());
        if (w->width() + 1 < leastWidth || w->height() + 1 < leastHeight)
            problems << nameOf(w) + QStringLiteral(" of ") + nameOf(parent)
                            + QStringLiteral(" is squeezed to %1×%2 under its least %3×%4")
                                  .arg(w->width())
                                  .arg(w->height())
                                  .arg(leastWidth)
                                  .arg(leastHeight);
    }
    return problems;
}

// A scroll area holding cards in a box much smaller than the window, so
// that the cards scroll inside the page. A list in a short box is fine.
QStringList squeezedIn(QWidget* root)
{
    QStringList problems;
    for (QScrollArea* area : root->findChildren<QScrollArea*>()) {
        if (!area->isVisibleTo(root->window()) || !area->widget() || area->verticalScrollBar()->maximum() <= 0)
            continue;
        if (!area->widget()->findChild<FormCard*>())
            continue;
        if (area->viewport()->height() * 5 < root->window()->height() * 2)
            problems << nameOf(area) + QStringLiteral(" of ") + nameOf(area->parentWidget())
                            + QStringLiteral(" squeezes its content into %1 of %2 pixels")
                                  .arg(area->viewport()->height())
                                  .arg(area->widget()->height());
    }
    return problems;
}

// Panes stacked one above the other in a split, one of them scrolling in
// less than three eighths of the split: a table of weeks squeezed to a few
// rows above the day it shows, with room the other pane does not need.
QStringList splitSqueezedIn(QWidget* root)
{
    QStringList problems;
    for (QSplitter* split : root->findChildren<QSplitter*>()) {
        if (!split->isVisibleTo(root->window()) || split->orientation() != Qt::Vertical || split->count() < 2)
            continue;
        for (int i = 0; i < split->count(); ++i) {
            auto* area = qobject_cast<QScrollArea*>(split->widget(i));
            if (!area || !area->isVisibleTo(root->window()) || area->verticalScrollBar()->maximum() <= 0)
                continue;
            if (area->height() * 8 < split->height() * 3)
                problems << nameOf(area) + QStringLiteral(" of a split squeezes its content into %1 of %2 pixels, the split being %3")
                                               .arg(area->viewport()->height())
                                               .arg(area->widget() ? area->widget()->height() : 0)
                                               .arg(split->height());
        }
    }
    return problems;
}

// Lists of tick boxes that move when one is ticked: the first box of each
// list of three or more is ticked and unticked again; no other box may move
// across, the list may not start scrolling sideways, and the ticked row's
// controls must stay whole.
QStringList movesWhenTickedIn(QWidget* root)
{
    QStringList problems;
    for (QScrollArea* area : root->findChildren<QScrollArea*>()) {
        if (!area->isVisibleTo(root->window()) || !area->widget())
            continue;
        // A list's rows are widgets of one kind, each with its boxes; the
        // boxes of one form are not a list.
        QHash<QString, QSet<QWidget*>> rowsOfKind;
        QList<QCheckBox*> all;
        for (QCheckBox* box : area->widget()->findChildren<QCheckBox*>()) {
            if (box->isVisibleTo(root->window()) && box->isEnabled() && box->parentWidget() != area->widget()) {
                all << box;
                rowsOfKind[QString::fromLatin1(box->parentWidget()->metaObject()->className())].insert(
                    box->parentWidget());
            }
        }
        QList<QCheckBox*> boxes;
        for (QCheckBox* box : std::as_const(all)) {
            if (rowsOfKind.value(QString::fromLatin1(box->parentWidget()->metaObject()->className())).size() >= 3)
                boxes << box;
        }
        if (boxes.isEmpty())
            continue;
        std::sort(boxes.begin(), boxes.end(), [](const QCheckBox* a, const QCheckBox* b) {
            return a->mapTo(a->window(), QPoint(0, 0)).y() < b->mapTo(b->window(), QPoint(0, 0)).y();
        });
        QPointer<QCheckBox> first = boxes.front();
        const QString what = nameOf(area) + QStringLiteral(": ticking the first box");
        QHash<QCheckBox*, int> across;
        QList<QPointer<QCheckBox>> others;
        for (QCheckBox* box : boxes) {
            if (box != first) {
                across.insert(box, box->mapTo(box->window(), QPoint(0, 0)).x());
                others << box;
            }
        }
        const int scrolled = area->horizontalScrollBar()->value();
        first->click();
        test::waitForLayouts();
        if (area->horizontalScrollBar()->maximum() > 0 || area->horizontalScrollBar()->value() != scrolled)
            problems << what + QStringLiteral(" makes the list scroll sideways by %1")
                                   .arg(area->horizontalScrollBar()->maximum());
        for (const QPointer<QCheckBox>& box : std::as_const(others)) {
            if (!box || !box->isVisible())
                continue;
            const int moved = box->mapTo(box->window(), QPoint(0, 0)).x() - across.value(box);
            if (moved != 0) {
                problems << what + QStringLiteral(" moves the others across by %1").arg(moved);
                break;
            }
        }
        if (first && first->parentWidget()) {
            // The ticked swimmer's name stays whole: the boxes that came
            // with the tick find their room elsewhere.
            for (ElidedLabel* name : first->parentWidget()->findChildren<ElidedLabel*>()) {
                if (name->objectName().endsWith(QLatin1String("Name")) && name->isVisible()
                    && name->text() != name->fullText())
                    problems << what + QStringLiteral(" shortens \"") + name->fullText() + QStringLiteral("\" to \"")
                                    + name->text() + u'"';
            }
            for (QWidget* control : controlsIn(first->parentWidget())) {
                if (isPartOfSpinOrCombo(control))
                    continue;
                if (const QString why = whyUnreachable(control, false); !why.isEmpty())
                    problems << what + QStringLiteral(": ") + why;
            }
        }
        // Back as it was.
        if (first && first->isChecked())
            first->click();
        test::waitForLayouts();
    }
    return problems;
}

Practice practiceOf(qint64 yards, const QString& label)
{
    Practice p;
    p.totalYards = yards;
    p.estimatedMinutes = 110;
    PracticeSegment s;
    s.label = label;
    s.lines = {QStringLiteral("10 x 100 @ 1:20 ") + label, QStringLiteral("400 easy")};
    p.segments.push_back(s);
    return p;
}

// `count` weeks of six days from `start`, the third of each split between
// sprint and distance groups, with a meet on the second week's Saturday.
std::vector<PlannedWeek> builtWeeks(const QDateTime& start, int count = 2)
{
    std::vector<PlannedWeek> weeks;
    for (int w = 0; w < count; ++w) {
        PlannedWeek week;
        week.weekNumber = w + 1;
        week.startDate = start.addDays(7 * w);
        week.phase = w == 0 ? SeasonPhase::generalPrep : SeasonPhase::taper;
        week.targetWeeklyYards = 30000;
        for (int d = 0; d < 6; ++d) {
            PlannedDay day;
            day.date = week.startDate.addDays(d);
            day.dayOfWeek = PlannedDay::weekdayOf(day.date);
            day.zone = EnergyZone(d % 6);
            day.targetYards = 5000;
            if (d == 2)
                day.groupedPractices = std::map<TrainingGroup, Practice>{
                    {TrainingGroup::sprint, practiceOf(4000, QStringLiteral("Sprint"))},
                    {TrainingGroup::distance, practiceOf(6500, QStringLiteral("Distance"))}};
            else if (w == 1 && d == 5) {
                day.meet = TrainingMeet{QUuid::createUuid(), QStringLiteral("Middle Atlantic Long Course Champs"),
                                        day.date, true};
                day.zone = EnergyZone::meet;
            } else
                day.practice = practiceOf(5200, QStringLiteral("Main"));
            week.days.push_back(day);
        }
        weeks.push_back(week);
    }
    return weeks;
}

struct Size {
    const char* name;
    QSize window;
    double zoom;
};

// The smallest window, and a window filling a 1920 × 1080 screen under a
// panel and a title bar at content zoom 1.5.
const Size kSizes[] = {{"1080x700", QSize(1080, 700), 1.0}, {"zoom150", QSize(1920, 1010), 1.5}};

class PageSizesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { installViewPages(); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        installKitSymbols();
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        scale = std::make_unique<UIScale>(*defaults, &hud);
        pinch = std::make_unique<PinchZoomController>(scheduler, hud, live);

        const QString name
            = QStringLiteral("Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.hy3");
        const HY3File file
            = HY3File::parse(decodeTextFile(test::readFixture(QStringLiteral("hytek/") + name)));
        TeamDatabase db = DatabaseStore::newDatabase();
        db.name = QStringLiteral("Souderton Dolphins");
        (void)importHY3File(file, name, db, ImportOptions{});
        ASSERT_FALSE(db.meets.isEmpty());
        ASSERT_FALSE(db.teams.isEmpty());
        ASSERT_FALSE(db.athletes.isEmpty());
        // A team whose names fill their fields, and its coaches.
        Team& team = db.teams.front();
        team.name = QStringLiteral("Souderton Area Dolphins Swim Club & Aquatics");
        team.shortName = QStringLiteral("Souderton Dolphins");
        teamID = team.id;
        const auto coach = [&](const char* first, const char* last, const char* title, bool head,
                               const char* certification) {
            Coach c;
            c.teamID = teamID;
            c.firstName = QString::fromUtf8(first);
            c.lastName = QString::fromUtf8(last);
            c.title = QString::fromUtf8(title);
            c.email = c.firstName.toLower() + QStringLiteral("@example.org");
            c.isHead = head;
            if (*certification)
                c.certifications.push_back(Certification{QUuid::createUuid(), QString::fromUtf8(certification),
                                                         QDateTime(QDate(2027, 3, 1), QTime(12, 0))});
            db.coaches.push_back(c);
        };
        coach("Dana", "Whitcombe-Ellison", "Head Coach", true, "Safety Training for Swim Coaches");
        coach("Ravi", "Okafor", "Assistant", false, "");
        coach("Mae", "Lindqvist", "", false, "CPR");
        // A coach of another team is not the edited team's row.
        coach("Other", "Team", "", false, "");
        db.coaches.back().teamID = QUuid::createUuid();
        meetID = db.meets.front().id;
        // The edited swim is a DQ, so its code and the judge's note show too.
        for (SwimResult& swim : db.results) {
            if (!swim.isRelay && swim.meetID == meetID && swim.eventID && swim.athleteID) {
                swimID = swim.id;
                eventID = *swim.eventID;
                athleteID = *swim.athleteID;
                swim.status = ResultStatus::dq;
                swim.dqCode = QStringLiteral("4L");
                swim.judgesDecision = QStringLiteral("Alternating kick on the last 25");
                break;
            }
        }
        ASSERT_FALSE(swimID.isNull());
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& stored) { stored = db; }));
    }

    void TearDown() override
    {
        window.reset();
        applyAppearanceScheme(QStringLiteral("light"));
        QApplication::setPalette(lightPalette());
        QLocale::setDefault(QLocale::c());
    }

    void open(const Size& size, bool dark, SidebarItem page)
    {
        window.reset();
        applyAppearanceScheme(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        scheme = dark ? darkPalette() : lightPalette();
        QApplication::setPalette(scheme);
        scale->setContentFactor(size.zoom);
        nav.setMeetID(meetID);
        nav.setTeamID(teamID);
        nav.setSelection(page);
        MainWindowServices services;
        services.defaults = defaults.get();
        services.hud = &hud;
        services.live = &live;
        services.pinch = pinch.get();
        services.scheduler = &scheduler;
        window = std::make_unique<MainWindow>(store, nav, *scale, services);
        window->setPalette(scheme);
        window->resize(size.window);
        window->show();
        test::settle(200);
        ASSERT_EQ(window->size(), size.window);
        ASSERT_TRUE(window->currentPage());
    }

    void shoot(const QString& name, const Size& size, bool dark)
    {
        test::settle(200);
        test::saveScreenshot(*window, QStringLiteral("pages/%1-%2-%3")
                                          .arg(name, QString::fromLatin1(size.name),
                                               dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }

    // The shown page fits its column, every control on it can be reached, no
    // two controls cover each other and no label's text is cut; nothing on
    // it scrolls sideways (but the grids named), no text is shortened while
    // its row has room, no widget is squeezed under its least size and no
    // button is cut. Its picture is `name`.
    void expectWhole(const QString& name, const Size& size, const QStringList& grids = {})
    {
        test::settle(100);
        QWidget* page = window->currentPage();
        ASSERT_TRUE(page);
        EXPECT_LE(page->width(), page->parentWidget()->width());
        QStringList problems = unreachableIn(page);
        problems << cutTextsIn(page);
        problems << cutControlsIn(page);
        problems << squeezedIn(page);
        problems << overlapsIn(page);
        problems << movesWhenTickedIn(page);
        problems << scrollsAcrossIn(page, grids);
        problems << elidedWithRoomIn(page);
        problems << underMinimumIn(page);
        problems << splitSqueezedIn(page);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
        shoot(name, size, false);
    }

    template <typename Check>
    void everySize(Check check)
    {
        for (const Size& size : kSizes) {
            for (const bool dark : {false, true}) {
                SCOPED_TRACE(std::string(size.name) + (dark ? " dark" : " light"));
                check(size, dark);
            }
        }
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    test::ManualScheduler scheduler;
    ZoomHUDModel hud{scheduler};
    ZoomLiveModel live;
    std::unique_ptr<UIScale> scale;
    std::unique_ptr<PinchZoomController> pinch;
    DatabaseStore store;
    NavigationState nav;
    std::unique_ptr<MainWindow> window;
    QPalette scheme;
    QUuid meetID, teamID, swimID, eventID, athleteID, planID;
};

TEST_F(PageSizesTest, ResultEditorColumnCanBeReachedWhole)
{
    everySize([&](const Size& size, bool dark) {
        open(size, dark, SidebarItem::results);
        auto* page = qobject_cast<ResultsView*>(window->currentPage());
        ASSERT_TRUE(page);
        ResultsKeyByEvent* keying = page->keyByEvent();
        ASSERT_TRUE(keying);
        // The mode switch's words are as large as the page's.
        ASSERT_TRUE(page->modeButton(ResultsMode::browse));
        EXPECT_EQ(QFontInfo(page->modeButton(ResultsMode::browse)->font()).pixelSize(),
                  QFontInfo(page->font()).pixelSize());
        keying->chooseEvent(eventID);
        test::settle(100);
        EventResultsPane* pane = keying->pane();
        ASSERT_TRUE(pane);
        keying->model().state().selection = {swimID};
        pane->refresh();
        test::settle(200);
        auto* exhibition = pane->findChild<QCheckBox*>(QStringLiteral("exhibitionToggle"));
        ASSERT_TRUE(exhibition);
        // The editor's cards take the zoom for their titles too.
        auto* card = pane->findChild<QWidget*>(QStringLiteral("swimCard"));
        ASSERT_TRUE(card);
        bool titled = false;
        for (QLabel* label : card->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Swim") || label->text().startsWith(QStringLiteral("Greenfield"))
                || label->font().bold()) {
                titled = true;
                EXPECT_EQ(label->font().pixelSize(), kit::font(kit::headlineSize, size.zoom).pixelSize())
                    << label->text().toStdString();
                break;
            }
        }
        EXPECT_TRUE(titled);
        auto* dqCode = pane->findChild<QLineEdit*>(QStringLiteral("dqCodeField"));
        ASSERT_TRUE(dqCode);
        EXPECT_TRUE(dqCode->isVisible());
        EXPECT_EQ(whyUnreachable(dqCode), QString());
        // The editor needs no sideways scrolling, and the page fits its
        // column: nothing hides beyond the window's right edge.
        for (QScrollArea* area : pane->findChildren<QScrollArea*>()) {
            if (area->isVisible()) {
                EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << nameOf(area).toStdString();
            }
        }
        EXPECT_LE(page->width(), page->parentWidget()->width());
        ASSERT_TRUE(pane->placeAndScoreButton());
        EXPECT_EQ(whyUnreachable(exhibition), QString());
        EXPECT_EQ(whyUnreachable(pane->placeAndScoreButton()), QString());
        const QStringList problems = unreachableIn(pane);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
        shoot(QStringLiteral("results"), size, dark);
    });
}

TEST_F(PageSizesTest, AthleteInspectorNeverScrollsSideways)
{
    everySize([&](const Size& size, bool dark) {
        open(size, dark, SidebarItem::athletes);
        auto* page = qobject_cast<AthletesView*>(window->currentPage());
        ASSERT_TRUE(page);
        page->model().setInspectorShown(true);
        page->model().setSelection({athleteID});
        // The inspector's scroll areas size their content in layouts queued
        // after the selection, a few rounds deep at a zoom.
        test::waitForLayouts();
        auto* inspector = page->findChild<QWidget*>(QStringLiteral("athletesInspector"));
        ASSERT_TRUE(inspector);
        ASSERT_TRUE(inspector->isVisible());
        const QList<QScrollArea*> areas = inspector->findChildren<QScrollArea*>();
        ASSERT_FALSE(areas.isEmpty());
        for (QScrollArea* area : areas) {
            if (area->isVisible())
                EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << nameOf(area).toStdString();
        }
        EXPECT_LE(page->width(), page->parentWidget()->width());
        const QStringList problems = unreachableIn(inspector);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
        shoot(QStringLiteral("athletes"), size, dark);
    });
}

TEST_F(PageSizesTest, TopTimesChoicesAreNeverCutOff)
{
    everySize([&](const Size& size, bool dark) {
        open(size, dark, SidebarItem::topTimes);
        auto* page = qobject_cast<TopTimesView*>(window->currentPage());
        ASSERT_TRUE(page);
        page->model().setEventKey(EventKey{Stroke::free, 50, false});
        test::settle(200);
        // The times grow with the zoom as the names beside them do.
        auto* table = page->findChild<QTableView*>();
        ASSERT_TRUE(table);
        ASSERT_GT(table->model()->rowCount(), 0);
        const QFont time = table->model()->index(0, 4).data(Qt::FontRole).value<QFont>();
        const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        const double grown = fixed.pixelSize() > 0 ? double(time.pixelSize()) / fixed.pixelSize()
                                                   : time.pointSizeF() / fixed.pointSizeF();
        EXPECT_NEAR(grown, size.zoom, 0.1);
        const QFont titles = QApplication::font(table->horizontalHeader());
        const double titlesGrown = titles.pixelSize() > 0
            ? double(table->horizontalHeader()->font().pixelSize()) / titles.pixelSize()
            : table->horizontalHeader()->font().pointSizeF() / titles.pointSizeF();
        EXPECT_NEAR(titlesGrown, size.zoom, 0.1);
        EXPECT_LE(page->width(), page->parentWidget()->width());
        const QStringList problems = unreachableIn(page);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
        shoot(QStringLiteral("top-times"), size, dark);
    });
    // A window 1600 wide shows every choice and the data window's line
    // without scrolling, as the narrower ones do on more lines.
    open({"1600", QSize(1600, 900), 1.0}, false, SidebarItem::topTimes);
    auto* page = qobject_cast<TopTimesView*>(window->currentPage());
    ASSERT_TRUE(page);
    page->model().setEventKey(EventKey{Stroke::free, 50, false});
    test::settle(200);
    const QStringList problems = unreachableIn(page, false);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(scrollsAcrossIn(page), QStringList());
    shoot(QStringLiteral("top-times"), {"1600", QSize(1600, 900), 1.0}, false);
}

TEST_F(PageSizesTest, TeamEditorCanBeReachedWhole)
{
    everySize([&](const Size& size, bool dark) {
        open(size, dark, SidebarItem::teams);
        auto* page = qobject_cast<TeamsView*>(window->currentPage());
        ASSERT_TRUE(page);
        page->model().setSelection({teamID});
        test::settle(300);
        ASSERT_TRUE(page->editor());
        for (QScrollArea* area : page->editor()->findChildren<QScrollArea*>()) {
            if (area->isVisible()) {
                EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << nameOf(area).toStdString();
            }
        }
        EXPECT_LE(page->width(), page->parentWidget()->width());
        const QStringList problems = unreachableIn(page->editor());
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
        // Every coach of the team is a whole row of the coach table, with no
        // scrolling inside the table.
        auto* coaches = page->editor()->findChild<QTableView*>(QStringLiteral("coachesTable"));
        ASSERT_TRUE(coaches);
        EXPECT_EQ(whyUnreachable(coaches), QString());
        int teamCoaches = 0;
        for (const Coach& c : store.db().coaches)
            teamCoaches += c.teamID == teamID ? 1 : 0;
        ASSERT_GE(teamCoaches, 3);
        ASSERT_EQ(coaches->model()->rowCount(), teamCoaches);
        const QRect shown = coaches->viewport()->rect();
        for (int row = 0; row < teamCoaches; ++row) {
            for (int column = 0; column < coaches->model()->columnCount(); ++column) {
                const QRect cell = coaches->visualRect(coaches->model()->index(row, column));
                EXPECT_TRUE(shown.contains(cell)) << "row " << row << " column " << column;
            }
        }
        // Every column title is whole, and the columns fill the table.
        QHeaderView* titles = coaches->horizontalHeader();
        int across = 0;
        for (int column = 0; column < titles->count(); ++column) {
            if (column != CoachesTableModel::head)
                EXPECT_GE(titles->sectionSize(column), titles->sectionSizeHint(column)) << "column " << column;
            across += titles->sectionSize(column);
        }
        EXPECT_EQ(across, coaches->viewport()->width());
        shoot(QStringLiteral("team-editor"), size, dark);
    });
}


// The commonest laptop screen, a larger laptop's and the smallest window.
const Size kLaptopSizes[] = {{"1366x768", QSize(1366, 768), 1.0},
                             {"1280x800", QSize(1280, 800), 1.0},
                             {"1080x700", QSize(1080, 700), 1.0}};

// Every page of the sidebar in the sizes a coach's laptop gives it:
// each control can be reached, scrolling where the page scrolls, and no
// label's text is cut. The sidebar's size and appearance panel folds away.
TEST_F(PageSizesTest, EveryPageIsWholeAtBothLaptopSizes)
{
    for (const Size& size : kLaptopSizes) {
        for (const auto& item : EnumTraits<SidebarItem>::cases) {
            SCOPED_TRACE(std::string(size.name) + " " + std::string(item.raw));
            open(size, false, item.value);
            expectWhole(QStringLiteral("every/") + QString::fromLatin1(item.raw.data(), qsizetype(item.raw.size())),
                        size);
        }
    }
}

// The states a coach reaches after a click or two, at the same sizes.
TEST_F(PageSizesTest, ChosenStatesAreWholeAtBothLaptopSizes)
{
    PracticeGroup group;
    group.name = QStringLiteral("Senior Distance Group");
    for (const Athlete& a : store.db().athletes)
        group.athleteIDs.push_back(a.id);
    // A built season plan, and today's two sessions with marks and yards.
    SeasonPlanRecord plan;
    plan.name = QStringLiteral("Summer Long Course 2026");
    plan.teamID = teamID;
    plan.setup.startDate = QDateTime(QDate(2026, 6, 1), QTime(0, 0));
    plan.setup.endDate = QDateTime(QDate(2026, 6, 14), QTime(0, 0));
    plan.weeks = builtWeeks(plan.setup.startDate);
    planID = plan.id;
    // A whole season's weeks, more than the view can show at once.
    SeasonPlanRecord season;
    season.name = QStringLiteral("Winter Short Course 2026-27");
    season.teamID = teamID;
    season.setup.startDate = QDateTime(QDate(2026, 9, 7), QTime(0, 0));
    season.setup.endDate = QDateTime(QDate(2027, 1, 3), QTime(0, 0));
    season.weeks = builtWeeks(season.setup.startDate, 1);
    std::vector<AttendanceSessionEntry> sessions;
    for (AttendanceSession slot : {AttendanceSession::am, AttendanceSession::pm}) {
        AttendanceSessionEntry session;
        session.date = QDateTime(QDate::currentDate(), QTime(slot == AttendanceSession::am ? 6 : 16, 0));
        session.session = slot;
        session.teamID = teamID;
        session.title = QStringLiteral("Threshold and pace work");
        for (const Athlete& a : store.db().athletes) {
            if (a.teamID != teamID)
                continue;
            AttendanceMark mark;
            mark.athleteID = a.id;
            mark.codeToken = QStringLiteral("P");
            mark.yardage = 6250;
            mark.note = QStringLiteral("Left early for a dentist appointment");
            session.records.push_back(mark);
        }
        sessions.push_back(session);
    }
    // The meet's result events as entry events too, so that its swimmers
    // can be entered.
    QUuid entryEventID;
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
        for (Meet& meet : db.meets) {
            if (meet.id != meetID)
                continue;
            std::vector<MeetEvent> entries;
            for (const MeetEvent& event : meet.events) {
                if (event.kind != EventKind::result)
                    continue;
                MeetEvent copy = event;
                copy.id = QUuid::createUuid();
                copy.kind = EventKind::entry;
                if (event.id == eventID)
                    entryEventID = copy.id;
                entries.push_back(copy);
            }
            meet.events.insert(meet.events.end(), entries.begin(), entries.end());
            // A diving event in both lists: its row shows the dives and the
            // board beside the stroke.
            for (const EventKind kind : {EventKind::entry, EventKind::result}) {
                MeetEvent dive;
                dive.kind = kind;
                dive.number = 0; // the first row, on screen
                dive.stroke = Stroke::diving;
                dive.numDives = 6;
                dive.diveBoard = 3;
                dive.gender = Gender::female;
                meet.events.insert(meet.events.begin(), dive);
            }
        }
        // A swimmer whose name fills a picker's row.
        Athlete longName;
        longName.teamID = teamID;
        longName.lastName = QStringLiteral("Vanderhoeven-Castellanos");
        longName.firstName = QStringLiteral("Maximiliana Josephine");
        longName.gender = Gender::female;
        longName.age = 12;
        db.athletes.append(longName);
        db.practiceGroups.append(group);
        // A pool of six lanes, each assigned to a group.
        FacilitySetup pool;
        for (qint64 lane = 1; lane <= 6; ++lane) {
            LaneAssignment assignment;
            assignment.laneNumber = lane;
            assignment.group = lane <= 2 ? TrainingGroup::sprint : TrainingGroup::distance;
            pool.laneAssignments.push_back(assignment);
        }
        db.facilitySetup = pool;
        db.seasonPlans.push_back(plan);
        db.seasonPlans.push_back(season);
        for (const AttendanceSessionEntry& session : sessions)
            db.attendanceSessions.push_back(session);
    }));
    for (const Size& size : kLaptopSizes) {
        SCOPED_TRACE(size.name);
        {
            SCOPED_TRACE("a practice group being edited");
            open(size, false, SidebarItem::practiceSetup);
            auto* page = qobject_cast<FacilityGroupSetupView*>(window->currentPage());
            ASSERT_TRUE(page);
            page->groupsPanel()->model().setSelection({group.id});
            test::settle(200);
            auto* editor = page->findChild<PracticeGroupEditor*>();
            ASSERT_TRUE(editor);
            EXPECT_TRUE(editor->isVisible());
            expectWhole(QStringLiteral("chosen/group-editor"), size);
        }
        {
            SCOPED_TRACE("the meet editor's Setup tab");
            open(size, false, SidebarItem::meets);
            auto* page = qobject_cast<MeetsView*>(window->currentPage());
            ASSERT_TRUE(page);
            page->model().selectOnly({meetID});
            test::settle(200);
            ASSERT_TRUE(page->editor());
            // The editor opens on the tab chosen last.
            ASSERT_TRUE(page->editor()->tabButton(0));
            page->editor()->tabButton(0)->click();
            test::settle(200);
            ASSERT_EQ(page->editor()->shownTab(), 0);
            expectWhole(QStringLiteral("chosen/meet-setup"), size);
        }
        {
            SCOPED_TRACE("the meet editor's Events tab");
            open(size, false, SidebarItem::meets);
            auto* page = qobject_cast<MeetsView*>(window->currentPage());
            ASSERT_TRUE(page);
            page->model().selectOnly({meetID});
            test::settle(200);
            ASSERT_TRUE(page->editor());
            ASSERT_TRUE(page->editor()->tabButton(1));
            page->editor()->tabButton(1)->click();
            test::settle(200);
            ASSERT_EQ(page->editor()->shownTab(), 1);
            // The diving row's dives, board and stroke side by side, whole
            // (the page check sees them covering each other).
            QList<QComboBox*> diving;
            for (const char* name : {"eventDives", "eventBoard"})
                for (QComboBox* box : page->editor()->findChildren<QComboBox*>(QString::fromLatin1(name)))
                    if (box->isVisible())
                        diving << box;
            ASSERT_FALSE(diving.isEmpty()) << "no diving row shown";
            for (QComboBox* box : diving) {
                const QWidget* cell = box->parentWidget();
                EXPECT_TRUE(QRect(QPoint(0, 0), cell->size()).contains(box->geometry()))
                    << box->objectName().toStdString() << " cut by its cell";
            }
            expectWhole(QStringLiteral("chosen/meet-events"), size);
        }
        {
            // Ticking a swimmer shows the entry's boxes and time on the row;
            // the list must not shift or scroll for it.
            SCOPED_TRACE("entries of an individual event");
            open(size, false, SidebarItem::entries);
            auto* page = qobject_cast<EntriesView*>(window->currentPage());
            ASSERT_TRUE(page);
            page->setMode(EntriesMode::byEvent);
            test::settle(100);
            ASSERT_TRUE(page->byEvent());
            ASSERT_FALSE(entryEventID.isNull());
            page->byEvent()->selectEvent(entryEventID);
            test::settle(200);
            ASSERT_EQ(page->byEvent()->paneKind(), EntryPaneKind::individual);
            expectWhole(QStringLiteral("chosen/entries-event"), size);
        }
        {
            // Each row of the athlete picker ends with the swimmer's age,
            // a long name or not.
            SCOPED_TRACE("the stopwatch with a long name in its picker");
            open(size, false, SidebarItem::stopwatch);
            // Save swim is on screen beside the clock: saving never
            // scrolls the clock away.
            auto* watch = window->currentPage()->findChild<StopwatchView*>();
            if (!watch)
                watch = qobject_cast<StopwatchView*>(window->currentPage());
            ASSERT_TRUE(watch && watch->saveButton());
            EXPECT_EQ(whyUnreachable(watch->saveButton(), false), QString());
            expectWhole(QStringLiteral("chosen/stopwatch"), size);
        }
        {
            SCOPED_TRACE("the export page's two columns of cards");
            open(size, false, SidebarItem::exportData);
            auto* page = qobject_cast<ExportView*>(window->currentPage());
            ASSERT_TRUE(page);
            // The last column's buttons are on screen without scrolling
            // sideways.
            for (const char* title : {"Export .zkx", "Export backup", "Export All Tables"}) {
                QPushButton* button = page->button(QString::fromLatin1(title));
                ASSERT_TRUE(button) << title;
                EXPECT_TRUE(button->isVisible()) << title;
            }
            expectWhole(QStringLiteral("chosen/export"), size);
        }
        {
            SCOPED_TRACE("the import page after an import");
            open(size, false, SidebarItem::importData);
            auto* page = window->currentPage()->findChild<ImportView*>();
            if (!page)
                page = qobject_cast<ImportView*>(window->currentPage());
            ASSERT_TRUE(page);
            ImportReport report;
            report.kind = QStringLiteral("Meet Results (HY3)");
            report.fileName = QStringLiteral("Meet Results-PG vs Souderton 062526-25Jun2026-Souderton "
                                             "Dolphins-MA-001.hy3");
            report.athletesAdded = 48;
            report.athletesMatched = 438;
            report.resultsAdded = 612;
            for (int i = 1; i <= 12; ++i)
                report.exceptions.append(
                    QStringLiteral("Athlete %1 of team SOUD isn't on the roster; the result was skipped.").arg(i));
            page->model().finishImport(report);
            test::settle(200);
            ASSERT_TRUE(page->lastImportCard());
            EXPECT_TRUE(page->lastImportCard()->isVisible());
            expectWhole(QStringLiteral("chosen/import-after"), size);
        }
        {
            SCOPED_TRACE("the season planner with a built plan and a chosen day");
            open(size, false, SidebarItem::seasonPlanner);
            auto* page = qobject_cast<SeasonPlannerView*>(window->currentPage());
            ASSERT_TRUE(page);
            page->model().setSelection({planID});
            page->model().setTab(1);
            test::settle(200);
            ASSERT_TRUE(page->planDetail());
            SeasonPlanWeeksView* weeks = page->planDetail()->weeksView();
            ASSERT_TRUE(weeks && weeks->isVisible());
            ASSERT_FALSE(weeks->chips().empty());
            page->model().setSelectedDayID(plan.weeks.front().days.at(2).id);
            test::settle(200);
            ASSERT_TRUE(page->model().selectedDayID());
            ASSERT_TRUE(page->planDetail()->pushButton());
            EXPECT_EQ(whyUnreachable(page->planDetail()->pushButton(), false), QString());
            expectWhole(QStringLiteral("chosen/season-plan-day"), size);
        }
        {
            // No day chosen yet: the weeks take their share of the height
            // above the day's empty state.
            SCOPED_TRACE("the season planner with a long built plan");
            open(size, false, SidebarItem::seasonPlanner);
            auto* page = qobject_cast<SeasonPlannerView*>(window->currentPage());
            ASSERT_TRUE(page);
            page->model().setSelection({season.id});
            page->model().setTab(1);
            test::settle(200);
            ASSERT_TRUE(page->planDetail());
            ASSERT_TRUE(page->planDetail()->weeksView());
            // Built again while shown, as Rebuild plan does: the rows come
            // to a view already on screen.
            ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
                for (SeasonPlanRecord& stored : db.seasonPlans) {
                    if (stored.id == season.id)
                        stored.weeks = builtWeeks(season.setup.startDate, 17);
                }
            }));
            test::settle(200);
            EXPECT_FALSE(page->model().selectedDayID());
            expectWhole(QStringLiteral("chosen/season-plan-long"), size);
        }
        {
            SCOPED_TRACE("the season planner's setup of a built plan");
            open(size, false, SidebarItem::seasonPlanner);
            auto* page = qobject_cast<SeasonPlannerView*>(window->currentPage());
            ASSERT_TRUE(page);
            page->model().setSelection({planID});
            page->model().setTab(0);
            test::settle(200);
            ASSERT_TRUE(page->planDetail());
            expectWhole(QStringLiteral("chosen/season-setup"), size);
        }
        {
            SCOPED_TRACE("the pool's lane assignments");
            open(size, false, SidebarItem::practiceSetup);
            auto* lanes = window->currentPage()->findChild<QWidget*>(QStringLiteral("laneAssignmentsCard"));
            ASSERT_TRUE(lanes);
            EXPECT_TRUE(lanes->isVisible());
            expectWhole(QStringLiteral("chosen/pool-lanes"), size);
            // The lanes assigned again while the page is shown, as Assign
            // every lane does: the cards grow to their new rows.
            std::vector<LaneAssignment> assigned;
            ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
                assigned = db.facilitySetup->laneAssignments;
                db.facilitySetup->laneAssignments.clear();
            }));
            test::settle(200);
            ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.facilitySetup->laneAssignments = assigned; }));
            test::settle(200);
            expectWhole(QStringLiteral("chosen/pool-lanes-assigned"), size);
        }
        {
            SCOPED_TRACE("attendance statistics");
            open(size, false, SidebarItem::attendance);
            auto* page = qobject_cast<AttendanceHubView*>(window->currentPage());
            ASSERT_TRUE(page);
            ASSERT_TRUE(page->tabSegment(AttendanceHubTab::statistics));
            page->tabSegment(AttendanceHubTab::statistics)->click();
            test::settle(200);
            ASSERT_TRUE(page->statisticsPane());
            // The filter row needs no scrolling to be used.
            for (QWidget* control : controlsIn(page->statisticsPane())) {
                if (qobject_cast<QDateEdit*>(control) || qobject_cast<QComboBox*>(control))
                    EXPECT_EQ(whyUnreachable(control, false), QString());
            }
            expectWhole(QStringLiteral("chosen/attendance-statistics"), size);
        }
        {
            SCOPED_TRACE("today's attendance with sessions and yardage");
            open(size, false, SidebarItem::attendance);
            auto* page = qobject_cast<AttendanceHubView*>(window->currentPage());
            ASSERT_TRUE(page);
            ASSERT_TRUE(page->calendarPane());
            ASSERT_TRUE(page->calendarPane()->dayEditor());
            EXPECT_TRUE(page->calendarPane()->dayEditor()->isVisible());
            // Its rows are whole across, the yards at their end included.
            for (QAbstractItemView* table : page->calendarPane()->dayEditor()->findChildren<QAbstractItemView*>()) {
                if (table->isVisible())
                    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0) << nameOf(table).toStdString();
            }
            expectWhole(QStringLiteral("chosen/attendance-day"), size);
        }
        {
            SCOPED_TRACE("the practice generator before anything is generated");
            open(size, false, SidebarItem::practice);
            auto sheet = std::make_unique<PracticeGenerateSheet>(
                std::make_unique<PracticeGenerateModel>(store, QDateTime::currentDateTime(), teamID), 1.0,
                window->currentPage());
            sheet->open();
            test::settle(200);
            // The empty review says "then Generate": the button is there
            // without scrolling, and the sheet fits over the window.
            EXPECT_LE(sheet->width(), window->width());
            EXPECT_LE(sheet->height(), window->height());
            EXPECT_EQ(whyUnreachable(sheet->generateButton(), false), QString());
            QStringList problems = unreachableIn(sheet.get());
            problems << overlapsIn(sheet.get());
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
            test::saveScreenshot(*sheet, QStringLiteral("pages/chosen/generator-%1").arg(QString::fromLatin1(size.name)));
            sheet.reset();
        }
    }
}

// The pages a coach uses every day, whole on the commonest laptop screen and
// on a full-HD one, with the summer-league meet imported (its 25s and 50s):
// the season plan with a chosen day, the Events table with a diving row,
// the stopwatch with Save swim in view, and Top Times on the 25 free the
// picker offers from the results. Their pictures go under
// $QVL_SHOTS_DIR/pages/everyday/.
TEST_F(PageSizesTest, EverydayPagesAreWholeOnTheCommonestScreens)
{
    SeasonPlanRecord plan;
    plan.name = QStringLiteral("Summer League 2026");
    plan.teamID = teamID;
    plan.setup.startDate = QDateTime(QDate(2026, 6, 1), QTime(0, 0));
    plan.setup.endDate = QDateTime(QDate(2026, 6, 14), QTime(0, 0));
    plan.weeks = builtWeeks(plan.setup.startDate);
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
        db.seasonPlans.push_back(plan);
        for (Meet& meet : db.meets) {
            if (meet.id != meetID)
                continue;
            MeetEvent dive;
            dive.kind = EventKind::result;
            dive.number = 0;
            dive.stroke = Stroke::diving;
            dive.numDives = 6;
            dive.diveBoard = 1;
            dive.gender = Gender::female;
            meet.events.insert(meet.events.begin(), dive);
        }
    }));
    const EventKey free25{Stroke::free, 25, false};
    const Size screens[] = {{"1366x768", QSize(1366, 768), 1.0}, {"1920x1080", QSize(1920, 1080), 1.0}};
    for (const Size& size : screens) {
        SCOPED_TRACE(size.name);
        {
            SCOPED_TRACE("season plan");
            open(size, false, SidebarItem::seasonPlanner);
            auto* page = qobject_cast<SeasonPlannerView*>(window->currentPage());
            ASSERT_TRUE(page);
            page->model().setSelection({plan.id});
            page->model().setTab(1);
            test::settle(200);
            page->model().setSelectedDayID(plan.weeks.front().days.at(2).id);
            test::settle(200);
            expectWhole(QStringLiteral("everyday/season-plan"), size);
        }
        {
            SCOPED_TRACE("events with a diving row");
            open(size, false, SidebarItem::meets);
            auto* page = qobject_cast<MeetsView*>(window->currentPage());
            ASSERT_TRUE(page);
            page->model().selectOnly({meetID});
            test::settle(200);
            ASSERT_TRUE(page->editor() && page->editor()->tabButton(1));
            page->editor()->tabButton(1)->click();
            test::settle(200);
            for (QAbstractButton* kind : page->editor()->findChildren<QAbstractButton*>())
                if (kind->text() == QStringLiteral("Result Events") && kind->isVisible())
                    kind->click();
            test::settle(200);
            bool diving = false;
            for (QComboBox* box : page->editor()->findChildren<QComboBox*>(QStringLiteral("eventBoard")))
                diving = diving || box->isVisible();
            EXPECT_TRUE(diving) << "no diving row shown";
            expectWhole(QStringLiteral("everyday/meet-events"), size);
        }
        {
            SCOPED_TRACE("stopwatch");
            open(size, false, SidebarItem::stopwatch);
            auto* watch = window->currentPage()->findChild<StopwatchView*>();
            if (!watch)
                watch = qobject_cast<StopwatchView*>(window->currentPage());
            ASSERT_TRUE(watch);
            EXPECT_EQ(whyUnreachable(watch->saveButton(), false), QString());
            expectWhole(QStringLiteral("everyday/stopwatch"), size);
        }
        {
            SCOPED_TRACE("top times of the 25 free");
            open(size, false, SidebarItem::topTimes);
            auto* page = qobject_cast<TopTimesView*>(window->currentPage());
            ASSERT_TRUE(page);
            const std::vector<EventKey> offered = page->model().shownEventChoices();
            ASSERT_NE(std::find(offered.begin(), offered.end(), free25), offered.end());
            page->model().setEventKey(free25);
            test::settle(200);
            EXPECT_GE(page->eventPicker()->currentIndex(), 0);
            EXPECT_EQ(page->eventPicker()->currentText(), free25.displayName());
            EXPECT_FALSE(page->model().rows().isEmpty()) << "the league's 25s are ranked";
            expectWhole(QStringLiteral("everyday/top-times"), size);
        }
    }
}

// Whole words from the smallest window to a full-HD screen: the Entries
// header of a relay event (its name, the splits switch, Find Best Relay),
// the Preferences tabs with no scroll arrows, the Add a swim picker sized
// to its longest name with its age, the Events table's rounds boxes and the
// Meets list's long meet names. Pictures under $QVL_SHOTS_DIR/pages/whole/.
TEST_F(PageSizesTest, RelayHeaderTabsSwimPickerEventsAndMeetNamesAreWholeAtEverySize)
{
    // The meet's relay result events as entry events, and a meet and a
    // swimmer whose names are long.
    QUuid relayEventID;
    const QString longMeet = QStringLiteral("Souderton Dolphins Summer League Championship Invitational 2026");
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
        for (Meet& meet : db.meets) {
            if (meet.id != meetID)
                continue;
            std::vector<MeetEvent> entries;
            for (const MeetEvent& event : meet.events) {
                if (event.kind != EventKind::result || !event.isRelay)
                    continue;
                MeetEvent copy = event;
                copy.id = QUuid::createUuid();
                copy.kind = EventKind::entry;
                if (relayEventID.isNull())
                    relayEventID = copy.id;
                entries.push_back(copy);
            }
            meet.events.insert(meet.events.end(), entries.begin(), entries.end());
        }
        Meet other = db.meets.front();
        other.id = QUuid::createUuid();
        other.name = longMeet;
        other.events.clear();
        db.meets.append(other);
        Athlete longName;
        longName.teamID = teamID;
        longName.lastName = QStringLiteral("Vanderhoeven-Castellanos");
        longName.firstName = QStringLiteral("Maximiliana Josephine");
        longName.gender = Gender::female;
        longName.age = 12;
        db.athletes.append(longName);
    }));
    ASSERT_FALSE(relayEventID.isNull());
    const Size sizes[] = {{"1366x768", QSize(1366, 768), 1.0},
                          {"1920x1080", QSize(1920, 1080), 1.0},
                          {"1280x800", QSize(1280, 800), 1.0},
                          {"1080x700", QSize(1080, 700), 1.0}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.name);
        {
            SCOPED_TRACE("entries of a relay event");
            open(size, false, SidebarItem::entries);
            auto* page = qobject_cast<EntriesView*>(window->currentPage());
            ASSERT_TRUE(page);
            page->setMode(EntriesMode::byEvent);
            test::settle(100);
            ASSERT_TRUE(page->byEvent());
            page->byEvent()->selectEvent(relayEventID);
            test::settle(200);
            ASSERT_EQ(page->byEvent()->paneKind(), EntryPaneKind::relay);
            expectWhole(QStringLiteral("whole/entries-relay"), size);
        }
        {
            SCOPED_TRACE("preferences tabs");
            open(size, false, SidebarItem::preferences);
            auto* tabs = window->currentPage()->findChild<QTabBar*>(QStringLiteral("preferencesTabs"));
            ASSERT_TRUE(tabs);
            EXPECT_LE(tabs->sizeHint().width(), tabs->width()) << "the tabs need more room than the bar has";
            for (QToolButton* arrow : tabs->findChildren<QToolButton*>())
                EXPECT_FALSE(arrow->isVisible()) << "a scroll arrow";
            for (int i = 0; i < tabs->count(); ++i) {
                const QString text = tabs->tabText(i).replace(QStringLiteral("&&"), QStringLiteral("&"));
                EXPECT_GE(tabs->tabRect(i).width(), tabs->fontMetrics().horizontalAdvance(text))
                    << text.toStdString();
                EXPECT_LE(tabs->tabRect(i).right(), tabs->width()) << text.toStdString();
            }
            expectWhole(QStringLiteral("whole/preferences"), size);
        }
        {
            SCOPED_TRACE("events table");
            open(size, false, SidebarItem::meets);
            auto* page = qobject_cast<MeetsView*>(window->currentPage());
            ASSERT_TRUE(page);
            // The list shows long names on more lines, never cut.
            auto* list = page->findChild<QListWidget*>(QStringLiteral("meetsList"));
            if (list && list->isVisible()) {
                int shortRow = -1, longRow = -1;
                for (int r = 0; r < list->count(); ++r)
                    (list->item(r)->text() == longMeet ? longRow : shortRow) = r;
                ASSERT_GE(longRow, 0);
                ASSERT_GE(shortRow, 0);
                const QFontMetrics nameMetrics(kit::font(kit::bodySize, 1.0, QFont::Medium));
                const int room = list->viewport()->width() - kit::zoomedPixels(20, 1.0);
                const int lines = nameMetrics.horizontalAdvance(longMeet) > room ? 2 : 1;
                EXPECT_GE(list->visualItemRect(list->item(longRow)).height(),
                          list->visualItemRect(list->item(shortRow)).height() + (lines - 1) * nameMetrics.height())
                    << "the long name has one line only";
            }
            page->model().selectOnly({meetID});
            test::settle(200);
            ASSERT_TRUE(page->editor() && page->editor()->tabButton(1));
            page->editor()->tabButton(1)->click();
            test::settle(200);
            for (QAbstractButton* kind : page->editor()->findChildren<QAbstractButton*>())
                if (kind->text() == QStringLiteral("Result Events") && kind->isVisible())
                    kind->click();
            test::settle(200);
            int rounds = 0;
            for (QComboBox* box : page->editor()->findChildren<QComboBox*>(QStringLiteral("eventRounds"))) {
                if (!box->isVisible() || box->visibleRegion().isEmpty())
                    continue;
                ++rounds;
                EXPECT_LE(box->fontMetrics().horizontalAdvance(box->currentText()), textRoomOf(box) + 1)
                    << box->currentText().toStdString() << " is cut in its cell";
            }
            EXPECT_GT(rounds, 0);
            expectWhole(QStringLiteral("whole/meet-events"), size);
        }
        {
            SCOPED_TRACE("add a swim");
            open(size, false, SidebarItem::results);
            AddSwimSheet sheet(store, QStringLiteral("Girls 9-10 25 Freestyle"), Gender::female, window.get());
            sheet.show();
            test::settle(200);
            EXPECT_LT(sheet.minimumWidth(), sheet.maximumWidth()) << "the sheet can be made wider";
            EXPECT_LT(sheet.minimumHeight(), sheet.maximumHeight()) << "the sheet can be made taller";
            EXPECT_LE(sheet.width(), size.window.width());
            EXPECT_LE(sheet.height(), size.window.height());
            QListWidget* rows = sheet.picker()->list();
            ASSERT_GT(rows->count(), 0);
            EXPECT_GE(rows->viewport()->width(), sheet.picker()->rowWidthNeeded())
                << "a name and its age do not fit the picker's rows";
            EXPECT_EQ(cutTextsIn(&sheet), QStringList());
            EXPECT_EQ(cutControlsIn(&sheet), QStringList()) << "ages run past the picker's side";
            EXPECT_EQ(rows->horizontalScrollBar()->maximum(), 0) << "the picker scrolls sideways";
            test::saveScreenshot(sheet, QStringLiteral("pages/whole/add-swim-%1").arg(QString::fromLatin1(size.name)));
        }
    }
}

// A meet built from the Summer League template, and the imported meet's
// results, from the smallest window to a full-HD screen: every event row of
// the Results and Entries lists shows its whole title (the stroke at its end
// too), the pages are whole, the Athletes page with an athlete open and the
// meet's Age Groups tab never scroll sideways. Pictures under
// $QVL_SHOTS_DIR/pages/template/.
TEST_F(PageSizesTest, TemplateMeetListsAthletesAndAgeGroupsAreWholeAtEverySize)
{
    Meet league;
    league.name = QStringLiteral("Summer League Meet 1");
    league.startDate = league.endDate = QDateTime(QDate(2026, 6, 27), QTime(9, 0));
    QUuid butterflyID;
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
        db.meets.append(league);
        addPresetEvents(db, PresetMeetTemplate::summerLeague, EventKind::entry, league.id);
        const Meet& made = db.meets.last();
        for (const MeetEvent& event : made.events) {
            if (event.gender == Gender::female && event.stroke == Stroke::fly && event.lowAge == 9) {
                butterflyID = event.id;
                break;
            }
        }
        Athlete longName;
        longName.teamID = teamID;
        longName.lastName = QStringLiteral("Vanderhoeven-Castellanos");
        longName.firstName = QStringLiteral("Maximiliana Josephine");
        longName.gender = Gender::female;
        longName.birthDate = QDateTime(QDate(2016, 8, 1), QTime(0, 0));
        longName.age = 9;
        db.athletes.append(longName);
        MeetEntry entry;
        entry.meetID = league.id;
        entry.eventID = butterflyID;
        entry.athleteID = longName.id;
        entry.teamID = teamID;
        db.entries.append(entry);
        // A short name over a long detail line: no age known, a custom
        // time typed.
        Athlete unknownAge;
        unknownAge.teamID = teamID;
        unknownAge.lastName = QStringLiteral("Nobirth");
        unknownAge.firstName = QStringLiteral("Nora");
        unknownAge.gender = Gender::female;
        db.athletes.append(unknownAge);
        MeetEntry timed = entry;
        timed.id = QUuid::createUuid();
        timed.athleteID = unknownAge.id;
        timed.customTime = 35.11;
        timed.customCourse = Course::lcm;
        db.entries.append(timed);
    }));
    ASSERT_FALSE(butterflyID.isNull());
    const auto rowsWhole = [&](const char* where) {
        bool any = false;
        for (KeyByEventFrame* frame : window->currentPage()->findChildren<KeyByEventFrame*>()) {
            if (!frame->isVisible())
                continue;
            any = true;
            const QStringList cut = frame->cutEventRows();
            EXPECT_TRUE(cut.isEmpty()) << where << ": " << cut.join(QStringLiteral(" | ")).toStdString();
        }
        EXPECT_TRUE(any) << where << ": no event list shown";
    };
    const Size sizes[] = {{"1366x768", QSize(1366, 768), 1.0},
                          {"1920x1080", QSize(1920, 1080), 1.0},
                          {"1280x800", QSize(1280, 800), 1.0},
                          {"1080x700", QSize(1080, 700), 1.0}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.name);
        {
            SCOPED_TRACE("results by event");
            open(size, false, SidebarItem::results);
            auto* page = qobject_cast<ResultsView*>(window->currentPage());
            ASSERT_TRUE(page && page->keyByEvent());
            page->keyByEvent()->chooseEvent(eventID);
            test::settle(200);
            rowsWhole("results");
            expectWhole(QStringLiteral("template/results"), size);
        }
        {
            SCOPED_TRACE("entries of the league meet");
            nav.setMeetID(league.id);
            open(size, false, SidebarItem::entries);
            nav.setMeetID(league.id);
            auto* page = qobject_cast<EntriesView*>(window->currentPage());
            ASSERT_TRUE(page);
            page->setMode(EntriesMode::byEvent);
            test::settle(100);
            ASSERT_TRUE(page->byEvent());
            page->byEvent()->selectEvent(butterflyID);
            test::settle(200);
            rowsWhole("entries");
            const QStringList cut = entryTextsCutBesideBoxesIn(page);
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
            expectWhole(QStringLiteral("template/entries"), size);
        }
        for (const bool chosen : {false, true}) {
            SCOPED_TRACE(chosen ? "athletes with one open" : "athletes, none chosen");
            nav.setMeetID(meetID);
            open(size, false, SidebarItem::athletes);
            auto* page = qobject_cast<AthletesView*>(window->currentPage());
            ASSERT_TRUE(page);
            page->model().setInspectorShown(true);
            page->model().setSelection(chosen ? QSet<QUuid>{athleteID} : QSet<QUuid>{});
            test::waitForLayouts();
            const QStringList cut = namesCutBesideRoomIn(page);
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
            // From 1366 across, the table beside an empty inspector has room
            // for every column it shows: one long name leaves none out.
            if (!chosen && size.window.width() >= 1366) {
                const QList<AthleteColumn>& columns = page->tableModel()->columns();
                for (int c = 0; c < columns.size(); ++c) {
                    if (page->model().isColumnShown(columns.at(c).key)) {
                        EXPECT_FALSE(page->table()->isColumnHidden(c)) << columns.at(c).key.toStdString() << " left out";
                    }
                }
            }
            expectWhole(chosen ? QStringLiteral("template/athletes") : QStringLiteral("template/athletes-none"), size);
        }
        {
            SCOPED_TRACE("the league meet's age groups");
            nav.setMeetID(league.id);
            open(size, false, SidebarItem::meets);
            auto* page = qobject_cast<MeetsView*>(window->currentPage());
            ASSERT_TRUE(page);
            page->model().selectOnly({league.id});
            test::settle(200);
            ASSERT_TRUE(page->editor() && page->editor()->tabButton(4));
            page->editor()->tabButton(4)->click();
            test::waitForLayouts();
            ASSERT_TRUE(page->findChild<QWidget*>(QStringLiteral("ageGroupsTab")));
            expectWhole(QStringLiteral("template/age-groups"), size);
            nav.setMeetID(meetID);
        }
    }
}

// The swimmers' names on Results and the event's name over the Entries
// pane's list and in the bar above it stay whole at the four commonest
// window sizes, the smallest included: a long name takes a second line, and
// the Entries pane's boxes and search field go below its title rather than
// cut it.
TEST_F(PageSizesTest, ResultsSwimmersAndTheEntriesEventTitleAreWholeAtEverySize)
{
    Meet league;
    league.name = QStringLiteral("Summer League Meet 1");
    league.startDate = league.endDate = QDateTime(QDate(2026, 6, 27), QTime(9, 0));
    // The individual event of the longest name.
    std::optional<MeetEvent> longest;
    const QFontMetrics bold(kit::font(13, 1.0, QFont::Bold));
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
        db.meets.append(league);
        addPresetEvents(db, PresetMeetTemplate::summerLeague, EventKind::entry, league.id);
        for (const MeetEvent& event : db.meets.last().events) {
            const auto width = [&](const MeetEvent& e) {
                return bold.horizontalAdvance(e.title(db.preferences.genderDesignation, OpenDesignation::open));
            };
            // A relay's pane has a header of its own, whole already.
            if (!event.isRelay && (!longest || width(event) > width(*longest)))
                longest = event;
        }
        // Two swimmers of the keyed event with long names, one of them its
        // winner.
        for (const auto& [last, first] : {std::pair{"Vanderhoeven-Castellanos", "Maximiliana Josephine"},
                                          std::pair{"Winthrop", "Olivia Grace"}}) {
            Athlete athlete;
            athlete.teamID = teamID;
            athlete.lastName = QString::fromUtf8(last);
            athlete.firstName = QString::fromUtf8(first);
            athlete.gender = Gender::female;
            db.athletes.append(athlete);
            for (const SwimResult& swim : std::vector<SwimResult>(db.results.begin(), db.results.end())) {
                if (swim.id == swimID) {
                    SwimResult more = swim;
                    more.id = QUuid::createUuid();
                    more.athleteID = athlete.id;
                    more.time = swim.time - 1;
                    more.place = 1;
                    db.results.append(more);
                }
            }
        }
    }));
    ASSERT_TRUE(longest);
    const Size sizes[] = {{"1366x768", QSize(1366, 768), 1.0},
                          {"1920x1080", QSize(1920, 1080), 1.0},
                          {"1280x800", QSize(1280, 800), 1.0},
                          {"1080x700", QSize(1080, 700), 1.0}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.name);
        {
            SCOPED_TRACE("results by event, a swim open");
            open(size, false, SidebarItem::results);
            auto* page = qobject_cast<ResultsView*>(window->currentPage());
            ASSERT_TRUE(page && page->keyByEvent());
            page->keyByEvent()->chooseEvent(eventID);
            test::settle(100);
            EventResultsPane* pane = page->keyByEvent()->pane();
            ASSERT_TRUE(pane);
            page->keyByEvent()->model().state().selection = {swimID};
            pane->refresh();
            test::settle(200);
            ASSERT_TRUE(pane->editorColumnWidget() && pane->editorColumnWidget()->isVisible());
            EXPECT_GE(pane->swimRows()->rowCount(), 3);
            const QStringList cut = pane->cutSwimNames();
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(" | ")).toStdString();
            expectWhole(QStringLiteral("names/results"), size);
        }
        {
            SCOPED_TRACE("entries of the league meet's longest event");
            open(size, false, SidebarItem::entries);
            nav.setMeetID(league.id);
            auto* page = qobject_cast<EntriesView*>(window->currentPage());
            ASSERT_TRUE(page);
            page->setMode(EntriesMode::byEvent);
            test::settle(100);
            ASSERT_TRUE(page->byEvent());
            page->byEvent()->selectEvent(longest->id);
            test::settle(200);
            auto* pane = qobject_cast<IndividualEntryPane*>(page->byEvent()->pane());
            ASSERT_TRUE(pane);
            QLabel* title = pane->titleLabel();
            const QString whole = longest->title(store.db().preferences.genderDesignation, OpenDesignation::open);
            EXPECT_EQ(title->text(), whole);
            EXPECT_LE(QFontMetrics(title->font()).horizontalAdvance(title->text()), title->contentsRect().width())
                << title->text().toStdString();
            // The bar over the pane names the event whole too, on a second
            // line where it needs one.
            bool barWhole = false;
            for (QLabel* label : page->byEvent()->header()->findChildren<QLabel*>()) {
                if (label->isVisible() && label->text() == whole)
                    barWhole = label->heightForWidth(label->contentsRect().width()) <= label->contentsRect().height();
            }
            EXPECT_TRUE(barWhole) << "the bar over the pane shortens " << whole.toStdString();
            expectWhole(QStringLiteral("names/entries"), size);
            nav.setMeetID(meetID);
        }
    }
}

// The checks themselves: two buttons laid over each other are seen, a
// button beside them and a spin box's own line edit are not, nor a button
// scrolled out of a scroll area's view over another outside it; a form
// wider than its scroll area is seen scrolling sideways.
TEST(PageSizeChecks, ControlsCoveringEachOtherAndFormsScrollingSidewaysAreSeen)
{
    QWidget window;
    window.resize(400, 300);
    auto* first = new QPushButton(QStringLiteral("First"), &window);
    first->setGeometry(10, 10, 100, 30);
    auto* second = new QPushButton(QStringLiteral("Second"), &window);
    second->setGeometry(60, 20, 100, 30);
    auto* beside = new QPushButton(QStringLiteral("Beside"), &window);
    beside->setGeometry(10, 60, 100, 30);
    auto* spin = new QSpinBox(&window);
    spin->setGeometry(200, 10, 80, 30);
    auto* area = new QScrollArea(&window);
    area->setGeometry(10, 120, 200, 100);
    auto* form = new QWidget;
    form->setFixedSize(500, 400);
    auto* inside = new QPushButton(QStringLiteral("Inside"), form);
    inside->setGeometry(0, 110, 100, 30);
    area->setWidget(form);
    auto* below = new QPushButton(QStringLiteral("Below"), &window);
    below->setGeometry(10, 230, 100, 30);
    window.show();
    test::settle(50);

    EXPECT_EQ(overlapsIn(&window),
              QStringList{QStringLiteral("QPushButton \"First\" and QPushButton \"Second\" cover each other")});
    const QStringList sideways = sidewaysIn(&window);
    ASSERT_EQ(sideways.size(), 1);
    EXPECT_TRUE(sideways.front().startsWith(QStringLiteral("QScrollArea"))) << sideways.front().toStdString();

    // Moved apart, nothing covers anything.
    second->move(200, 60);
    EXPECT_EQ(overlapsIn(&window), QStringList());
}

// The checks of the other controls: a combo box and a line edit cut beside
// an empty stretch are seen, the same controls given the room are not; a
// combo box cut in a row with no room left is seen too; a long note showing
// its end is seen, showing its beginning is not; a list whose rows grow a
// wider editor when ticked is seen moving.
TEST(PageSizeChecks, CutCombosNotesAndShiftingTickListsAreSeen)
{
    QWidget window;
    window.resize(700, 500);
    auto* column = new QVBoxLayout(&window);
    auto* row = new QHBoxLayout;
    auto* combo = new QComboBox(&window);
    combo->addItem(QStringLiteral("PG vs Souderton 06.25.26 (6/25/2026)"));
    combo->setFixedWidth(120);
    row->addWidget(combo);
    row->addStretch(1);
    column->addLayout(row);
    // A header whose row is full: the team's name is cut, though nothing
    // beside it could give it room.
    auto* full = new QWidget(&window);
    full->setFixedWidth(300);
    auto* fullRow = new QHBoxLayout(full);
    fullRow->setContentsMargins(0, 0, 0, 0);
    auto* team = new QComboBox(full);
    team->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    team->setMinimumContentsLength(6);
    team->addItem(QStringLiteral("Souderton Area Dolphins Swim Club"));
    fullRow->addWidget(team, 1);
    auto* modes = new QPushButton(QStringLiteral("By Event"), full);
    modes->setFixedWidth(200);
    fullRow->addWidget(modes);
    column->addWidget(full, 0, Qt::AlignLeft);
    auto* noteRow = new QHBoxLayout;
    noteRow->addWidget(new QLabel(QStringLiteral("Sam Ortiz"), &window), 1);
    auto* note = new QLineEdit(&window);
    note->setFixedWidth(120);
    noteRow->addWidget(note);
    column->addLayout(noteRow);
    auto* area = new QScrollArea(&window);
    area->setWidgetResizable(true);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    for (int i = 0; i < 4; ++i) {
        auto* line = new QWidget(list);
        auto* across = new QHBoxLayout(line);
        auto* tick = new QCheckBox(line);
        across->addWidget(tick);
        across->addWidget(new QLabel(QStringLiteral("Swimmer %1").arg(i), line), 1);
        // The entry's editor: wider than the list when it shows.
        auto* editor = new QLineEdit(line);
        editor->setMinimumWidth(800);
        editor->hide();
        QObject::connect(tick, &QCheckBox::toggled, editor, &QWidget::setVisible);
        across->addWidget(editor);
        rows->addWidget(line);
    }
    area->setWidget(list);
    column->addWidget(area, 1);
    window.show();
    test::waitForLayouts();

    // A note's text wider than its field, where the field cannot grow.
    note->setText(QStringLiteral("Left early for a dentist appointment, back on Thursday"));
    const QStringList cut = cutControlsIn(&window);
    ASSERT_EQ(cut.size(), 3) << cut.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(cut.filter(QStringLiteral("QComboBox \"PG vs")).value(0).endsWith(QStringLiteral("room to spare beside it")))
        << cut.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(cut.filter(QStringLiteral("QComboBox \"Souderton")).value(0).contains(QStringLiteral(" is cut: ")))
        << cut.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(cut.filter(QStringLiteral("shows the end of its text")).size(), 1) << cut.join(QLatin1Char('\n')).toStdString();
    combo->setMinimumWidth(0);
    combo->setMaximumWidth(QWIDGETSIZE_MAX);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    full->setMinimumWidth(0);
    full->setMaximumWidth(QWIDGETSIZE_MAX);
    team->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    note->setCursorPosition(0);
    test::waitForLayouts();
    EXPECT_EQ(cutControlsIn(&window), QStringList());

    const QStringList moved = movesWhenTickedIn(&window);
    ASSERT_FALSE(moved.isEmpty());
    EXPECT_TRUE(moved.front().contains(QStringLiteral("scroll sideways"))) << moved.front().toStdString();
    // Put back as it was.
    for (QCheckBox* tick : list->findChildren<QCheckBox*>())
        EXPECT_FALSE(tick->isChecked());
    for (QLineEdit* editor : list->findChildren<QLineEdit*>())
        editor->setMinimumWidth(0);
    test::waitForLayouts();
    EXPECT_EQ(movesWhenTickedIn(&window), QStringList());
}

// The checks of what people see: a table scrolling sideways, a name cut
// with room beside it, a button narrower than its words and a field
// squeezed under its least width are seen; given the room, none is.
TEST(PageSizeChecks, SidewaysTablesCutNamesAndSqueezedControlsAreSeen)
{
    QWidget window;
    window.resize(500, 400);
    auto* column = new QVBoxLayout(&window);
    auto* table = new QTableWidget(3, 4, &window);
    table->setObjectName(QStringLiteral("wideTable"));
    for (int c = 0; c < 4; ++c)
        table->setColumnWidth(c, 200);
    column->addWidget(table);
    auto* row = new QHBoxLayout;
    auto* name = new ElidedLabel(&window);
    name->setFullText(QStringLiteral("Bollinger, Aidan"));
    name->setFixedWidth(60);
    row->addWidget(name);
    row->addStretch(1);
    column->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* button = new QPushButton(QStringLiteral("Assign every lane"), &window);
    button->setFixedWidth(50);
    buttons->addWidget(button);
    auto* inner = new QWidget(&window);
    inner->setFixedWidth(60);
    auto* innerRow = new QHBoxLayout(inner);
    innerRow->setContentsMargins(0, 0, 0, 0);
    auto* field = new QComboBox(inner);
    field->addItem(QStringLiteral("Individual Medley"));
    innerRow->addWidget(field);
    buttons->addWidget(inner);
    buttons->addStretch(1);
    column->addLayout(buttons);
    window.show();
    test::waitForLayouts();

    const QStringList across = scrollsAcrossIn(&window);
    ASSERT_EQ(across.size(), 1) << across.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(across.front().startsWith(QStringLiteral("QTableWidget#wideTable"))) << across.front().toStdString();
    EXPECT_EQ(scrollsAcrossIn(&window, {QStringLiteral("wideTable")}), QStringList()) << "a grid named as such";
    const QStringList elided = elidedWithRoomIn(&window);
    EXPECT_EQ(elided.size(), 2) << elided.join(QLatin1Char('\n')).toStdString();
    const QStringList squeezed = underMinimumIn(&window);
    EXPECT_FALSE(squeezed.filter(QStringLiteral("QComboBox")).isEmpty()) << squeezed.join(QLatin1Char('\n')).toStdString();

    for (int c = 0; c < 4; ++c)
        table->setColumnWidth(c, 40);
    name->setMinimumWidth(0);
    name->setMaximumWidth(QWIDGETSIZE_MAX);
    button->setMinimumWidth(0);
    button->setMaximumWidth(QWIDGETSIZE_MAX);
    inner->setMinimumWidth(0);
    inner->setMaximumWidth(QWIDGETSIZE_MAX);
    name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    test::waitForLayouts();
    EXPECT_EQ(scrollsAcrossIn(&window), QStringList());
    EXPECT_EQ(elidedWithRoomIn(&window), QStringList());
    EXPECT_EQ(underMinimumIn(&window), QStringList());
}

// A header of pickers and controls: one line while the chosen names fit
// whole beside the controls, two lines in a narrower bar, where the names
// are whole again, and one line again once the bar is wide.
TEST(PageSizeChecks, AFoldingHeaderKeepsItsPickersNamesWhole)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QWidget(&window);
    auto* lines = new QHBoxLayout(bar);
    FoldingBarRow fold(bar, lines);
    auto* meet = new FittingComboBox(bar);
    meet->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    meet->setMinimumContentsLength(10);
    meet->addItem(QStringLiteral("PG vs Souderton 06.25.26 (6/25/2026)"));
    auto* team = new FittingComboBox(bar);
    team->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    team->setMinimumContentsLength(8);
    team->addItem(QStringLiteral("SOUD \u2014 Souderton Area Dolphins Swim Club & Aquatics"));
    fold.pickers()->addWidget(meet);
    fold.pickers()->addWidget(team);
    auto* modes = new QPushButton(QStringLiteral("By Event"), bar);
    modes->setFixedWidth(228);
    fold.controls()->addWidget(modes);
    fold.controls()->addStretch(1);
    column->addWidget(bar);
    column->addStretch(1);
    const int wide = meet->sizeHint().width() + team->sizeHint().width() + 228 + 80;

    window.resize(wide, 200);
    window.show();
    test::waitForLayouts();
    EXPECT_FALSE(fold.isFolded());
    EXPECT_EQ(cutControlsIn(&window), QStringList());
    EXPECT_LT(modes->y(), meet->geometry().bottom());

    window.resize(wide - 200, 200);
    test::waitForLayouts();
    ASSERT_TRUE(fold.isFolded());
    EXPECT_EQ(cutControlsIn(&window), QStringList());
    EXPECT_GT(modes->y(), meet->y() + meet->height() - 1);
    EXPECT_EQ(whyUnreachable(modes, false), QString());

    window.resize(wide, 200);
    test::waitForLayouts();
    EXPECT_FALSE(fold.isFolded());
    EXPECT_EQ(cutControlsIn(&window), QStringList());
}

// A window made narrower while a meet is edited beside the list folds the
// list away, as a window opened that narrow does: the page fits its column
// and the editor's events need no sideways scrolling.
TEST_F(PageSizesTest, TheMeetsListFoldsWhenTheWindowIsMadeNarrower)
{
    const Size wide{"1280x800", QSize(1280, 800), 1.0};
    const Size narrow{"1080x700", QSize(1080, 700), 1.0};
    open(wide, false, SidebarItem::meets);
    auto* page = qobject_cast<MeetsView*>(window->currentPage());
    ASSERT_TRUE(page);
    page->model().selectOnly({meetID});
    test::settle(200);
    ASSERT_TRUE(page->editor());
    ASSERT_TRUE(page->editor()->tabButton(1));
    page->editor()->tabButton(1)->click();
    test::settle(200);
    window->resize(narrow.window);
    test::settle(200);
    ASSERT_EQ(window->size(), narrow.window);
    EXPECT_LE(page->width(), page->parentWidget()->width());
    expectWhole(QStringLiteral("chosen/meet-events-narrowed"), narrow);
}

TEST_F(PageSizesTest, TheSidebarsSizeControlsFoldAway)
{
    open({"1280x800", QSize(1280, 800), 1.0}, false, SidebarItem::home);
    auto* panel = window->findChild<UIScalePanel*>();
    ASSERT_TRUE(panel);
    SidebarPageList* list = window->findChild<SidebarPageList*>();
    ASSERT_TRUE(list);
    // A first start shows it closed, the page list taking the room.
    EXPECT_TRUE(panel->isFolded());
    EXPECT_FALSE(panel->contentControl()->isVisible());
    panel->foldButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !panel->isFolded() && panel->contentControl()->isVisible(); }, 10000,
                                "the Size & Appearance panel to open"));
    test::waitForLayouts();
    ASSERT_FALSE(panel->isFolded());
    EXPECT_TRUE(panel->contentControl()->isVisible());
    const int before = list->height();
    panel->foldButton()->click();
    test::settle(100);
    EXPECT_TRUE(panel->isFolded());
    EXPECT_FALSE(panel->contentControl()->isVisible());
    EXPECT_TRUE(panel->foldButton()->isVisible());
    EXPECT_GT(list->height(), before + 100);
    shoot(QStringLiteral("sidebar-folded"), {"1280x800", QSize(1280, 800), 1.0}, false);
    // The next window opens folded too, and unfolds again.
    open({"1280x800", QSize(1280, 800), 1.0}, false, SidebarItem::home);
    panel = window->findChild<UIScalePanel*>();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isFolded());
    panel->foldButton()->click();
    test::settle(50);
    EXPECT_FALSE(panel->isFolded());
    EXPECT_TRUE(panel->contentControl()->isVisible());
}

} // namespace
} // namespace page_sizes_test
} // namespace qvl
