/*
 * Lays out the Export page: a selection card for meet and team above two columns of export cards.
 * build reads what it shows from ExportPageModel and wires each control back to it. A control
 * changes the choices, the model emits changed, and scheduleRebuild has the page made again from
 * the new choices; database changes and a closed officials sheet take the same route. Starting
 * values are set before a control is connected, so building the page is not taken for an edit by
 * the user.
 */
#include "views/database/export_view.h"

#include "model/localization.h"
#include "platform/user_defaults.h"
#include "store/store_face.h"
#include "ui/fitting_combo_box.h"
#include "ui/folding_bar_row.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/optional_date_picker.h"
#include "ui/page_buttons.h"
#include "views/database/dsv_officials_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qvl {

namespace {

constexpr const char* kExportSymbol = "square.and.arrow.up";

// Serves any row type with a text and an optional id, which the meet, team and set rows share. The
// id travels as the item's data, with an invalid QVariant for the row without one; chosenID reads
// it back.
template <typename Row>
QComboBox* pickerOf(const QList<Row>& rows, const std::optional<QUuid>& chosen, int maxWidth, double zoom,
                    QWidget* parent)
{
    auto* box = new FittingComboBox(parent);
    int current = -1;
    for (int i = 0; i < rows.size(); ++i) {
        box->addItem(rows[i].text, rows[i].id ? QVariant::fromValue(*rows[i].id) : QVariant());
        // Compares optionals, so an unset choice matches the row that has no id.
        if (rows[i].id == chosen)
            current = i;
    }
    // A stale choice shows as no choice; the model keeps it.
    box->setCurrentIndex(current < 0 ? 0 : current);
    // maxWidth is given for normal zoom and scaled here.
    box->setMaximumWidth(kit::zoomedPixels(maxWidth, zoom));
    // As wide as the chosen name, down to twelve letters in a tight row.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    return box;
}

// The reverse of pickerOf: turns a picked row into the id for the choices. It goes by the item's
// data and not its position, so extra rows may be inserted without upsetting it.
std::optional<QUuid> chosenID(const QComboBox* box, int index)
{
    const QVariant value = box->itemData(index);
    // Invalid for the "Choose…" row, and also for an index outside the box.
    if (!value.isValid())
        return std::nullopt;
    return value.value<QUuid>();
}

// Translates the title itself, so callers pass the untranslated text. The state is set before the
// caller connects toggled, which would otherwise fire while the page is being built.
QCheckBox* smallSwitch(const QString& title, bool on, double zoom, QWidget* parent)
{
    auto* box = new QCheckBox(localized(title), parent);
    box->setChecked(on);
    box->setFont(kit::font(kit::smallControlSize, zoom));
    return box;
}

QHBoxLayout* rowLayout(QVBoxLayout* into)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    // The row is made without a parent; addLayout gives it to the enclosing layout, which owns it
    // from then on.
    into->addLayout(row);
    return row;
}

} // namespace

ExportView::ExportView(StoreFace& store, PageNavigation& navigation, QWidget* parent)
    : DatabasePageFrame(parent), m_model(store, navigation)
{
    setObjectName(QStringLiteral("exportView"));
    connect(&m_model, &ExportPageModel::changed, this, &ExportView::scheduleRebuild);
    connect(&store, &StoreFace::databaseChanged, this, &ExportView::scheduleRebuild);
    connect(&store, &StoreFace::databaseSwitched, this, &ExportView::scheduleRebuild);
    connect(&m_model, &ExportPageModel::officialsRequested, this, &ExportView::openOfficialsSheet);
    // Fills the empty choices before the first layout, so the pickers start on a meet and team
    // where the database has them. The connections above are already in place, and the direct
    // rebuild below does not wait for a scheduled one.
    m_model.appeared();
    rebuild();
}

void ExportView::showEvent(QShowEvent* event)
{
    DatabasePageFrame::showEvent(event);
    // Asked again at each showing, because the first meet, team or set may have been added while
    // the page was hidden. When nothing is empty the model emits no change.
    m_model.appeared();
}

