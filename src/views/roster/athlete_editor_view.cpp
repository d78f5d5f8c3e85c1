/*
 * Builds a four-tab form for one athlete and keeps it in step with the store. Building a control
 * also records a binding: a closure that reads its value out of an Athlete, next to the widget
 * that shows it, while the widget's user-edit signal is wired to a setter on the model. Data
 * therefore runs in a circle: an edit goes through m_model into the store, and databaseChanged
 * brings refresh(), which loads the athlete once and pushes its values through the binding lists.
 * The pages must be built before the first setTab() and refresh(), since those walk the page and
 * binding lists. The steppers, the state titles and the custom field labels have no binding of
 * their own kind and are set at the end of refresh().
 */
#include "views/roster/athlete_editor_view.h"

#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "ui/data_window_store.h"
#include "ui/field_problem.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/optional_date_picker.h"
#include "ui/page_environment.h"
#include "ui/page_scroll_area.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "views/meets/meet_form_controls.h"
#include "views/roster/athlete_best_times_view.h"
#include "views/roster/athlete_goal_rows.h"
#include "views/roster/athlete_results_view.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>

namespace qvl {

namespace athlete_editor_view {
namespace {

// Where the inspector keeps the chosen tab between editors.
const char* const kTabProperty = "athleteEditorTab";

int px(double points, double zoom)
{
    return kit::zoomedPixels(points, zoom);
}

// The row is made without a parent; addLayout() hands it to the column, which owns it from then
// on. Widgets put into the row are laid out inside the widget the column belongs to, so callers
// need not delete or reparent anything.
QHBoxLayout* addRow(QVBoxLayout* column, double zoom)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(px(8, zoom));
    column->addLayout(row);
    return row;
}

// QLabel guesses the format by default, so a name typed as "<b>Lee</b>" would show as a bold Lee.
// With the plain format fixed here the characters appear as stored, also for texts set later by
// refresh().
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The comparison is exact, case included, and the first match wins. With the values "", "A" and
// "B", the value "B" gives 2 and "b" gives nothing; refresh() then leaves the picker without a
// selection rather than showing a wrong entry.
std::optional<int> indexOf(const std::vector<AthleteChoice>& choices, const QString& value)
{
    for (size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].value == value)
            return int(i);
    }
    return std::nullopt;
}

// The text has to equal the value teamChoices() gives the same team, character for character,
// because indexOf() compares the two. QUuid writes lower case by default, hence the upper-casing.
// No ID becomes an empty text, the value setTeam() takes as clearing the slot.
QString idText(const std::optional<QUuid>& id)
{
    return id ? id->toString(QUuid::WithoutBraces).toUpper() : QString();
}

} // namespace
} // namespace athlete_editor_view

// Everything is created once here; later changes to the athlete alter the contents of these
// widgets and do not rebuild the pages. The model is a member set up before the body runs, because
// the page builders store closures that refer to it. The zoom is used up while building: refresh()
// does not recompute fonts, margins or fixed widths.
AthleteEditor::AthleteEditor(StoreFace& store, DataWindowStore& dataWindow, const QUuid& athleteID, double zoom,
                             QWidget* parent)
    : QWidget(parent), m_model(store, athleteID), m_dataWindow(dataWindow), m_zoom(zoom)
{
    setObjectName(QStringLiteral("athleteEditor"));
    installKitSymbols();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // ----- header -----
    auto* header = new QWidget(this);
    auto* headerColumn = new QVBoxLayout(header);
    const int margin = athlete_editor_view::px(16, zoom);
    headerColumn->setContentsMargins(margin, athlete_editor_view::px(12, zoom), margin,
                                     athlete_editor_view::px(8, zoom));
    headerColumn->setSpacing(athlete_editor_view::px(2, zoom));
    m_name = athlete_editor_view::plainLabel(QString(), header);
    m_name->setObjectName(QStringLiteral("athleteEditorName"));
    m_name->setFont(kit::font(kit::title2Size, zoom, QFont::DemiBold));
    headerColumn->addWidget(m_name);
    m_caption = athlete_editor_view::plainLabel(QString(), header);
    m_caption->setObjectName(QStringLiteral("athleteEditorCaption"));
    m_caption->setFont(kit::font(kit::calloutSize, zoom));
    kit::setTextColor(m_caption, kit::secondaryText(palette()));
    headerColumn->addWidget(m_caption);
    outer->addWidget(header);

    // ----- tab picker -----
    auto* segments = new QWidget(this);
    segments->setObjectName(QStringLiteral("athleteEditorTabs"));
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(margin, 0, margin, athlete_editor_view::px(8, zoom));
    segmentRow->setSpacing(0);
    m_tabs = new QButtonGroup(this);
    m_tabs->setExclusive(true);
    // The position in this list is the button ID, the tab number and the index into m_pages, so
    // the three orders must change together. A click on "Contacts" sends ID 1, and setTab(1) shows
    // m_pages[1], which is what buildContacts() returned.
    const char* const titles[] = {"Info", "Contacts", "Medical", "Registration"};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(localized(QString::fromLatin1(titles[i])), segments);
        button->setObjectName(QStringLiteral("athleteEditorTab%1").arg(i));
        button->setCheckable(true);
        button->setFont(kit::font(kit::bodySize, zoom));
        m_tabs->addButton(button, i);
        segmentRow->addWidget(button, 1);
    }
    // idClicked comes from a click, not from setChecked(), so setTab() can check a button itself
    // without being called again by this connection.
    connect(m_tabs, &QButtonGroup::idClicked, this, &AthleteEditor::setTab);
    outer->addWidget(segments);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    kit::setTextColor(line, kit::separator(palette()));
    outer->addWidget(line);

    // ----- the chosen tab -----
    // The scroll view tells the page how wide its cards need to be, so the
    // inspector is given that width; narrower still (a page squeezed below
    // its own minimum), it scrolls sideways rather than cut them off.
    auto* area = new PageScrollArea(this);
    area->setObjectName(QStringLiteral("athleteEditorScroll"));
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* inner = new QWidget(area);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(0);
    area->setContent(inner);
    outer->addWidget(area, 1);

    // The builders run from left to right, as the language guarantees for a braced list. That
    // fixes the order of the binding lists too, which lineEdit() depends on when several fields
    // carry the same placeholder. The pages come back without a parent and get one in the loop
    // below.
    m_pages = {buildInfo(), buildContacts(), buildMedical(), buildRegistration()};
    for (QWidget* page : m_pages) {
        page->setParent(inner);
        column->addWidget(page);
    }
    column->addStretch(1);

    // The tab is remembered on the parent, which outlives a single editor, so the next editor
    // created under the same parent opens on the same tab. A parent without the property, or no
    // parent, leaves the Info tab chosen.
    int chosen = info;
    if (parent && parent->property(athlete_editor_view::kTabProperty).isValid())
        chosen = parent->property(athlete_editor_view::kTabProperty).toInt();
    setTab(chosen);

    // Connected after the pages exist, since refresh() uses the header labels, steppers and derive
    // button without testing them for null. The direct call after it gives the controls their
    // first values; until then the pickers are empty and the text fields blank.
    connect(&store, &StoreFace::databaseChanged, this, &AthleteEditor::refresh);
    refresh();
}

