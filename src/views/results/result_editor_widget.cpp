/*
 * Builds the form that edits one swim result and keeps it in step with the store. A change in a
 * widget runs a small handler that writes through the model; the store's signals then lead to
 * refresh(), which reads the swim again and updates the widgets. The split and rate rows take
 * another path: their text is held by the model while it is typed, and is committed on Return,
 * when the flow is left, or in the destructor. Keyboard movement runs through the FlowContext of
 * the scope, whose focus signals end in fieldFocusMoved(). The constructor's order matters: scope,
 * cursor ring, cards, signal connections, first refresh.
 */
#include "views/results/result_editor_widget.h"

#include "model/athlete.h"
#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "ui/flow_field_tracker.h"
#include "ui/flow_scope.h"
#include "ui/form_card.h"
#include "ui/keyboard_flow_monitor.h"
#include "ui/kit_style.h"
#include "ui/optional_date_picker.h"
#include "ui/page_scroll_area.h"
#include "ui/select_all_fields.h"
#include "ui/symbol_icon.h"
#include "ui/time_field.h"
#include "ui/zoom_environment.h"
#include "views/common/flow_cursor_ring.h"
#include "views/common/flow_focusing_bindings.h"
#include "views/results/splits_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace qvl {

namespace result_editor_widget {
namespace {

namespace C = ResultEditorColumn;

// The status picker is filled from this array in this order, and the chosen index is looked up
// here again: index 1 is dq. A status added here also needs the clamp to 0..5 in the picker's
// handler widened, or the last item could not be chosen.
constexpr std::array<ResultStatus, 6> kStatuses{ResultStatus::ok,      ResultStatus::dq,  ResultStatus::ns,
                                                ResultStatus::scratch, ResultStatus::dnf, ResultStatus::dfs};
// The order must match the item texts "SCY", "SCM", "LCM" in buildMainCard(): index 2 reads as
// lcm. If only one of the two lists were reordered, the picker would store a different course from
// the one it shows.
constexpr std::array<Course, 3> kCourses{Course::scy, Course::scm, Course::lcm};
// Goes with the picker texts "Actual", "Lead-Off", "Relay Split" in the same order, so index 1 is
// leadOff.
constexpr std::array<LegType, 3> kLegTypes{LegType::actual, LegType::leadOff, LegType::nonLeadOff};

// Qt takes a single & in a button's text as the mark of a shortcut key and does not draw it.
// Doubling it shows the character itself: "A & B" is passed on as "A && B". The text comes in by
// value, so replacing in place leaves the caller's string alone.
QString buttonText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Takes the width before zoom. The widths are fixed once, at the zoom read while a card is built;
// refresh() does not set them again.
template <typename Field>
void fixWidth(Field* field, double points, double zoom)
{
    field->setFixedWidth(kit::zoomedPixels(points, zoom));
}

// Turns a stored value into a picker index, for example Course::lcm into 2. A value that is not in
// the array gives 0, so the picker shows its first item and not a blank.
template <typename Array, typename Value>
int indexIn(const Array& values, const Value& value)
{
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] == value)
            return int(i);
    }
    return 0;
}

} // namespace
} // namespace result_editor_widget

// The model takes the confirm callback and the hooks stay with the widget. All cards must be built
// before refresh() runs, because it touches their fields without null checks.
ResultEditorWidget::ResultEditorWidget(StoreFace& store, const QUuid& resultID, ResultEditorHandOff hooks,
                                       QWidget* parent, ResultEditorModel::Confirm confirm)
    : QWidget(parent), m_model(store, resultID, std::move(confirm)), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("resultEditor"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scope = new FlowScope(this);
    outer->addWidget(m_scope);
    auto* scopeLayout = new QVBoxLayout(m_scope);
    scopeLayout->setContentsMargins(0, 0, 0, 0);
    // The scroll view tells the pane how wide the cards need to be, and the
    // pane gives the column that width while the swims list can give way.
    m_scroll = new PageScrollArea(m_scope);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scopeLayout->addWidget(m_scroll);

    const double zoom = ZoomEnvironment::zoom(parent ? parent : this);
    auto* column = new QWidget(m_scroll);
    column->setObjectName(QStringLiteral("resultEditorColumn"));
    auto* columnLayout = new QVBoxLayout(column);
    const int pad = kit::zoomedPixels(12, zoom);
    columnLayout->setContentsMargins(pad, pad, pad, pad);
    columnLayout->setSpacing(10);
    // The ring must exist before the cards are built: the main card and the legs card register
    // their pickers and the checkbox with it.
    m_ring = new FlowCursorRing(flowContext(), column);

    buildMainCard(column);
    buildLegsCard(column);
    buildSplitsCard(column);

    auto* deleteRow = new QHBoxLayout;
    m_delete = new QPushButton(symbolIcon(QStringLiteral("trash"), kit::warning(palette())),
                               localized(QStringLiteral("Delete swim")), column);
    m_delete->setObjectName(QStringLiteral("deleteSwimButton"));
    kit::setTextColor(m_delete, kit::warning(palette()));
    // In a dialog a push button is auto-default, and Return in a text field would then press it.
    // Return in the split and rate rows has to commit the row instead, so the buttons of this
    // editor turn this off.
    m_delete->setAutoDefault(false);
    deleteRow->addWidget(m_delete);
    deleteRow->addStretch(1);
    columnLayout->addLayout(deleteRow);
    columnLayout->addStretch(1);
    m_scroll->setContent(column);
    connect(m_delete, &QPushButton::clicked, this, [this] { m_model.deleteSwim(); });

    m_monitor = new KeyboardFlowMonitor(this);
    m_monitor->hide();

    // One move of the cursor can fire more than one of these signals. They share a slot that
    // compares the field with the last one seen and returns when nothing has moved.
    FlowContext* context = flowContext();
    connect(context, &FlowContext::focusRequested, this, &ResultEditorWidget::fieldFocusMoved);
    connect(context, &FlowContext::focusReleased, this, &ResultEditorWidget::fieldFocusMoved);
    connect(context, &FlowContext::currentChanged, this, &ResultEditorWidget::fieldFocusMoved);
    connect(&store, &StoreFace::databaseChanged, this, &ResultEditorWidget::refresh);
    connect(&store, &StoreFace::databaseSwitched, this, &ResultEditorWidget::refresh);

    // The cards come on screen with the editor: their texts load now.
    m_model.syncStoredSplits();
    // Rates that are switched on only later are loaded by refresh().
    if (m_model.strokeRatesEnabled())
        m_model.loadRatesText();
    refresh();

    // The request is taken now; the grid is entered once the editor is on
    // screen, where its fields can take the focus.
    m_pendingStart = m_hooks.takeStart ? m_hooks.takeStart() : std::nullopt;
    // Keeps whether the editor was opened with a start request, since showEvent() empties
    // m_pendingStart.
    m_entered = m_pendingStart.has_value();
}

void ResultEditorWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget can be shown many times, for instance after being hidden and brought back. The
    // exchange empties the request as it reads it, so only the first show enters the grid and
    // later ones leave the cursor alone.
    if (const std::optional<FlowStart> start = std::exchange(m_pendingStart, std::nullopt))
        flowContext()->start(start->place, m_model.flowGrid());
}

ResultEditorWidget::~ResultEditorWidget()
{
    // The signals are cut before anything else: the commit below can write to the store, and
    // deleting the fields can move the focus. Either could otherwise call refresh() or
    // fieldFocusMoved() on an editor that is being taken apart.
    StoreFace& store = m_model.binding().store();
    store.disconnect(this);
    flowContext()->disconnect(this);
    // What the rows still hold goes to this editor's own swim; then the
    // fields go while the model they write through still exists.
    m_model.commitPendingTexts();
    // Left to the QWidget destructor, the scope would go only after m_model, because members are
    // destroyed before the base class deletes its children.
    delete m_scope;
}

// Valid only from the moment the constructor has made m_scope until the destructor deletes it.
FlowContext* ResultEditorWidget::flowContext() const
{
    return m_scope->context();
}

// Makes a plain line edit a cell of the flow. The tracker is a child of the field and so goes with
// it. The same field is returned, so that a call can wrap the construction.
QLineEdit* ResultEditorWidget::textCell(QLineEdit* field, qint64 column)
{
    auto* tracker = new FlowFieldTracker(field);
    tracker->setFlow(FlowFieldFocus{flowContext(), FlowFocus{resultID(), column}});
    return field;
}

// The shared way for simple fields to write to the swim. Some callers capture the signal's
// argument by reference, so the change has to be run before this returns and must not be stored
// for later.
void ResultEditorWidget::edit(const std::function<void(SwimResult&)>& change)
{
    m_model.binding().edit(change);
}

