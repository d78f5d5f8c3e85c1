/*
 * Feeds the meet events table and carries its cells' edits to the store. The model keeps event IDs
 * as rows, and each read looks the event up in the store's meet again. The setters start from the
 * current event, change it and hand it to writeEvent, where missing targets and unchanged values
 * stop and the rest becomes a store mutation. The face decides which column list applies and how
 * cellText reads a column number. Nothing here listens to the store, so after a mutation the owner
 * has to call setRows for views to redraw.
 */
#include "views/meets/events_table_model.h"

#include "model/dates.h"
#include "model/localization.h"
#include "model/swim_time.h"
#include "store/store_face.h"
#include "store/history/typing_run.h"
#include "views/meets/event_choices.h"
#include "views/meets/event_list_edits.h"

#include <QLocale>

namespace qvl {

namespace {

// Maps a cut to its field by reference, so one switch serves both cut(), which reads, and
// setCut(), which assigns through it. A new Cut value needs a case here, or it would end at the
// fasterY return below.
double& cutField(QualifyingTimes& times, EventsTableModel::Cut cut)
{
    switch (cut) {
    case EventsTableModel::Cut::fasterY: return times.fasterY;
    case EventsTableModel::Cut::fasterS: return times.fasterS;
    case EventsTableModel::Cut::fasterL: return times.fasterL;
    case EventsTableModel::Cut::slowerY: return times.slowerY;
    }
    return times.fasterY;
}

qint64& intField(MeetEvent& event, EventsTableModel::IntField field)
{
    switch (field) {
    case EventsTableModel::IntField::number: return event.number;
    case EventsTableModel::IntField::lowAge: return event.lowAge;
    case EventsTableModel::IntField::highAge: return event.highAge;
    case EventsTableModel::IntField::distance: return event.distance;
    case EventsTableModel::IntField::session: return event.session;
    }
    return event.number;
}

} // namespace

const std::vector<EventsColumn>& EventsTableModel::eventsColumns()
{
    // Entries must stand in the order of EventsFaceColumn, as cellText and headerData go by
    // position. The numbers are the ideal width, then the least width; a column without the second
    // is fixed. At zoom 1 the ideals add up to 674 points, and the least widths with the fixed 64
    // to 528.
    static const std::vector<EventsColumn> columns{
        // The stroke box wants the room of "Individual Medley", no more.
        {QStringLiteral("#"), 64, std::nullopt},        {QStringLiteral("Gender"), 90, 80},
        {QStringLiteral("Ages"), 130, 82},              {QStringLiteral("Event"), 220, 164},
        // The rounds box shows "Timed F" whole beside its arrow, at its least;
        // the others give a little of their least so that the table still
        // fits beside the meets list at 1280 px.
        {QStringLiteral("Rounds"), 110, 96},            {QStringLiteral("Session"), 60, 42},
    };
    return columns;
}

const std::vector<EventsColumn>& EventsTableModel::timesAndFeesColumns()
{
    // In the order of TimesFaceColumn. The six fixed columns take 400 points, so the whole is 720
    // at the ideal widths and 640 at the least.
    static const std::vector<EventsColumn> columns{
        {QStringLiteral("#"), 44, std::nullopt},        {QStringLiteral("Event"), 250, 180},
        {QStringLiteral("Cut Y"), 74, std::nullopt},    {QStringLiteral("Cut S"), 74, std::nullopt},
        {QStringLiteral("Cut L"), 74, std::nullopt},    {QStringLiteral("Slower Y"), 74, std::nullopt},
        {QStringLiteral("Fee"), 60, std::nullopt},      {QStringLiteral("Div"), 70, 60},
    };
    return columns;
}

EventsTableModel::EventsTableModel(StoreFace& store, const QUuid& meetID, QObject* parent)
    : QAbstractTableModel(parent), m_store(store), m_meetID(meetID)
{
}

void EventsTableModel::setFace(Face face)
{
    if (face == m_face)
        return;
    // The faces differ in column count, six against eight, and in what a column number means. A
    // dataChanged would not tell views that, so the face changes inside a full reset.
    beginResetModel();
    m_face = face;
    endResetModel();
}

const std::vector<EventsColumn>& EventsTableModel::columns() const
{
    return m_face == Face::timesAndFees ? timesAndFeesColumns() : eventsColumns();
}

void EventsTableModel::setRows(const std::vector<QUuid>& ids)
{
    // The comparison minds order, so the same IDs sorted differently also reset. With equal lists
    // the reset is avoided, which lets a view keep its selection and current cell.
    if (ids != m_rows) {
        beginResetModel();
        m_rows = ids;
        endResetModel();
        return;
    }
    // An empty table has no last row: rowCount() - 1 would be -1 and give an invalid index.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QUuid EventsTableModel::rowID(int row) const
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return {};
    return m_rows[size_t(row)];
}

std::optional<int> EventsTableModel::rowOf(const QUuid& id) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i] == id)
            return int(i);
    }
    return std::nullopt;
}

