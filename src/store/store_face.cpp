/*
 * Holds one team database and derives from it what a user interface shows: title, backup reminder,
 * one-line summary, sorted code lists and default filter. These reads go to `m_db` at each call
 * and cache nothing, so a changed database shows at the next call. The two setters here store
 * their value first and then signal, and only when the value changes. The starter codes that fill
 * a new database also serve as the baseline by which `hasContent` tells user codes from untouched
 * ones.
 */
#include "store/store_face.h"

#include "model/pluralized_count.h"
#include "model/text_fields.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace qvl {

namespace store_face {
namespace {

// A code the user added or changed, as opposed to the starter codes every
// new database holds.
bool userCodesPresent(const TeamDatabase& db)
{
    // The starter list is built anew for this comparison. The test runs one way, from the database
    // to the starters, so a deleted or repeated starter code does not count as the user's work.
    const TeamDatabase starter = StoreFace::newDatabase();
    for (const Code& code : db.codes) {
        // All three fields must match: the starter "FR" with its description changed to "First
        // Year" counts as a user code.
        const bool isStarter = std::any_of(starter.codes.cbegin(), starter.codes.cend(), [&](const Code& s) {
            return s.type == code.type && s.code == code.code && s.description == code.description;
        });
        if (!isStarter)
            return true;
    }
    return false;
}

// Whether an edit left the document as it was, record by record. The record
// lists a copy of the database shares with it compare by their shared
// chunks, so an import that touched a few lists costs those lists, not an
// encoding of every record. Counts of what a read dropped are no part of the
// document.
bool sameDocument(const TeamDatabase& a, const TeamDatabase& b)
{
    // A field added to `TeamDatabase` has to be added here too, or an edit that touches only that
    // field would pass for no change. Since `updatedAt` takes part, a new time stamp alone makes
    // two databases differ.
    return a.schemaVersion == b.schemaVersion && a.name == b.name && a.createdAt == b.createdAt
        && a.updatedAt == b.updatedAt && a.preferences == b.preferences && a.codes == b.codes
        && a.favoriteFilters == b.favoriteFilters && a.customAgeGroups == b.customAgeGroups && a.teams == b.teams
        && a.coaches == b.coaches && a.athletes == b.athletes && a.meets == b.meets && a.entries == b.entries
        && a.results == b.results && a.standards == b.standards && a.recordSets == b.recordSets
        && a.journal == b.journal && a.attendance == b.attendance && a.workouts == b.workouts
        && a.importLog == b.importLog && a.facilities == b.facilities && a.relayBestTimes == b.relayBestTimes
        && a.attendanceSessions == b.attendanceSessions && a.attendanceCodes == b.attendanceCodes
        && a.practiceEntries == b.practiceEntries && a.practiceGroups == b.practiceGroups
        && a.facilitySetup == b.facilitySetup && a.seasonPlans == b.seasonPlans && a.setTemplates == b.setTemplates
        && a.pastSwims == b.pastSwims && a.databaseID == b.databaseID;
}

} // namespace
} // namespace store_face

StoreFace::StoreFace(TeamDatabase database, QObject* parent) : QObject(parent), m_db(std::move(database)) {}

StoreFace::~StoreFace() = default;

void StoreFace::setPendingImportPath(const QString& path)
{
    // Setting the same path again sends no signal, so a slot that writes the path back ends here
    // instead of looping.
    if (m_pendingImportPath == path)
        return;
    // Stored before the signal, so a directly connected slot already reads the new path.
    m_pendingImportPath = path;
    Q_EMIT pendingImportPathChanged();
}

void StoreFace::clearLastMessage()
{
    if (!m_lastMessage)
        return;
    m_lastMessage.reset();
    Q_EMIT lastMessageChanged();
}