// Creates the fields for every kind of swim, whatever the present one is. refresh() then chooses
// what is visible: time or dive total by stroke, the individual row when it is not a relay, the DQ
// line when the status is dq. A swim can therefore change its kind without the card being rebuilt.
void ResultEditorWidget::buildMainCard(QWidget* column)
{
    const double zoom = ZoomEnvironment::zoom(this);
    const QUuid id = resultID();
    FlowContext* context = flowContext();
    m_mainCard = new FormCard(QStringLiteral("Swim"), QStringLiteral("Event"), column);
    m_mainCard->setObjectName(QStringLiteral("swimCard"));
    m_mainCard->setZoom(zoom);
    // Relies on the column having its layout already. The cards stand in the order in which the
    // build methods are called.
    column->layout()->addWidget(m_mainCard);
    QVBoxLayout* card = m_mainCard->contentLayout();

    // Row 1: time (or the dive total), course, status, DQ code.
    auto* row1 = new QHBoxLayout;
    m_time = new TimeField(localized(QStringLiteral("Time")), 90, m_mainCard);
    connect(m_time, &TimeField::secondsEdited, this, [this](double seconds) {
        edit([seconds](SwimResult& r) {
            // A difference of at most 0.0001 s counts as no change, so an edit to 62.34 leaves a
            // stored 62.340001 as it is.
            if (std::abs(r.time - seconds) > 0.0001)
                r.time = seconds;
        });
    });
    // A result typed as a results file writes it ("1:02.34Y") says its
    // course too: the time and the course are one edit.
    m_time->setCourseLetterSink([this](double seconds, Course course) {
        edit([seconds, course](SwimResult& r) {
            // Only the time is subject to the tolerance. The course is written in any case, so the
            // same time typed with another course letter still changes the course.
            if (std::abs(r.time - seconds) > 0.0001)
                r.time = seconds;
            r.course = course;
        });
    });
    row1->addWidget(m_time);
    m_divePoints = new QWidget(m_mainCard);
    auto* diveRow = new QHBoxLayout(m_divePoints);
    diveRow->setContentsMargins(0, 0, 0, 0);
    diveRow->addWidget(new QLabel(localized(QStringLiteral("Points")), m_divePoints));
    m_diveTotal = new SelectAllDoubleField(QString(), std::nullopt, m_divePoints);
    result_editor_widget::fixWidth(m_diveTotal, 80, zoom);
    connect(m_diveTotal, &SelectAllDoubleField::valueEdited, this,
            [this](double value) { edit([value](SwimResult& r) { r.divePointsTotal = value; }); });
    diveRow->addWidget(m_diveTotal);
    row1->addWidget(m_divePoints);

    m_course = new QComboBox(m_mainCard);
    m_course->setObjectName(QStringLiteral("coursePicker"));
    for (const char* text : {"SCY", "SCM", "LCM"})
        m_course->addItem(QString::fromLatin1(text));
    result_editor_widget::fixWidth(m_course, 90, zoom);
    // QComboBox emits activated only when the user picks an item, not on setCurrentIndex(). That
    // keeps refresh() from writing back the value it has just shown.
    connect(m_course, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        // The clamp keeps the lookup inside the array of three: an index of -1 would read entry 0.
        const Course course = result_editor_widget::kCourses[size_t(std::clamp(index, 0, 2))];
        edit([course](SwimResult& r) { r.course = course; });
    });
    row1->addWidget(m_course);

    m_status = new QComboBox(m_mainCard);
    m_status->setObjectName(QStringLiteral("statusPicker"));
    for (ResultStatus status : result_editor_widget::kStatuses)
        m_status->addItem(localized(resultStatusCode(status)));
    result_editor_widget::fixWidth(m_status, 80, zoom);
    // With click focus the Tab key passes the picker by. The keyboard reaches it as a flow cell
    // instead, and the ring is told which widget stands for that cell.
    m_status->setFocusPolicy(Qt::ClickFocus);
    m_ring->setCellWidget({id, ResultEditorColumn::status}, m_status);
    connect(m_status, qOverload<int>(&QComboBox::activated), this, [this, id](int index) {
        // The binding is copied into both lambdas, so they do not depend on this local. The write
        // goes through the flow binding with its cell, not straight through edit() as the course
        // does.
        const ResultSwimBinding binding = m_model.binding();
        FlowBinding<ResultStatus> wrapped{[binding] { return binding.read().status; },
                                          [binding](const ResultStatus& status) {
                                              binding.edit([status](SwimResult& r) { r.status = status; });
                                          }};
        flowFocusingStatusBinding(flowContext(), wrapped, {id, ResultEditorColumn::status})
            .write(result_editor_widget::kStatuses[size_t(std::clamp(index, 0, 5))]);
    });
    row1->addWidget(m_status);

    m_dqCode = textCell(new QLineEdit(m_mainCard), ResultEditorColumn::dqCode);
    m_dqCode->setObjectName(QStringLiteral("dqCodeField"));
    m_dqCode->setPlaceholderText(localized(QStringLiteral("DQ code")));
    result_editor_widget::fixWidth(m_dqCode, 70, zoom);
    // textEdited comes from typing only. The setText() in refresh() does not raise it, so showing
    // a stored code does not write it again.
    connect(m_dqCode, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&text](SwimResult& r) { r.dqCode = text; }); });
    // The DQ code goes on the line of the judge's note (below): beside the
    // status it would make the column wider than the smallest window has
    // room for.
    row1->addStretch(1);
    card->addLayout(row1);

    // Row 2: heat, lane, place, points, exhibition. Each number has its name
    // above it: a placeholder alone is gone once the field holds a number.
    auto* row2 = new QGridLayout;
    row2->setVerticalSpacing(1);
    const QColor captionInk = kit::secondaryText(palette());
    int fieldColumn = 0;
    // Puts the caption in grid row 0 and the field in row 1, then moves on one column. Heat, lane,
    // place and points take columns 0 to 3, which leaves fieldColumn at 4 for the exhibition box
    // and column 5 for the stretch. The order of the calls is thus the order on screen.
    const auto addNamed = [&](const QString& name, QWidget* field) {
        auto* caption = new QLabel(name, m_mainCard);
        caption->setFont(kit::font(kit::captionSize, zoom));
        kit::setTextColor(caption, captionInk);
        caption->setBuddy(field);
        field->setToolTip(name);
        row2->addWidget(caption, 0, fieldColumn);
        row2->addWidget(field, 1, fieldColumn);
        ++fieldColumn;
    };
    // The member pointer lets one helper serve several numbers of the swim. Both helpers capture
    // locals by reference and may be called only inside this method; the signal handler outlives
    // it and therefore copies the member pointer.
    auto intField = [&](const char* name, double width, qint64 cell, qint64 SwimResult::*member) {
        const QString text = localized(QString::fromLatin1(name));
        auto* field = new SelectAllIntField(text, m_mainCard);
        result_editor_widget::fixWidth(field, width, zoom);
        field->setFlow(FlowFieldFocus{context, {id, cell}});
        connect(field, &SelectAllIntField::valueEdited, this,
                [this, member](qint64 value) { edit([member, value](SwimResult& r) { r.*member = value; }); });
        addNamed(text, field);
        return field;
    };
    m_heat = intField("Heat", 46, ResultEditorColumn::heat, &SwimResult::heat);
    m_lane = intField("Lane", 46, ResultEditorColumn::lane, &SwimResult::lane);
    m_place = intField("Place", 50, ResultEditorColumn::place, &SwimResult::place);
    // Points is a double, so it cannot go through intField, which takes a pointer to a qint64
    // member. The same steps are written out here.
    m_points = new SelectAllDoubleField(localized(QStringLiteral("Points")), std::nullopt, m_mainCard);
    result_editor_widget::fixWidth(m_points, 56, zoom);
    m_points->setFlow(FlowFieldFocus{context, {id, ResultEditorColumn::points}});
    connect(m_points, &SelectAllDoubleField::valueEdited, this,
            [this](double value) { edit([value](SwimResult& r) { r.points = value; }); });
    addNamed(localized(QStringLiteral("Points")), m_points);
    m_exhibition = new QCheckBox(localized(QStringLiteral("Exhibition")), m_mainCard);
    m_exhibition->setObjectName(QStringLiteral("exhibitionToggle"));
    m_exhibition->setFocusPolicy(Qt::ClickFocus);
    m_ring->setCellWidget({id, ResultEditorColumn::exhibition}, m_exhibition);
    // clicked is raised by the user and not by setChecked(), so refresh() can set the box without
    // causing an edit.
    connect(m_exhibition, &QCheckBox::clicked, this, [this, id](bool checked) {
        const ResultSwimBinding binding = m_model.binding();
        FlowBinding<bool> wrapped{[binding] { return binding.read().isExhibition; }, [binding](const bool& value) {
                                      binding.edit([value](SwimResult& r) { r.isExhibition = value; });
                                  }};
        flowFocusingBinding(flowContext(), wrapped, {id, ResultEditorColumn::exhibition}).write(checked);
    });
    // The box carries its own text, so it has no caption and sits in the line of the fields.
    row2->addWidget(m_exhibition, 1, fieldColumn);
    row2->setColumnStretch(fieldColumn + 1, 1);
    card->addLayout(row2);

    // Row 3: reaction, leg type and age (individual swims), swim date.
    auto* row3 = new QHBoxLayout;
    // One container for reaction, age and leg type, so that refresh() can hide them together for a
    // relay.
    m_individualRow = new QWidget(m_mainCard);
    auto* individual = new QHBoxLayout;
    // Two lines (reaction and age, then the leg type), so that the column
    // keeps to the width of the rows above.
    auto* individualLines = new QVBoxLayout(m_individualRow);
    individualLines->setContentsMargins(0, 0, 0, 0);
    individualLines->addLayout(individual);
    auto* legTypeLine = new QHBoxLayout;
    individualLines->addLayout(legTypeLine);
    individual->addWidget(new QLabel(localized(QStringLiteral("Reaction")), m_individualRow));
    m_reaction = new SelectAllDoubleField(QString(), std::nullopt, m_individualRow);
    result_editor_widget::fixWidth(m_reaction, 56, zoom);
    m_reaction->setFlow(FlowFieldFocus{context, {id, ResultEditorColumn::reaction}});
    connect(m_reaction, &SelectAllDoubleField::valueEdited, this,
            [this](double value) { edit([value](SwimResult& r) { r.reactionTime = value; }); });
    individual->addWidget(m_reaction);
    legTypeLine->addWidget(new QLabel(localized(QStringLiteral("Leg type")), m_individualRow));
    m_legType = new QComboBox(m_individualRow);
    m_legType->setObjectName(QStringLiteral("legTypePicker"));
    for (const char* text : {"Actual", "Lead-Off", "Relay Split"})
        m_legType->addItem(localized(QString::fromLatin1(text)));
    m_legType->setToolTip(
        localized(QStringLiteral("Lead-off splits count as official individual times; relay splits are unofficial")));
    result_editor_widget::fixWidth(m_legType, 110, zoom);
    connect(m_legType, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const LegType type = result_editor_widget::kLegTypes[size_t(std::clamp(index, 0, 2))];
        edit([type](SwimResult& r) { r.legType = type; });
    });
    legTypeLine->addWidget(m_legType);
    legTypeLine->addStretch(1);
    individual->addWidget(new QLabel(localized(QStringLiteral("Age")), m_individualRow));
    m_age = new SelectAllOptionalIntField(QString(), m_individualRow);
    result_editor_widget::fixWidth(m_age, 42, zoom);
    m_age->setFlow(FlowFieldFocus{context, {id, ResultEditorColumn::age}});
    connect(m_age, &SelectAllOptionalIntField::valueEdited, this, [this](const std::optional<qint64>& value) {
        // An empty field and any number below 1 are stored as 0, which stands for no age: clearing
        // the field gives 0, -3 gives 0, 12 gives 12. refresh() shows 0 as an empty field again.
        const qint64 age = value && *value >= 1 ? *value : 0;
        edit([age](SwimResult& r) { r.ageAtMeet = age; });
    });
    individual->addWidget(m_age);
    individual->addStretch(1);
    row3->addWidget(m_individualRow);
    row3->addStretch(1);
    card->addLayout(row3);
    // The swim date gets a line of its own: beside the reaction, leg type
    // and age it would not fit the column.
    auto* dateRow = new QHBoxLayout;
    m_swimDate = new OptionalDatePicker(localized(QStringLiteral("Swim date")), m_mainCard);
    connect(m_swimDate, &OptionalDatePicker::dateEdited, this, [this](const std::optional<QDateTime>& date) {
        // An empty optional is written as it is, so clearing the picker clears the swim's date.
        edit([&date](SwimResult& r) { r.swimDate = date; });
    });
    dateRow->addWidget(m_swimDate);
    dateRow->addStretch(1);
    card->addLayout(dateRow);

    // Row 4: the DQ code and the judge's note of a DQ.
    auto* dqRow = new QHBoxLayout;
    dqRow->addWidget(m_dqCode);
    m_note = textCell(new QLineEdit(m_mainCard), ResultEditorColumn::note);
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setPlaceholderText(localized(QStringLiteral("Judge's decision / note")));
    connect(m_note, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&text](SwimResult& r) { r.judgesDecision = text; }); });
    dqRow->addWidget(m_note, 1);
    card->addLayout(dqRow);
}