// The zoom is read from the parent at this moment and passed on as a plain number. The new editor
// belongs to the parent, as usual for Qt widgets, so the caller does not delete it separately.
QWidget* AthleteEditor::makeForInspector(const PageEnvironment& environment, const QUuid& athleteID, QWidget* parent)
{
    return new AthleteEditor(environment.store, environment.dataWindow, athleteID, ZoomEnvironment::zoom(parent),
                             parent);
}

void AthleteEditor::setTab(int tab)
{
    // Any value not listed shows the Info tab.
    m_tab = tab >= info && tab <= registration ? tab : info;
    // After a click the button is already checked and this does nothing. The call from the
    // constructor has no click behind it, so the button is checked here, and the exclusive group
    // unchecks the previous one.
    if (QAbstractButton* button = m_tabs->button(m_tab); button && !button->isChecked())
        button->setChecked(true);
    for (size_t i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setVisible(int(i) == m_tab);
    // The corrected number is stored, not the one passed in: a remembered 9 opens the Info tab and
    // is replaced by that tab's number, so an unusable value does not stay on the parent.
    if (parentWidget())
        parentWidget()->setProperty(athlete_editor_view::kTabProperty, m_tab);
}

QAbstractButton* AthleteEditor::tabButton(int tab) const
{
    // Null for a number that has no button, that is, outside 0 to 3.
    return m_tabs->button(tab);
}

// ----- bindings --------------------------------------------------------------------------------

QLineEdit* AthleteEditor::addLine(QWidget* parent, const QString& title, TextGetter get, TextSetter set)
{
    // The title does three jobs: placeholder, tool tip and the key lineEdit() searches by. The
    // getter is kept for refresh(), the setter goes into the connection and runs at each
    // keystroke. The new binding is the last entry of m_texts when this returns; contactBlock()
    // relies on that to retitle it.
    auto* edit = new QLineEdit(parent);
    edit->setPlaceholderText(title);
    edit->setToolTip(title);
    // `textEdited` comes only from the user: a refresh never writes back.
    connect(edit, &QLineEdit::textEdited, this, [set = std::move(set)](const QString& text) { set(text); });
    m_texts.push_back({title, edit, std::move(get)});
    return edit;
}

QLineEdit* AthleteEditor::addNameLine(QWidget* parent, const QString& title, QString Athlete::*field)
{
    // A blank last or first name is not stored: the field says why, marked,
    // until a name is typed, and shows the stored name again once left.
    auto made = std::make_shared<QPointer<QLineEdit>>();
    // Naming the member through a local reference lets the setter capture it with [&m]. The
    // closure outlives this function, but the reference stands for m_model itself and not for a
    // local object, so it stays valid as long as the editor's model does.
    AthleteEditorModel& m = m_model;
    // The setter needs the line edit to mark it, yet addLine() wants the setter before the line
    // edit exists. The shared holder bridges this: the closure keeps a copy of the shared pointer,
    // and the holder is filled as soon as addLine() returns. Typing cannot happen in between, so
    // the setter finds it filled.
    QLineEdit* edit = addLine(
        parent, localized(title), [field](const Athlete& a) { return a.*field; },
        [&m, field, made](const QString& text) {
            // With "Lee" stored, deleting the last letter makes setText() return false: nothing is
            // written, "Lee" stays in the database and the field shows the message. Typing "K"
            // next is taken, and the empty message passed then removes the mark.
            const bool taken = m.setText(field, text);
            showFieldProblem(*made, taken ? QString()
                                          : localized(field == &Athlete::lastName
                                                          ? QStringLiteral("An athlete needs a last name.")
                                                          : QStringLiteral("An athlete needs a first name.")));
        });
    *made = edit;
    // Sent on Return and when the field loses focus. A field without a problem already matches
    // what was stored, so it is left alone. Otherwise the mark is removed and the name is read
    // again from the model, so a field left blank goes back to "Lee".
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] {
        if (fieldProblem(edit).isEmpty())
            return;
        showFieldProblem(edit, QString());
        // setText() does not send textEdited, so the setter would not run anyway; the blocker also
        // holds back textChanged for other listeners while the stored name is put back.
        const QSignalBlocker block(edit);
        edit->setText(m_model.athlete().*field);
    });
    return edit;
}

QPlainTextEdit* AthleteEditor::addEditor(QWidget* parent, const QString& title, double height, TextGetter get,
                                         TextSetter set)
{
    auto* editor = new QPlainTextEdit(parent);
    // The height is fixed because the whole tab scrolls: a longer text scrolls inside its own box
    // instead of pushing the cards below it down.
    editor->setFixedHeight(athlete_editor_view::px(height, m_zoom));
    // Tab moves on to the next field, as it does in the one-line fields, instead of putting a tab
    // character into the notes.
    editor->setTabChangesFocus(true);
    // QPlainTextEdit has no signal for user edits alone: textChanged also follows a text set by
    // code. Whoever fills the editor has to reckon with the setter running; the model's
    // writeAthlete() drops an athlete equal to the stored one, so an unchanged text makes no undo
    // step.
    connect(editor, &QPlainTextEdit::textChanged, this,
            [editor, set = std::move(set)] { set(editor->toPlainText()); });
    m_editors.push_back({title, editor, std::move(get)});
    return editor;
}

