/*
 * Builds the page's widgets in code and keeps them in step with the model it owns. User input goes
 * from a widget's signal to a model setter or action, and the model's changed() signal leads back
 * to refresh(), which writes the model's state into the widgets. The constructor must build the
 * form, the results and the Return shortcut before the first refresh(), which uses their pointers
 * unchecked. Two flags, for an open menu and an open rest sheet, are the page's own state: they
 * switch the Return shortcut and hold back the rebuild of the saved-practice menu.
 */
#include "views/tools/leave_times/leave_time_generator_view.h"

#include "model/localization.h"
#include "ui/brand_palette.h"
#include "ui/empty_state.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/page_environment.h"
#include "ui/picker_rows.h"
#include "ui/symbol_icon.h"
#include "ui/tool_page_frame.h"
#include "ui/ui_scale.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace leave_time_generator_view {
namespace {

// Uses the platform's fixed-width font, so that the digits of times stand under each other from
// line to line.
QFont monoFont(double size, double zoom, bool semibold)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(kit::zoomedPixels(size, zoom));
    if (semibold)
        font.setWeight(QFont::DemiBold);
    return font;
}

// Rewrites a field's text to what the model made of the user's typing, only
// when it differs, with the cursor at the end.
void showRewritten(QLineEdit* field, const QString& text)
{
    // refresh() comes through here for each time field, also while the user is typing in one.
    // Leaving equal text alone keeps the cursor and selection where they are.
    if (field->text() == text)
        return;
    // The new text is not the user's typing, so listeners to the field hear nothing of it. When
    // the model turns "130" into "1:30", the cursor then goes to position 4, behind the last
    // digit.
    const QSignalBlocker block(field);
    field->setText(text);
    field->setCursorPosition(int(text.size()));
}

// The text is localized first and put in capitals after, so the lookup sees the words as written
// in the code. refresh() keeps the same order when it renames the interval caption.
QLabel* captionTitle(const QString& text, double zoom, QWidget* parent)
{
    auto* label = new QLabel(localized(text).toUpper(), parent);
    label->setFont(kit::font(kit::captionSize, zoom, QFont::DemiBold));
    kit::setTextColor(label, kit::secondaryText(parent->palette()));
    return label;
}

// The rest sheet's values always show two digits ("05").
class TwoDigitSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // Changes only what the box shows; value() stays a plain number. Width 2, base 10 and a fill
    // of "0" make 5 into "05" and leave 23 as "23".
    QString textFromValue(int value) const override
    {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    }
};

// A menu entry names a saved practice as typed: "&" is no mnemonic.
QString menuText(const QString& title)
{
    // Qt shows "&&" in an action's text as one "&", so "Kick & Pull" becomes "Kick && Pull" here
    // and reads as typed in the menu. The result is for display only and must not be used to look
    // a practice up.
    QString text = title;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace
} // namespace leave_time_generator_view

// Only the content scale factor is taken from the environment, and only once: the page keeps it in
// m_zoom and does not follow a later change.
LeaveTimeGeneratorView::LeaveTimeGeneratorView(const PageEnvironment& environment, QWidget* parent)
    : LeaveTimeGeneratorView(environment.scale.contentFactor(), parent)
{
}