// Builds four leg rows even when the swim is not a relay; refresh() hides the card then and leaves
// its rows unfilled. Legs count from 0 in the model and in the flow cells, and from 1 in labels
// and object names: leg 0 is "Leg 1" and "legPicker1".
void ResultEditorWidget::buildLegsCard(QWidget* column)
{
    const double zoom = ZoomEnvironment::zoom(this);
    const QUuid id = resultID();
    m_legsCard = new FormCard(QStringLiteral("Relay legs"), QString(), column);
    m_legsCard->setObjectName(QStringLiteral("relayLegsCard"));
    m_legsCard->setZoom(zoom);
    column->layout()->addWidget(m_legsCard);
    QVBoxLayout* card = m_legsCard->contentLayout();
    for (int leg = 0; leg < 4; ++leg) {
        LegRow& row = m_legs[size_t(leg)];
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(new QLabel(localized(QStringLiteral("Leg %1")).arg(leg + 1), m_legsCard));
        row.picker = new QComboBox(m_legsCard);
        row.picker->setObjectName(QStringLiteral("legPicker%1").arg(leg + 1));
        row.picker->setFocusPolicy(Qt::ClickFocus);
        row.picker->setMinimumWidth(kit::zoomedPixels(200, zoom));
        m_ring->setCellWidget({id, ResultEditorColumn::firstLeg + leg}, row.picker);
        connect(row.picker, qOverload<int>(&QComboBox::activated), this, [this, id, leg](int index) {
            // The picker holds only texts, so the options are asked for again to find the athlete
            // behind the index. An index of -1, or one past the end of the present list, is
            // ignored.
            const std::vector<RelayLegsModel::Option> options = m_model.legs().pickerOptions(leg);
            if (index < 0 || size_t(index) >= options.size())
                return;
            const RelayLegsModel& legs = m_model.legs();
            // An empty athlete leaves the leg without a swimmer from the roster; refresh() then
            // shows the field for a typed name.
            FlowBinding<std::optional<QUuid>> wrapped{
                [&legs, leg] { return legs.legAthlete(leg); },
                [&legs, leg](const std::optional<QUuid>& athlete) { legs.setLegAthlete(leg, athlete); }};
            flowFocusingChoiceBinding(flowContext(), wrapped, {id, ResultEditorColumn::firstLeg + leg})
                .write(options[size_t(index)].athlete);
        });
        line->addWidget(row.picker);
        row.link = new QPushButton(m_legsCard);
        row.link->setObjectName(QStringLiteral("linkLeg%1").arg(leg + 1));
        row.link->setAutoDefault(false);
        row.link->setToolTip(localized(QStringLiteral(
            "This name matches a swimmer on the roster: link the leg to them (their results and best times then count it).")));
        // The match is looked up at the click and not remembered from when the button was
        // labelled. If there is none any more, the click does nothing.
        connect(row.link, &QPushButton::clicked, this, [this, leg] {
            if (const std::optional<Athlete> match = m_model.legs().linkSuggestion(leg))
                m_model.legs().setLegAthlete(leg, match->id);
        });
        line->addWidget(row.link);
        line->addStretch(1);
        card->addLayout(line);

        // A widget of its own, so that the name line can be hidden whole once a roster swimmer is
        // chosen.
        row.nameRow = new QWidget(m_legsCard);
        auto* nameLine = new QHBoxLayout(row.nameRow);
        nameLine->setContentsMargins(kit::zoomedPixels(52, zoom), 0, 0, 0);
        row.name = new QLineEdit(row.nameRow);
        row.name->setObjectName(QStringLiteral("legName%1").arg(leg + 1));
        row.name->setPlaceholderText(localized(QStringLiteral("Swimmer's name (not on roster)")));
        row.name->setFont(kit::font(12, zoom));
        connect(row.name, &QLineEdit::textEdited, this,
                [this, leg](const QString& text) { m_model.legs().setLegName(leg, text); });
        nameLine->addWidget(row.name);
        card->addWidget(row.nameRow);
    }
    auto* caption = new QLabel(localized(QStringLiteral(
                                   "Lead-off split from the splits below can be saved as leg 1's official time.")),
                               m_legsCard);
    caption->setFont(kit::font(10, zoom));
    kit::setTextColor(caption, kit::secondaryText(palette()));
    caption->setWordWrap(true);
    card->addWidget(caption);
    // Made without a text: refresh() sets its title and whether it can be pressed each time a
    // relay is shown.
    m_leadOff = new QPushButton(m_legsCard);
    m_leadOff->setObjectName(QStringLiteral("saveLeadOffButton"));
    m_leadOff->setAutoDefault(false);
    connect(m_leadOff, &QPushButton::clicked, this, [this] { m_model.legs().saveLeadOff(); });
    auto* leadOffRow = new QHBoxLayout;
    leadOffRow->addWidget(m_leadOff);
    leadOffRow->addStretch(1);
    card->addLayout(leadOffRow);
}

