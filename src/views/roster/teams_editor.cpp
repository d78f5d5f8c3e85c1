/*
 * Builds one team's form and keeps it in step with the store in both directions. The constructor
 * lays out the cards and connects the controls' edit signals to TeamEditorModel setters, which
 * write straight to the store. The store's databaseChanged signal leads to refresh(), which reads
 * the team again and puts its values into the controls. Line edits made by addText() are kept in
 * m_texts together with the Team member they show, so one loop can refresh them. The code field,
 * pickers, dates, stepper and notes have handling of their own, and the coaches table works
 * through its own model.
 */
#include "views/roster/teams_editor.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/field_problem.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/optional_date_picker.h"
#include "views/meets/meet_form_controls.h"
#include "views/roster/teams_coaches_table.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qvl {

namespace teams_editor {
namespace {

int px(double points, double zoom)
{
    return kit::zoomedPixels(points, zoom);
}

// The new layout has no parent until addLayout() hands it to the column, which then owns it. Rows
// therefore appear in the order of the calls.
QHBoxLayout* addRow(QVBoxLayout* column, double zoom)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(px(8, zoom));
    column->addLayout(row);
    return row;
}

QLabel* title(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(localized(text), parent);
    // Without this, QLabel guesses the format and would render a text that looks like markup
    // instead of showing its characters.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Shows the stored choice. A stored code the list lacks selects nothing and
// is shown as the box's placeholder, so that it stays visible and stored
// until the user picks another.
void showStoredChoice(QComboBox* box, const std::vector<TeamEditorModel::Choice>& choices, const QString& stored)
{
    const std::optional<int> index = TeamEditorModel::indexOf(choices, stored);
    // The placeholder is updated even when the code is listed, because the box draws it only while
    // no item is current. With "XX" stored and no such choice, the index is empty and the box
    // reads "XX".
    if (box->placeholderText() != stored)
        box->setPlaceholderText(stored);
    showChoice(box, index);
}

} // namespace
} // namespace teams_editor

