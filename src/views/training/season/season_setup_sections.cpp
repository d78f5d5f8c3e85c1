/*
 * Builds six sections of the season setup form and keeps their widgets in step with one shared
 * SeasonSetupFormModel. An edit travels from a widget's signal straight to a model setter; the
 * handlers here do not touch other widgets or call refresh(). The way back is refresh(), which
 * reads the model and writes into the widgets, mostly with their signals blocked so that showing a
 * value is not taken for an edit. Each constructor creates its widgets first and calls refresh()
 * last, because refresh() uses them without null checks. The rows of meets and blackouts are
 * matched to their records by id, through keepRows().
 */
#include "views/training/season/season_setup_sections.h"

#include "model/dates.h"
#include "model/localization.h"
#include "ui/field_text.h"
#include "ui/kit_style.h"
#include "ui/select_all_fields.h"
#include "views/training/common/practice_pickers.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace qvl {

namespace season_setup_sections {
namespace {

// Connects nothing itself, so a caller can set a first date before hooking up dateChanged. The
// parent owns the picker.
QDateEdit* datePicker(double zoom, QWidget* parent)
{
    auto* picker = new QDateEdit(parent);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(screenDateFormat());
    picker->setFixedWidth(kit::zoomedPixels(120, zoom));
    picker->setAccessibleName(localized(QStringLiteral("Date")));
    return picker;
}

// The parent must not be null: its palette gives the icon colour, and it owns the button.
QToolButton* minusButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(kit::symbol(QStringLiteral("minus.circle"), parent->palette().color(QPalette::ButtonText)));
    button->setAutoRaise(true);
    button->setAccessibleName(localized(QStringLiteral("Remove")));
    return button;
}

QIcon plusIcon(QWidget* parent)
{
    return kit::symbol(QStringLiteral("plus"), parent->palette().color(QPalette::ButtonText));
}

// Shows the moment's day without telling the model. setDate() would emit dateChanged, and the
// sections' handlers would store the shown day as if the user had picked it. A picker already on
// that day is left alone, so a refresh does not disturb it.
void showDay(QDateEdit* picker, const QDateTime& moment)
{
    const QDate day = SeasonSetupFormModel::shownDay(moment);
    if (picker->date() == day)
        return;
    const QSignalBlocker block(picker);
    picker->setDate(day);
}

// Button and menu texts take "&" as a mnemonic mark.
QString buttonText(const QString& text)
{
    // replace() changes the string in place, so it works on a copy. "Relays & Turns" becomes
    // "Relays && Turns", which a button shows with a single "&"; unescaped, the mark would vanish
    // and turn the next character into a shortcut.
    QString doubled = text;
    return doubled.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QLabel* captionLabel(const QString& text, double zoom, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text keeps Qt from guessing that a text with angle brackets is rich text and rendering
    // it as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(kit::font(kit::captionSize, zoom));
    kit::setTextColor(label, kit::secondaryText(label->palette()));
    return label;
}

// What a blackout row's fields change in the form model: a date blackout's
// or an equipment blackout's reason, first day, last day, or the whole span.
struct BlackoutSetters {
    // The setters are const members of the model, which is why blackoutRow() can take the model by
    // const reference and still pass edits on.
    void (SeasonSetupFormModel::*reason)(const QUuid&, const QString&) const;
    void (SeasonSetupFormModel::*start)(const QUuid&, const QDate&) const;
    void (SeasonSetupFormModel::*end)(const QUuid&, const QDate&) const;
    void (SeasonSetupFormModel::*remove)(const QUuid&) const;
};

// The entries must follow the member order of BlackoutSetters. The start and end setters have the
// same type, so swapping them would still compile and would store the first day as the last.
constexpr BlackoutSetters dateBlackoutSetters{
    &SeasonSetupFormModel::setDateBlackoutReason, &SeasonSetupFormModel::setDateBlackoutStartDay,
    &SeasonSetupFormModel::setDateBlackoutEndDay, &SeasonSetupFormModel::removeDateBlackout};
constexpr BlackoutSetters equipmentBlackoutSetters{
    &SeasonSetupFormModel::setEquipmentReason, &SeasonSetupFormModel::setEquipmentStartDay,
    &SeasonSetupFormModel::setEquipmentEndDay, &SeasonSetupFormModel::removeEquipmentBlackout};

// Lays out a blackout's reason, first day – last day and remove button on
// `row`, inside `line`, each edit handed to the model through `setters`.
BlackoutRow blackoutRow(QObject* context, const SeasonSetupFormModel& model, const BlackoutSetters& setters,
                        const QUuid& id, double zoom, QWidget* line, QHBoxLayout* row)
{
    // The row keeps plain pointers; `line` is the Qt parent of these widgets and deletes them, so
    // a row is valid only as long as its line.
    BlackoutRow r{id, new QLineEdit(line), datePicker(zoom, line), datePicker(zoom, line), minusButton(line)};
    r.reason->setPlaceholderText(localized(QStringLiteral("Reason")));
    r.reason->setFixedWidth(kit::zoomedPixels(200, zoom));
    row->addWidget(r.reason);
    row->addWidget(r.start);
    row->addWidget(new QLabel(QStringLiteral("\u2013"), line));
    row->addWidget(r.end);
    row->addStretch(1);
    row->addWidget(r.remove);
    const SeasonSetupFormModel* m = &model;
    // textEdited reports only what the user types, so filling the field from the model does not
    // come back as an edit. dateChanged below also fires for setDate(), which is why showDay()
    // blocks signals. The lambdas hold the model's address, so the model must outlive these
    // connections.
    QObject::connect(r.reason, &QLineEdit::textEdited, context,
                     [m, id, set = setters.reason](const QString& t) { (m->*set)(id, t); });
    QObject::connect(r.start, &QDateEdit::dateChanged, context,
                     [m, id, set = setters.start](const QDate& d) { (m->*set)(id, d); });
    QObject::connect(r.end, &QDateEdit::dateChanged, context,
                     [m, id, set = setters.end](const QDate& d) { (m->*set)(id, d); });
    QObject::connect(r.remove, &QToolButton::clicked, context, [m, id, drop = setters.remove] { (m->*drop)(id); });
    return r;
}

// Works for date and equipment blackouts alike, since it needs only the members reason, startDate
// and endDate.
template <typename Blackout>
void showBlackout(const BlackoutRow& row, const Blackout& blackout)
{
    showStoredText(row.reason, blackout.reason);
    showDay(row.start, blackout.startDate);
    showDay(row.end, blackout.endDate);
}

// Sets range and value together from the model. The range is worked out anew on each call, so a
// widening lasts only while the stored value needs it: with limits 1 to 10, a stored 14 gives the
// range 1 to 14, and after a step down to 13 the next call narrows it to 1 to 13. Signals are
// blocked before setRange(), because a new range can itself move the box's current value and emit
// valueChanged.
void showStepper(QSpinBox* box, qint64 value, int low, int high)
{
    // A stored value outside the range is shown as it is (the range
    // widens) and written back only when the user steps.
    const QSignalBlocker block(box);
    // Clamped while still 64 bits wide: a stored 3000000000 is shown as 2147483647, where a bare
    // cast to int would give an unrelated number.
    const int shown = int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    // The range has to come before setValue(), which would otherwise cut the value to the old
    // limits.
    box->setRange(std::min(low, shown), std::max(high, shown));
    if (box->value() != shown)
        box->setValue(shown);
}

} // namespace
} // namespace season_setup_sections