MeetEvent EventsTableModel::currentEvent(const QUuid& id) const
{
    if (const Meet* meet = m_store.index().meet(m_meetID)) {
        for (const MeetEvent& event : meet->events) {
            if (event.id == id)
                return event;
        }
    }
    return MeetEvent();
}

void EventsTableModel::writeEvent(const QUuid& id, const MeetEvent& value)
{
    const Meet* meet = m_store.index().meet(m_meetID);
    if (!meet)
        return;
    const auto stored
        = std::find_if(meet->events.begin(), meet->events.end(), [&](const MeetEvent& e) { return e.id == id; });
    if (stored == meet->events.end())
        return;
    // The diving rule runs on a copy, so the comparison is with what the event would become, not
    // with what the cell passed. A value that differs from the stored one just where the rule
    // overrides it therefore counts as unchanged.
    MeetEvent written = value;
    applyDivingRule(written);
    // An unchanged value is no edit: it would still restamp the database and
    // empty the redo stack.
    if (written == *stored)
        return;
    // typingRunOf is an argument, so it is worked out before mutate starts, while `stored` still
    // points at the event as it was before the edit.
    const QUuid meetID = m_meetID;
    (void)m_store.mutate(
        localized(QStringLiteral("Edit Event")), [&](TeamDatabase& db) { updateEvent(db, value, id, meetID); },
        typingRunOf(id, *stored, written));
}

EventBinding EventsTableModel::eventBinding(const QUuid& id)
{
    // Both functions capture the ID by value, not a row number, so a binding stays with its event
    // when rows move. They also capture this model, which must outlive them.
    return {[this, id] { return currentEvent(id); }, [this, id](const MeetEvent& value) { writeEvent(id, value); }};
}

void EventsTableModel::edit(const QUuid& id, const std::function<void(MeetEvent&)>& change)
{
    // Starts from the event as stored now, so edits made meanwhile to other fields are kept. When
    // the event is gone, `change` still runs, on a default event, and writeEvent then drops the
    // result.
    MeetEvent event = currentEvent(id);
    change(event);
    writeEvent(id, event);
}

void EventsTableModel::setInteger(const QUuid& id, IntField field, qint64 value)
{
    edit(id, [&](MeetEvent& e) { intField(e, field) = value; });
}

void EventsTableModel::setLetter(const QUuid& id, const QString& typed)
{
    edit(id, [&](MeetEvent& e) { e.letter = eventLetterFromText(typed); });
}

void EventsTableModel::setGender(const QUuid& id, Gender gender)
{
    edit(id, [&](MeetEvent& e) { e.gender = gender; });
}

void EventsTableModel::setStrokeChoice(const QUuid& id, const QString& choice)
{
    if (const std::optional<MeetEvent> changed = withStrokeChoice(currentEvent(id), choice))
        writeEvent(id, *changed);
}

void EventsTableModel::setRounds(const QUuid& id, const QString& rounds)
{
    edit(id, [&](MeetEvent& e) { e.rounds = rounds; });
}

void EventsTableModel::setNumDives(const QUuid& id, qint64 dives)
{
    edit(id, [&](MeetEvent& e) { e.numDives = dives; });
}