void ResultEditorWidget::buildSplitsCard(QWidget* column)
{
    const double zoom = ZoomEnvironment::zoom(this);
    // Where the comma is the decimal mark, "28,5" is a single time, so the hint names semicolons
    // as separators and not commas.
    m_splitsCard = new FormCard(QStringLiteral("Splits"),
                                m_model.splitsComma()
                                    ? QStringLiteral("Type either row \u2014 the other follows. Times separated by "
                                                     "spaces or semicolons.")
                                    : QStringLiteral("Type either row \u2014 the other follows. Times separated by "
                                                     "spaces or commas."),
                                column);
    m_splitsCard->setObjectName(QStringLiteral("splitsCard"));
    m_splitsCard->setZoom(zoom);
    column->layout()->addWidget(m_splitsCard);
    QVBoxLayout* card = m_splitsCard->contentLayout();

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    auto rowLabel = [&](const char* text, int row) {
        auto* label = new QLabel(localized(QString::fromLatin1(text)), m_splitsCard);
        QFont font = kit::font(12, zoom, QFont::DemiBold);
        label->setFont(font);
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    };
    rowLabel("Subtractive", 0);
    rowLabel("Cumulative", 1);
    // The subtractive row holds the time of each lap and the cumulative row the running time: laps
    // of 28.5 and 30.0 belong to splits of 28.5 and 58.5.
    m_laps = textCell(new QLineEdit(m_splitsCard), ResultEditorColumn::laps);
    m_laps->setObjectName(QStringLiteral("lapsField"));
    m_splits = textCell(new QLineEdit(m_splitsCard), ResultEditorColumn::splits);
    m_splits->setObjectName(QStringLiteral("splitsField"));
    grid->addWidget(m_laps, 0, 1);
    grid->addWidget(m_splits, 1, 1);
    card->addLayout(grid);
    // Typing goes to the model first, which works out the other row, and refreshTexts() then
    // copies both back. The row being typed in is left alone as long as its text equals the
    // model's.
    connect(m_laps, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.setLapsText(text);
        refreshTexts();
    });
    connect(m_splits, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.setSplitsText(text);
        refreshTexts();
    });
    // Return commits a row while the cursor is still in it. What has not been committed by then is
    // picked up by commitPendingTexts() when the flow is left or the editor is destroyed.
    connect(m_laps, &QLineEdit::returnPressed, this, [this] {
        m_model.commitSubtractiveRow(true);
        refreshTexts();
    });
    connect(m_splits, &QLineEdit::returnPressed, this, [this] {
        m_model.commitCumulativeRow();
        refreshTexts();
    });

    auto* notices = new QHBoxLayout;
    notices->setSpacing(10);
    m_apply = new QPushButton(localized(QStringLiteral("Apply")), m_splitsCard);
    m_apply->setObjectName(QStringLiteral("applySplitsButton"));
    m_apply->setAutoDefault(false);
    connect(m_apply, &QPushButton::clicked, this, [this] {
        m_model.applySplits();
        refreshTexts();
    });
    notices->addWidget(m_apply);
    // By default QLabel guesses from the content whether a text is rich text. The plain format
    // shows a notice character by character, also if it contains something like a tag.
    auto notice = [&](const char* name) {
        auto* label = new QLabel(m_splitsCard);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        label->setFont(kit::font(kit::captionSize, zoom));
        kit::setTextColor(label, kit::warning(palette()));
        label->setWordWrap(true);
        notices->addWidget(label, 1);
        return label;
    };
    // This text never changes, so it is set once and refreshTexts() only shows or hides it. The
    // mismatch notice gets its text there as well.
    m_separatorWarning = notice("separatorWarning");
    m_separatorWarning->setText(QStringLiteral("\u26A0 ")
                                + localized(QStringLiteral(
                                    "Separate the times with spaces or semicolons: the comma is the decimal mark.")));
    m_mismatch = notice("mismatchNotice");
    notices->addStretch(1);
    card->addLayout(notices);

    m_rates = textCell(new QLineEdit(m_splitsCard), ResultEditorColumn::rates);
    m_rates->setObjectName(QStringLiteral("ratesField"));
    m_rates->setPlaceholderText(localized(QStringLiteral("Stroke rates (per split)")));
    // Unlike the two split rows, no other row follows from the rates while they are typed, so the
    // texts are not copied back here.
    connect(m_rates, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setRatesText(text); });
    connect(m_rates, &QLineEdit::returnPressed, this, [this] {
        m_model.commitRatesText();
        refreshTexts();
    });
    card->addWidget(m_rates);
}