LeaveTimeGeneratorView::LeaveTimeGeneratorView(double zoom, QWidget* parent) : QWidget(parent), m_zoom(zoom)
{
    setObjectName(QStringLiteral("leaveTimeGeneratorView"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildForm());
    row->addWidget(kit::divider(Qt::Vertical, this));
    // The stretch of 1 gives the results pane the width left over, while the form stays within the
    // limits that buildForm() sets on its scroll area.
    row->addWidget(buildResults(), 1);

    // Return adds the set wherever the focus is on the page, but not while
    // the rest sheet or a menu is open.
    m_returnShortcut = new QShortcut(QKeySequence(Qt::Key_Return), this);
    m_returnShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(m_returnShortcut, &QShortcut::activated, this, [this] { m_model.addSet(); });
    // Qt tells the keypad's Enter from the main Return key, so it needs a shortcut of its own.
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    enter->setContext(Qt::WidgetWithChildrenShortcut);
    connect(enter, &QShortcut::activated, m_returnShortcut, &QShortcut::activated);

    connect(&m_model, &LeaveTimeGeneratorModel::changed, this, &LeaveTimeGeneratorView::refresh);
    // The boxes are built with Qt's own start values, and this first pass brings in the model's.
    // The distance box, for one, goes from 0 to the model's default of 100.
    refresh();
}

// Builds caption, field and menu button for one interval and hands the new line edit back through
// `field`, which is a reference to the page's member. `even` picks the model setter that both
// typing and the menu go to.
QWidget* LeaveTimeGeneratorView::intervalColumn(const QString& title, QLineEdit*& field, bool even, QWidget* parent)
{
    using namespace leave_time_generator_view;
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kit::zoomedPixels(4, m_zoom));
    QLabel* caption = captionTitle(title, m_zoom, column);
    // Only the first column's caption is kept, because refresh() renames it between "Interval" and
    // "Odd interval". The even column keeps its title and is hidden as a whole instead.
    if (!even)
        m_intervalTitle = caption;
    layout->addWidget(caption);
    auto* fieldRow = new QHBoxLayout;
    field = new QLineEdit(column);
    field->setPlaceholderText(localized(QStringLiteral("e.g. 1:30")));
    field->setFixedWidth(kit::zoomedPixels(120, m_zoom));
    field->setFont(monoFont(kit::title3Size, m_zoom, true));
    caption->setBuddy(field);
    fieldRow->addWidget(field);
    auto* menuButton = new QToolButton(column);
    menuButton->setIcon(symbolIcon(QStringLiteral("clock"), palette(), QPalette::ButtonText));
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setFixedWidth(kit::zoomedPixels(34, m_zoom));
    menuButton->setToolTip(localized(QStringLiteral("Common send-off intervals")));
    auto* menu = new QMenu(menuButton);
    // Filled once, as the list of intervals is fixed. A picked entry goes through the same edit
    // call as typed text, so both are rewritten by the same rules; the returned text is not used
    // here, since refresh() is what writes the field.
    for (const qint64 seconds : LeaveTimeGeneratorModel::menuIntervals()) {
        const QString text = leaveTimeIntervalText(seconds);
        // Each menu writes only the field beside it.
        connect(menu->addAction(text), &QAction::triggered, this, [this, even, text] {
            if (even)
                m_model.editEvenIntervalText(text);
            else
                m_model.editIntervalText(text);
        });
    }
    // The two interval menus and the saved-practice menu share m_menuOpen. Each change of the flag
    // is followed by refresh(), because only there does it reach the Return shortcut.
    connect(menu, &QMenu::aboutToShow, this, [this] { m_menuOpen = true; refresh(); });
    connect(menu, &QMenu::aboutToHide, this, [this] { m_menuOpen = false; refresh(); });
    menuButton->setMenu(menu);
    fieldRow->addWidget(menuButton);
    fieldRow->addStretch(1);
    layout->addLayout(fieldRow);
    QLineEdit* edit = field;
    // textEdited comes only from the user's typing and not from setText(), so writing the
    // rewritten text back cannot start this handler again.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, even](const QString& typed) {
        showRewritten(edit, even ? m_model.editEvenIntervalText(typed) : m_model.editIntervalText(typed));
    });
    return column;
}

