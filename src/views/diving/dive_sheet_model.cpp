/*
 * Turns one diver's stored meet entry into what the dive sheet shows and writes each edit back
 * through the store. Nothing of the sheet is cached: every reader looks the entry up again by id,
 * so an outside change such as an undo shows on the next read. Row texts, totals and problems are
 * derived from the stored code list and the difficulty column of the event's board. Field and code
 * edits pass through `writeEntry`, which drops those that change nothing, while adding, removing,
 * clearing and copying call the store directly. Keyboard actions enter at `act` and end in the
 * same setters.
 */
#include "views/diving/dive_sheet_model.h"

#include "analysis/diving/dive_info.h"
#include "analysis/diving/dive_list_validator.h"
#include "model/dates.h"
#include "model/dive_code.h"
#include "model/localization.h"
#include "model/team_database.h"
#include "model/text_fields.h"
#include "store/store_face.h"
#include "store/history/typing_run.h"
#include "ui/alerts.h"
#include "ui/keyboard_flow_coordinator.h"
#include "views/common/view_lookups.h"

#include <algorithm>

namespace qvl {

namespace {

// The result points into the database, so it must not be kept across a mutation. Null means that
// no entry has this id.
const MeetEntry* findEntry(const TeamDatabase& db, const QUuid& id)
{
    for (const MeetEntry& e : db.entries) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

// The search reads only: a write copies the one entry it reaches, and every
// other record stays shared with the undo step.
MeetEntry* findEntry(TeamDatabase& db, const QUuid& id)
{
    return db.entries.firstWritable([&id](const MeetEntry& e) { return e.id == id; });
}

// Blank texts up to `count`.
void padList(QStringList& list, qint64 count)
{
    // A list that is already long enough is left alone; padding never cuts codes off.
    while (list.size() < count)
        list.append(QString());
}

// These two arrays run in parallel: `act` finds an index in the labels and uses it in the letters.
// The first pair is the empty letter, shown as a dash, for a code without a position. A new
// position must go into both at the same place.
const char* const kPositionLetters[] = {"", "A", "B", "C", "D"};
const char* const kPositionLabels[] = {"\u2014", "A Straight", "B Pike", "C Tuck", "D Free"};

} // namespace

// Compares whole code points, not UTF-16 units. U+1F600 sorts after U+FF21 here, while by units
// its first surrogate D83D would put it before.
bool scalarTextLess(const QString& a, const QString& b)
{
    const QList<uint> ua = a.toUcs4();
    const QList<uint> ub = b.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

// `clear` and `copyFrom` ask through `m_confirm`, and a false answer leaves the list as it was.
DiveSheetModel::DiveSheetModel(StoreFace& store, const QUuid& entryID, const QUuid& meetID, const QUuid& eventID)
    : m_store(store), m_entryID(entryID), m_meetID(meetID), m_eventID(eventID),
      m_confirm([](const QString& message, const QString& informativeText, const QString& confirmTitle) {
          return runConfirmAlert(message, informativeText, confirmTitle);
      })
{
}

// Returns a copy, so changing it saves nothing. When the entry is gone, readers get a blank one
// and show an empty sheet; the writers look the entry up themselves and therefore never store this
// blank.
MeetEntry DiveSheetModel::entry() const
{
    if (const MeetEntry* stored = findEntry(m_store.db(), m_entryID))
        return *stored;
    MeetEntry blank;
    blank.meetID = m_meetID;
    blank.relayLetter = QStringLiteral("A");
    return blank;
}

Meet DiveSheetModel::meet() const { return lookupMeetForView(m_store, m_meetID); }

MeetEvent DiveSheetModel::event() const { return lookupMeetEventForView(m_store, m_meetID, m_eventID); }

DDColumn DiveSheetModel::ddColumn() const { return ddColumnForBoard(event().diveBoard, m_store.db()); }

qint64 DiveSheetModel::minimumRows() const { return diveSheetRowCount(event().numDives); }

// An entry that has no list and one whose list is empty read the same from here on.
QStringList DiveSheetModel::storedList() const { return entry().diveList.value_or(QStringList()); }

// With a minimum of 6, a stored list of 3 codes shows 6 rows and one of 8 shows 8, so no stored
// code is hidden.
qint64 DiveSheetModel::rowCount() const { return std::max<qint64>(minimumRows(), storedList().size()); }

// Rows shown beyond the end of the stored list, and negative indexes, read as an empty code.
QString DiveSheetModel::codeAt(qint64 index) const
{
    const QStringList list = storedList();
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

// Falls back in order: the entry's own team, then the first team in the database, then the
// preference.
TeamType DiveSheetModel::teamType() const
{
    const TeamDatabase& db = m_store.db();
    if (const Team* team = m_store.index().team(entry().teamID))
        return team->teamType;
    if (!db.teams.isEmpty())
        return db.teams.first().teamType;
    return db.preferences.defaultTeamType;
}

// Sets only the model's format, which decides the voluntary line and the list check; the stored
// entry is not touched.
void DiveSheetModel::suggestFormat() { m_format = suggestedDiveListFormat(event().numDives, teamType()); }

QString DiveSheetModel::diverName() const { return m_store.index().athleteName(entry().athleteID); }

QString DiveSheetModel::subtitle() const
{
    const Preferences& prefs = m_store.db().preferences;
    return event().title(prefs.genderDesignation, OpenDesignation::open) + QStringLiteral(" \u00B7 ") +
           localized(ddColumnTitle(ddColumn())) + QStringLiteral(" DDs");
}

QString DiveSheetModel::totalDDText() const
{
    return QStringLiteral("Total DD ") + fixedNumberText(DiveListValidator::totalDD(storedList(), ddColumn()), 1);
}

// No value means the format has no voluntaries and the line should not appear. The cap is added
// only when the format sets one.
std::optional<QString> DiveSheetModel::voluntaryLine() const
{
    const DiveListRules rules = diveListRules(m_format);
    if (!rules.usesVoluntaries)
        return std::nullopt;
    QString line = QStringLiteral("Voluntary DD ") +
                   fixedNumberText(DiveListValidator::voluntaryDDTotal(storedList(), ddColumn()), 1);
    if (rules.voluntaryDDCap)
        line += QStringLiteral(" of ") + fixedNumberText(*rules.voluntaryDDCap, 1) + QStringLiteral(" max");
    return line;
}

QStringList DiveSheetModel::problems() const
{
    // The stored number, not the padded one: an event without a number of
    // dives lets the format decide.
    return DiveListValidator::validate(storedList(), event().numDives, ddColumn(), m_format);
}

DiveRowDisplay DiveSheetModel::row(qint64 index) const
{
    const DDColumn column = ddColumn();
    DiveRowDisplay row;
    row.index = index;
    row.rowID = diveRowID(index);
    row.code = codeAt(index);
    row.position = divePositionLetter(row.code);
    const QString trimmed = row.code.trimmed();
    // The voluntary mark is a trailing V in the code text itself, in either case, so "101bv"
    // counts as marked. There is no separate flag to keep in step.
    row.voluntary = trimmed.toUpper().endsWith(QLatin1Char('V'));
    // A position can be chosen only once the code has a dive number, but the voluntary box needs
    // just some text.
    row.positionEnabled = !diveNumber(row.code).isEmpty();
    row.voluntaryEnabled = !trimmed.isEmpty();

    // Each lookup depends on the one before, so a difficulty implies a known dive, and a known
    // dive implies a well-formed code. The group needs only the well-formed code, so a dive
    // missing from the table can still show one.
    const auto normalized = normalizedDiveCode(trimmed);
    const std::optional<DiveInfo> info = normalized ? DiveInfo::lookup(normalized->code) : std::nullopt;
    const std::optional<double> dd = info ? info->dd(column) : std::nullopt;
    const std::optional<int> group = normalized ? diveGroupNumber(normalized->code) : std::nullopt;

    if (trimmed.isEmpty()) {
        row.name.clear();
    } else if (!normalized) {
        row.name = QStringLiteral("Not a dive code yet");
        row.nameTone = DiveTone::secondary;
    } else if (!info) {
        row.name = QStringLiteral("Unknown dive \u2014 DD keyed by hand");
        row.nameTone = DiveTone::amber;
    } else {
        row.name = info->name;
        // A known dive keeps its name but turns amber when this board gives it no difficulty.
        row.nameTone = dd ? DiveTone::primary : DiveTone::amber;
    }
    row.group = group ? QString::number(*group) : QString();
    // If neither branch applies, the dive is blank, malformed or unknown, and the difficulty cell
    // stays empty.
    if (dd) {
        row.dd = fixedNumberText(*dd, 1);
        row.ddTone = DiveTone::primary;
    } else if (info) {
        row.dd = QStringLiteral("n/a");
        row.ddTone = DiveTone::amber;
        row.ddToolTip = QStringLiteral("No DD from the ") + localized(ddColumnTitle(column)) + QStringLiteral(" board");
    }
    return row;
}

std::vector<DiveRowDisplay> DiveSheetModel::rows() const
{
    std::vector<DiveRowDisplay> out;
    const qint64 count = rowCount();
    out.reserve(static_cast<size_t>(count));
    for (qint64 i = 0; i < count; ++i)
        out.push_back(row(i));
    return out;
}

// ----- writes without undo -----

void DiveSheetModel::writeEntry(const std::function<void(MeetEntry&)>& change)
{
    // Nothing reaches the store for a gone entry or an unchanged value: every
    // edit empties the redo stack, and an Undo that took the entry away must
    // stay redoable.
    const MeetEntry* stored = findEntry(m_store.db(), m_entryID);
    if (!stored)
        return;
    // The change is tried on a copy first and then run again inside the mutation. It must
    // therefore give the same result both times and have no effect outside the entry it is handed.
    MeetEntry probe = *stored;
    change(probe);
    if (probe == *stored)
        return;
    const QUuid id = m_entryID;
    (void)m_store.mutate(
        localized(QStringLiteral("Edit Dive Sheet")),
        [id, change](TeamDatabase& db) {
            // The entry is looked up again because the mutation passes its own writable database;
            // `stored` is for reading only.
            if (MeetEntry* e = findEntry(db, id))
                change(*e);
        },
        typingRunOf(id, *stored, probe));
}

void DiveSheetModel::writeList(const std::function<void(QStringList&)>& change)
{
    // The list is always stored back, so an entry that had none gets one.
    writeEntry([change](MeetEntry& e) {
        QStringList list = e.diveList.value_or(QStringList());
        change(list);
        e.diveList = list;
    });
}

void DiveSheetModel::setCode(qint64 index, const QString& code)
{
    if (index < 0)
        return;
    const qint64 minimum = minimumRows();
    writeList([index, minimum, code](QStringList& list) {
        // Padding makes `list[index]` valid and fills the sheet up to its minimum. With a minimum
        // of 6, writing index 2 gives at least 6 items and writing index 8 gives at least 9.
        padList(list, std::max(minimum, index + 1));
        list[index] = code;
    });
}

void DiveSheetModel::typeCode(qint64 index, const QString& text) { setCode(index, text.trimmed().toUpper()); }

void DiveSheetModel::setPosition(qint64 index, const QString& letter)
{
    const QString code = codeAt(index);
    if (diveNumber(code).isEmpty())
        return;
    const QString updated = diveCodeWithPosition(code, letter);
    // An unchanged code must stop here: `setCode` could still pad a short list, and that would
    // count as an edit.
    if (updated != code)
        setCode(index, updated);
}

void DiveSheetModel::setVoluntary(qint64 index, bool voluntary)
{
    const QString code = codeAt(index);
    if (code.trimmed().isEmpty())
        return;
    const QString updated = diveCodeWithVoluntary(code, voluntary);
    if (updated != code)
        setCode(index, updated);
}

// The picked dive takes over the row's voluntary mark: "203C" picked on a row holding "101BV"
// becomes "203CV". The code passed in is expected without a mark of its own.
void DiveSheetModel::pickDive(qint64 index, const QString& code)
{
    QString picked = code;
    if (codeAt(index).trimmed().toUpper().endsWith(QLatin1Char('V')))
        picked += QLatin1Char('V');
    setCode(index, picked);
}

void DiveSheetModel::setHeat(qint64 heat)
{
    writeEntry([heat](MeetEntry& e) { e.heat = heat; });
}

void DiveSheetModel::setLane(qint64 lane)
{
    writeEntry([lane](MeetEntry& e) { e.lane = lane; });
}

void DiveSheetModel::setExhibition(bool on)
{
    writeEntry([on](MeetEntry& e) { e.isExhibition = on; });
}

void DiveSheetModel::setAlternate(bool on)
{
    writeEntry([on](MeetEntry& e) { e.isAlternate = on; });
}

void DiveSheetModel::setNotes(const QString& notes)
{
    writeEntry([notes](MeetEntry& e) { e.notes = notes; });
}

// ----- undoable list edits -----

void DiveSheetModel::addDive()
{
    const QUuid id = m_entryID;
    // Padding to the shown rows before appending makes a new row appear. With 3 codes stored and 6
    // rows shown, the list grows to 7; a bare append would only fill the fourth row.
    const qint64 rows = rowCount();
    (void)m_store.mutate(QStringLiteral("Add Dive"), [id, rows](TeamDatabase& db) {
        MeetEntry* e = findEntry(db, id);
        if (!e)
            return;
        QStringList list = e->diveList.value_or(QStringList());
        padList(list, rows);
        list.append(QString());
        e->diveList = list;
    });
}

// Only rows beyond the event's minimum can go, since the minimum is shown whatever is stored.
bool DiveSheetModel::canRemoveLast() const { return rowCount() > minimumRows(); }

void DiveSheetModel::removeLast()
{
    if (!canRemoveLast())
        return;
    const QUuid id = m_entryID;
    const qint64 minimum = minimumRows();
    (void)m_store.mutate(QStringLiteral("Remove Dive"), [id, minimum](TeamDatabase& db) {
        MeetEntry* e = findEntry(db, id);
        if (!e)
            return;
        QStringList list = e->diveList.value_or(QStringList());
        // The last row is dropped even if it holds a code.
        if (list.size() > minimum)
            list.removeLast();
        e->diveList = list;
    });
}

bool DiveSheetModel::canClear() const { return DiveListValidator::enteredCount(storedList()) > 0; }

void DiveSheetModel::clear()
{
    if (!m_confirm(QStringLiteral("Clear the dive list?"), QStringLiteral("Every dive code on this sheet will be removed."),
                   QStringLiteral("Clear")))
        return;
    const QUuid id = m_entryID;
    const qint64 minimum = minimumRows();
    (void)m_store.mutate(QStringLiteral("Clear Dive Sheet"), [id, minimum](TeamDatabase& db) {
        if (MeetEntry* e = findEntry(db, id)) {
            QStringList blank;
            // Clearing also takes away added rows: 8 rows with a minimum of 6 become 6 blank ones.
            padList(blank, minimum);
            e->diveList = blank;
        }
    });
}

// Offers the same diver's other entries that have at least one dive entered and a meet that can
// still be found.
std::vector<DiveCopySource> DiveSheetModel::copySources() const
{
    std::vector<DiveCopySource> out;
    const MeetEntry edited = entry();
    // Without this check, an entry with no athlete would match every other entry that has none.
    if (!edited.athleteID)
        return out;
    const TeamDatabase& db = m_store.db();
    const DatabaseIndex& index = m_store.index();
    for (const MeetEntry& other : db.entries) {
        if (other.athleteID != edited.athleteID || other.id == m_entryID)
            continue;
        const QStringList dives = other.diveList.value_or(QStringList());
        const qint64 keyed = DiveListValidator::enteredCount(dives);
        if (keyed <= 0)
            continue;
        const Meet* meet = index.meet(other.meetID);
        if (!meet)
            continue;
        QString label = meet->name + QStringLiteral(" (") + screenDateText(meet->startDate) +
                        QStringLiteral(") \u2014 ");
        // Stays null when the entry names no event or its event is no longer in the meet; the
        // label then just says "Diving".
        const MeetEvent* event = nullptr;
        for (const MeetEvent& e : meet->events) {
            if (other.eventID && e.id == *other.eventID) {
                event = &e;
                break;
            }
        }
        if (event) {
            label += QLatin1Char('#') + QString::number(event->number) + event->letter + QLatin1Char(' ') +
                     event->title(db.preferences.genderDesignation, OpenDesignation::open);
        } else {
            label += QStringLiteral("Diving");
        }
        label += QStringLiteral(" \u00B7 ") + QString::number(keyed) + QStringLiteral(" dives");
        out.push_back({other.id, label, dives});
    }
    // Entries with equal labels keep their database order, so the menu does not shuffle between
    // builds.
    std::stable_sort(out.begin(), out.end(),
                     [](const DiveCopySource& a, const DiveCopySource& b) { return scalarTextLess(a.label, b.label); });
    return out;
}

// Copies the dives held in `source`, as they were when the sources were gathered. The question is
// asked only when entered dives would be lost.
void DiveSheetModel::copyFrom(const DiveCopySource& source)
{
    if (DiveListValidator::enteredCount(storedList()) > 0 &&
        !m_confirm(QStringLiteral("Replace this dive list?"),
                   QStringLiteral("The current dives will be replaced by the copied sheet."), QStringLiteral("Replace")))
        return;
    QStringList list;
    for (const QString& dive : source.dives)
        list.append(dive.trimmed().toUpper());
    // A copied list longer than this event's minimum keeps its extra rows.
    padList(list, minimumRows());
    const QUuid id = m_entryID;
    (void)m_store.mutate(QStringLiteral("Copy Dive Sheet"), [id, list](TeamDatabase& db) {
        if (MeetEntry* e = findEntry(db, id))
            e->diveList = list;
    });
}

// ----- keyboard grid -----

QUuid DiveSheetModel::sheetFieldsRowID() { return flowRowID(0); }

// Row 0 belongs to the sheet fields, so the first dive is flow row 1. The id follows the place,
// not the code, so focus stays on a row while its code changes.
QUuid DiveSheetModel::diveRowID(qint64 index) { return flowRowID(index + 1); }

QStringList DiveSheetModel::positionLabels()
{
    QStringList out;
    for (const char* label : kPositionLabels)
        out.append(QString::fromUtf8(label));
    return out;
}

QStringList DiveSheetModel::positionLetters()
{
    QStringList out;
    for (const char* letter : kPositionLetters)
        out.append(QString::fromLatin1(letter));
    return out;
}

FlowGrid DiveSheetModel::grid() const
{
    FlowGrid grid;
    grid.wrapsInRow = false;
    grid.rows.push_back({sheetFieldsRowID(),
                         {{DiveSheetColumn::heat, FlowCellKind::text},
                          {DiveSheetColumn::lane, FlowCellKind::text},
                          {DiveSheetColumn::exhibition, FlowCellKind::toggle},
                          {DiveSheetColumn::alternate, FlowCellKind::toggle},
                          {DiveSheetColumn::notes, FlowCellKind::text}}});
    const qint64 count = rowCount();
    for (qint64 i = 0; i < count; ++i) {
        grid.rows.push_back({diveRowID(i),
                             {{DiveSheetColumn::code, FlowCellKind::text},
                              {DiveSheetColumn::position, FlowCellKind::choice},
                              {DiveSheetColumn::voluntary, FlowCellKind::toggle}}});
    }
    return grid;
}

// Searches only the rows shown now, so focus on a removed row, or on the sheet fields, gives no
// value.
std::optional<qint64> DiveSheetModel::indexOfRow(const QUuid& rowID) const
{
    const qint64 count = rowCount();
    for (qint64 i = 0; i < count; ++i) {
        if (diveRowID(i) == rowID)
            return i;
    }
    return std::nullopt;
}

void DiveSheetModel::act(const FlowFocus& focus, const FlowAction& action)
{
    if (focus.row == sheetFieldsRowID()) {
        // Of the sheet fields, only the two boxes react here; other actions on this row are
        // ignored.
        if (action.kind != FlowAction::Kind::toggle)
            return;
        if (focus.column == DiveSheetColumn::exhibition)
            setExhibition(!entry().isExhibition);
        else if (focus.column == DiveSheetColumn::alternate)
            setAlternate(!entry().isAlternate);
        return;
    }
    const std::optional<qint64> index = indexOfRow(focus.row);
    if (!index)
        return;
    const QString code = codeAt(*index);
    if (focus.column == DiveSheetColumn::voluntary) {
        // The new state is the opposite of the mark now in the code, and a blank row has nothing
        // to mark.
        if (action.kind == FlowAction::Kind::toggle && !code.trimmed().isEmpty())
            setVoluntary(*index, !code.trimmed().toUpper().endsWith(QLatin1Char('V')));
        return;
    }
    if (focus.column != DiveSheetColumn::position || diveNumber(code).isEmpty())
        return;
    const QStringList letters = positionLetters();
    const QString current = divePositionLetter(code);
    // A letter that is not in the list gives -1, which is raised to 0 so that stepping starts from
    // the dash.
    const qsizetype at = std::max<qsizetype>(0, letters.indexOf(current));
    QString letter = current;
    switch (action.kind) {
    case FlowAction::Kind::step: {
        const qint64 last = letters.size() - 1;
        // The inner clamp limits the step before it is added, so a huge step cannot overflow; the
        // outer one stops at the ends without wrapping. From A (1), a step of 2 gives C (3); from
        // C, a step of 2 gives 5, held at D (4).
        const qint64 target = std::clamp<qint64>(at + std::clamp<qint64>(action.step, -last, last), 0, last);
        letter = letters.at(target);
        break;
    }
    case FlowAction::Kind::type: {
        // Typed text is matched against the labels, and the index found picks the letter; text
        // that matches none changes nothing.
        const auto picked = flowChoiceIndex(action.typed, positionLabels());
        if (!picked)
            return;
        letter = letters.at(*picked);
        break;
    }
    case FlowAction::Kind::clear:
        // The empty letter asks `setPosition` for a code without a position.
        letter.clear();
        break;
    case FlowAction::Kind::toggle:
        return;
    }
    if (letter != current)
        setPosition(*index, letter);
}

} // namespace qvl