// The controls are created first and refresh() runs last, because refresh() uses the control
// pointers without checking them for null.
TeamEditor::TeamEditor(StoreFace& store, const QUuid& teamID, double zoom, QWidget* parent)
    : QWidget(parent), m_model(store, teamID), m_zoom(zoom)
{
    setObjectName(QStringLiteral("teamEditor"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    // Lets the inner widget follow the pane's width; otherwise it would keep its own size when the
    // pane is resized.
    area->setWidgetResizable(true);
    // A bar that is always there keeps the width left for the cards the same, whether or not the
    // content is taller than the pane.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Cards wider than the pane (a very large zoom) scroll sideways rather
    // than lose their right edge.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->addWidget(area);
    auto* inner = new QWidget(area);
    auto* column = new QVBoxLayout(inner);
    const int margin = teams_editor::px(16, zoom);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(teams_editor::px(14, zoom));
    // The scroll area takes ownership here. The layout has to be installed on the inner widget
    // before this call, or the content may not become visible.
    area->setWidget(inner);

    // ----- Team -----
    auto* teamCard = new FormCard(QStringLiteral("Team"), QString(), inner);
    teamCard->setZoom(zoom);
    QVBoxLayout* teamColumn = teamCard->contentLayout();
    QHBoxLayout* identity = teams_editor::addRow(teamColumn, zoom);
    // Made by hand rather than by addText(), since the stored code can differ from the typed text
    // and codeEdited() has to put it back into the field.
    m_code = new QLineEdit(teamCard);
    m_code->setObjectName(QStringLiteral("codeField"));
    m_code->setPlaceholderText(localized(QStringLiteral("Code (≤5)")));
    m_code->setFixedWidth(teams_editor::px(90, zoom));
    // textEdited reports the user's typing but not setText(), so showing a stored code does not
    // come back as an edit.
    connect(m_code, &QLineEdit::textEdited, this, &TeamEditor::codeEdited);
    // Named above as well: once filled, the placeholders are gone.
    identity->addWidget(kit::captionedField(localized(QStringLiteral("Code")), m_code, zoom, teamCard));
    identity->addWidget(kit::captionedField(localized(QStringLiteral("Team name")),
                                            addText(teamCard, QStringLiteral("Team name"), &Team::name), zoom,
                                            teamCard),
                        1);
    QLineEdit* shortName = addText(teamCard, QStringLiteral("Short name (≤16)"), &Team::shortName);
    shortName->setFixedWidth(teams_editor::px(180, zoom));
    identity->addWidget(kit::captionedField(localized(QStringLiteral("Short name")), shortName, zoom, teamCard));

    QHBoxLayout* classification = teams_editor::addRow(teamColumn, zoom);
    classification->addWidget(teams_editor::title(QStringLiteral("LSC"), teamCard));
    m_lsc = addPicker(teamCard, TeamEditorModel::lscChoices());
    m_lsc->setObjectName(QStringLiteral("lscBox"));
    m_lsc->setFixedWidth(teams_editor::px(110, zoom));
    classification->addWidget(m_lsc);
    // The item data holds the code to store, put there by addPicker(). Picking "—" passes an empty
    // string, which clears the LSC.
    connect(m_lsc, &QComboBox::activated, this,
            [this](int index) { m_model.setLSC(m_lsc->itemData(index).toString()); });
    classification->addWidget(teams_editor::title(QStringLiteral("Type"), teamCard));
    m_type = addPicker(teamCard, TeamEditorModel::teamTypeChoices());
    m_type->setObjectName(QStringLiteral("typeBox"));
    classification->addWidget(m_type, 1);
    connect(m_type, &QComboBox::activated, this,
            [this](int index) { m_model.setTeamType(m_type->itemData(index).toString()); });
    // Registration and division go on a line of their own: beside the LSC
    // and type they would make the card wider than the smallest window's
    // editor.
    classification = teams_editor::addRow(teamColumn, zoom);
    classification->addWidget(teams_editor::title(QStringLiteral("Registration"), teamCard));
    m_registration = addPicker(teamCard, TeamEditorModel::registrationChoices());
    m_registration->setObjectName(QStringLiteral("registrationBox"));
    classification->addWidget(m_registration, 1);
    connect(m_registration, &QComboBox::activated, this,
            [this](int index) { m_model.setRegistration(m_registration->itemData(index).toString()); });
    classification->addWidget(teams_editor::title(QStringLiteral("Division"), teamCard));
    // Starts without items because the divisions come from the store and can change while the
    // editor is open; refresh() fills the box.
    m_division = addPicker(teamCard, {});
    m_division->setObjectName(QStringLiteral("divisionBox"));
    m_division->setFixedWidth(teams_editor::px(120, zoom));
    classification->addWidget(m_division);
    connect(m_division, &QComboBox::activated, this,
            [this](int index) { m_model.setDivision(m_division->itemData(index).toString()); });
    for (QComboBox* box : {m_type, m_registration}) {
        // Narrow panes shorten the shown name rather than push the card wide.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // The size hint now rests on eight characters instead of the longest item, and the stretch
        // factor of 1 gives the box whatever width its row has left.
        box->setMinimumContentsLength(8);
    }
    column->addWidget(teamCard);

    // ----- Address & contact -----
    auto* addressCard = new FormCard(QStringLiteral("Address & contact"), QString(), inner);
    addressCard->setZoom(zoom);
    QVBoxLayout* addressColumn = addressCard->contentLayout();
    addressColumn->addWidget(addText(addressCard, QStringLiteral("Mail to"), &Team::mailTo));
    addressColumn->addWidget(addText(addressCard, QStringLiteral("Address"), &Team::address));
    QHBoxLayout* cityRow = teams_editor::addRow(addressColumn, zoom);
    cityRow->addWidget(addText(addressCard, QStringLiteral("City"), &Team::city), 1);
    // Titled by the database's own word, shown as it stands.
    m_state = addText(addressCard, QString(), &Team::state);
    // With the empty placeholder passed above, addText() sets none. refresh() supplies the word
    // from the preferences, so a changed word appears without building the form again.
    m_state->setObjectName(QStringLiteral("stateField"));
    m_state->setFixedWidth(teams_editor::px(70, zoom));
    cityRow->addWidget(m_state);
    QLineEdit* zip = addText(addressCard, QStringLiteral("Zip"), &Team::zip);
    zip->setFixedWidth(teams_editor::px(90, zoom));
    cityRow->addWidget(zip);
    QLineEdit* country = addText(addressCard, QStringLiteral("Country"), &Team::country);
    country->setFixedWidth(teams_editor::px(80, zoom));
    cityRow->addWidget(country);
    QHBoxLayout* phoneRow = teams_editor::addRow(addressColumn, zoom);
    phoneRow->addWidget(addText(addressCard, QStringLiteral("Day phone"), &Team::dayPhone), 1);
    phoneRow->addWidget(addText(addressCard, QStringLiteral("Evening phone"), &Team::evePhone), 1);
    phoneRow->addWidget(addText(addressCard, QStringLiteral("Fax"), &Team::fax), 1);
    addressColumn->addWidget(addText(addressCard, QStringLiteral("Email"), &Team::email));
    QHBoxLayout* seasonRow = teams_editor::addRow(addressColumn, zoom);
    m_seasonStart = new OptionalDatePicker(QStringLiteral("Season start"), addressCard);
    m_seasonStart->setObjectName(QStringLiteral("seasonStartPicker"));
    seasonRow->addWidget(m_seasonStart);
    m_seasonEnd = new OptionalDatePicker(QStringLiteral("Season end"), addressCard);
    m_seasonEnd->setObjectName(QStringLiteral("seasonEndPicker"));
    seasonRow->addWidget(m_seasonEnd);
    seasonRow->addStretch(1);
    m_minAge = new StepperControl(addressCard);
    m_minAge->setObjectName(QStringLiteral("minAgeStepper"));
    seasonRow->addWidget(m_minAge);
    // The date travels as an optional, so an empty one is stored as "no date" rather than being
    // skipped.
    connect(m_seasonStart, &OptionalDatePicker::dateEdited, this,
            [this](const std::optional<QDateTime>& date) { m_model.setSeasonStart(date); });
    connect(m_seasonEnd, &OptionalDatePicker::dateEdited, this,
            [this](const std::optional<QDateTime>& date) { m_model.setSeasonEnd(date); });
    // The stepper reports just the direction. The model works out the new age from the stored
    // team, so the number shown is never what gets written.
    connect(m_minAge, &StepperControl::stepped, this, [this](bool up) { m_model.stepMinAge(up); });
    m_notes = new QPlainTextEdit(addressCard);
    m_notes->setObjectName(QStringLiteral("notesEditor"));
    m_notes->setFixedHeight(teams_editor::px(50, zoom));
    addressColumn->addWidget(m_notes);
    // QPlainTextEdit has no signal for the user's edits alone: textChanged also fires when code
    // replaces the text. If the notes then equal the stored ones, writeTeam() drops the write, so
    // no empty undo step arises.
    connect(m_notes, &QPlainTextEdit::textChanged, this,
            [this] { m_model.setText(&Team::notes, m_notes->toPlainText()); });
    column->addWidget(addressCard);

    // ----- Coaches -----
    auto* coachesCard = new FormCard(QStringLiteral("Coaches"),
                                     QStringLiteral("The head coach is written to entry files (C3 record)"), inner);
    coachesCard->setZoom(zoom);
    // The section gets the store and the team ID directly and builds its own CoachesModel from
    // them. That is why TeamEditor::refresh() does not touch it.
    m_coaches = new CoachesSection(store, teamID, zoom, coachesCard);
    coachesCard->contentLayout()->addWidget(m_coaches);
    column->addWidget(coachesCard);
    column->addStretch(1);

    // The signal announces later changes only, so the first values need the explicit refresh()
    // below. Naming this editor as the receiver ends the connection when the editor is destroyed.
    connect(&store, &StoreFace::databaseChanged, this, &TeamEditor::refresh);
    refresh();
}

// Creates a line edit bound to one Team member: typing writes to that member, and the entry in
// m_texts makes refresh() show it and field() find it. A field built without this function needs
// its own line in refresh().
QLineEdit* TeamEditor::addText(QWidget* parent, const QString& placeholder, QString Team::*field)
{
    auto* edit = new QLineEdit(parent);
    if (!placeholder.isEmpty())
        edit->setPlaceholderText(localized(placeholder));
    // The closure carries the member pointer, so the same handler serves all these fields.
    // setText() refuses nothing but a blank name: "  " is rejected in the name field, while an
    // emptied city is stored.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, field](const QString& text) {
        // A blank name is not stored: the field says why until a name is
        // typed, and shows the stored name again once left.
        const bool taken = m_model.setText(field, text);
        showFieldProblem(edit, taken ? QString() : localized(QStringLiteral("A team needs a name.")));
    });
    // Runs on Return or when the field loses focus. With no problem showing, the last text was
    // accepted and there is nothing to restore. Otherwise the last accepted name returns:
    // selecting "Sharks" and deleting it in one go brings back "Sharks", whereas deleting it
    // letter by letter brings back "S".
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] {
        if (fieldProblem(edit).isEmpty())
            return;
        showFieldProblem(edit, QString());
        // setText() emits textChanged; the blocker keeps this restoring of the stored value from
        // being announced as a change.
        const QSignalBlocker block(edit);
        edit->setText(m_model.team().*field);
    });
    m_texts.emplace_back(edit, field);
    return edit;
}

