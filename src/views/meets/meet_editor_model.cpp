/*
 * Gives the editor its view of one meet and carries its edits to the store, holding no copy of the
 * meet between calls. An edit copies the stored meet, changes the copy and writes it back whole
 * through writeMeet; session edits take the same path. The chosen tab lives in the user defaults
 * under a key without a meet ID, so editors sharing those defaults share the choice.
 */
#include "views/meets/meet_editor_model.h"

#include "model/dates.h"
#include "model/enums.h"
#include "model/localization.h"
#include "platform/user_defaults.h"
#include "store/store_face.h"
#include "store/history/typing_run.h"
#include "ui/page_navigation.h"

namespace qvl {

// A tag doubles as an index into this list, so each tag has to equal its position.
const std::vector<MeetEditorModel::Tab>& MeetEditorModel::tabs()
{
    // Symbols the program ships; the nearest ones stand in where its set has
    // no picture of the usual name.
    static const std::vector<Tab> list{
        {0, QStringLiteral("Setup"), QStringLiteral("gearshape")},
        {1, QStringLiteral("Events"), QStringLiteral("list.bullet.rectangle")},
        {2, QStringLiteral("Sessions"), QStringLiteral("calendar.badge.clock")},
        {3, QStringLiteral("Eligibility & Fees"), QStringLiteral("checkmark.circle")},
        {4, QStringLiteral("Age Groups"), QStringLiteral("person.2.crop.square.stack")},
        {5, QStringLiteral("Scoring"), QStringLiteral("number.square")},
        {6, QStringLiteral("Lanes & Bonus"), QStringLiteral("rectangle.split.3x1")},
    };
    return list;
}

QString MeetEditorModel::tabKey()
{
    return QStringLiteral("qvl.meetEditor.tab");
}

MeetEditorModel::MeetEditorModel(StoreFace& store, PageNavigation& navigation, UserDefaults& defaults,
                                 const QUuid& meetID, std::function<QDateTime()> clock)
    : m_store(store), m_navigation(navigation), m_defaults(defaults), m_meetID(meetID), m_clock(std::move(clock))
{
}

QDateTime MeetEditorModel::now() const
{
    // An empty clock falls back to nowWholeSeconds().
    return m_clock ? m_clock() : nowWholeSeconds();
}

const Meet* MeetEditorModel::findMeet() const
{
    // Not the store's index: a field written at every keystroke stamps the
    // database, and the index would be brought up to date over every result
    // just to find one meet again.
    return m_lookup.find(m_store.db().meets, m_meetID);
}

Meet MeetEditorModel::meet() const
{
    if (const Meet* found = findMeet())
        return *found;
    Meet blank;
    // One reading of the clock fills all three dates, so a missing meet shows a one-day range and
    // not invalid dates.
    blank.startDate = blank.endDate = blank.createdAt = now();
    return blank;
}

bool MeetEditorModel::meetExists() const
{
    return findMeet() != nullptr;
}

void MeetEditorModel::writeMeet(const Meet& meet)
{
    // This is also the old value for the typing run below. Arguments are evaluated before mutate
    // runs, so it is compared before the edit changes the record.
    const Meet* stored = findMeet();
    // An unchanged meet makes no edit and so no undo step. A meet that has been deleted is dropped
    // silently, which also guards the dereferences of stored.
    if (!stored || *stored == meet)
        return;
    (void)m_store.mutate(
        localized(QStringLiteral("Edit Meet")),
        [&](TeamDatabase& db) {
            // The stored pointer is const, so the writable record is fetched from the database
            // handed to the edit.
            if (Meet* candidate = db.meets.firstWritable([&](const Meet& m) { return m.id == m_meetID; }))
                *candidate = meet;
        },
        typingRunOfWithList(m_meetID, *stored, meet, &Meet::events, QStringLiteral("events")));
}

void MeetEditorModel::editMeet(const std::function<void(Meet&)>& change)
{
    // If the meet is gone, the change runs on a blank one and writeMeet discards the result.
    Meet value = meet();
    change(value);
    writeMeet(value);
}

Session MeetEditorModel::session(const QUuid& sessionID) const
{
    const Meet value = meet();
    for (const Session& session : value.sessions) {
        if (session.id == sessionID)
            return session;
    }
    // An unknown ID gives a default-built session, not an error.
    return Session{};
}

void MeetEditorModel::writeSession(const Session& session)
{
    // When no session has this ID the copy stays equal to the stored meet, and writeMeet then
    // makes no edit.
    editMeet([&](Meet& meet) {
        for (Session& candidate : meet.sessions) {
            if (candidate.id == session.id) {
                candidate = session;
                return;
            }
        }
    });
}

void MeetEditorModel::editSession(const QUuid& sessionID, const std::function<void(Session&)>& change)
{
    editMeet([&](Meet& meet) {
        for (Session& candidate : meet.sessions) {
            if (candidate.id == sessionID) {
                change(candidate);
                // Leaves only the lambda, after the first match; editMeet still goes on to write
                // the meet.
                return;
            }
        }
    });
}

qint64 MeetEditorModel::storedTab() const
{
    return m_defaults.integerValue(tabKey(), 0);
}

void MeetEditorModel::selectTab(int tag)
{
    m_defaults.setValue(tabKey(), tag);
}

std::optional<int> MeetEditorModel::highlightedTab() const
{
    const qint64 stored = storedTab();
    // The range is checked in 64 bits before narrowing to int, so a large stored number cannot
    // wrap into a valid tag.
    if (stored >= 0 && stored < qint64(tabs().size()))
        return int(stored);
    return std::nullopt;
}

int MeetEditorModel::contentTab() const
{
    // With seven tabs, a stored 9 highlights no row yet shows the content of tab 3.
    return highlightedTab().value_or(3);
}

QString MeetEditorModel::badge(int tag) const
{
    const Meet value = meet();
    // A meet with 12 entry events and 10 result events reads "12E/10R"; one without events gets no
    // badge.
    if (tag == 1 && !value.events.empty()) {
        return QStringLiteral("%1E/%2R")
            .arg(qulonglong(value.entryEvents().size()))
            .arg(qulonglong(value.resultEvents().size()));
    }
    if (tag == 2 && !value.sessions.empty())
        return QString::number(qulonglong(value.sessions.size()));
    return {};
}

QString MeetEditorModel::title() const
{
    return meet().name;
}

QString MeetEditorModel::subtitle() const
{
    const Meet value = meet();
    return screenDateRangeText(value.startDate, value.endDate) + QStringLiteral(" · ")
        + localized(courseOptionLabel(value.courseMode.raw));
}

void MeetEditorModel::openEntries() const
{
    // The meet is set before the page is switched, so it is already chosen when Entries comes up.
    m_navigation.setMeetID(m_meetID);
    m_navigation.showPage(SidebarItem::entries);
}

void MeetEditorModel::openResults() const
{
    m_navigation.setMeetID(m_meetID);
    m_navigation.showPage(SidebarItem::results);
}

} // namespace qvl