QAbstractButton* AthleteEditor::addCheck(QWidget* parent, const QString& title, FlagGetter get,
                                         std::function<void(bool)> set)
{
    // A single "&" in a button caption marks a keyboard shortcut and is not drawn, so "Swim &
    // Dive" needs "Swim && Dive" to look right. A copy is changed, and the binding keeps the title
    // with the single "&" for checkBox() to find.
    auto* box = new QCheckBox(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
    // clicked follows a user's click and not setChecked(), so ticking the box from stored data
    // does not write that data back.
    connect(box, &QCheckBox::clicked, this, [set = std::move(set)](bool on) { set(on); });
    m_checks.push_back({title, box, std::move(get)});
    return box;
}

OptionalDatePicker* AthleteEditor::addDate(QWidget* parent, const QString& title, DateGetter get,
                                           std::function<void(const std::optional<QDateTime>&)> set)
{
    // An empty optional stands for no date in both directions: the getter returns it for an
    // athlete without one, and the picker passes it to the setter when the date is taken away.
    auto* picker = new OptionalDatePicker(title, parent);
    // The athlete's dates (birth, joined, registered, seasonal until) are
    // days, not the moment of the edit.
    picker->setDayOnly(true);
    connect(picker, &OptionalDatePicker::dateEdited, this,
            [set = std::move(set)](const std::optional<QDateTime>& date) { set(date); });
    m_dates.push_back({title, picker, std::move(get)});
    return picker;
}

QComboBox* AthleteEditor::addPicker(QWidget* parent, const QString& title, ChoicesGetter choices, TextGetter value,
                                    TextSetter set)
{
    auto* box = new QComboBox(parent);
    box->setToolTip(title);
    // The box asks for room for about four characters plus the icon whatever its entries hold.
    // Sized to its contents, one long team name or country would widen the row, and with it the
    // page, beyond a narrow inspector.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(4);
    // Only `activated` (the user's pick) writes: the box choosing its first
    // item by itself, or a refresh, never does.
    connect(box, &QComboBox::activated, this, [box, set = std::move(set)](int index) {
        if (index >= 0)
            set(box->itemData(index).toString());
    });
    // The last part, the list of choices on display, starts empty. The first refresh() therefore
    // finds a difference from the real choices and fills the box; later it fills the box again
    // when the choices have changed.
    m_pickers.push_back({title, box, std::move(choices), std::move(value), {}});
    return box;
}

FormCard* AthleteEditor::addCard(QVBoxLayout* column, QWidget* page, const QString& title, const QString& subtitle)
{
    auto* card = new FormCard(title, subtitle, page);
    card->setZoom(m_zoom);
    card->contentLayout()->setSpacing(athlete_editor_view::px(8, m_zoom));
    column->addWidget(card);
    return card;
}

namespace athlete_editor_view {
namespace {

QWidget* newPage(QVBoxLayout*& column, double zoom)
{
    // Made without a parent, which the constructor supplies once the builders are done. The column
    // comes back through the reference, so a builder must call this before its first addCard().
    auto* page = new QWidget;
    column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(14, zoom));
    return page;
}

QLabel* titled(const QString& title, QWidget* parent)
{
    // Meant for the fixed captions of the form, since the text is looked up for translation.
    // Stored data such as a name goes through plainLabel() directly and is shown untouched.
    return plainLabel(localized(title), parent);
}

} // namespace
} // namespace athlete_editor_view

// ----- Info ------------------------------------------------------------------------------------