using namespace season_setup_sections;

// ----- meets -------------------------------------------------------------------------------

SeasonMeetsSection::SeasonMeetsSection(SeasonSetupFormModel& model, double zoom, QWidget* parent)
    : RecordRowsSection(model, zoom, QStringLiteral("seasonMeetsSection"), parent)
{
    QVBoxLayout* column = m_column;
    // Has to run before m_rowsLayout is used on the next line, and before the first refresh()
    // builds rows.
    addRowsLayout();
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    m_add = new QPushButton(plusIcon(this), localized(QStringLiteral("Add meet")), this);
    m_add->setObjectName(QStringLiteral("addMeetButton"));
    connect(m_add, &QPushButton::clicked, this, [this] { m_model.addBlankMeet(); });
    m_fromMeets = new QPushButton(localized(QStringLiteral("Add from meets")), this);
    m_fromMeets->setObjectName(QStringLiteral("addFromMeetsButton"));
    m_menu = new QMenu(m_fromMeets);
    m_fromMeets->setMenu(m_menu);
    // The offer follows the season's dates and the database as they are
    // when the menu opens.
    connect(m_menu, &QMenu::aboutToShow, this, &SeasonMeetsSection::fillMenu);
    buttons->addWidget(m_add);
    buttons->addWidget(m_fromMeets);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Gives the menu its entries from the start; later openings rebuild them through aboutToShow.
    fillMenu();
    refresh();
}