void EventsTableModel::setDiveBoard(const QUuid& id, const std::optional<qint64>& board)
{
    edit(id, [&](MeetEvent& e) { e.diveBoard = board; });
}

double EventsTableModel::cut(const QUuid& id, Cut which) const
{
    MeetEvent event = currentEvent(id);
    return cutField(event.qualifying, which);
}

void EventsTableModel::setCut(const QUuid& id, Cut which, double seconds)
{
    edit(id, [&](MeetEvent& e) { cutField(e.qualifying, which) = seconds; });
}

void EventsTableModel::setFee(const QUuid& id, double fee)
{
    edit(id, [&](MeetEvent& e) { e.fee = fee; });
}

void EventsTableModel::setDivision(const QUuid& id, const QString& division)
{
    edit(id, [&](MeetEvent& e) { e.division = division; });
}

qint64 EventsTableModel::integer(const MeetEvent& event, IntField field)
{
    MeetEvent copy = event;
    return intField(copy, field);
}

GenderDesignation EventsTableModel::genderDesignation() const
{
    return m_store.db().preferences.genderDesignation;
}

QString EventsTableModel::eventTitle(const MeetEvent& event) const
{
    return event.title(genderDesignation(), OpenDesignation::open);
}

std::vector<QString> EventsTableModel::divisionChoices() const
{
    std::vector<QString> choices{QString()};
    for (const Code& code : m_store.codes(CodeType::meetDivision))
        choices.push_back(code.code);
    return choices;
}

QString EventsTableModel::divisionLabel(const QString& division)
{
    return division.isEmpty() ? QStringLiteral("—") : division;
}

int EventsTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int EventsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

QString EventsTableModel::cellText(const MeetEvent& event, int column) const
{
    const QLocale locale;
    // The face is tested before the column because the two enums share numbers: column 3 is the
    // event name on one face and Cut S on the other.
    if (m_face == Face::events) {
        switch (column) {
        case numberColumn: return eventNumberAndLetter(event);
        case genderColumn: {
            const auto choices = genderChoices(genderDesignation());
            const auto at = choiceIndex(choices, event.gender);
            // A gender outside the choices leaves the cell blank, while unknown rounds further
            // down show their stored text.
            return at ? choices[size_t(*at)].label : QString();
        }
        case agesColumn: return ageRangeLabel(event.lowAge, event.highAge);
        case eventColumn:
            return event.isDiving() ? event.divingLabel()
                                    : eventDisplayName(event.stroke, event.distance, event.isRelay);
        case roundsColumn: {
            const auto at = choiceIndex(roundsChoices(), event.rounds);
            return at ? roundsChoices()[size_t(*at)].label : event.rounds;
        }
        case sessionColumn: return locale.toString(event.session);
        default: return {};
        }
    }
    switch (column) {
    case feeNumberColumn: return eventNumberAndLetter(event);
    case titleColumn: return eventTitle(event);
    case cutYColumn: return displaySwimTime(event.qualifying.fasterY, true);
    case cutSColumn: return displaySwimTime(event.qualifying.fasterS, true);
    case cutLColumn: return displaySwimTime(event.qualifying.fasterL, true);
    case slowerYColumn: return displaySwimTime(event.qualifying.slowerY, true);
    // With its default format QLocale writes up to six significant digits and no trailing zeros,
    // so a fee of 7.5 reads "7.5", not "7.50", in an English locale.
    case feeColumn: return locale.toString(event.fee);
    case divisionColumn: return divisionLabel(event.division);
    default: return {};
    }
}

QVariant EventsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return {};
    const QUuid id = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return cellText(currentEvent(id), index.column());
    case Qt::ToolTipRole:
        if (m_face == Face::timesAndFees && index.column() == titleColumn)
            return eventTitle(currentEvent(id));
        return {};
    case Qt::UserRole: return id;
    default: return {};
    }
}

QVariant EventsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || size_t(section) >= columns().size())
        return {};
    // Titles are kept untranslated in the column lists and localized on each request.
    return localized(columns()[size_t(section)].title);
}

Qt::ItemFlags EventsTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every cell holds its own live controls; the view itself edits nothing.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace qvl