// Fills only the codes; every other field keeps its default. Because `userCodesPresent` compares
// against this result, rewording a starter makes databases that hold the old wording count as
// having user codes.
TeamDatabase StoreFace::newDatabase()
{
    TeamDatabase db;
    struct Starter {
        CodeType type;
        const char* code;
        const char* description;
    };
    static const Starter starters[] = {
        {CodeType::schoolYear, "FR", "Freshman"},   {CodeType::schoolYear, "SO", "Sophomore"},
        {CodeType::schoolYear, "JR", "Junior"},     {CodeType::schoolYear, "SR", "Senior"},
        {CodeType::meetType, "HS", "High School"},  {CodeType::meetType, "USS", "USA Swimming"},
        {CodeType::meetType, "COL", "College"},     {CodeType::meetType, "SL", "Summer League"},
        {CodeType::meetDivision, "V", "Varsity"},   {CodeType::meetDivision, "JV", "Junior Varsity"},
    };
    for (const Starter& s : starters) {
        Code code;
        code.type = s.type;
        // The table's texts are read as Latin-1, one byte per character, so a starter with
        // characters beyond that set would need another conversion.
        code.code = QString::fromLatin1(s.code);
        code.description = QString::fromLatin1(s.description);
        db.codes.append(code);
    }
    return db;
}


bool StoreFace::sameDocument(const TeamDatabase& a, const TeamDatabase& b)
{
    return store_face::sameDocument(a, b);
}


// Only a count of 1 gives the singular; 0 takes the plural. "Entry" with 3 gives "Delete Entries",
// "Time Standard" with 2 gives "Delete Time Standards".
QString StoreFace::deleteActionName(const QString& noun, qint64 count)
{
    if (count == 1)
        return QStringLiteral("Delete ") + noun;
    static const QString vowels = QStringLiteral("aeiou");
    // The length test keeps the look at the second-to-last letter within the text. A vowel before
    // the y keeps it: "Day" would become "Days", while "Facility" becomes "Facilities".
    if (noun.size() >= 2 && noun.endsWith(QLatin1Char('y')) && !vowels.contains(noun.at(noun.size() - 2)))
        return QStringLiteral("Delete ") + noun.left(noun.size() - 1) + QStringLiteral("ies");
    return QStringLiteral("Delete ") + noun + QLatin1Char('s');
}


// ----- status --------------------------------------------------------------------------------

QString StoreFace::displayTitle() const
{
    // The file's name wins over the name stored in the database. Only the last suffix is dropped,
    // so "team.west.zkx" shows as "team.west".
    if (!currentPath().isEmpty())
        return QFileInfo(currentPath()).completeBaseName();
    if (!m_db.name.isEmpty())
        return m_db.name;
    return QStringLiteral("Untitled Database");
}

bool StoreFace::isBackupOverdue() const
{
    // A reminder interval below one day turns the reminder off.
    const qint64 days = m_db.preferences.backupReminderDays;
    if (days < 1)
        return false;
    // A database never backed up counts from when it was made: one made
    // minutes ago is not overdue, however much it holds.
    if (!m_db.preferences.lastBackup && m_db.athletes.isEmpty())
        return false;
    const QDateTime since = m_db.preferences.lastBackup.value_or(m_db.createdAt);
    // With no usable start date the age can't be measured, and the backup counts as overdue.
    if (!since.isValid())
        return true;
    // Negative when the start lies ahead of the clock, which then reads as not overdue.
    const qint64 elapsedMs = since.msecsTo(QDateTime::currentDateTimeUtc());
    // Compare in milliseconds so that "exactly 7 days" is not yet overdue.
    return elapsedMs > days * 86400 * 1000;
}

QString StoreFace::backupReminderText() const
{
    const std::optional<QDateTime>& last = m_db.preferences.lastBackup;
    const QDateTime since = last.value_or(m_db.createdAt);
    // Whole days, rounded down: 7 days and 23 hours give 7. A start ahead of the clock gives 0
    // rather than a negative count.
    const qint64 days = since.isValid() ? std::max<qint64>(0, since.secsTo(QDateTime::currentDateTimeUtc()) / 86400) : 0;
    const QString ago = pluralizedCount(days, QStringLiteral("day")) + QStringLiteral(" ago");
    const QString tail = QStringLiteral(" \u2014 File \u25b8 Back Up Now takes a second.");
    if (!last)
        return (since.isValid() ? QStringLiteral("This database hasn't been backed up since it was made, ") + ago
                                : QStringLiteral("This database hasn't been backed up yet"))
            + tail;
    return QStringLiteral("The last backup was ") + ago + tail;
}