// Rebuilds the whole menu. clear() deletes the old actions, which the menu owns, and their
// connections go with them, so repeated openings do not pile up handlers.
void SeasonMeetsSection::fillMenu()
{
    m_menu->clear();
    const std::vector<Meet> meets = m_model.meetsInSeason();
    if (meets.empty()) {
        // With no meets to offer, a disabled entry tells the user why, and there is nothing to
        // trigger.
        m_menu->addAction(buttonText(SeasonSetupFormModel::noMeetsInSeasonText()))->setEnabled(false);
        return;
    }
    for (const Meet& meet : meets) {
        // The meet is captured by value: `meets` is gone when this method returns, while the
        // action stays until the next rebuild.
        m_menu->addAction(buttonText(SeasonSetupFormModel::meetMenuTitle(meet)), this,
                          [this, meet] { m_model.addMeet(meet); });
    }
}

// Runs in two steps: keepRows() brings the rows in line with the records, calling the lambda to
// build a row for an id, and the loop then writes the values. The loop pairs m_rows[i] with
// meets[i], so it relies on keepRows() leaving the rows in the same number and order as the list
// it was given.
void SeasonMeetsSection::refresh()
{
    const std::vector<TrainingMeet> meets = m_model.sortedMeets();
    keepRows(meets, [this](const QUuid& id) {
        auto* line = new QWidget(this);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        Row r{id, new QLineEdit(line), datePicker(m_zoom, line),
              new QCheckBox(localized(QStringLiteral("Championship")), line), minusButton(line)};
        r.name->setPlaceholderText(localized(QStringLiteral("Meet name")));
        row->addWidget(r.name, 1);
        row->addWidget(r.date);
        row->addWidget(r.championship);
        row->addWidget(r.remove);
        // The handlers hold the meet's id and not its position, because positions in the sorted
        // list can shift when meets are edited, added or removed.
        connect(r.name, &QLineEdit::textEdited, this, [this, id](const QString& t) { m_model.setMeetName(id, t); });
        connect(r.date, &QDateEdit::dateChanged, this, [this, id](const QDate& d) { m_model.setMeetDay(id, d); });
        // clicked comes only from the user; setChecked() in the loop below emits toggled but not
        // clicked.
        connect(r.championship, &QCheckBox::clicked, this,
                [this, id](bool on) { m_model.setMeetChampionship(id, on); });
        connect(r.remove, &QToolButton::clicked, this, [this, id] { m_model.removeMeet(id); });
        return std::pair<Row, QWidget*>{r, line};
    });
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows[i];
        showStoredText(r.name, meets[i].name);
        showDay(r.date, meets[i].date);
        const QSignalBlocker block(r.championship);
        r.championship->setChecked(meets[i].isChampionshipMeet);
    }
}

// ----- two-a-days --------------------------------------------------------------------------