// Builds the left side from top to bottom: three cards, the buttons and the status line. The
// widgets kept in members are those that refresh() has to reach later; the others stay local and
// are owned by their Qt parents.
QWidget* LeaveTimeGeneratorView::buildForm()
{
    using namespace leave_time_generator_view;
    const double zoom = m_zoom;
    const auto [scroll, content, column] = makeToolColumn(this, zoom);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both limits are given before zooming. Without the upper one the form would compete with the
    // results pane for the width of a large window.
    scroll->setMinimumWidth(kit::zoomedPixels(380, zoom));
    scroll->setMaximumWidth(kit::zoomedPixels(480, zoom));

    auto* startCard = new FormCard(
        QStringLiteral("Pace Clock Start"),
        QStringLiteral("MM:SS on the pace clock — e.g. type 500 for 5:00. After each set it moves to where the set ended."),
        content);
    startCard->setZoom(zoom);
    m_start = new QLineEdit(startCard);
    m_start->setPlaceholderText(localized(QStringLiteral("e.g. 5:00")));
    m_start->setFixedWidth(kit::zoomedPixels(140, zoom));
    m_start->setFont(monoFont(kit::title2Size, zoom, true));
    startCard->contentLayout()->addWidget(m_start);
    column->addWidget(startCard);
    connect(m_start, &QLineEdit::textEdited, this,
            [this](const QString& typed) { showRewritten(m_start, m_model.editStartText(typed)); });

    auto* intervalCard = new FormCard(QStringLiteral("Interval & Repeats"),
                                      QStringLiteral("Send-off interval, typed as digits (130 → 1:30) or picked from the menu."),
                                      content);
    intervalCard->setZoom(zoom);
    auto* intervals = new QHBoxLayout;
    intervals->setSpacing(kit::zoomedPixels(12, zoom));
    intervals->addWidget(intervalColumn(QStringLiteral("Interval"), m_interval, false, intervalCard));
    // The returned column is kept as well as its field, so that refresh() can hide caption, field
    // and menu button in one call when odd/even intervals are off.
    m_evenColumn = intervalColumn(QStringLiteral("Even interval"), m_evenInterval, true, intervalCard);
    intervals->addWidget(m_evenColumn);
    m_oddEven = new QCheckBox(localized(QStringLiteral("Odd/Even intervals")), intervalCard);
    // Aligned to the bottom, the check box stands level with the input fields and not with the
    // captions above them.
    intervals->addWidget(m_oddEven, 0, Qt::AlignBottom);
    intervals->addStretch(1);
    intervalCard->contentLayout()->addLayout(intervals);
    intervalCard->contentLayout()->addWidget(kit::divider(Qt::Horizontal, intervalCard));
    auto* counts = new QHBoxLayout;
    counts->setSpacing(kit::zoomedPixels(16, zoom));
    m_repeats = new QSpinBox(intervalCard);
    // A set has at least one repeat, so the box starts at 1 and a typed 0 does not reach the
    // model. The upper limit of 100 likewise bounds what the user can enter, not what the model
    // can hold.
    m_repeats->setRange(1, 100);
    m_repeats->setPrefix(localized(QStringLiteral("Repeats: ")));
    counts->addWidget(m_repeats);
    auto* distanceLabel = new QLabel(localized(QStringLiteral("Distance")), intervalCard);
    counts->addWidget(distanceLabel);
    m_distance = new QSpinBox(intervalCard);
    m_distance->setRange(0, 100000);
    // Without arrow buttons the distance is a field to type in, which suits a range of 0 to 100000
    // better than single steps.
    m_distance->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_distance->setFixedWidth(kit::zoomedPixels(60, zoom));
    distanceLabel->setBuddy(m_distance);
    counts->addWidget(m_distance);
    counts->addStretch(1);
    intervalCard->contentLayout()->addLayout(counts);
    m_label = new QLineEdit(intervalCard);
    m_label->setPlaceholderText(localized(QStringLiteral("Set label (optional, shown with set headers)")));
    intervalCard->contentLayout()->addWidget(m_label);
    column->addWidget(intervalCard);
    // Connected only after the ranges are set: setRange(1, 100) lifts a new spin box from 0 to 1,
    // and that change must not count as an edit. The check box uses clicked, which setChecked()
    // does not emit, so only the user's own clicks reach the model.
    connect(m_oddEven, &QCheckBox::clicked, this, [this](bool on) { m_model.setUseOddEven(on); });
    connect(m_repeats, &QSpinBox::valueChanged, this, [this](int v) { m_model.setRepeats(v); });
    connect(m_distance, &QSpinBox::valueChanged, this, [this](int v) { m_model.setDistance(v); });
    connect(m_label, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.setSetLabel(t); });

    auto* patternCard = new FormCard(QStringLiteral("Set Pattern"),
                                     QStringLiteral("From the 2nd repeat on, each interval changes by this much."),
                                     content);
    patternCard->setZoom(zoom);
    auto* pattern = new QHBoxLayout;
    // A button group is exclusive by default, so checking one direction unchecks the other.
    m_direction = new QButtonGroup(patternCard);
    auto* segments = new QWidget(patternCard);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    const QString directions[] = {QStringLiteral("Ascending"), QStringLiteral("Descending")};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(localized(directions[i]), segments);
        b->setCheckable(true);
        // The position in `directions` becomes the button's id: 0 is ascending, 1 descending. The
        // idClicked handler below and refresh() both rely on these two numbers, so the order of
        // the texts must not change alone.
        m_direction->addButton(b, i);
        segmentRow->addWidget(b);
    }
    segments->setFixedWidth(kit::zoomedPixels(240, zoom));
    pattern->addWidget(segments);
    m_change = new QSpinBox(patternCard);
    // The amount has no sign; whether intervals grow or shrink is chosen with the two direction
    // buttons. At 0 every repeat keeps its interval.
    m_change->setRange(0, 60);
    m_change->setPrefix(localized(QStringLiteral("Change by: ")));
    m_change->setSuffix(QStringLiteral("s"));
    pattern->addWidget(m_change);
    pattern->addStretch(1);
    patternCard->contentLayout()->addLayout(pattern);
    m_roundToFive = new QCheckBox(localized(QStringLiteral("Round leave times to the nearest :05")), patternCard);
    patternCard->contentLayout()->addWidget(m_roundToFive);
    m_headers = new QCheckBox(localized(QStringLiteral("Show a header line for each set")), patternCard);
    patternCard->contentLayout()->addWidget(m_headers);
    column->addWidget(patternCard);
    connect(m_direction, &QButtonGroup::idClicked, this, [this](int id) { m_model.setAscending(id == 0); });
    connect(m_change, &QSpinBox::valueChanged, this, [this](int v) { m_model.setChangeSeconds(v); });
    connect(m_roundToFive, &QCheckBox::clicked, this, [this](bool on) { m_model.setRoundToFive(on); });
    connect(m_headers, &QCheckBox::clicked, this, [this](bool on) { m_model.setShowHeaders(on); });

    const QColor buttonText = palette().buttonText().color();
    m_calculate = new QPushButton(symbolIcon(QStringLiteral("play.fill"), QColor(Qt::white)),
                                  localized(QStringLiteral("Calculate Leave Times")), content);
    m_calculate->setFont(kit::font(kit::bodySize, zoom, QFont::DemiBold));
    m_calculate->setMinimumHeight(kit::zoomedPixels(32, zoom));
    {
        // palette() gives a copy, so the changed colors take effect only through setPalette(). The
        // white text matches the white of the play symbol on the accent color.
        QPalette p = m_calculate->palette();
        p.setColor(QPalette::Button, kit::accent(palette()));
        p.setColor(QPalette::ButtonText, Qt::white);
        m_calculate->setPalette(p);
    }
    column->addWidget(m_calculate);
    auto* setButtons = new QHBoxLayout;
    // A local is enough here, as refresh() does not enable or disable this button, whereas it does
    // so for Remove Last and Save Times.
    auto* addRest = new QPushButton(localized(QStringLiteral("Add Rest")), content);
    setButtons->addWidget(addRest);
    m_removeLast = new QPushButton(symbolIcon(QStringLiteral("arrow.uturn.backward"), buttonText),
                                   localized(QStringLiteral("Remove Last")), content);
    setButtons->addWidget(m_removeLast);
    auto* clear = kit::destructiveButton(localized(QStringLiteral("Clear Sets")), content);
    clear->setIcon(kit::symbol(QStringLiteral("trash"), QColor(Qt::red)));
    setButtons->addWidget(clear);
    setButtons->addStretch(1);
    column->addLayout(setButtons);
    auto* practiceButtons = new QHBoxLayout;
    m_save = new QPushButton(symbolIcon(QStringLiteral("square.and.arrow.down"), buttonText),
                             localized(QStringLiteral("Save Times")), content);
    practiceButtons->addWidget(m_save);
    m_load = new QToolButton(content);
    m_load->setText(localized(QStringLiteral("Load Previous")));
    m_load->setIcon(symbolIcon(QStringLiteral("clock.arrow.circlepath"), buttonText));
    m_load->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_load->setPopupMode(QToolButton::InstantPopup);
    m_load->setFixedWidth(kit::zoomedPixels(160, zoom));
    // Left empty here: rebuildSavedMenu() fills it from refresh(), the first time at the end of
    // the constructor.
    m_savedMenu = new QMenu(m_load);
    m_load->setMenu(m_savedMenu);
    connect(m_savedMenu, &QMenu::aboutToShow, this, [this] { m_menuOpen = true; refresh(); });
    connect(m_savedMenu, &QMenu::aboutToHide, this, [this] { m_menuOpen = false; refresh(); });
    practiceButtons->addWidget(m_load);
    practiceButtons->addStretch(1);
    column->addLayout(practiceButtons);
    m_message = new QLabel(content);
    // Plain text keeps Qt from reading a message that holds "<" or "&" as markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setFont(kit::font(kit::captionSize, zoom));
    kit::setTextColor(m_message, BrandColor{QColor(184, 63, 28), QColor(255, 122, 77)}.resolved(this));
    column->addWidget(m_message);
    column->addStretch(1);
    connect(m_calculate, &QPushButton::clicked, this, [this] { m_model.addSet(); });
    connect(addRest, &QPushButton::clicked, this, &LeaveTimeGeneratorView::openRestSheet);
    connect(m_removeLast, &QPushButton::clicked, this, [this] { m_model.removeLastSet(); });
    connect(clear, &QPushButton::clicked, this, [this] { m_model.clearSets(); });
    connect(m_save, &QPushButton::clicked, this, [this] { m_model.savePractice(); });

    // Comes last, when the column is complete. The scroll area takes ownership of the content, so
    // the caller gets a single widget to place.
    scroll->setWidget(content);
    return scroll;
}