QWidget* AthleteEditor::buildInfo()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = athlete_editor_view::newPage(column, m_zoom);
    // The closures below outlive this function in the binding lists and connections. They may
    // capture this reference because it stands for the member m_model; other locals, such as
    // member pointers and loop positions, must be captured by value.
    AthleteEditorModel& m = m_model;
    // Gives the getter and setter of one plain text member as a pair, so that one-line fields and
    // the notes editor share the same path into setText(). The member pointer is copied into both
    // closures, which keeps them usable after this function has returned.
    const auto text = [&m](QString Athlete::*field) {
        return std::pair<TextGetter, TextSetter>{[field](const Athlete& a) { return a.*field; },
                                                 [&m, field](const QString& t) { m.setText(field, t); }};
    };
    const auto line = [&](QWidget* parent, const char* title, QString Athlete::*field) {
        auto [get, set] = text(field);
        return addLine(parent, localized(QString::fromUtf8(title)), get, set);
    };
    // An athlete without a value shows an empty field, and emptying the field removes the value
    // again instead of storing an empty text.
    const auto optionalLine = [&](QWidget* parent, const char* title, std::optional<QString> Athlete::*field) {
        return addLine(
            parent, localized(QString::fromUtf8(title)),
            [field](const Athlete& a) { return (a.*field).value_or(QString()); },
            [&m, field](const QString& t) { m.setOptionalText(field, t); });
    };

    // ----- Name -----
    FormCard* name = addCard(column, page, QStringLiteral("Name"));
    QVBoxLayout* nameColumn = name->contentLayout();
    // Each name field keeps its name above it: filled, a placeholder no
    // longer says which name is which.
    const auto named = [&](const char* title, QWidget* field) {
        return kit::captionedField(localized(QString::fromUtf8(title)), field, m_zoom, name);
    };
    QHBoxLayout* row1 = athlete_editor_view::addRow(nameColumn, m_zoom);
    row1->addWidget(named("Last", addNameLine(name, QStringLiteral("Last"), &Athlete::lastName)), 2);
    row1->addWidget(named("First", addNameLine(name, QStringLiteral("First"), &Athlete::firstName)), 2);
    QLineEdit* middle = line(name, "Middle", &Athlete::middleName);
    middle->setFixedWidth(athlete_editor_view::px(70, m_zoom));
    row1->addWidget(named("Middle", middle), 0, Qt::AlignBottom);
    QHBoxLayout* row2 = athlete_editor_view::addRow(nameColumn, m_zoom);
    row2->addWidget(named("Preferred name", line(name, "Preferred name", &Athlete::preferredName)), 1);
    row2->addWidget(athlete_editor_view::titled(QStringLiteral("Gender"), name));
    QComboBox* gender = addPicker(
        name, localized(QStringLiteral("Gender")), [&m](const Athlete&) { return m.genderChoices(); },
        [](const Athlete& a) { return rawValue(a.gender); },
        [&m](const QString& raw) {
            // A raw text that names no gender gives no value, and the stored gender is then left
            // as it is.
            if (const std::optional<Gender> g = enumFromRaw<Gender>(raw))
                m.setGender(*g);
        });
    row2->addWidget(gender);
    QHBoxLayout* row3 = athlete_editor_view::addRow(nameColumn, m_zoom);
    row3->addWidget(addDate(
        name, localized(QStringLiteral("Birth date")), [](const Athlete& a) { return a.birthDate; },
        [&m](const std::optional<QDateTime>& d) { m.setBirthDate(d); }));
    // The stepper reports a direction, not a number: the model works out the new age and the
    // result returns through refresh(). It takes part only while no birth date is set, because
    // with one the age is computed from that date at each edit.
    m_age = new StepperControl(name);
    m_age->setObjectName(QStringLiteral("ageStepper"));
    m_age->setToolTip(localized(QStringLiteral("Typed age, used for eligibility when there is no birth date (Harnel's manual age)")));
    connect(m_age, &StepperControl::stepped, this, [this](bool up) { m_model.stepAge(up); });
    row3->addWidget(m_age);
    row3->addWidget(line(name, "Registration / USA-S ID", &Athlete::registrationID), 1);
    QHBoxLayout* row4 = athlete_editor_view::addRow(nameColumn, m_zoom);
    row4->addWidget(optionalLine(name, "Other federation ID (JASF, SAT, Guam …)", &Athlete::federationID), 1);
    row4->addWidget(optionalLine(name, "Name in second script (katakana, Thai …)", &Athlete::nameKana), 1);

    // ----- Team & groups -----
    FormCard* teams = addCard(column, page, QStringLiteral("Team & groups"));
    QVBoxLayout* teamColumn = teams->contentLayout();
    QHBoxLayout* teamRow = athlete_editor_view::addRow(teamColumn, m_zoom);
    const char* const teamTitles[] = {"Team", "Team 2", "Team 3"};
    // Kept in the same order as the titles, since one slot number picks the title, the member to
    // read and the member setTeam() writes. Slot 1 is "Team 2": it reads team2ID and writes
    // through setTeam(1, …).
    std::optional<QUuid> Athlete::*const teamFields[] = {&Athlete::teamID, &Athlete::team2ID, &Athlete::team3ID};
    for (int slot = 0; slot < 3; ++slot) {
        teamRow->addWidget(athlete_editor_view::titled(QString::fromLatin1(teamTitles[slot]), teams));
        // Copied out of the array for this pass, so that the getter holds its own member pointer.
        // Capturing the array by reference would leave the closure pointing at a local that is
        // gone by the first refresh().
        std::optional<QUuid> Athlete::*field = teamFields[slot];
        teamRow->addWidget(addPicker(
                               teams, localized(QString::fromLatin1(teamTitles[slot])),
                               [&m](const Athlete&) { return m.teamChoices(); },
                               [field](const Athlete& a) { return athlete_editor_view::idText(a.*field); },
                               [&m, slot](const QString& value) { m.setTeam(slot, value); }),
                           1);
    }
    const std::tuple<const char*, CodeType, QString Athlete::*> groups[] = {
        {"Group", CodeType::group, &Athlete::groupCode},
        {"Subgroup", CodeType::subgroup, &Athlete::subgroupCode},
        {"WM Group", CodeType::wmGroup, &Athlete::wmGroupCode},
        {"WM Sub", CodeType::wmSubgroup, &Athlete::wmSubgroupCode},
    };
    // The choices depend on the athlete as well as on the code table. If the stored group is "X9"
    // and the table has only "A" and "B", codeChoices() adds "X9" at the end, so the picker can
    // show it. Once the user picks "A", the next refresh() gets a list without "X9" and fills the
    // box anew.
    const auto codePicker = [&](QWidget* parent, const QString& title, CodeType type, QString Athlete::*field) {
        return addPicker(
            parent, title, [&m, type, field](const Athlete& a) { return m.codeChoices(type, a.*field); },
            [field](const Athlete& a) { return a.*field; }, [&m, field](const QString& v) { m.setText(field, v); });
    };
    // Two rows of two: four pickers side by side do not fit a narrow inspector.
    QHBoxLayout* groupRow = nullptr;
    int groupCount = 0;
    for (const auto& [title, type, field] : groups) {
        // Counts 0 and 2 start a row, which gives Group and Subgroup, then WM Group and WM Sub.
        // The first pass starts one too, so groupRow is set before it is used.
        if (groupCount++ % 2 == 0)
            groupRow = athlete_editor_view::addRow(teamColumn, m_zoom);
        groupRow->addWidget(athlete_editor_view::titled(QString::fromLatin1(title), teams));
        groupRow->addWidget(codePicker(teams, localized(QString::fromLatin1(title)), type, field), 1);
    }
    QHBoxLayout* yearRow = athlete_editor_view::addRow(teamColumn, m_zoom);
    yearRow->addWidget(athlete_editor_view::titled(QStringLiteral("School year"), teams));
    yearRow->addWidget(
        codePicker(teams, localized(QStringLiteral("School year")), CodeType::schoolYear, &Athlete::schoolYear));
    m_gradYear = new StepperControl(teams);
    m_gradYear->setObjectName(QStringLiteral("gradYearStepper"));
    connect(m_gradYear, &StepperControl::stepped, this, [this](bool up) { m_model.stepGradYear(up); });
    yearRow->addWidget(m_gradYear);
    // Uses the stored class code and the model's clock. A code that yields no year leaves the
    // graduation year alone, so pressing the button can have no visible effect.
    m_derive = new QPushButton(localized(QStringLiteral("Derive from school year")), teams);
    m_derive->setObjectName(QStringLiteral("deriveGradYearButton"));
    m_derive->setFont(kit::font(kit::smallControlSize, m_zoom));
    connect(m_derive, &QPushButton::clicked, this, [this] { m_model.deriveGradYear(); });
    yearRow->addWidget(m_derive);
    yearRow->addStretch(1);
    QHBoxLayout* joinedRow = athlete_editor_view::addRow(teamColumn, m_zoom);
    joinedRow->addWidget(addDate(
        teams, localized(QStringLiteral("Joined")), [](const Athlete& a) { return a.joinedDate; },
        [&m](const std::optional<QDateTime>& d) { m.setJoinedDate(d); }));
    joinedRow->addWidget(athlete_editor_view::titled(QStringLiteral("Training group"), teams));
    QComboBox* training = addPicker(
        teams, localized(QStringLiteral("Training group")),
        [](const Athlete&) { return AthleteEditorModel::trainingGroupChoices(); },
        [](const Athlete& a) { return a.trainingGroup.value_or(QString()); },
        [&m](const QString& v) { m.setTrainingGroup(v); });
    training->setToolTip(localized(QStringLiteral("Lane / training group used by Practice Calendar and the practice generator")));
    joinedRow->addWidget(training, 1);
    QHBoxLayout* flagRow = athlete_editor_view::addRow(teamColumn, m_zoom);
    // The box shows the opposite of what is stored: isInactive true appears unticked. It goes
    // through setActive() rather than setFlag(), because the change is an undo step of its own,
    // "Mark Active" or "Mark Inactive", and leaves the athlete's age as it is instead of computing
    // it again.
    QAbstractButton* active = addCheck(
        teams, localized(QStringLiteral("Active")), [](const Athlete& a) { return !a.isInactive; },
        [&m](bool on) { m.setActive(on); });
    active->setToolTip(localized(QStringLiteral(
        "Off = inactive: history is kept, but the athlete is left out of entry, relay, attendance and other pickers")));
    flagRow->addWidget(active);
    const std::pair<const char*, bool Athlete::*> flags[] = {
        {"Foreign", &Athlete::isForeign},
        {"Dive certified", &Athlete::isDiveCertified},
        {"Anonymous on reports", &Athlete::isHidden},
    };
    for (const auto& [title, field] : flags) {
        // A plain local for the closures to capture. The name from the structured binding refers
        // into the array, and capturing such names is not accepted by older language rules or by
        // some compilers.
        bool Athlete::*flag = field;
        flagRow->addWidget(addCheck(
            teams, localized(QString::fromLatin1(title)), [flag](const Athlete& a) { return a.*flag; },
            [&m, flag](bool on) { m.setFlag(flag, on); }));
    }
    flagRow->addStretch(1);
    QHBoxLayout* paraRow = athlete_editor_view::addRow(teamColumn, m_zoom);
    paraRow->addWidget(line(teams, "Para classes (S9 SB8 SM9)", &Athlete::paraClasses), 1);
    QLineEdit* disability = line(teams, "SDIF disability code", &Athlete::disabilityCode);
    disability->setFixedWidth(athlete_editor_view::px(140, m_zoom));
    paraRow->addWidget(disability);

    // ----- Notes -----
    FormCard* notes = addCard(column, page, QStringLiteral("Notes"));
    // The same getter and setter pair the one-line fields use, here handed to a multi-line editor.
    auto [notesGet, notesSet] = text(&Athlete::notes);
    notes->contentLayout()->addWidget(addEditor(notes, localized(QStringLiteral("Notes")), 70, notesGet, notesSet));

    // ----- Goal times, best times, results -----
    FormCard* goals = addCard(column, page, QStringLiteral("Goal times"),
                              QStringLiteral("Compared against current best times on the Goal Times report"));
    // The goals, best times and results sections are not in the binding lists, and refresh() does
    // not touch them. They get the model, or the store with the athlete's ID, and work from that;
    // a new section of this kind has to follow the database in the same way.
    m_goals = new AthleteGoalsSection(m_model, m_zoom, goals);
    goals->contentLayout()->addWidget(m_goals);
    FormCard* bests = addCard(column, page, QStringLiteral("Best Times"));
    m_bestTimes = new AthleteBestTimesView(m_model.store(), m_dataWindow, m_model.athleteID(), m_zoom, bests);
    bests->contentLayout()->addWidget(m_bestTimes);
    FormCard* results = addCard(column, page, QStringLiteral("Results"));
    m_results = new AthleteResultsView(m_model.store(), m_dataWindow, m_model.athleteID(), m_zoom, results);
    m_results->setFixedHeight(athlete_editor_view::px(380, m_zoom));
    results->contentLayout()->addWidget(m_results);

    // ----- Custom fields -----
    FormCard* custom = addCard(column, page, QStringLiteral("Custom fields"),
                               QStringLiteral("Rename these in Preferences ▸ Custom Fields"));
    // The fields are made without a title because their names can be changed in the preferences;
    // refresh() finds them by object name and sets the label. Reading past the end of the stored
    // list gives an empty text, so an athlete with three values shows blanks from position 3 on.
    // Typing there makes the model pad the list to eight first.
    for (int position = 0; position < AthleteEditorModel::customFieldCount; ++position) {
        QLineEdit* edit = addLine(
            custom, QString(), [position](const Athlete& a) { return a.customValues.value(position); },
            [&m, position](const QString& t) { m.setCustomValue(t, position); });
        edit->setObjectName(QStringLiteral("customField%1").arg(position));
        custom->contentLayout()->addWidget(edit);
    }
    return page;
}