TwoADaySection::TwoADaySection(SeasonSetupFormModel& model, double zoom, QWidget* parent)
    : QWidget(parent), m_model(model), m_zoom(zoom)
{
    setObjectName(QStringLiteral("twoADaySection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    // The segmented "Schedule" picker; its texts are shown as they stand.
    auto* pickerRow = new QHBoxLayout;
    pickerRow->addWidget(new QLabel(localized(QStringLiteral("Schedule")), this));
    auto* segments = new QWidget(this);
    segments->setObjectName(QStringLiteral("twoADayKindPicker"));
    // Narrow enough for the form to fit beside the plans list in the
    // smallest window; each segment still shows its words whole.
    segments->setFixedWidth(kit::zoomedPixels(420, zoom));
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    m_kinds = new QButtonGroup(this);
    m_kinds->setExclusive(true);
    for (TwoADayKind kind : SeasonSetupFormModel::twoADayKinds()) {
        auto* segment = new QToolButton(segments);
        segment->setText(buttonText(rawValue(kind)));
        segment->setCheckable(true);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The enum's number serves as the button id. The click handler, kindSegment() and
        // refresh() all convert between kind and id this way, and the same number picks the slot
        // in m_editors.
        m_kinds->addButton(segment, int(kind));
        segmentRow->addWidget(segment);
    }
    // idClicked is emitted for a user's click and not when refresh() checks a segment, so only a
    // real choice reaches setTwoADayKind().
    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int id) {
        // Choosing the kind already stored keeps what it holds.
        if (TwoADayKind(id) != m_model.twoADayKind())
            m_model.setTwoADayKind(TwoADayKind(id));
    });
    pickerRow->addWidget(segments);
    pickerRow->addStretch(1);
    column->addLayout(pickerRow);

    // Off: nothing.
    m_editors[size_t(TwoADayKind::off)] = new QWidget(this);

    // Specific dates.
    auto* specific = new QWidget(this);
    auto* specificColumn = new QVBoxLayout(specific);
    specificColumn->setContentsMargins(0, 0, 0, 0);
    m_datesLayout = new QVBoxLayout;
    specificColumn->addLayout(m_datesLayout);
    auto* addRow = new QHBoxLayout;
    m_newDate = datePicker(zoom, specific);
    m_newDate->setObjectName(QStringLiteral("newTwoADayDatePicker"));
    // Set before the connection below, so the initial date is not sent back to the model as a
    // pick. refresh() does not touch this picker, so the user's choice stays in it between
    // additions.
    m_newDate->setDate(SeasonSetupFormModel::shownDay(m_model.newTwoADayDate()));
    connect(m_newDate, &QDateEdit::dateChanged, this, [this](const QDate& d) { m_model.setNewTwoADayDay(d); });
    m_addDate = new QPushButton(localized(QStringLiteral("Add date")), specific);
    m_addDate->setObjectName(QStringLiteral("addTwoADayDateButton"));
    // Takes the date from the model and not from the picker; the dateChanged handler above keeps
    // the two equal after each pick.
    connect(m_addDate, &QPushButton::clicked, this, [this] { m_model.addTwoADayDate(m_model.newTwoADayDate()); });
    addRow->addWidget(m_newDate);
    addRow->addWidget(m_addDate);
    addRow->addStretch(1);
    specificColumn->addLayout(addRow);
    m_editors[size_t(TwoADayKind::specific)] = specific;

    // Every week on…
    auto* recurring = new QWidget(this);
    auto* recurringRow = new QHBoxLayout(recurring);
    recurringRow->setContentsMargins(0, 0, 0, 0);
    // The toggles get a getter and a setter instead of a value, so refresh() can simply ask them
    // to refresh and the days are read from the model at that moment.
    m_recurring = new PracticeWeekdayToggles(
        ValueBinding<std::set<DayOfWeek>>{[this] { return m_model.recurringWeekdays(); },
                                          [this](const std::set<DayOfWeek>& d) { m_model.setRecurringWeekdays(d); }},
        recurring);
    recurringRow->addWidget(m_recurring);
    recurringRow->addStretch(1);
    m_editors[size_t(TwoADayKind::recurring)] = recurring;

    // Date range.
    auto* range = new QWidget(this);
    auto* rangeColumn = new QVBoxLayout(range);
    rangeColumn->setContentsMargins(0, 0, 0, 0);
    auto* datesRow = new QHBoxLayout;
    m_rangeStart = datePicker(zoom, range);
    m_rangeStart->setObjectName(QStringLiteral("twoADayFromPicker"));
    m_rangeEnd = datePicker(zoom, range);
    m_rangeEnd->setObjectName(QStringLiteral("twoADayThroughPicker"));
    // These can be connected before the pickers have their dates, because refresh() fills them
    // through showDay(), which blocks dateChanged.
    connect(m_rangeStart, &QDateEdit::dateChanged, this, [this](const QDate& d) { m_model.setRangeStartDay(d); });
    connect(m_rangeEnd, &QDateEdit::dateChanged, this, [this](const QDate& d) { m_model.setRangeEndDay(d); });
    datesRow->addWidget(new QLabel(localized(QStringLiteral("From")), range));
    datesRow->addWidget(m_rangeStart);
    datesRow->addSpacing(kit::zoomedPixels(12, zoom));
    datesRow->addWidget(new QLabel(localized(QStringLiteral("Through")), range));
    datesRow->addWidget(m_rangeEnd);
    datesRow->addStretch(1);
    rangeColumn->addLayout(datesRow);
    auto* daysRow = new QHBoxLayout;
    daysRow->addWidget(new QLabel(localized(QStringLiteral("Days (none = every practice day)")), range));
    // An empty set is a meaningful choice here, as the label beside it says, and is passed to the
    // model like any other.
    m_rangeDays = new PracticeWeekdayToggles(
        ValueBinding<std::set<DayOfWeek>>{[this] { return m_model.twoADayRangeParts().weekdays; },
                                          [this](const std::set<DayOfWeek>& d) { m_model.setRangeWeekdays(d); }},
        range);
    daysRow->addWidget(m_rangeDays);
    daysRow->addStretch(1);
    rangeColumn->addLayout(daysRow);
    m_editors[size_t(TwoADayKind::range)] = range;

    // Each slot must hold a widget by now, the empty one for "off" included, so a new kind needs
    // its editor built above. All of them sit in the same column, and refresh() leaves just the
    // chosen one visible.
    for (QWidget* editor : m_editors)
        column->addWidget(editor);
    styleSegments();
    refresh();
}

