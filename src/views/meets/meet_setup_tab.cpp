/*
 * Builds the meet's setup form and keeps it in step with the database. A control's signal calls a
 * setter of `m_model`, which writes the meet; the store's `databaseChanged` then runs `refresh`,
 * which puts the stored values back into the controls. Since that path is a circle, showing a
 * value must not count as an edit: the pickers and line edits listen to signals that only the user
 * causes, and the start and end fields are muted while they are set. Line edits made by `addText`
 * enter a shared list that `refresh` walks.
 */
#include "views/meets/meet_setup_tab.h"

#include "model/dates.h"
#include "model/localization.h"
#include "store/store_face.h"
#include "ui/field_problem.h"
#include "ui/fitting_combo_box.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/optional_date_picker.h"
#include "ui/select_all_fields.h"
#include "views/meets/meet_editor_model.h"
#include "views/meets/meet_form_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qvl {

namespace meet_setup_tab {
namespace {

// Lengths that pass through here grow with the zoom; the row spacing of `addRow` does not.
int px(double points, double zoom)
{
    return kit::zoomedPixels(points, zoom);
}

// The column takes ownership of the new row; the pointer returned is only for filling it.
QHBoxLayout* addRow(QVBoxLayout* column)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    column->addLayout(row);
    return row;
}

QDateEdit* dateField(QWidget* parent)
{
    auto* field = new QDateEdit(parent);
    field->setCalendarPopup(true);
    field->setDisplayFormat(screenDateFormat());
    return field;
}

// Takes the untranslated text and localizes it itself. Plain text is set so that a character such
// as "<" in a translation is shown and not read as markup.
QLabel* caption(const QString& text, double zoom, QWidget* parent)
{
    auto* label = new QLabel(localized(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(kit::font(kit::captionSize, zoom));
    kit::setTextColor(label, kit::secondaryText(label->palette()));
    return label;
}

} // namespace
} // namespace meet_setup_tab

// Every control is created and connected first, and `refresh` is called last, because it uses all
// the member pointers without testing them for null.
MeetSetupTab::MeetSetupTab(MeetEditorModel& editor, double zoom, QWidget* parent)
    : QWidget(parent), m_model(editor)
{
    setObjectName(QStringLiteral("meetSetupTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(meet_setup_tab::px(12, zoom));

    // ----- Meet -----
    auto* meetCard = new FormCard(QStringLiteral("Meet"), QString(), this);
    meetCard->setZoom(zoom);
    QVBoxLayout* meetColumn = meetCard->contentLayout();
    // Kept in a member as well as in `m_texts`, so that `nameField` can hand it out.
    m_name = addText(meetCard, QStringLiteral("Meet name"), &Meet::name);
    meetColumn->addWidget(m_name);

    QHBoxLayout* dates = meet_setup_tab::addRow(meetColumn);
    dates->addWidget(new QLabel(localized(QStringLiteral("Start")), meetCard));
    m_start = meet_setup_tab::dateField(meetCard);
    dates->addWidget(m_start);
    dates->addWidget(new QLabel(localized(QStringLiteral("End")), meetCard));
    m_end = meet_setup_tab::dateField(meetCard);
    dates->addWidget(m_end);
    dates->addStretch(1);
    // The optional dates on a line of their own, as the meet type and the
    // host's sanction below: on one line each the card was wider than the
    // editor of a 1280-pixel window.
    QHBoxLayout* optionalDates = meet_setup_tab::addRow(meetColumn);
    m_ageUp = new OptionalDatePicker(QStringLiteral("Age-up"), meetCard);
    optionalDates->addWidget(m_ageUp);
    m_deadline = new OptionalDatePicker(QStringLiteral("Entry deadline"), meetCard);
    optionalDates->addWidget(m_deadline);
    optionalDates->addStretch(1);
    // `dateChanged` also fires when code sets the date, not just when the user does. This is why
    // `refresh` blocks the signals of both fields; otherwise showing a meet would write it.
    connect(m_start, &QDateEdit::dateChanged, this, [this](const QDate& day) { m_model.setStartDay(day); });
    connect(m_end, &QDateEdit::dateChanged, this, [this](const QDate& day) { m_model.setEndDay(day); });
    // An empty optional is passed on as it is and clears the stored date.
    connect(m_ageUp, &OptionalDatePicker::dateEdited, this,
            [this](const std::optional<QDateTime>& date) { m_model.setAgeUpDate(date); });
    connect(m_deadline, &OptionalDatePicker::dateEdited, this,
            [this](const std::optional<QDateTime>& date) { m_model.setEntryDeadline(date); });

    QHBoxLayout* options = meet_setup_tab::addRow(meetColumn);
    options->addWidget(new QLabel(localized(QStringLiteral("Course")), meetCard));
    m_course = new FittingComboBox(meetCard);
    m_course->setObjectName(QStringLiteral("courseBox"));
    // The code travels with each item as its data, so the handler below needs no second list to
    // get from a row to a code.
    for (const MeetSetupModel::Choice& choice : MeetSetupModel::courseChoices())
        m_course->addItem(choice.text, choice.code);
    m_course->setMaximumWidth(meet_setup_tab::px(330, zoom));
    // Narrow windows shorten the shown label rather than push the card wide.
    m_course->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_course->setMinimumContentsLength(14);
    // No stretch of its own: it takes the width of the chosen name and the
    // row's stretch takes the rest (a share of the stretch cut the name
    // while the row stood half empty).
    options->addWidget(m_course);
    // `activated` comes from the user only: showing a stored value never
    // writes.
    connect(m_course, &QComboBox::activated, this,
            [this](int index) { m_model.setCourse(m_course->itemData(index).toString()); });
    options->addStretch(1);
    options = meet_setup_tab::addRow(meetColumn);
    options->addWidget(new QLabel(localized(QStringLiteral("Meet type")), meetCard));
    m_meetType = new QComboBox(meetCard);
    m_meetType->setObjectName(QStringLiteral("meetTypeBox"));
    m_meetType->setMaximumWidth(meet_setup_tab::px(240, zoom));
    m_meetType->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_meetType->setMinimumContentsLength(8);
    options->addWidget(m_meetType, 1);
    connect(m_meetType, &QComboBox::activated, this, [this](int index) {
        // The row is looked up in `m_meetTypes`, the list the box was last filled from. The two
        // must hold the same rows in the same order, or the wrong code would be stored; a row
        // outside the list writes nothing.
        if (index >= 0 && size_t(index) < m_meetTypes.size())
            m_model.setMeetType(m_meetTypes[size_t(index)].code);
    });
    m_lanes = new StepperControl(meetCard);
    options->addWidget(m_lanes);
    options->addStretch(1);
    // The control reports only the direction. The model works out the new number, and the label
    // follows at the next `refresh`.
    connect(m_lanes, &StepperControl::stepped, this, [this](bool up) { m_model.stepLanes(up); });
    meetColumn->addWidget(meet_setup_tab::caption(
        QStringLiteral("Single-letter courses convert every best time to that course. \"Only\" courses use only times "
                       "swum in that course. Three-letter modes check qualifying times course-by-course without "
                       "converting."),
        zoom, meetCard));
    column->addWidget(meetCard);

    // ----- Location -----
    auto* placeCard = new FormCard(QStringLiteral("Location"), QString(), this);
    placeCard->setZoom(zoom);
    QVBoxLayout* placeColumn = placeCard->contentLayout();
    placeColumn->addWidget(addText(placeCard, QStringLiteral("Facility / pool"), &Meet::location));
    placeColumn->addWidget(addText(placeCard, QStringLiteral("Address"), &Meet::address));
    QHBoxLayout* cityRow = meet_setup_tab::addRow(placeColumn);
    cityRow->addWidget(addText(placeCard, QStringLiteral("City"), &Meet::city), 1);
    // No placeholder is given here because the word for a state is a preference of the database:
    // `refresh` sets it, so it follows a change of that preference.
    m_state = addText(placeCard, QString(), &Meet::state);
    m_state->setObjectName(QStringLiteral("stateField"));
    m_state->setFixedWidth(meet_setup_tab::px(70, zoom));
    cityRow->addWidget(m_state);
    QLineEdit* zip = addText(placeCard, QStringLiteral("Zip"), &Meet::zip);
    zip->setFixedWidth(meet_setup_tab::px(90, zoom));
    cityRow->addWidget(zip);
    QLineEdit* country = addText(placeCard, QStringLiteral("Country"), &Meet::country);
    country->setFixedWidth(meet_setup_tab::px(90, zoom));
    cityRow->addWidget(country);
    QHBoxLayout* poolRow = meet_setup_tab::addRow(placeColumn);
    m_altitude = new StepperControl(placeCard);
    poolRow->addWidget(m_altitude);
    connect(m_altitude, &StepperControl::stepped, this, [this](bool up) { m_model.stepAltitude(up); });
    poolRow->addSpacing(meet_setup_tab::px(12, zoom));
    poolRow->addWidget(new QLabel(localized(QStringLiteral("Non-conforming pool factor")), placeCard));
    // The field hands over a number that is already parsed, so the model's `setPoolFactor` is used
    // and not the variant that reads text.
    m_factor = new SelectAllDoubleField(QStringLiteral("0 = off"), std::nullopt, placeCard);
    m_factor->setObjectName(QStringLiteral("poolFactorField"));
    m_factor->setFixedWidth(meet_setup_tab::px(70, zoom));
    poolRow->addWidget(m_factor);
    poolRow->addStretch(1);
    connect(m_factor, &SelectAllDoubleField::valueEdited, this, [this](double value) { m_model.setPoolFactor(value); });
    column->addWidget(placeCard);

    // ----- Host & sanction -----
    auto* hostCard = new FormCard(QStringLiteral("Host & sanction"), QString(), this);
    hostCard->setZoom(zoom);
    QVBoxLayout* hostColumn = hostCard->contentLayout();
    QHBoxLayout* hostRow = meet_setup_tab::addRow(hostColumn);
    QLineEdit* hostTeam = addText(hostCard, QStringLiteral("Host team code"), &Meet::hostTeamCode);
    hostTeam->setFixedWidth(meet_setup_tab::px(130, zoom));
    hostRow->addWidget(hostTeam);
    hostRow->addWidget(new QLabel(localized(QStringLiteral("Host LSC")), hostCard));
    m_lsc = new QComboBox(hostCard);
    m_lsc->setObjectName(QStringLiteral("lscBox"));
    // Filled once and never again: this list does not come from the store, unlike the meet types,
    // which `refresh` has to compare each time.
    for (const MeetSetupModel::Choice& choice : MeetSetupModel::lscChoices())
        m_lsc->addItem(choice.text, choice.code);
    m_lsc->setFixedWidth(meet_setup_tab::px(120, zoom));
    hostRow->addWidget(m_lsc);
    connect(m_lsc, &QComboBox::activated, this,
            [this](int index) { m_model.setHostLSC(m_lsc->itemData(index).toString()); });
    hostRow->addStretch(1);
    hostRow = meet_setup_tab::addRow(hostColumn);
    hostRow->addWidget(addText(hostCard, QStringLiteral("Sanction #"), &Meet::sanction), 1);
    m_masters = new QCheckBox(localized(QStringLiteral("Masters meet")), hostCard);
    hostRow->addWidget(m_masters);
    // `toggled` reports changes made by code as well as clicks, unlike `activated` of the pickers.
    connect(m_masters, &QCheckBox::toggled, this, [this](bool on) { m_model.setMasters(on); });
    m_remarks = new QPlainTextEdit(hostCard);
    m_remarks->setObjectName(QStringLiteral("remarksEditor"));
    m_remarks->setFixedHeight(meet_setup_tab::px(50, zoom));
    hostColumn->addWidget(m_remarks);
    // The result of `setText` can be ignored, since a blank is refused for the name only; empty
    // remarks are stored. `textChanged` fires at each change of the text, so the remarks are
    // written while they are typed.
    connect(m_remarks, &QPlainTextEdit::textChanged, this,
            [this] { m_model.setText(&Meet::remarks, m_remarks->toPlainText()); });
    column->addWidget(hostCard);
    column->addStretch(1);

    // The signal covers changes from elsewhere too, such as an undo. It reports no first state, so
    // the call below shows the meet the tab opens with.
    connect(&editor.store(), &StoreFace::databaseChanged, this, &MeetSetupTab::refresh);
    refresh();
}

// Makes a line edit tied to one text field of the meet. The member pointer says which field, so
// one pair of handlers serves them all, and the entry in `m_texts` lets `refresh` show it. The
// caller still has to place the edit in a layout.
QLineEdit* MeetSetupTab::addText(QWidget* parent, const QString& placeholder, QString Meet::*field)
{
    auto* edit = new QLineEdit(parent);
    edit->setPlaceholderText(localized(placeholder));
    // `textEdited` comes from typing and not from `setText`, so neither `refresh` nor the
    // restoring below leads back to a write.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, field](const QString& text) {
        // A blank name is not stored: the field says why until a name is
        // typed, and shows the stored name again once left.
        const bool taken = m_model.setText(field, text);
        showFieldProblem(edit, taken ? QString() : localized(QStringLiteral("A meet needs a name.")));
    });
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] {
        // No problem shown means that the last text was taken, and there is nothing to restore.
        // That is the normal way out.
        if (fieldProblem(edit).isEmpty())
            return;
        // The message goes first, then the stored name returns. If "Spring" was cut down to "S"
        // and then emptied, the field returns to "S", the last text that was accepted, and not to
        // "Spring".
        showFieldProblem(edit, QString());
        const QSignalBlocker block(edit);
        edit->setText(m_model.meet().*field);
    });
    m_texts.emplace_back(edit, field);
    return edit;
}