// ----- Contacts --------------------------------------------------------------------------------

void AthleteEditor::contactBlock(FormCard* card, AthleteContact block, const QString& prefix)
{
    AthleteEditorModel& m = m_model;
    QVBoxLayout* column = card->contentLayout();
    // Makes one field of this contact block. The block and member are captured by value, so the
    // same code serves both contacts and each field reads and writes its own.
    const auto field = [&](const QString& title, QString ContactInfo::*member) {
        QLineEdit* edit = addLine(
            card, title, [block, member](const Athlete& a) { return contactOf(a, block).*member; },
            [&m, block, member](const QString& t) { m.setContactText(block, member, t); });
        // Both contacts have the same placeholders, so the search title gets the prefix: "Primary
        // City" and "Secondary City". This changes the entry addLine() has just appended, so
        // nothing may add a text binding between the two statements.
        m_texts.back().title = prefix + title;
        return edit;
    };
    column->addWidget(field(localized(QStringLiteral("Mail to (parent / guardian)")), &ContactInfo::mailTo));
    column->addWidget(field(localized(QStringLiteral("Address")), &ContactInfo::address));
    column->addWidget(field(localized(QStringLiteral("Address 2")), &ContactInfo::address2));
    QHBoxLayout* city = athlete_editor_view::addRow(column, m_zoom);
    city->addWidget(field(localized(QStringLiteral("City")), &ContactInfo::city), 1);
    // Titled by the database's own word for a state, set at each refresh.
    QLineEdit* state = field(QString(), &ContactInfo::state);
    // With no title given, the field was filed under the bare prefix. It is renamed to "Primary
    // state" or "Secondary state", a key that stays the same whatever word the database uses for
    // the placeholder.
    m_texts.back().title = prefix + QStringLiteral("state");
    state->setFixedWidth(athlete_editor_view::px(60, m_zoom));
    m_stateFields.push_back(state);
    city->addWidget(state);
    QLineEdit* zip = field(localized(QStringLiteral("Zip")), &ContactInfo::zip);
    zip->setFixedWidth(athlete_editor_view::px(80, m_zoom));
    city->addWidget(zip);
    QLineEdit* country = field(localized(QStringLiteral("Country")), &ContactInfo::country);
    country->setFixedWidth(athlete_editor_view::px(70, m_zoom));
    city->addWidget(country);
    QHBoxLayout* phones = athlete_editor_view::addRow(column, m_zoom);
    phones->addWidget(field(localized(QStringLiteral("Day phone")), &ContactInfo::dayPhone), 1);
    phones->addWidget(field(localized(QStringLiteral("Evening")), &ContactInfo::evePhone), 1);
    phones->addWidget(field(localized(QStringLiteral("Cell")), &ContactInfo::cell), 1);
    phones->addWidget(field(localized(QStringLiteral("Fax")), &ContactInfo::fax), 1);
    QHBoxLayout* emails = athlete_editor_view::addRow(column, m_zoom);
    emails->addWidget(field(localized(QStringLiteral("Email")), &ContactInfo::email), 1);
    emails->addWidget(field(localized(QStringLiteral("Email 2")), &ContactInfo::email2), 1);
    emails->addWidget(addCheck(
        card, localized(QStringLiteral("Export")),
        [block](const Athlete& a) { return contactOf(a, block).includeEmailInExport; },
        [&m, block](bool on) { m.setContactExport(block, on); }));
    // The visible caption stays "Export" on both cards; the search title becomes "Primary Export"
    // or "Secondary Export". As with the text fields, this must directly follow the addCheck()
    // call whose entry it renames.
    m_checks.back().title = prefix + localized(QStringLiteral("Export"));
}