void ResultEditorWidget::installFlow()
{
    // Every change redraws the editor and installs a new flow, also while
    // a key of the old one is being handled: the callbacks only call
    // members, so nothing of a replaced callback is used after it returns.
    KeyboardFlow flow;
    flow.grid = m_model.flowGrid();
    flow.current = [this] { return flowContext()->at(); };
    // The kind of the cell is taken from a grid built at the time of the move, not from the copy
    // in flow.grid.
    flow.go = [this](const FlowFocus& cell) { flowContext()->move(cell, m_model.flowGrid().cellKind(cell)); };
    flow.act = [this](const FlowFocus& cell, const FlowAction& action) { m_model.act(cell.column, action); };
    flow.tab = [](const FlowFocus&, bool) { return false; };
    flow.leave = [this](bool backward) { leaveFlow(backward); };
    flow.leaveVertically = [this](int step, qint64 column) { leaveFlowVertically(step, column); };
    flow.escape = [this] { escapeFlow(); };
    // Entry is refused here and enter is empty, because this editor starts its grid itself, from
    // showEvent() or enterRequestedStart().
    flow.canEnter = [] { return false; };
    flow.enter = [] {};
    flow.release = [this] { flowContext()->dropSelection(); };
    m_monitor->setFlow(flow);
}