// Each item shows the choice's text and carries its code as item data. Items keep the order of the
// choices, so an index from TeamEditorModel::indexOf() is also the box's index. The caller
// connects the signal that writes.
QComboBox* TeamEditor::addPicker(QWidget* parent, const std::vector<TeamEditorModel::Choice>& choices)
{
    auto* box = new QComboBox(parent);
    for (const TeamEditorModel::Choice& choice : choices)
        box->addItem(choice.text, choice.code);
    // Only `activated` (the user's pick) writes; the box selecting its first
    // item by itself, or a refresh, never does.
    return box;
}

// Returns null for a member that has no entry in m_texts, such as Team::code or Team::notes, whose
// controls are not made by addText().
QLineEdit* TeamEditor::field(QString Team::*which) const
{
    for (const auto& [edit, field] : m_texts) {
        if (field == which)
            return edit;
    }
    return nullptr;
}

void TeamEditor::codeEdited(const QString& text)
{
    // The field shows the code as stored at once (capitals, five characters
    // at most); the cursor stays where it was, within the new text.
    const int cursor = m_code->cursorPosition();
    const QString stored = m_model.setCodeText(text);
    // Text already in its stored form is left alone, because setText() would clear the field's own
    // undo history and move the cursor to the end.
    if (m_code->text() != stored) {
        const QSignalBlocker block(m_code);
        m_code->setText(stored);
        // Typing "f" after "ABCDE" puts the cursor at 6, but the stored code is still "ABCDE", so
        // the cursor is held at 5. Typing "x" after "AB" in the same code gives "ABXCD" with the
        // cursor kept at 3.
        m_code->setCursorPosition(std::min(cursor, int(stored.size())));
    }
}