QWidget* AthleteEditor::buildContacts()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = athlete_editor_view::newPage(column, m_zoom);
    AthleteEditorModel& m = m_model;
    // The prefix ends in a space because it is joined to the field title as it stands. It serves
    // the lookups and is not shown on the card.
    contactBlock(addCard(column, page, QStringLiteral("Primary contact")), AthleteContact::primary, QStringLiteral("Primary "));
    contactBlock(addCard(column, page, QStringLiteral("Secondary contact")), AthleteContact::secondary,
                 QStringLiteral("Secondary "));
    FormCard* own = addCard(column, page, QStringLiteral("Athlete's own contact"));
    QHBoxLayout* emailRow = athlete_editor_view::addRow(own->contentLayout(), m_zoom);
    emailRow->addWidget(addLine(
                            own, localized(QStringLiteral("Athlete email")), [](const Athlete& a) { return a.athleteEmail; },
                            [&m](const QString& t) { m.setText(&Athlete::athleteEmail, t); }),
                        1);
    emailRow->addWidget(addCheck(
        own, localized(QStringLiteral("Include in email exports")), [](const Athlete& a) { return a.includeAthleteEmail; },
        [&m](bool on) { m.setFlag(&Athlete::includeAthleteEmail, on); }));
    own->contentLayout()->addWidget(addLine(
        own, localized(QStringLiteral("Athlete cell")), [](const Athlete& a) { return a.athleteCell; },
        [&m](const QString& t) { m.setText(&Athlete::athleteCell, t); }));
    return page;
}

// ----- Medical ---------------------------------------------------------------------------------

QWidget* AthleteEditor::buildMedical()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = athlete_editor_view::newPage(column, m_zoom);
    AthleteEditorModel& m = m_model;
    FormCard* card = addCard(column, page, QStringLiteral("Medical & emergency"));
    QVBoxLayout* content = card->contentLayout();
    // Every medical text goes through one setter that takes the member to change, so a further
    // field needs a line here and a member in MedicalInfo, but no new model method.
    const auto field = [&](const char* title, QString MedicalInfo::*member) {
        return addLine(
            card, localized(QString::fromLatin1(title)), [member](const Athlete& a) { return a.medical.*member; },
            [&m, member](const QString& t) { m.setMedicalText(member, t); });
    };
    content->addWidget(field("Medical condition", &MedicalInfo::condition));
    content->addWidget(field("Medication", &MedicalInfo::medication));
    content->addWidget(field("Allergies", &MedicalInfo::allergies));
    QHBoxLayout* doctor = athlete_editor_view::addRow(content, m_zoom);
    doctor->addWidget(field("Doctor", &MedicalInfo::doctorName), 1);
    doctor->addWidget(field("Doctor phone", &MedicalInfo::doctorPhone), 1);
    QHBoxLayout* emergency = athlete_editor_view::addRow(content, m_zoom);
    emergency->addWidget(field("Emergency contact", &MedicalInfo::emergencyContact), 1);
    emergency->addWidget(field("Emergency phone", &MedicalInfo::emergencyPhone), 1);
    // The title is the key for textEditor() and does not appear on the editor itself. It differs
    // from the "Notes" of the Info tab so that each editor can be found.
    content->addWidget(addEditor(
        card, QStringLiteral("Medical notes"), 60, [](const Athlete& a) { return a.medical.notes; },
        [&m](const QString& t) { m.setMedicalText(&MedicalInfo::notes, t); }));
    return page;
}

// ----- Registration ----------------------------------------------------------------------------