// The host's answers may replace this editor later; they come last.
void ResultEditorWidget::leaveFlow(bool backward)
{
    // The release comes first, so that fieldFocusMoved() can deal with the field just left; the
    // commit then takes what is still pending. Since the host may replace the editor in its hook,
    // no code after the hook may touch a member.
    flowContext()->release();
    m_model.commitPendingTexts();
    if (m_hooks.onLeave)
        m_hooks.onLeave(backward);
}

void ResultEditorWidget::leaveFlowVertically(int step, qint64 column)
{
    // The host is asked before anything is given up. With no swim that way, or no hook to ask, the
    // cursor stays in its cell and nothing is committed.
    if (!m_hooks.hasSwim || !m_hooks.hasSwim(step))
        return;
    flowContext()->release();
    m_model.commitPendingTexts();
    // The column goes along with the step, so the host knows which cell was left and can carry on
    // in the same one.
    if (m_hooks.onVertical)
        m_hooks.onVertical(step, column);
}

void ResultEditorWidget::escapeFlow()
{
    // Escape keeps what was typed: pending texts are committed just as in leaveFlow(), not thrown
    // away.
    flowContext()->release();
    m_model.commitPendingTexts();
    if (m_hooks.onEscape)
        m_hooks.onEscape();
}

// For an editor that already exists when the host has a new start for it. Unlike the constructor
// it does not wait for showEvent(), so the editor should be on screen, where its fields can take
// the focus.
void ResultEditorWidget::enterRequestedStart()
{
    const std::optional<FlowStart> start = m_hooks.takeStart ? m_hooks.takeStart() : std::nullopt;
    if (start)
        flowContext()->start(start->place, m_model.flowGrid());
}

// Tells the model which cell was left, so that it can deal with that cell's text. Going from the
// laps to the splits gives left = laps and now = splits; on the first entry left is empty, and on
// leaving the fields now is empty.
void ResultEditorWidget::fieldFocusMoved()
{
    const std::optional<FlowFocus> now = flowContext()->field();
    if (now == m_lastField)
        return;
    const std::optional<FlowFocus> left = m_lastField;
    // Stored before the model is called. If the model's work brings this slot in again, the
    // comparison above finds no move and the same cell is not reported twice.
    m_lastField = now;
    m_model.focusedCellChanged(left);
    refreshTexts();
}