// Shows one copy of the team throughout, so the controls agree with each other. If the team is
// gone from the store, the copy is a default team and the form shows its values; edits made then
// are dropped by writeTeam().
void TeamEditor::refresh()
{
    const Team team = m_model.team();
    showText(m_code, team.code);
    for (const auto& [edit, field] : m_texts)
        showText(edit, team.*field);
    m_state->setPlaceholderText(m_model.stateLabel());
    // The placeholder disappears once a state is entered; the tooltip still names the field.
    m_state->setToolTip(m_model.stateLabel());

    teams_editor::showStoredChoice(m_lsc, TeamEditorModel::lscChoices(), team.lsc);
    teams_editor::showStoredChoice(m_type, TeamEditorModel::teamTypeChoices(), rawValue(team.teamType));
    teams_editor::showStoredChoice(m_registration, TeamEditorModel::registrationChoices(), rawValue(team.registration));
    std::vector<TeamEditorModel::Choice> divisions = m_model.divisionChoices();
    // The list is rebuilt only when its choices differ from those last shown, so an ordinary edit
    // does not empty the box and reset its selection.
    if (divisions != m_divisions) {
        // Clearing and filling the box can change its current index; the blocker keeps those steps
        // from being signalled.
        const QSignalBlocker block(m_division);
        m_division->clear();
        for (const TeamEditorModel::Choice& choice : divisions)
            m_division->addItem(choice.text, choice.code);
        // Moved after the loop, which still reads the list. From here on m_divisions mirrors the
        // box's items, as both the next comparison and the lookup below require.
        m_divisions = std::move(divisions);
        // Drops any item the box selected by itself while being filled, so that the selection
        // comes from the stored code alone.
        m_division->setCurrentIndex(-1);
    }
    teams_editor::showStoredChoice(m_division, m_divisions, team.divisionCode);

    // A picker that already shows the stored date is left untouched.
    if (m_seasonStart->date() != team.seasonStart)
        m_seasonStart->setDate(team.seasonStart);
    if (m_seasonEnd->date() != team.seasonEnd)
        m_seasonEnd->setDate(team.seasonEnd);
    // The age is passed as stored, beside the range rather than limited to it: a stored 30 is
    // handed over as 30 with a range of 0 to 25.
    m_minAge->setState(TeamEditorModel::minAgeLabel(team.minAge), team.minAge, TeamEditorModel::minAgeRange);
    showText(m_notes, team.notes);
}

} // namespace qvl