QWidget* AthleteEditor::buildRegistration()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = athlete_editor_view::newPage(column, m_zoom);
    AthleteEditorModel& m = m_model;
    FormCard* card = addCard(column, page, QStringLiteral("Registration"));
    QVBoxLayout* content = card->contentLayout();

    QHBoxLayout* statusRow = athlete_editor_view::addRow(content, m_zoom);
    statusRow->addWidget(athlete_editor_view::titled(QStringLiteral("Status"), card));
    statusRow->addWidget(addPicker(
        card, localized(QStringLiteral("Status")),
        [](const Athlete&) { return AthleteEditorModel::registrationStatusChoices(); },
        [](const Athlete& a) { return rawValue(a.registration.status); },
        [&m](const QString& raw) { m.setRegistrationStatus(raw); }));
    statusRow->addWidget(addDate(
        card, localized(QStringLiteral("Registered")), [](const Athlete& a) { return a.registration.date; },
        [&m](const std::optional<QDateTime>& d) { m.setRegistrationDate(d); }));
    // Like the age and graduation year, this stepper sends a direction and gets its label, value
    // and range from refresh(). A year of 0 means none and reads "Year —".
    m_registrationYear = new StepperControl(card);
    m_registrationYear->setObjectName(QStringLiteral("registrationYearStepper"));
    connect(m_registrationYear, &StepperControl::stepped, this, [this](bool up) { m_model.stepRegistrationYear(up); });
    statusRow->addWidget(m_registrationYear);
    statusRow->addStretch(1);

    QHBoxLayout* seasonalRow = athlete_editor_view::addRow(content, m_zoom);
    seasonalRow->addWidget(addCheck(
        card, localized(QStringLiteral("Seasonal")), [](const Athlete& a) { return a.registration.isSeasonal; },
        [&m](bool on) { m.setRegistrationFlag(&RegistrationInfo::isSeasonal, on); }));
    seasonalRow->addWidget(addDate(
        card, localized(QStringLiteral("Seasonal until")), [](const Athlete& a) { return a.registration.seasonalUntil; },
        [&m](const std::optional<QDateTime>& d) { m.setSeasonalUntil(d); }));
    seasonalRow->addWidget(addCheck(
        card, localized(QStringLiteral("Member")), [](const Athlete& a) { return a.registration.isMember; },
        [&m](bool on) { m.setRegistrationFlag(&RegistrationInfo::isMember, on); }));
    seasonalRow->addStretch(1);

    QHBoxLayout* citizenshipRow = athlete_editor_view::addRow(content, m_zoom);
    citizenshipRow->addWidget(athlete_editor_view::titled(QStringLiteral("Citizenship"), card));
    // A stored code the country list lacks is added to the choices by the model, so it is shown as
    // selected and stays stored until the user picks another.
    citizenshipRow->addWidget(
        addPicker(
            card, localized(QStringLiteral("Citizenship")), [&m](const Athlete&) { return m.citizenshipChoices(); },
            [](const Athlete& a) { return a.registration.citizenship; },
            [&m](const QString& code) { m.setRegistrationText(&RegistrationInfo::citizenship, code); }),
        1);
    QLineEdit* ethnicity = addLine(
        card, localized(QStringLiteral("Ethnicity code")), [](const Athlete& a) { return a.registration.ethnicity; },
        [&m](const QString& t) { m.setRegistrationText(&RegistrationInfo::ethnicity, t); });
    ethnicity->setFixedWidth(athlete_editor_view::px(120, m_zoom));
    citizenshipRow->addWidget(ethnicity);

    QLabel* caption = athlete_editor_view::titled(QStringLiteral("Participation (SDIF D3)"), card);
    caption->setFont(kit::font(kit::captionSize, m_zoom));
    kit::setTextColor(caption, kit::secondaryText(palette()));
    content->addWidget(caption);
    // Eight switches do not fit one row of a narrow inspector: two rows of four.
    QHBoxLayout* flagRow = nullptr;
    const QStringList& keys = AthleteEditorModel::participationFlagKeys();
    // Positions 0 and 4 start a row, and positions 3 and 7 close it with a stretch that keeps the
    // boxes to the left. With the eight keys this makes two full rows; flagRow is set on the first
    // pass, before its first use.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (i % 4 == 0)
            flagRow = athlete_editor_view::addRow(content, m_zoom);
        // Copied so that both closures own their key. It is the caption, the search title and the
        // key in the stored flags at once, so changing its wording would lose sight of flags
        // already stored under the old one.
        const QString key = keys.at(i);
        QAbstractButton* box = addCheck(
            card, key,
            [key](const Athlete& a) {
                // A key that was not stored counts as off, the same as a stored false. Looking it
                // up with find() leaves the athlete unchanged, which a getter must do, and works
                // on a constant map, where the [] operator does not.
                const auto found = a.registration.flags.find(key);
                return found != a.registration.flags.end() && found->second;
            },
            [&m, key](bool on) { m.setParticipationFlag(key, on); });
        box->setFont(kit::font(kit::smallControlSize, m_zoom));
        flagRow->addWidget(box);
        if (i % 4 == 3)
            flagRow->addStretch(1);
    }

    FormCard* recruiting = addCard(column, page, QStringLiteral("Recruiting"));
    QVBoxLayout* rc = recruiting->contentLayout();
    const auto field = [&](const char* title, QString RecruitingInfo::*member) {
        return addLine(
            recruiting, localized(QString::fromLatin1(title)), [member](const Athlete& a) { return (*a.recruiting).*member; },
            [&m, member](const QString& t) { m.setRecruitingText(member, t); });
    };
    QHBoxLayout* scores = athlete_editor_view::addRow(rc, m_zoom);
    scores->addWidget(field("GPA", &RecruitingInfo::gpa), 1);
    scores->addWidget(field("Class rank", &RecruitingInfo::classRank), 1);
    scores->addWidget(field("SAT", &RecruitingInfo::sat), 1);
    scores->addWidget(field("ACT", &RecruitingInfo::act), 1);
    QHBoxLayout* measures = athlete_editor_view::addRow(rc, m_zoom);
    measures->addWidget(field("Height", &RecruitingInfo::height), 1);
    measures->addWidget(field("Weight", &RecruitingInfo::weight), 1);
    measures->addWidget(field("Intended major", &RecruitingInfo::intendedMajor), 1);
    rc->addWidget(field("Honors", &RecruitingInfo::honors));
    rc->addWidget(field("Other sports", &RecruitingInfo::otherSports));
    rc->addWidget(field("References", &RecruitingInfo::references));
    rc->addWidget(addEditor(
        recruiting, QStringLiteral("Recruiting notes"), 50, [](const Athlete& a) { return a.recruiting->notes; },
        [&m](const QString& t) { m.setRecruitingText(&RecruitingInfo::notes, t); }));
    return page;
}