void ExportView::openOfficialsSheet()
{
    // Both are looked up afresh, since a chosen id can outlive its meet or team. The sheet's model
    // keeps its own copies, so a database change while the sheet is open does not pull them away.
    const Meet* meet = m_model.store().index().meet(m_model.choices().meetID);
    const Team* team = m_model.store().index().team(m_model.choices().teamID);
    if (!meet || !team)
        return;
    auto* sheet = new DsvOfficialsSheet(*meet, *team, UserDefaults::standard(), this);
    // A new sheet is made for each request; without this the closed ones would pile up as children
    // of the page until it is destroyed.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The officials button shows the stored count.
    connect(sheet, &QDialog::finished, this, &ExportView::scheduleRebuild);
    // Returns at once, with the sheet still open. What has to follow its closing therefore hangs
    // on finished and cannot simply be written after this call.
    sheet->open();
}

QPushButton* ExportView::button(const QString& title) const
{
    // Searches nested widgets too and compares with the text as shown on the button, so a button
    // whose title carries a count is found only by the full text. The first match wins; null when
    // there is none.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        if (b->text() == title)
            return b;
    }
    return nullptr;
}

void ExportView::build(QVBoxLayout* column)
{
    const double z = zoom();
    // Parent of the labels and cards, so they belong to the page widget being filled and not to
    // the view directly.
    QWidget* page = column->parentWidget();
    const ExportChoices& c = m_model.choices();
    // The handlers below capture this by value, because it is a local that is gone when a control
    // fires. Capturing by reference is only for helpers that run while build itself runs.
    const auto update = [this](std::function<void(ExportChoices&)> change) { m_model.updateChoices(change); };
    // For actions without arguments, named by a member pointer. The pointer is copied into the
    // handler, as the parameters do not outlive the call.
    const auto exportButton = [&](const QString& title, bool enabled, QWidget* parent, void (ExportPageModel::*action)()) {
        QPushButton* b = titledSymbolButton(title, QString::fromLatin1(kExportSymbol), parent);
        b->setEnabled(enabled);
        connect(b, &QPushButton::clicked, this, [this, action] { (m_model.*action)(); });
        return b;
    };
    // Takes any callable, which lets a button pass an argument along, such as the DSV version.
    const auto plainButton = [&](const QString& title, bool enabled, QWidget* parent, std::function<void()> action) {
        QPushButton* b = titledSymbolButton(title, QString(), parent);
        b->setEnabled(enabled);
        connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
        return b;
    };

    column->addWidget(pageLabel(localized(QStringLiteral("Export")), pageFont(TextStyle::largeTitle, 26, QFont::DemiBold), page));
    QLabel* intro = pageLabel(localized(QStringLiteral("Files use Hy-Tek's naming and zip conventions so MEET MANAGER, "
                                                       "TEAM MANAGER, other coaches, and both Ambrel apps can read them "
                                                       "directly.")),
                              pageFont(TextStyle::body, kit::bodySize), page);
    intro->setWordWrap(true);
    kit::setTextColor(intro, kit::secondaryText(intro->palette()));
    column->addWidget(intro);

    // ----- selection -----
    auto* selection = new FormCard(QStringLiteral("Selection"), QString(), page);
    selection->setZoom(z);
    // The chosen names stay whole: in a narrow window the tick box goes
    // onto a line of its own.
    auto* selectionBar = new QWidget(selection);
    auto* selectionLines = new QHBoxLayout(selectionBar);
    selectionLines->setContentsMargins(0, 0, 0, 0);
    selectionLines->setSpacing(12);
    // Splits the bar into two parts: pickers() for the meet and team, controls() for the tick box,
    // which is the part that can move to a line of its own.
    auto* selectionFold = new FoldingBarRow(selectionBar, selectionLines);
    selection->contentLayout()->addWidget(selectionBar);
    QHBoxLayout* selectionRow = selectionFold->pickers();
    selectionRow->setSpacing(12);
    selectionRow->addWidget(new QLabel(localized(QStringLiteral("Meet")), selection));
    QComboBox* meets = pickerOf(m_model.meetRows(), c.meetID, 400, z, selection);
    meets->setObjectName(QStringLiteral("meetPicker"));
    // pickerOf shows a deleted meet as "Choose…", which would look as if nothing were chosen. A
    // row with no text but the old id is put on top instead: with three meets the rows are blank,
    // "Choose…", then the meets at 2 to 4.
    if (c.meetID && !m_model.meetChosen()) {
        // The navigation's meet may no longer exist: it stays chosen.
        meets->insertItem(0, QString(), QVariant::fromValue(*c.meetID));
        // Inserting above the current row moves the selection down with it, from 0 to 1, so it is
        // set back to the blank row.
        meets->setCurrentIndex(0);
    }
    // activated fires only when the user picks a row, not on setCurrentIndex, so filling the box
    // never changes the choices. Picking the same row again does fire it, but updateChoices drops
    // a change that changes nothing.
    connect(meets, &QComboBox::activated, this, [meets, update](int i) {
        // Read out before the update, so the change carries a plain id and no pointer to a combo
        // box that a rebuild may replace.
        const std::optional<QUuid> id = chosenID(meets, i);
        update([id](ExportChoices& x) { x.meetID = id; });
    });
    // As wide as the chosen names; what the row has beyond them stays at its
    // end rather than being shared out, which cut the names.
    selectionRow->addWidget(meets);
    selectionRow->addWidget(new QLabel(localized(QStringLiteral("Team")), selection));
    QComboBox* teams = pickerOf(m_model.teamRows(), c.teamID, 400, z, selection);
    teams->setObjectName(QStringLiteral("teamPicker"));
    connect(teams, &QComboBox::activated, this, [teams, update](int i) {
        const std::optional<QUuid> id = chosenID(teams, i);
        update([id](ExportChoices& x) { x.teamID = id; });
    });
    selectionRow->addWidget(teams);
    // From here the same variable stands for the second part of the bar, so what is added next
    // folds away from the pickers.
    selectionRow = selectionFold->controls();
    QCheckBox* allTeams = new QCheckBox(localized(QStringLiteral("All teams (results)")), selection);
    allTeams->setChecked(c.allTeams);
    // toggled also fires when the state is set in code, so it is connected after setChecked.
    connect(allTeams, &QCheckBox::toggled, this, [update](bool on) { update([on](ExportChoices& x) { x.allTeams = on; }); });
    selectionRow->addWidget(allTeams);
    selectionRow->addStretch(1);
    column->addWidget(selection);

    // ----- two columns of cards -----
    // Three columns are wider than the page of a 1280-pixel window: the last
    // one went past the edge. Two fit down to the smallest window.
    auto* columns = new QHBoxLayout;
    columns->setSpacing(14);
    column->addLayout(columns);
    QVBoxLayout* stacks[2];
    // Taken by reference so the new layouts land in the array, which card() then indexes.
    for (QVBoxLayout*& stack : stacks) {
        stack = new QVBoxLayout;
        stack->setSpacing(10);
        // Equal stretch factors share the width evenly between the columns.
        columns->addLayout(stack, 1);
    }
    // Puts a card at the end of the left (0) or right (1) column. The order of the calls is the
    // order from top to bottom within a column, so a card made late in the code can still sit on
    // the left under "Meet events".
    const auto card = [&](int at, const QString& title, const QString& subtitle) {
        auto* formCard = new FormCard(title, subtitle, page);
        formCard->setZoom(z);
        stacks[at]->addWidget(formCard);
        return formCard;
    };

    // Meet entries → host.
    FormCard* entries = card(0, QStringLiteral("Meet entries \u2192 host"), m_model.entriesSubtitle());
    QHBoxLayout* switches = rowLayout(entries->contentLayout());
    QCheckBox* relays = smallSwitch(QStringLiteral("Relays"), c.includeRelays, z, entries);
    connect(relays, &QCheckBox::toggled, this, [update](bool on) { update([on](ExportChoices& x) { x.includeRelays = on; }); });
    QCheckBox* times = smallSwitch(QStringLiteral("Entry times"), c.includeEntryTimes, z, entries);
    connect(times, &QCheckBox::toggled, this,
            [update](bool on) { update([on](ExportChoices& x) { x.includeEntryTimes = on; }); });
    // This choice also changes the card's subtitle, which entriesSubtitle makes anew at the
    // rebuild.
    QCheckBox* cl2 = smallSwitch(QStringLiteral("Include .cl2"), c.includeCL2, z, entries);
    connect(cl2, &QCheckBox::toggled, this, [update](bool on) { update([on](ExportChoices& x) { x.includeCL2 = on; }); });
    switches->addWidget(relays);
    switches->addWidget(times);
    switches->addWidget(cl2);
    switches->addStretch(1);
    QHBoxLayout* entryButtons = rowLayout(entries->contentLayout());
    entryButtons->addWidget(exportButton(QStringLiteral("Export Entries Zip"), m_model.canExportEntries(), entries,
                                         &ExportPageModel::exportEntriesZip));
    entryButtons->addWidget(plainButton(QStringLiteral("HY3 only"), m_model.canExportEntries(), entries,
                                        [this] { m_model.exportEntriesHY3Only(); }));
    entryButtons->addStretch(1);
    // A widget and not just a layout, so that one tooltip and one enabled state cover the label
    // and its buttons together.
    auto* dsvRow = new QWidget(entries);
    dsvRow->setToolTip(localized(QStringLiteral("A Vereinsmeldeliste for the host of a German meet: the same entries, "
                                                "seed times in the meet's course, diving left out. DSV7 is accepted "
                                                "until 31 December 2026.")));
    // The label above its buttons keeps the card narrow enough for two
    // columns in the smallest window.
    auto* dsvColumn = new QVBoxLayout(dsvRow);
    dsvColumn->setContentsMargins(0, 0, 0, 0);
    dsvColumn->setSpacing(4);
    QLabel* dsvLabel = new QLabel(localized(QStringLiteral("DSV-Standard (Germany):")), dsvRow);
    dsvLabel->setFont(kit::font(kit::smallControlSize, z));
    kit::setTextColor(dsvLabel, kit::secondaryText(dsvLabel->palette()));
    dsvColumn->addWidget(dsvLabel);
    auto* dsv = new QHBoxLayout;
    dsv->setSpacing(6);
    dsvColumn->addLayout(dsv);
    // The number is the DSV version handed to the export; both buttons run the same action.
    dsv->addWidget(plainButton(QStringLiteral("DSV8"), true, dsvRow, [this] { m_model.exportDSVEntries(8); }));
    dsv->addWidget(plainButton(QStringLiteral("DSV7"), true, dsvRow, [this] { m_model.exportDSVEntries(7); }));
    // The title holds the stored count at the time of building, so the page has to be rebuilt for
    // it to change.
    dsv->addWidget(plainButton(m_model.officialsButtonTitle(), true, dsvRow, [this] { m_model.showOfficials(); }));
    dsv->addStretch(1);
    // Disabling the parent disables its children, which is why the three buttons are made enabled:
    // they need both a meet and a team, and this line alone decides it.
    dsvRow->setEnabled(m_model.canExportEntries());
    entries->contentLayout()->addWidget(dsvRow);

    // Meet results.
    FormCard* results = card(0, QStringLiteral("Meet results"), QStringLiteral("Share swims with another coach's TM / Ambrel"));
    QCheckBox* splits = smallSwitch(QStringLiteral("Splits"), c.includeSplits, z, results);
    connect(splits, &QCheckBox::toggled, this, [update](bool on) { update([on](ExportChoices& x) { x.includeSplits = on; }); });
    results->contentLayout()->addWidget(splits);
    QHBoxLayout* resultButtons = rowLayout(results->contentLayout());
    // Enabled with a meet and either a team or "All teams"; the SDIF button beside it asks for the
    // meet only.
    resultButtons->addWidget(exportButton(QStringLiteral("Results Zip (.hy3)"), m_model.canExportResultsZip(), results,
                                          &ExportPageModel::exportResultsZip));
    resultButtons->addWidget(plainButton(QStringLiteral("SDIF .sd3"), m_model.canExportResultsSD3(), results,
                                         [this] { m_model.exportResultsSD3(); }));
    resultButtons->addStretch(1);

    // Meet events.
    FormCard* events = card(0, QStringLiteral("Meet events (.ev3)"), QStringLiteral("Send your meet's event file to visiting teams"));
    QHBoxLayout* eventsRow = rowLayout(events->contentLayout());
    auto* kind = new QComboBox(events);
    kind->setObjectName(QStringLiteral("eventsKindPicker"));
    kind->addItem(localized(QStringLiteral("Entry events")));
    kind->addItem(localized(QStringLiteral("Result events")));
    // The rows have no item data: 0 is entry and 1 is result. The handler below relies on the same
    // order, so the two must change together.
    kind->setCurrentIndex(c.eventsKind == EventKind::result ? 1 : 0);
    kind->setFixedWidth(kit::zoomedPixels(220, z));
    kind->setFont(kit::font(kit::smallControlSize, z));
    connect(kind, &QComboBox::activated, this, [update](int i) {
        update([i](ExportChoices& x) { x.eventsKind = i == 1 ? EventKind::result : EventKind::entry; });
    });
    eventsRow->addWidget(kind);
    // Needs just a meet, so it shares the test of the SDIF button.
    eventsRow->addWidget(exportButton(QStringLiteral("Export .ev3"), m_model.canExportResultsSD3(), events,
                                      &ExportPageModel::exportMeetEvents));
    eventsRow->addStretch(1);

    // Best times.
    FormCard* best = card(1, QStringLiteral("Best times"), QStringLiteral("Athletes/best-times HY3 for TM or recruiting"));
    QHBoxLayout* bestRow = rowLayout(best->contentLayout());
    auto* course = new QComboBox(best);
    course->setObjectName(QStringLiteral("bestTimesCourse"));
    // The position in this list is the position in the combo box, so the handler keeps a copy and
    // looks the picked row up in it. "All courses" stands for no course at all.
    const QList<std::pair<QString, std::optional<Course>>> courses{{localized(QStringLiteral("All courses")), std::nullopt},
                                                                   {QStringLiteral("SCY"), Course::scy},
                                                                   {QStringLiteral("SCM"), Course::scm},
                                                                   {QStringLiteral("LCM"), Course::lcm}};
    for (const auto& [text, value] : courses) {
        course->addItem(text);
        // Compares optionals, so an unset course selects the first row. The row just added is the
        // last one, hence count() - 1 below.
        if (value == c.btCourse)
            course->setCurrentIndex(course->count() - 1);
    }
    course->setFixedWidth(kit::zoomedPixels(170, z));
    course->setFont(kit::font(kit::smallControlSize, z));
    connect(course, &QComboBox::activated, this, [update, courses](int i) {
        // value(i) gives an empty pair for an index outside the list, which means all courses.
        const std::optional<Course> value = courses.value(i).second;
        update([value](ExportChoices& x) { x.btCourse = value; });
    });
    bestRow->addWidget(new QLabel(localized(QStringLiteral("Course")), best));
    bestRow->addWidget(course);
    auto* since = new OptionalDatePicker(QStringLiteral("Since"), best);
    // Set before dateEdited is connected, so showing the stored date does not count as an edit.
    since->setDate(c.btSince);
    connect(since, &OptionalDatePicker::dateEdited, this,
            [update](const std::optional<QDateTime>& date) { update([date](ExportChoices& x) { x.btSince = date; }); });
    bestRow->addWidget(since);
    bestRow->addStretch(1);
    QHBoxLayout* bestButtons = rowLayout(best->contentLayout());
    // Needs a team but no meet, the same as the roster zip.
    bestButtons->addWidget(exportButton(QStringLiteral("Export Best Times Zip"), m_model.canExportTeamFiles(), best,
                                        &ExportPageModel::exportBestTimes));
    bestButtons->addStretch(1);

    // Roster.
    FormCard* roster = card(1, QStringLiteral("Roster"), QStringLiteral("Athletes/teams as HY3 zip, or a CSV spreadsheet"));
    QCheckBox* inactive = smallSwitch(QStringLiteral("Include inactive"), c.includeInactive, z, roster);
    connect(inactive, &QCheckBox::toggled, this,
            [update](bool on) { update([on](ExportChoices& x) { x.includeInactive = on; }); });
    roster->contentLayout()->addWidget(inactive);
    QHBoxLayout* rosterButtons = rowLayout(roster->contentLayout());
    rosterButtons->addWidget(exportButton(QStringLiteral("Roster Zip (.hy3)"), m_model.canExportTeamFiles(), roster,
                                          &ExportPageModel::exportRosterZip));
    // Enabled whatever is chosen, unlike the roster zip beside it, which needs a team.
    rosterButtons->addWidget(plainButton(QStringLiteral("Athletes CSV"), true, roster, [this] { m_model.exportAthletesCSV(); }));
    rosterButtons->addStretch(1);

    // Standards & records.
    FormCard* sets = card(1, QStringLiteral("Standards & records"), QString());
    QHBoxLayout* standardRow = rowLayout(sets->contentLayout());
    standardRow->addWidget(new QLabel(localized(QStringLiteral("Standards")), sets));
    QComboBox* standards = pickerOf(m_model.standardRows(), c.standardID, 220, z, sets);
    standards->setObjectName(QStringLiteral("standardPicker"));
    // Overrides the maximum set by pickerOf and fixes the minimum too, so this box and the records
    // box below are equally wide whatever names they hold.
    standards->setFixedWidth(kit::zoomedPixels(220, z));
    connect(standards, &QComboBox::activated, this, [standards, update](int i) {
        const std::optional<QUuid> id = chosenID(standards, i);
        update([id](ExportChoices& x) { x.standardID = id; });
    });
    standardRow->addWidget(standards);
    standardRow->addWidget(plainButton(QStringLiteral(".STD"), m_model.canExportStandards(), sets,
                                       [this] { m_model.exportStandards(); }));
    standardRow->addStretch(1);
    QHBoxLayout* recordRow = rowLayout(sets->contentLayout());
    recordRow->addWidget(new QLabel(localized(QStringLiteral("Records")), sets));
    QComboBox* records = pickerOf(m_model.recordRows(), c.recordSetID, 220, z, sets);
    records->setObjectName(QStringLiteral("recordPicker"));
    records->setFixedWidth(kit::zoomedPixels(220, z));
    connect(records, &QComboBox::activated, this, [records, update](int i) {
        const std::optional<QUuid> id = chosenID(records, i);
        update([id](ExportChoices& x) { x.recordSetID = id; });
    });
    recordRow->addWidget(records);
    recordRow->addWidget(plainButton(QStringLiteral(".REC"), m_model.canExportRecords(), sets,
                                     [this] { m_model.exportRecords(); }));
    recordRow->addStretch(1);

    // The sibling programs and spreadsheets.
    FormCard* zkx = card(0, QStringLiteral("Zephane (.zkx)"), QStringLiteral("Run the meet in the macOS Meet Manager replacement"));
    QCheckBox* zkxResults = smallSwitch(QStringLiteral("Include results"), c.zkxResults, z, zkx);
    connect(zkxResults, &QCheckBox::toggled, this, [update](bool on) { update([on](ExportChoices& x) { x.zkxResults = on; }); });
    zkx->contentLayout()->addWidget(zkxResults);
    QHBoxLayout* zkxRow = rowLayout(zkx->contentLayout());
    // Asks for a meet only; the team choice plays no part in enabling it.
    zkxRow->addWidget(exportButton(QStringLiteral("Export .zkx"), m_model.canExportResultsSD3(), zkx,
                                   &ExportPageModel::exportZKMeet));
    zkxRow->addStretch(1);
    FormCard* harnel = card(1, QStringLiteral("Harnel (.zivuravero)"),
                            QStringLiteral("Restore on the iOS app: rosters, swim history, meets, records, standards, "
                                           "attendance, practices"));
    QHBoxLayout* harnelRow = rowLayout(harnel->contentLayout());
    // While a backup is being written canExportBackup is false, so the button reads "Writing…" and
    // is disabled. The model emits changed at the start and at the end, and each rebuild picks the
    // title anew.
    harnelRow->addWidget(exportButton(m_model.writingBackup() ? QStringLiteral("Writing\u2026") : QStringLiteral("Export backup"),
                                      m_model.canExportBackup(), harnel,
                                      &ExportPageModel::exportHRNBackup));
    harnelRow->addStretch(1);
    FormCard* csv = card(1, QStringLiteral("Everything as CSV"),
                         QStringLiteral("10 spreadsheets (athletes, teams, meets, events, results, entries, records, "
                                        "standards, codes, journal) in one zip \u2014 Excel/Numbers/Sheets"));
    QHBoxLayout* csvRow = rowLayout(csv->contentLayout());
    // Enabled without any choice, as it takes all tables and not one meet or team.
    csvRow->addWidget(exportButton(QStringLiteral("Export All Tables"), true, csv, &ExportPageModel::exportAllTables));
    csvRow->addStretch(1);

    // Takes up the spare height, so the cards of the shorter column stay at the top. It has to
    // follow the last card() call, because a card added later would land below the gap.
    for (QVBoxLayout* stack : stacks)
        stack->addStretch(1);
}

} // namespace qvl