QString StoreFace::summaryLine() const
{
    const QString dot = QStringLiteral(" \u00b7 ");
    return pluralizedCount(m_db.teams.size(), QStringLiteral("team")) + dot
        + pluralizedCount(m_db.athletes.size(), QStringLiteral("athlete")) + dot
        + pluralizedCount(m_db.meets.size(), QStringLiteral("meet")) + dot
        + pluralizedCount(m_db.results.size(), QStringLiteral("result"));
}

bool StoreFace::hasContent() const
{
    // The code check stands last because it builds a starter database; any filled list before it
    // settles the answer without that work.
    const TeamDatabase& d = m_db;
    // Every list a user fills counts, so that such work gets a recovery copy
    // and automatic backups; the starter codes alone do not.
    return !d.teams.isEmpty() || !d.athletes.isEmpty() || !d.meets.isEmpty() || !d.results.isEmpty()
        || !d.entries.isEmpty() || !d.standards.isEmpty() || !d.recordSets.isEmpty() || !d.coaches.isEmpty()
        || !d.practiceEntries.isEmpty() || !d.seasonPlans.isEmpty() || !d.workouts.isEmpty()
        || !d.journal.isEmpty() || !d.attendanceSessions.isEmpty() || !d.pastSwims.isEmpty()
        || !d.facilities.isEmpty() || !d.setTemplates.isEmpty() || !d.practiceGroups.isEmpty()
        || !d.customAgeGroups.isEmpty() || !d.favoriteFilters.isEmpty() || !d.relayBestTimes.isEmpty()
        || store_face::userCodesPresent(d);
}

const QSet<QString>& StoreFace::importFileExtensions()
{
    // Lower case and without the dot. Lookup in the set is case-sensitive, so a suffix such as
    // "CSV" must be lowered before it is sought here.
    static const QSet<QString> extensions{
        QStringLiteral("zkx"),  QStringLiteral("bak"),  QStringLiteral("zivuravero"), QStringLiteral("hy3"),
        QStringLiteral("cl2"),  QStringLiteral("sd3"),  QStringLiteral("ev3"),        QStringLiteral("hyv"),
        QStringLiteral("std"),  QStringLiteral("st2"),  QStringLiteral("rec"),        QStringLiteral("lxf"),
        QStringLiteral("lef"),  QStringLiteral("mdb"),  QStringLiteral("tm8bak"),     QStringLiteral("zip"),
        QStringLiteral("csv"),  QStringLiteral("dsv8"), QStringLiteral("dsv7"),       QStringLiteral("dsv6"),
        QStringLiteral("dsv"),  QStringLiteral("dsv8z"),
    };
    return extensions;
}


// ----- reads -------------------------------------------------------------------------------

QList<Code> StoreFace::codes(CodeType type) const
{
    // Filters into a new list, so sorting leaves the database's own order alone. The sort is
    // stable: entries with equal codes stay in database order.
    QList<Code> out;
    for (const Code& code : m_db.codes) {
        if (code.type == type)
            out.append(code);
    }
    // By code point: comparing UTF-16 units would put an emoji (a surrogate
    // pair) before the full-width letters that follow the surrogates.
    std::stable_sort(out.begin(), out.end(),
                     [](const Code& a, const Code& b) { return codePointLess(a.code, b.code); });
    return out;
}

QStringList StoreFace::codeValues(CodeType type) const
{
    QStringList out;
    // Going through `codes` gives the same order, and repeated codes stay repeated.
    for (const Code& code : codes(type))
        out.append(code.code);
    return out;
}

std::optional<FavoriteFilter> StoreFace::defaultFavoriteFilter() const
{
    // If several filters are marked as default, the first in list order wins. The caller gets a
    // copy, which later edits of the database don't reach.
    const auto found = std::find_if(m_db.favoriteFilters.cbegin(), m_db.favoriteFilters.cend(),
                                    [](const FavoriteFilter& f) { return f.isDefault; });
    if (found == m_db.favoriteFilters.cend())
        return std::nullopt;
    return *found;
}

} // namespace qvl