// ----- refresh ---------------------------------------------------------------------------------

void AthleteEditor::refresh()
{
    // One copy serves all the bindings below, so the controls show the same state even though each
    // has its own getter. If the athlete is gone from the database this is a new default athlete:
    // the form shows default values, and the model ignores further edits because no athlete has
    // the ID.
    const Athlete athlete = m_model.athlete();
    if (m_name->text() != athlete.displayName())
        m_name->setText(athlete.displayName());
    const QString caption = m_model.caption();
    if (m_caption->text() != caption)
        m_caption->setText(caption);

    for (const TextBinding& binding : m_texts)
        showText(binding.edit, binding.get(athlete));
    for (const EditorBinding& binding : m_editors)
        showText(binding.editor, binding.get(athlete));
    for (const CheckBinding& binding : m_checks)
        showChecked(binding.button, binding.get(athlete));
    for (const DateBinding& binding : m_dates) {
        const std::optional<QDateTime> date = binding.get(athlete);
        // The picker is touched only when its date differs, so an edit elsewhere in the form
        // leaves it alone. The blocker stops dateEdited from sending the date just read back to
        // the model.
        if (binding.picker->date() != date) {
            const QSignalBlocker block(binding.picker);
            binding.picker->setDate(date);
        }
    }
    for (PickerBinding& binding : m_pickers) {
        std::vector<AthleteChoice> choices = binding.choices(athlete);
        // Both text and value are compared, so renaming a team fills the box again although its ID
        // is the same. With equal lists the items stay in place, and a refresh after typing in
        // another field does not rebuild every picker.
        if (choices != binding.shown) {
            const QSignalBlocker block(binding.box);
            binding.box->clear();
            // The doubled "&" goes into the box alone, while binding.shown keeps the text as the
            // model gave it. Comparing against the item texts instead would find a difference at
            // each refresh for a team called "A&B".
            for (const AthleteChoice& choice : choices)
                binding.box->addItem(QString(choice.text).replace(QLatin1Char('&'), QStringLiteral("&&")), choice.value);
            // A combo box selects the first item added to it while empty. Taking that selection
            // away keeps "—" or the first country from appearing chosen when the stored value is
            // not in the list.
            binding.box->setCurrentIndex(-1);
            binding.shown = std::move(choices);
        }
        // A value the choices lack selects nothing: the box shows no choice
        // and nothing is written until the user picks one.
        showChoice(binding.box, athlete_editor_view::indexOf(binding.shown, binding.value(athlete)));
    }
    // The word for a state comes from the database and may change while the editor is open. The
    // placeholder serves as the record of what is shown, so both fields are updated only when the
    // word differs.
    for (QLineEdit* state : m_stateFields) {
        if (state->placeholderText() != m_model.stateLabel()) {
            state->setPlaceholderText(m_model.stateLabel());
            state->setToolTip(m_model.stateLabel());
        }
    }

    m_age->setState(AthleteEditorModel::ageLabel(athlete.age), athlete.age, AthleteEditorModel::ageRange);
    // With a birth date the model replaces the age by the whole years up to the age-up date on
    // each write, so a stepped age would not last. Removing the birth date enables the stepper
    // again, starting from the age stored then.
    m_age->setEnabled(!athlete.birthDate.has_value());
    m_gradYear->setState(AthleteEditorModel::gradYearLabel(athlete.hsGradYear), athlete.hsGradYear,
                         AthleteEditorModel::gradYearRange);
    m_derive->setEnabled(!athlete.schoolYear.isEmpty());
    m_registrationYear->setState(AthleteEditorModel::registrationYearLabel(athlete.registration.year),
                                 athlete.registration.year, AthleteEditorModel::registrationYearRange);

    for (int position = 0; position < AthleteEditorModel::customFieldCount; ++position) {
        // Found by the object name given in buildInfo(), so the two patterns must stay the same. A
        // field that is not found is passed over.
        auto* edit = findChild<QLineEdit*>(QStringLiteral("customField%1").arg(position));
        const QString label = m_model.customLabel(position);
        if (edit && edit->placeholderText() != label) {
            edit->setPlaceholderText(label);
            edit->setToolTip(label);
        }
    }
}

// ----- parts, for tests ------------------------------------------------------------------------

QLineEdit* AthleteEditor::lineEdit(const QString& title) const
{
    // The first match in build order wins, by search title or by placeholder. With English titles
    // "Secondary City" finds the second contact's field by title, while "City" matches the
    // placeholders and gives the primary contact's, unless a field built earlier, such as a custom
    // field, has that label. Custom fields have an empty title and are found by their current
    // label.
    for (const TextBinding& binding : m_texts) {
        if (binding.title == title || binding.edit->placeholderText() == title)
            return binding.edit;
    }
    return nullptr;
}

QPlainTextEdit* AthleteEditor::textEditor(const QString& title) const
{
    for (const EditorBinding& binding : m_editors) {
        if (binding.title == title)
            return binding.editor;
    }
    return nullptr;
}

QComboBox* AthleteEditor::picker(const QString& title) const
{
    // Titles are compared as stored, in the language they were localized to when the page was
    // built.
    for (const PickerBinding& binding : m_pickers) {
        if (binding.title == title)
            return binding.box;
    }
    return nullptr;
}

QAbstractButton* AthleteEditor::checkBox(const QString& title) const
{
    // Looks at the search title, not at the caption on the button. The two export boxes are
    // therefore found under their prefixed titles, and a title containing "&" is given with a
    // single one.
    for (const CheckBinding& binding : m_checks) {
        if (binding.title == title)
            return binding.button;
    }
    return nullptr;
}

OptionalDatePicker* AthleteEditor::datePicker(const QString& title) const
{
    for (const DateBinding& binding : m_dates) {
        if (binding.title == title)
            return binding.picker;
    }
    return nullptr;
}

} // namespace qvl
