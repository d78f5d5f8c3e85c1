/*
 * Finds the swims that beat or tie a record set and writes the chosen ones into it. search() notes
 * the store's revision and starts the run; searchFinished() takes the matches, ticks those that
 * are not ties and fills the listed rows. The revision tells whether the rows made by the worker
 * still fit the store or have to be made again. Matches are addressed by their place in m_matches,
 * which m_checked follows entry by entry, while m_listed may hold fewer and skip places.
 */
#include "views/performance/record_match_sheet_model.h"

#include "model/dates.h"
#include "model/localization.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "store/store_face.h"

#include <algorithm>
#include <charconv>

namespace qvl {

namespace {

// Formats without regard to the locale, so the decimal sign is a point: 245.5 becomes "245.50". A
// number too long for the buffer gives an empty string.
QString twoDecimals(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

QString genderLetter(Gender gender)
{
    return rawValue(gender);
}

} // namespace

RecordMatchSheetModel::RecordMatchSheetModel(StoreFace& store, const QUuid& setID, QObject* parent)
    : QObject(parent), m_store(store), m_setID(setID)
{
    // Progress and running state share one signal, and at the end of a search both come before
    // finished. A listener to searchChanged may therefore still see the previous matches.
    connect(&m_run, &RecordMatchRun::progressChanged, this, &RecordMatchSheetModel::searchChanged);
    connect(&m_run, &RecordMatchRun::runningChanged, this, &RecordMatchSheetModel::searchChanged);
    connect(&m_run, &RecordMatchRun::finished, this, &RecordMatchSheetModel::searchFinished);
}

QList<MeetChoice> RecordMatchSheetModel::meetChoices() const
{
    QList<MeetChoice> choices{{std::nullopt, localized(QStringLiteral("All meets"))}};
    std::vector<const Meet*> meets;
    for (const Meet& meet : m_store.db().meets)
        meets.push_back(&meet);
    // Sorts pointers, so no meet is copied just to be put in order.
    std::stable_sort(meets.begin(), meets.end(),
                     [](const Meet* a, const Meet* b) { return a->startDate > b->startDate; });
    for (const Meet* meet : meets)
        choices.push_back({meet->id, meet->name});
    return choices;
}

void RecordMatchSheetModel::search()
{
    // The set is looked up by ID for each search, since it may have been removed while the sheet
    // is open.
    const RecordSet* set = nullptr;
    for (const RecordSet& s : m_store.db().recordSets) {
        if (s.id == m_setID) {
            set = &s;
            break;
        }
    }
    if (!set)
        return;
    // Noted before the start, so that an edit made during the search shows as a different revision
    // when it ends.
    m_searchRevision = m_store.revision();
    m_run.start(*set, m_meetID, m_store.db(), false, kListedMatches);
}

void RecordMatchSheetModel::searchFinished()
{
    // Leaves the earlier matches and their ticks as they were.
    if (m_run.wasCancelled())
        return;
    m_matches = m_run.takeMatches();
    // m_checked has to keep the length of m_matches, and m_checkedCount the number of true
    // entries. Three matches with a tie in the middle give true, false, true and a count of 2.
    m_checked.assign(m_matches.size(), false);
    m_checkedCount = 0;
    for (size_t i = 0; i < m_matches.size(); ++i) {
        if (!m_matches[i].isTie) {
            m_checked[i] = true;
            ++m_checkedCount;
        }
    }
    // Only what the list shows is made in full. While the database is the
    // one searched, the search made them on its worker; after an edit they
    // are made from the database as it is now, and a row or swim removed
    // since the search started is left out.
    m_listed.clear();
    if (m_store.revision() == m_searchRevision && m_run.index()) {
        for (const auto& [index, match] : m_run.listedMatches())
            m_listed.push_back(ListedMatch{index, match});
        Q_EMIT matchesChanged();
        Q_EMIT checkedChanged();
        return;
    }
    const TeamDatabase& db = m_store.db();
    const auto set = std::find_if(db.recordSets.cbegin(), db.recordSets.cend(),
                                  [&](const RecordSet& s) { return s.id == m_setID; });
    // If the set is gone, the list stays empty although the matches are kept.
    if (set != db.recordSets.cend()) {
        // 1200 matches give 500 rows, 3 matches give 3.
        const qsizetype listed = std::min<qsizetype>(qsizetype(m_matches.size()), kListedMatches);
        QSet<QUuid> ids;
        for (qsizetype i = 0; i < listed; ++i)
            ids.insert(m_matches[size_t(i)].resultID);
        const QHash<QUuid, const SwimResult*> results = resultsByID(db, ids);
        // The search's own index while the database is the one it searched.
        const bool unchanged = m_store.revision() == m_searchRevision && m_run.index();
        const DatabaseIndex& index = unchanged ? *m_run.index() : m_store.index();
        for (qsizetype i = 0; i < listed; ++i) {
            if (std::optional<RecordMatch> match = recordMatchOf(m_matches[size_t(i)], *set, results, index))
                m_listed.push_back(ListedMatch{i, std::move(*match)});
        }
    }
    // Comes before checkedChanged so that the rows exist when their ticks are shown.
    Q_EMIT matchesChanged();
    Q_EMIT checkedChanged();
}

bool RecordMatchSheetModel::isChecked(qsizetype match) const
{
    return match >= 0 && size_t(match) < m_checked.size() && m_checked[size_t(match)];
}

void RecordMatchSheetModel::setChecked(qsizetype match, bool on)
{
    // A place out of range or an unchanged state ends here without a signal. This keeps the count
    // right and stops the sheet and the model from calling each other in circles.
    if (match < 0 || size_t(match) >= m_checked.size() || m_checked[size_t(match)] == on)
        return;
    m_checked[size_t(match)] = on;
    m_checkedCount += on ? 1 : -1;
    Q_EMIT checkedChanged();
}

RecordMatchRowTexts RecordMatchSheetModel::rowTexts(const RecordMatch& match) const
{
    const RecordRow& record = match.record;
    const SwimResult& result = match.result;
    RecordMatchRowTexts texts;
    // Diving rows use the record's own event name, the others a short name made from stroke,
    // distance and relay.
    const QString eventName = record.stroke == Stroke::diving
                                  ? record.eventName()
                                  : eventShortName(record.stroke, record.distance, record.isRelay);
    texts.event = localizeSwimTerms(genderLetter(record.gender) + QLatin1Char(' ') +
                                    ageRangeLabel(record.lowAge, record.highAge) + QLatin1Char(' ') + eventName);
    texts.swim = result.stroke == Stroke::diving ? twoDecimals(result.divePointsTotal) : displaySwimTime(result.time);
    texts.verdict = localized(match.isTie ? QStringLiteral("ties") : QStringLiteral("beats"));
    // For diving, the time field of a record holds points. Zero or less counts as no record and
    // shows a dash.
    if (record.time > 0)
        texts.record = record.stroke == Stroke::diving ? twoDecimals(record.time) : displaySwimTime(record.time);
    else
        texts.record = QStringLiteral("—");
    texts.swimmer = match.athleteName;
    // The search's own index while the database is the one it searched: the
    // store's may not be built yet, and building it here would hold the
    // window as long as the search itself.
    const bool unchanged = m_store.revision() == m_searchRevision && m_run.index();
    const DatabaseIndex& index = unchanged ? *m_run.index() : m_store.index();
    const Meet* meet = index.meet(result.meetID);
    // A swim whose meet is not in the index gets an empty text.
    texts.meet = meet ? meet->name : QString();
    return texts;
}

QString RecordMatchSheetModel::footerText() const
{
    QString text = localized(QStringLiteral("%1 matches")).arg(QString::number(m_matches.size()));
    // Counts the matches beyond the limit and also those that could not be made in full. With 1200
    // matches and 500 rows the footer says "1200 matches (700 more not listed)".
    const qsizetype unlisted = qsizetype(m_matches.size()) - qsizetype(m_listed.size());
    if (unlisted > 0)
        text += QLatin1Char(' ') + localized(QStringLiteral("(%1 more not listed)")).arg(QString::number(unlisted));
    return text;
}

void RecordMatchSheetModel::updateCheckedRecords()
{
    // Collected from all matches, so ticked ones beyond the listed rows are written too.
    std::vector<RecordMatchKey> chosen;
    for (size_t i = 0; i < m_matches.size(); ++i)
        if (m_checked[i])
            chosen.push_back(m_matches[i]);
    (void)m_store.mutate(QStringLiteral("Record Match"), [&](TeamDatabase& db) {
        const auto found = std::find_if(db.recordSets.cbegin(), db.recordSets.cend(),
                                        [&](const RecordSet& set) { return set.id == m_setID; });
        // Returns with the database unchanged; the sheet is still asked to close afterwards.
        if (found == db.recordSets.cend())
            return;
        const qsizetype position = found - db.recordSets.cbegin();
        // An index of the database being edited, not the store's cached one.
        const DatabaseIndex index(db);
        // The matches are applied to a copy, because the database and its index are read during
        // the same call. The finished copy then replaces the set at its old position.
        RecordSet copy = db.recordSets.at(position);
        applyRecordMatches(copy, chosen, db, index);
        db.recordSets[position] = std::move(copy);
    });
    Q_EMIT finished();
}

} // namespace qvl