void ResultEditorWidget::refresh()
{
    // Loading and syncing texts below may change the store and so call this again; the nested call
    // returns at once. The flag is cleared only on the last line, so an early return added in
    // between would stop all later refreshes.
    if (m_refreshing)
        return;
    m_refreshing = true;
    // One copy of the swim serves the whole pass, so the fields set from it agree with each other.
    const SwimResult swim = m_model.swim();
    const bool dq = swim.status == ResultStatus::dq;
    const bool diving = swim.stroke == Stroke::diving;

    m_mainCard->setRecordTitle(m_model.swimTitle());
    m_mainCard->setRecordSubtitle(m_model.swimSubtitle());
    // Cell 0 is the time or the dive total: only the field shown takes it,
    // or the hidden one would take the focus away.
    if (!m_timeFlowSet || diving != m_divingShown) {
        // Done on the first refresh and afterwards only when the stroke changes to or from diving,
        // so ordinary refreshes leave the flow of a focused field untouched. For a swim turned
        // into a dive, the time field loses the cell and the dive total gets it.
        const FlowFieldFocus cell{flowContext(), {resultID(), ResultEditorColumn::time}};
        m_time->setFlow(diving ? std::nullopt : std::optional(cell));
        m_diveTotal->setFlow(diving ? std::optional(cell) : std::nullopt);
        m_timeFlowSet = true;
        m_divingShown = diving;
    }
    m_time->setVisible(!diving);
    m_divePoints->setVisible(diving);
    m_time->setSeconds(swim.time);
    // Here and below, a field is set only when its value differs, so a number the user is in the
    // middle of typing is not written over with itself.
    if (m_diveTotal->value() != swim.divePointsTotal)
        m_diveTotal->setValue(swim.divePointsTotal);
    {
        // setCurrentIndex() and setChecked() raise signals also when called from code. The
        // blockers hold them back until the closing brace, so values read from the store do not go
        // round as edits.
        const QSignalBlocker a(m_course), b(m_status), c(m_legType), d(m_exhibition), e(m_swimDate);
        m_course->setCurrentIndex(result_editor_widget::indexIn(result_editor_widget::kCourses, swim.course));
        m_status->setCurrentIndex(result_editor_widget::indexIn(result_editor_widget::kStatuses, swim.status));
        m_legType->setCurrentIndex(result_editor_widget::indexIn(result_editor_widget::kLegTypes, swim.legType));
        m_exhibition->setChecked(swim.isExhibition);
        if (m_swimDate->date() != swim.swimDate)
            m_swimDate->setDate(swim.swimDate);
    }
    // Hiding does not clear anything: the code and the note stay in the swim and show again when
    // the status returns to dq.
    m_dqCode->setVisible(dq);
    m_note->setVisible(dq);
    if (m_dqCode->text() != swim.dqCode)
        m_dqCode->setText(swim.dqCode);
    if (m_note->text() != swim.judgesDecision)
        m_note->setText(swim.judgesDecision);
    for (auto [field, value] : {std::pair{m_heat, swim.heat}, std::pair{m_lane, swim.lane},
                                std::pair{m_place, swim.place}}) {
        if (field->value() != value)
            field->setValue(value);
    }
    // The reverse of the age handler: a stored 0 becomes an empty field, 12 is shown as 12.
    if (const std::optional<qint64> age = swim.ageAtMeet >= 1 ? std::optional<qint64>(swim.ageAtMeet) : std::nullopt;
        m_age->value() != age)
        m_age->setValue(age);
    if (m_points->value() != swim.points)
        m_points->setValue(swim.points);
    if (m_reaction->value() != swim.reactionTime)
        m_reaction->setValue(swim.reactionTime);
    m_individualRow->setVisible(!swim.isRelay);

    m_legsCard->setVisible(swim.isRelay);
    if (swim.isRelay) {
        const RelayLegsModel& legs = m_model.legs();
        for (int leg = 0; leg < 4; ++leg) {
            LegRow& row = m_legs[size_t(leg)];
            const std::optional<QUuid> current = legs.legAthlete(leg);
            const std::vector<RelayLegsModel::Option> options = legs.pickerOptions(leg);
            // Clearing and refilling the picker changes its current index several times; the
            // blocker keeps those steps from being signalled.
            const QSignalBlocker blocker(row.picker);
            row.picker->clear();
            // Finds the item of the leg's athlete: with options none, A and B and the athlete B,
            // the index is 2. An empty athlete matches an option that has none. If nothing
            // matches, the first item is shown.
            int selected = 0;
            for (size_t i = 0; i < options.size(); ++i) {
                row.picker->addItem(options[i].text);
                if (options[i].athlete == current)
                    selected = int(i);
            }
            row.picker->setCurrentIndex(selected);
            // The button appears only while there is a swimmer to suggest. Without one it is
            // hidden and its old text stays unseen.
            const std::optional<Athlete> match = legs.linkSuggestion(leg);
            row.link->setVisible(match.has_value());
            if (match)
                row.link->setText(
                    result_editor_widget::buttonText(localized(QStringLiteral("Link to ")) + match->displayName()));
            // A typed name is of use only while no athlete is linked to the leg.
            row.nameRow->setVisible(!current.has_value());
            const QString name = legs.legName(leg);
            if (row.name->text() != name)
                row.name->setText(name);
        }
        m_leadOff->setText(result_editor_widget::buttonText(legs.leadOffButtonTitle()));
        m_leadOff->setEnabled(legs.canSaveLeadOff());
    }

    // Catches rates that were switched on while the editor was open. Once ratesShown() is true
    // they are not loaded again, so a refresh does not replace rates that are being typed.
    const bool rates = m_model.strokeRatesEnabled();
    if (rates && !m_model.ratesShown())
        m_model.loadRatesText();
    m_rates->setVisible(rates);
    // The stored splits are synced first, so that refreshTexts() copies the new texts into the
    // rows. The flow is installed last, with a grid that reflects all of this.
    m_model.syncStoredSplits();
    refreshTexts();
    installFlow();
    m_refreshing = false;
}

// Copies one way, from the model to the fields. It runs after each key typed in a split row as
// well as from refresh(), so it has to stay cheap and must not write to the swim.
void ResultEditorWidget::refreshTexts()
{
    const SwimResult swim = m_model.swim();
    const bool comma = m_model.splitsComma();
    for (auto [field, text] : {std::pair{m_laps, m_model.lapsText()}, std::pair{m_splits, m_model.splitsText()},
                               std::pair{m_rates, m_model.ratesText()}}) {
        // Setting even the same text would send the cursor to the end and drop the undo history,
        // which would disturb the row being typed in.
        if (field->text() == text)
            continue;
        field->setText(text);
        // A long row written anew shows its start.
        if (!field->hasFocus())
            field->setCursorPosition(0);
    }
    // The placeholders follow the swim's distance and the decimal mark, so they are set on each
    // pass; the flag is false for the laps row and true for the cumulative one.
    m_laps->setPlaceholderText(splitsPlaceholder(swim.distance, false, comma));
    m_splits->setPlaceholderText(splitsPlaceholder(swim.distance, true, comma));
    m_separatorWarning->setVisible(m_model.showsSeparatorWarning());
    const std::optional<QString> mismatch = m_model.mismatchNotice();
    m_mismatch->setVisible(mismatch.has_value());
    m_mismatch->setText(mismatch ? QStringLiteral("\u26A0 ") + *mismatch : QString());
}

} // namespace qvl