// Shows the whole meet again, whatever part of the database changed. It can run after each
// keystroke, so several controls are left alone when they already show the right value or are in
// use.
void MeetSetupTab::refresh()
{
    // One copy serves all the controls, so they show the same state of the meet.
    const Meet meet = m_model.meet();
    for (const auto& [edit, field] : m_texts)
        showText(edit, meet.*field);
    m_state->setPlaceholderText(m_model.statePlaceholder());
    {
        // Without the blockers `setDate` would emit `dateChanged` and call `setStartDay` or
        // `setEndDay`, turning a mere display into an edit.
        const QSignalBlocker blockStart(m_start);
        const QSignalBlocker blockEnd(m_end);
        // A date field with the focus is skipped, so that a date half typed is not replaced under
        // the cursor.
        if (!m_start->hasFocus())
            m_start->setDate(sharedGregorianCalendar().day(meet.startDate));
        if (!m_end->hasFocus())
            m_end->setDate(sharedGregorianCalendar().day(meet.endDate));
    }
    // The picker is touched only when its date differs from the stored one; two empty dates count
    // as equal.
    if (m_ageUp->date() != meet.ageUpDate)
        m_ageUp->setDate(meet.ageUpDate);
    if (m_deadline->date() != meet.entryDeadline)
        m_deadline->setDate(meet.entryDeadline);
    // A code that is not in the list gives no index, and it stays stored because showing it writes
    // nothing.
    showChoice(m_course, MeetSetupModel::indexOf(MeetSetupModel::courseChoices(), meet.courseMode.raw));

    std::vector<MeetSetupModel::Choice> types = m_model.meetTypeChoices();
    // The comparison covers text and code, so a changed description refills the box as well. In
    // the usual case the rows are equal and the box keeps its items.
    if (types != m_meetTypes) {
        const QSignalBlocker block(m_meetType);
        m_meetType->clear();
        for (const MeetSetupModel::Choice& choice : types)
            m_meetType->addItem(choice.text, choice.code);
        // Has to follow the filling and come before the lookup below: `indexOf` must search the
        // rows that the box now holds.
        m_meetTypes = std::move(types);
    }
    showChoice(m_meetType, MeetSetupModel::indexOf(m_meetTypes, meet.meetTypeCode));
    // The range goes along with the value, so the control can tell where the steps end.
    m_lanes->setState(MeetSetupModel::lanesLabel(meet.lanes), meet.lanes, MeetSetupModel::lanesRange);
    m_altitude->setState(MeetSetupModel::altitudeLabel(meet.altitude), meet.altitude, MeetSetupModel::altitudeRange);
    showNumber(m_factor, meet.nonConformingFactor);
    showChoice(m_lsc, MeetSetupModel::indexOf(MeetSetupModel::lscChoices(), meet.hostLSC));
    showChecked(m_masters, meet.isMasters);
    showText(m_remarks, meet.remarks);
}

} // namespace qvl