// The accent colour is written into the style sheet as fixed text, so a palette change would leave
// the old colour on the chosen segment unless the sheet is built again.
void TwoADaySection::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        styleSegments();
}

void TwoADaySection::styleSegments()
{
    // The chosen kind in the accent colour: a checked tool button alone
    // looks the same as the others in the dark scheme.
    const QColor accent = kit::accent(palette());
    // The single arg() call fills both %1 marks, giving background and border the same colour.
    // name() returns the form #rrggbb, so an accent of #3366cc appears twice in the sheet.
    const QString sheet = QStringLiteral("QToolButton:checked { background-color: %1; color: white; border: 1px solid %1; "
                                         "border-radius: 3px; }")
                              .arg(accent.name());
    for (QAbstractButton* segment : m_kinds->buttons()) {
        // Setting a style sheet makes Qt restyle the widget, so a palette change that leaves the
        // accent as it was costs nothing here.
        if (segment->styleSheet() != sheet)
            segment->setStyleSheet(sheet);
    }
}

// Returns null when no segment was made for the kind, since both button() and the cast pass a null
// through.
QToolButton* TwoADaySection::kindSegment(TwoADayKind kind) const
{
    return qobject_cast<QToolButton*>(m_kinds->button(int(kind)));
}

// Brings the segments, the visible editor, the date rows and the pickers in line with the model.
// The hidden editors are updated too, so they are current when their kind is chosen.
void TwoADaySection::refresh()
{
    const TwoADayKind kind = m_model.twoADayKind();
    if (QAbstractButton* segment = m_kinds->button(int(kind)); segment && !segment->isChecked()) {
        // Only the group is silenced. Checking the segment still makes the exclusive group uncheck
        // the previous one, so no other segment has to be cleared by hand.
        const QSignalBlocker block(m_kinds);
        segment->setChecked(true);
    }
    for (TwoADayKind k : SeasonSetupFormModel::twoADayKinds())
        m_editors[size_t(k)]->setVisible(k == kind);

    const std::vector<QDateTime> dates = m_model.sortedTwoADayDates();
    // The date rows are rebuilt only when the list differs from the one last shown; other
    // refreshes keep the existing labels and buttons. m_shownDates must therefore change together
    // with the rows, or a later change could be missed.
    if (dates != m_shownDates) {
        m_shownDates = dates;
        for (auto& [label, button] : m_dateRows) {
            QWidget* line = label->parentWidget();
            // Hidden at once, because deleteLater() waits for the event loop and the old line
            // would show beside the new ones until then. The delay matters if this runs from a
            // remove button's own click: deleting that button on the spot would pull it away while
            // it is still emitting. The line takes its label and button with it.
            line->hide();
            line->deleteLater();
        }
        m_dateRows.clear();
        for (const QDateTime& date : dates) {
            auto* line = new QWidget(m_editors[size_t(TwoADayKind::specific)]);
            auto* row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            auto* label = new QLabel(screenDateText(date), line);
            auto* remove = minusButton(line);
            // The row is identified by its date, copied into the handler because `dates` ends with
            // this call.
            connect(remove, &QToolButton::clicked, this, [this, date] { m_model.removeTwoADayDate(date); });
            row->addWidget(label);
            row->addWidget(remove);
            row->addStretch(1);
            m_datesLayout->addWidget(line);
            m_dateRows.emplace_back(label, remove);
        }
    }
    m_recurring->refresh();
    const TwoADaySchedule::Range parts = m_model.twoADayRangeParts();
    showDay(m_rangeStart, parts.start);
    showDay(m_rangeEnd, parts.end);
    m_rangeDays->refresh();
}

// ----- days off ----------------------------------------------------------------------------