// Builds the right side: a header with the copy button above a stack of two pages, the empty-state
// hint and the scrolled lines. The lines themselves are made in refresh().
QWidget* LeaveTimeGeneratorView::buildResults()
{
    const double zoom = m_zoom;
    const auto [pane, header, column] =
        makeToolSidePane(QStringLiteral("Leave Times"), kit::zoomedPixels(300, zoom), zoom, this);
    const int pad = kit::zoomedPixels(8, zoom);
    m_copy = new QToolButton(pane);
    m_copy->setText(localized(copyButtonLabel().text));
    m_copy->setIcon(symbolIcon(copyButtonLabel().systemImage, palette(), QPalette::ButtonText));
    m_copy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->addWidget(m_copy);
    m_resultsStack = new QStackedWidget(pane);
    auto* empty = new EmptyState(
        QStringLiteral("clock"), QStringLiteral("No leave times yet"),
        QStringLiteral("Set the pace-clock start and interval, then Calculate. Add more sets and rests to build the "
                       "whole practice."),
        m_resultsStack);
    empty->setZoom(zoom);
    // The order of the two addWidget() calls on the stack counts: refresh() picks page 0, this
    // hint, when there are no lines, and page 1, the scrolled lines, when there are some.
    m_resultsStack->addWidget(empty);
    auto* scroll = new QScrollArea(m_resultsStack);
    // Lets the line host follow the width of the pane and grow as labels are added; otherwise it
    // would keep the size it had when it was still empty.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* lines = new QWidget(scroll);
    m_lines = new QVBoxLayout(lines);
    m_lines->setContentsMargins(pad * 2, pad * 2, pad * 2, pad * 2);
    m_lines->setSpacing(kit::zoomedPixels(3, zoom));
    scroll->setWidget(lines);
    m_resultsStack->addWidget(scroll);
    column->addWidget(m_resultsStack, 1);
    connect(m_copy, &QToolButton::clicked, this, [this] { m_model.copyLeaveTimes(); });
    return pane;
}