DaysOffSection::DaysOffSection(SeasonSetupFormModel& model, double zoom, QWidget* parent)
    : RecordRowsSection(model, zoom, QStringLiteral("daysOffSection"), parent)
{
    QVBoxLayout* column = m_column;
    auto* spacingRow = new QHBoxLayout;
    auto* spacingLabel = new QLabel(localized(QStringLiteral("Rest spacing")), this);
    m_spacing = new QComboBox(this);
    m_spacing->setObjectName(QStringLiteral("restSpacingPicker"));
    // Each entry carries its spacing as item data. Both the handler and refresh() go by that data
    // and not by the row number, so the order of the entries is free to change.
    for (const auto& [text, spacing] : m_model.restSpacingRows())
        m_spacing->addItem(text, int(spacing));
    // Label and box together ask for 360 scaled pixels whatever the length of the translated
    // label: at 360 pixels, a label 90 wide leaves 270 for the box. The layout's gap between them
    // comes on top.
    m_spacing->setFixedWidth(kit::zoomedPixels(360, zoom) - spacingLabel->sizeHint().width());
    spacingLabel->setBuddy(m_spacing);
    // activated is emitted for a user's choice and not for setCurrentIndex(), so a refresh does
    // not write to the model.
    connect(m_spacing, &QComboBox::activated, this,
            [this] { m_model.setRestSpacing(RestDaySpacing(m_spacing->currentData().toInt())); });
    spacingRow->addWidget(spacingLabel);
    spacingRow->addWidget(m_spacing);
    spacingRow->addStretch(1);
    column->addLayout(spacingRow);
    addRowsLayout();
    auto* addRow = new QHBoxLayout;
    m_add = new QPushButton(plusIcon(this), localized(QStringLiteral("Add days off")), this);
    m_add->setObjectName(QStringLiteral("addDaysOffButton"));
    m_add->setMinimumWidth(kit::zoomedPixels(150, zoom));
    auto* menu = new QMenu(m_add);
    for (const auto& [text, preset] : m_model.daysOffPresetRows()) {
        // A plain copy, because a structured binding cannot be captured by a lambda before C++20.
        const DateBlackout::Preset chosen = preset;
        menu->addAction(buttonText(text), this, [this, chosen] { m_model.addDateBlackout(chosen); });
    }
    m_add->setMenu(menu);
    addRow->addWidget(m_add);
    addRow->addStretch(1);
    column->addLayout(addRow);
    refresh();
}

void DaysOffSection::refresh()
{
    // Held in a local for the whole method: `blackouts` below refers into it and is read until the
    // last row is shown.
    const SeasonPlanRecord plan = m_model.plan();
    {
        const QSignalBlocker block(m_spacing);
        // A spacing without an entry makes findData() return -1, and the box then shows no
        // selection instead of a wrong one.
        m_spacing->setCurrentIndex(m_spacing->findData(int(plan.setup.constraints.restSpacing)));
    }
    const std::vector<DateBlackout>& blackouts = plan.setup.constraints.dateBlackouts;
    keepRows(blackouts, [this](const QUuid& id) {
        auto* line = new QWidget(this);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        return std::pair<Row, QWidget*>{blackoutRow(this, m_model, dateBlackoutSetters, id, m_zoom, line, row), line};
    });
    // Pairs rows and records by position, so both must follow the order of the list passed to
    // keepRows().
    for (size_t i = 0; i < m_rows.size(); ++i)
        showBlackout(m_rows[i], blackouts[i]);
}

// ----- equipment blackouts -----------------------------------------------------------------

EquipmentBlackoutsSection::EquipmentBlackoutsSection(SeasonSetupFormModel& model, double zoom, QWidget* parent)
    : RecordRowsSection(model, zoom, QStringLiteral("equipmentBlackoutsSection"), parent)
{
    QVBoxLayout* column = m_column;
    addRowsLayout();
    auto* addRow = new QHBoxLayout;
    m_add = new QPushButton(plusIcon(this), localized(QStringLiteral("Add equipment blackout")), this);
    m_add->setObjectName(QStringLiteral("addEquipmentBlackoutButton"));
    connect(m_add, &QPushButton::clicked, this, [this] { m_model.addEquipmentBlackout(); });
    addRow->addWidget(m_add);
    addRow->addStretch(1);
    column->addLayout(addRow);
    refresh();
}

// Works like the days off rows, with the equipment toggles added below each row's fields. The
// builder must set r.items before it returns, since the pair takes a copy of the row and the loop
// below uses that pointer unchecked.
void EquipmentBlackoutsSection::refresh()
{
    const std::vector<EquipmentBlackout> blackouts = m_model.equipmentBlackouts();
    keepRows(blackouts, [this](const QUuid& id) {
        auto* entry = new QWidget(this);
        auto* stack = new QVBoxLayout(entry);
        stack->setContentsMargins(0, 0, 0, 0);
        auto* row = new QHBoxLayout;
        // `row` has no parent layout yet. That works because blackoutRow() creates the widgets as
        // children of `entry`; addLayout() below then places them.
        Row r = blackoutRow(this, m_model, equipmentBlackoutSetters, id, m_zoom, entry, row);
        r.items = new PracticeEquipmentToggles(
            ValueBinding<std::set<EquipmentItem>>{
                [this, id] { return m_model.equipmentBlackout(id).items; },
                [this, id](const std::set<EquipmentItem>& items) { m_model.setEquipmentItems(id, items); }},
            entry);
        r.items->setZoom(m_zoom);
        stack->addLayout(row);
        stack->addWidget(r.items);
        stack->addWidget(kit::divider(Qt::Horizontal, entry));
        return std::pair<Row, QWidget*>{r, entry};
    });
    for (size_t i = 0; i < m_rows.size(); ++i) {
        showBlackout(m_rows[i], blackouts[i]);
        // Runs after keepRows(), when each remaining row has a record for its getter to find.
        m_rows[i].items->refresh();
    }
}

// ----- phase bounds ------------------------------------------------------------------------