// Makes the menu anew from the model's titles: one entry to load each practice, then a separator
// and a Delete submenu with the same titles. With nothing saved it holds a single disabled entry
// and no submenu.
void LeaveTimeGeneratorView::rebuildSavedMenu()
{
    m_savedMenu->clear();
    const QStringList titles = m_model.savedTitles();
    if (titles.isEmpty()) {
        m_savedMenu->addAction(localized(QStringLiteral("No saved practices")))->setEnabled(false);
        return;
    }
    // The handler keeps its own copy of the title as saved. The entry's text would not do, as
    // menuText() may have doubled an "&" in it and the model would then be asked for a title that
    // does not exist.
    for (const QString& title : titles)
        connect(m_savedMenu->addAction(leave_time_generator_view::menuText(title)), &QAction::triggered, this,
                [this, title] { m_model.loadSavedPractice(title); });
    m_savedMenu->addSeparator();
    QMenu* remove = m_savedMenu->addMenu(localized(QStringLiteral("Delete")));
    for (const QString& title : titles)
        connect(remove->addAction(leave_time_generator_view::menuText(title)), &QAction::triggered, this,
                [this, title] { m_model.deleteSavedPractice(title); });
}

// Writes the model's state into the widgets and may run at any time after construction, however
// often. Nothing written here may come back as an edit: the time fields and the boxes are set with
// their signals blocked, and the label field and direction buttons are wired to signals that only
// user action emits.
void LeaveTimeGeneratorView::refresh()
{
    using namespace leave_time_generator_view;
    showRewritten(m_start, m_model.startText());
    showRewritten(m_interval, m_model.intervalText());
    showRewritten(m_evenInterval, m_model.evenIntervalText());
    m_intervalTitle->setText(
        localized(m_model.useOddEven() ? QStringLiteral("Odd interval") : QStringLiteral("Interval")).toUpper());
    m_evenColumn->setVisible(m_model.useOddEven());
    {
        // valueChanged also fires on setValue(), so without the blockers a spin box would call a
        // model setter in the middle of this pass and could start a second refresh(). The inner
        // scope ends the blocking as soon as the six boxes are set.
        const QSignalBlocker a(m_oddEven), b(m_repeats), c(m_distance), d(m_change), e(m_roundToFive), f(m_headers);
        m_oddEven->setChecked(m_model.useOddEven());
        m_repeats->setValue(int(m_model.repeats()));
        m_distance->setValue(int(m_model.distance()));
        m_change->setValue(int(m_model.changeSeconds()));
        m_roundToFive->setChecked(m_model.roundToFive());
        m_headers->setChecked(m_model.showHeaders());
    }
    // Setting the text again would throw the cursor to the end while the user is correcting the
    // middle of a label.
    if (m_label->text() != m_model.setLabel())
        m_label->setText(m_model.setLabel());
    // Checking one button is enough, because the group unchecks the other, and idClicked stays
    // silent as nobody clicked.
    m_direction->button(m_model.isAscending() ? 0 : 1)->setChecked(true);
    // Looks at the sets alone, whereas Save and Copy go by all lines. With 12 loaded lines and no
    // set, those two are enabled and Remove Last is not.
    m_removeLast->setEnabled(m_model.canRemoveLast());
    const QStringList lines = m_model.allLines();
    m_save->setEnabled(!lines.isEmpty());
    m_copy->setEnabled(!lines.isEmpty());
    m_message->setText(m_model.message());
    // Hidden while empty, so that the status line takes no room below the buttons.
    m_message->setVisible(!m_model.message().isEmpty());
    m_returnShortcut->setEnabled(!m_menuOpen && !m_sheetOpen);
    // clear() removes the entries on show, so the menu is left alone while one of the page's menus
    // is open.
    if (!m_menuOpen)
        rebuildSavedMenu();

    m_resultsStack->setCurrentIndex(lines.isEmpty() ? 0 : 1);
    // takeAt() hands the layout item over, so both the item and its label have to be deleted here.
    // The stretch at the end has no widget, and deleting null does nothing. The loop ends when the
    // layout is empty and takeAt() returns null.
    while (QLayoutItem* item = m_lines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QFont mono = monoFont(kit::bodySize, m_zoom, false);
    const QColor secondary = kit::secondaryText(palette());
    QWidget* host = m_lines->parentWidget();
    for (int i = 0; i < lines.size(); ++i) {
        auto* line = new QLabel(lines[i], host);
        // A line can carry the set label the user typed, which must appear as typed and not be
        // read as rich text.
        line->setTextFormat(Qt::PlainText);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->setFont(mono);
        // allLines() puts the loaded practice first, so the index alone tells the two kinds apart:
        // with 12 loaded lines, labels 0 to 11 get the secondary color and label 12 is the first
        // line of the new sets.
        if (i < m_model.loadedLines().size())
            kit::setTextColor(line, secondary);
        m_lines->addWidget(line);
    }
    // The loop above took the old stretch out too. It keeps a few lines together at the top
    // instead of spread over the height of the pane.
    m_lines->addStretch(1);
}

// Shows the sheet without waiting for it, so everything that follows from it happens in the
// connected handlers. The numbers live in the model and are stored at each change, so after 5
// minutes are entered and the sheet is cancelled, the next sheet opens with "05" again.
void LeaveTimeGeneratorView::openRestSheet()
{
    using namespace leave_time_generator_view;
    const double zoom = m_zoom;
    auto* sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("restSheet"));
    // Each call makes a new dialog, which Qt deletes once it has closed; no pointer to it may be
    // kept beyond that.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(localized(QStringLiteral("Rest Time")));
    sheet->setFixedWidth(kit::zoomedPixels(420, zoom));
    auto* column = new QVBoxLayout(sheet);
    column->setSpacing(kit::zoomedPixels(14, zoom));
    auto* title = new QLabel(localized(QStringLiteral("Rest Time")), sheet);
    title->setFont(kit::font(kit::title3Size, zoom, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* fields = new QHBoxLayout;
    fields->setSpacing(kit::zoomedPixels(18, zoom));
    fields->addStretch(1);
    struct Column {
        const char* name;
        int maximum;
        qint64 value;
    };
    // The maxima match the ranges that the model's setRest() keeps to, so a value shown here is
    // not altered on its way in. The names are localized later, in captionTitle().
    const Column columns[] = {{"Hours", 23, m_model.restHours()},
                              {"Minutes", 59, m_model.restMinutes()},
                              {"Seconds", 59, m_model.restSeconds()}};
    QSpinBox* spins[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            auto* colon = new QLabel(QStringLiteral(":"), sheet);
            colon->setFont(kit::font(kit::titleSize, zoom));
            fields->addWidget(colon);
        }
        auto* fieldColumn = new QVBoxLayout;
        fieldColumn->setSpacing(kit::zoomedPixels(6, zoom));
        QLabel* name = captionTitle(QString::fromLatin1(columns[i].name), zoom, sheet);
        name->setAlignment(Qt::AlignCenter);
        fieldColumn->addWidget(name);
        spins[i] = new TwoDigitSpinBox(sheet);
        spins[i]->setRange(0, columns[i].maximum);
        // Filled before the handlers are connected: `store` reads all three boxes at once, and
        // while the hours are being set the other two do not exist yet.
        spins[i]->setValue(int(columns[i].value));
        QFont big = monoFont(26, zoom, false);
        big.setBold(true);
        spins[i]->setFont(big);
        spins[i]->setAlignment(Qt::AlignCenter);
        name->setBuddy(spins[i]);
        fieldColumn->addWidget(spins[i]);
        fields->addLayout(fieldColumn);
    }
    fields->addStretch(1);
    column->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(localized(QStringLiteral("Cancel")), sheet);
    // Buttons in a dialog are auto-default, so Cancel would take the Return key whenever it had
    // the focus. With that off, Return goes to Add Rest.
    cancel->setAutoDefault(false);
    buttons->addWidget(cancel);
    auto* add = new QPushButton(localized(QStringLiteral("Add Rest")), sheet);
    add->setDefault(true);
    buttons->addWidget(add);
    column->addLayout(buttons);
    // The array of pointers is captured by value, because the local `spins` is gone by the time
    // the boxes report a change.
    const auto store = [this, spins] { m_model.setRest(spins[0]->value(), spins[1]->value(), spins[2]->value()); };
    for (QSpinBox* spin : spins)
        connect(spin, &QSpinBox::valueChanged, sheet, store);
    connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    connect(add, &QPushButton::clicked, sheet, [this, sheet, store] {
        // addRest() takes no arguments and goes by the rest held in the model, so the values on
        // show are stored first, even if no box was touched.
        store();
        sheet->accept();
        m_model.addRest();
    });
    // finished comes after both accept() and reject(), so Cancel, Escape and Add Rest all give the
    // Return shortcut back.
    connect(sheet, &QDialog::finished, this, [this] {
        m_sheetOpen = false;
        refresh();
    });
    // Set and passed on through refresh() before the sheet opens, so that the page's Return
    // shortcut is already off when the sheet begins to take keys.
    m_sheetOpen = true;
    refresh();
    sheet->open();
}

// Runs at each showing and not just the first, so practices saved elsewhere while the page was
// hidden turn up in the menu.
void LeaveTimeGeneratorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model.reloadSaved();
}

// C++ destroys members such as m_model before the QObject base deletes the children. Without this
// body the widgets would outlive the model that their handlers call.
LeaveTimeGeneratorView::~LeaveTimeGeneratorView()
{
    // The fields commit typed text, and the clock reports losing the focus,
    // while they are taken down: the model must still be there to take it,
    // and must not ask the half-removed page to redraw.
    m_model.blockSignals(true);
    // Direct children are enough, as each takes its own descendants along. A recursive list would
    // still name those descendants after their parents had deleted them, and they would be deleted
    // twice.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

} // namespace qvl