PhaseBoundsSection::PhaseBoundsSection(SeasonSetupFormModel& model, double zoom, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("phaseBoundsSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    // Close enough for the six columns to fit the form beside the plans list
    // in the smallest window.
    grid->setHorizontalSpacing(kit::zoomedPixels(4, zoom));
    const QStringList header = m_model.phaseBoundsHeader();
    for (int c = 0; c < header.size(); ++c) {
        auto* label = captionLabel(header[c], zoom, this);
        label->setWordWrap(false);
        grid->addWidget(label, 0, c, Qt::AlignLeading);
    }
    // One width for each bound, indexed by the field's number. A further bound would need an entry
    // here, a higher limit in the loops here and in refresh(), and a later stretch column.
    const int widths[] = {50, 50, 64, 64, 72, 72};
    const std::vector<SeasonPhase> phases = SeasonSetupFormModel::phases();
    for (size_t p = 0; p < phases.size(); ++p) {
        const SeasonPhase phase = phases[p];
        auto* name = new QLabel(m_model.phaseTitle(phase), this);
        grid->addWidget(name, int(p) + 1, 0, Qt::AlignLeading);
        for (int f = 0; f < 6; ++f) {
            // The loop number is cast straight to the enum, so its values must run from 0 to 5 in
            // the order of the columns.
            const PhaseBoundField which = PhaseBoundField(f);
            auto* field = new SelectAllIntField(QString(), this);
            field->setFixedWidth(kit::zoomedPixels(widths[f], zoom));
            field->setAccessibleName(m_model.phaseTitle(phase));
            connect(field, &SelectAllIntField::valueEdited, this,
                    [this, phase, which](qint64 v) { m_model.setPhaseBound(phase, which, v); });
            // Row 0 holds the headings and column 0 the phase name, hence the shift by one: phase
            // 2, field 3 lands in grid row 3, column 4, but is kept as m_fields[2][3].
            grid->addWidget(field, int(p) + 1, f + 1, Qt::AlignLeading);
            m_fields[p][size_t(f)] = field;
        }
    }
    // Columns 0 to 6 hold the name and the six bounds. The empty column 7 takes the spare width,
    // which keeps the fields packed together.
    grid->setColumnStretch(7, 1);
    column->addLayout(grid);
    auto* resetRow = new QHBoxLayout;
    m_reset = new QPushButton(localized(QStringLiteral("Reset to defaults")), this);
    m_reset->setObjectName(QStringLiteral("resetPhaseBoundsButton"));
    connect(m_reset, &QPushButton::clicked, this, [this] { m_model.resetPhaseBounds(); });
    resetRow->addWidget(m_reset);
    resetRow->addStretch(1);
    column->addLayout(resetRow);
    refresh();
}

// Finds the widget by the phase's position in phases(), the same order the constructor used to
// fill m_fields. The phase must be in that list, because the position is used as an index
// directly.
SelectAllIntField* PhaseBoundsSection::field(SeasonPhase phase, PhaseBoundField field) const
{
    const std::vector<SeasonPhase> phases = SeasonSetupFormModel::phases();
    const auto at = std::find(phases.begin(), phases.end(), phase);
    return m_fields[size_t(at - phases.begin())][size_t(field)];
}

void PhaseBoundsSection::refresh()
{
    const std::vector<SeasonPhase> phases = SeasonSetupFormModel::phases();
    for (size_t p = 0; p < phases.size(); ++p) {
        for (int f = 0; f < 6; ++f) {
            SelectAllIntField* field = m_fields[p][size_t(f)];
            const qint64 value = m_model.phaseBound(phases[p], PhaseBoundField(f));
            // The value changes only at a commit: typing in progress stays.
            if (field->value() != value) {
                // Keeps the field from reporting the model's own value back through valueEdited.
                const QSignalBlocker block(field);
                field->setValue(value);
            }
        }
    }
}

// ----- pool and groups ---------------------------------------------------------------------

PoolGroupsSection::PoolGroupsSection(SeasonSetupFormModel& model, double zoom, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("poolGroupsSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* steppers = new QHBoxLayout;
    const auto stepper = [this](const QString& prefix, const char* name) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setPrefix(prefix);
        // valueChanged then waits until typing is finished: entering 12 stores 12 once, without
        // storing 1 on the way.
        box->setKeyboardTracking(false);
        return box;
    };
    m_lanes = stepper(m_model.lanesPrefix(), "seasonLanesStepper");
    m_swimmers = stepper(m_model.swimmersPrefix(), "seasonSwimmersStepper");
    // valueChanged also fires for changes made by code, so the boxes are filled only through
    // showStepper(), which blocks it. Without that, showing an out-of-range value would write it
    // back.
    connect(m_lanes, &QSpinBox::valueChanged, this, [this](int v) { m_model.setTotalLanes(v); });
    connect(m_swimmers, &QSpinBox::valueChanged, this, [this](int v) { m_model.setSwimmerCount(v); });
    m_copy = new QPushButton(localized(QStringLiteral("Copy from facility setup")), this);
    m_copy->setObjectName(QStringLiteral("copyFacilitySetupButton"));
    connect(m_copy, &QPushButton::clicked, this, [this] { m_model.copyFacilitySetup(); });
    steppers->addWidget(m_lanes);
    steppers->addWidget(m_swimmers);
    steppers->addWidget(m_copy);
    steppers->addStretch(1);
    column->addLayout(steppers);
    m_noGroups = captionLabel(m_model.noLaneGroupsText(), zoom, this);
    m_noGroups->setObjectName(QStringLiteral("noLaneGroupsLabel"));
    column->addWidget(m_noGroups);
    m_groups = captionLabel(QString(), zoom, this);
    m_groups->setObjectName(QStringLiteral("laneGroupsLabel"));
    column->addWidget(m_groups);
    // The label and the toggles share a widget so that refresh() can hide or show them in one
    // call.
    m_splitRow = new QWidget(this);
    auto* split = new QHBoxLayout(m_splitRow);
    split->setContentsMargins(0, 0, 0, 0);
    split->addWidget(new QLabel(localized(QStringLiteral("Split into groups on")), m_splitRow));
    m_splitDays = new PracticeWeekdayToggles(
        ValueBinding<std::set<DayOfWeek>>{[this] { return m_model.plan().setup.groupSplitDays; },
                                          [this](const std::set<DayOfWeek>& d) { m_model.setGroupSplitDays(d); }},
        m_splitRow);
    split->addWidget(m_splitDays);
    split->addStretch(1);
    column->addWidget(m_splitRow);
    refresh();
}

// Lane assignments decide what is shown: without them the explanatory caption, with them the
// groups line and the split days. The groups text is left as it was while hidden and is set again
// whenever groups are shown.
void PoolGroupsSection::refresh()
{
    const PoolSetup pool = m_model.plan().setup.poolSetup;
    showStepper(m_lanes, pool.totalLanes, SeasonSetupFormModel::lanesMin, SeasonSetupFormModel::lanesMax);
    showStepper(m_swimmers, pool.defaultSwimmerCount, SeasonSetupFormModel::swimmersMin,
                SeasonSetupFormModel::swimmersMax);
    const bool groups = !pool.laneAssignments.empty();
    m_noGroups->setVisible(!groups);
    m_groups->setVisible(groups);
    m_splitRow->setVisible(groups);
    if (groups)
        m_groups->setText(m_model.laneGroupsLine());
    m_splitDays->refresh();
}

} // namespace qvl
