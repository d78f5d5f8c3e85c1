#include "views/performance/record_match_sheet_model.h"

#include "model/dates.h"
#include "model/localization.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "store/database_store.h"

#include <algorithm>
#include <charconv>

namespace qvl {

namespace {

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

RecordMatchSheetModel::RecordMatchSheetModel(DatabaseStore& store, const QUuid& setID, QObject* parent)
    : QObject(parent), m_store(store), m_setID(setID)
{
}

QList<MeetChoice> RecordMatchSheetModel::meetChoices() const
{
    QList<MeetChoice> choices{{std::nullopt, localized(QStringLiteral("All meets"))}};
    std::vector<const Meet*> meets;
    for (const Meet& meet : m_store.db().meets)
        meets.push_back(&meet);
    std::stable_sort(meets.begin(), meets.end(),
                     [](const Meet* a, const Meet* b) { return a->startDate > b->startDate; });
    for (const Meet* meet : meets)
        choices.push_back({meet->id, meet->name});
    return choices;
}

void RecordMatchSheetModel::search()
{
    const RecordSet* set = nullptr;
    for (const RecordSet& s : m_store.db().recordSets) {
        if (s.id == m_setID) {
            set = &s;
            break;
        }
    }
    if (!set)
        return;
    m_matches = recordMatches(*set, m_meetID, m_store.db(), m_store.index(), std::nullopt);
    m_checked.clear();
    for (const RecordMatch& match : m_matches)
        if (!match.isTie)
            m_checked.insert(match.id);
    Q_EMIT matchesChanged();
    Q_EMIT checkedChanged();
}

void RecordMatchSheetModel::setChecked(const QUuid& matchID, bool on)
{
    const qsizetype before = m_checked.size();
    if (on)
        m_checked.insert(matchID);
    else
        m_checked.remove(matchID);
    if (m_checked.size() != before)
        Q_EMIT checkedChanged();
}

RecordMatchRowTexts RecordMatchSheetModel::rowTexts(const RecordMatch& match) const
{
    const RecordRow& record = match.record;
    const SwimResult& result = match.result;
    RecordMatchRowTexts texts;
    const QString eventName = record.stroke == Stroke::diving
                                  ? record.eventName()
                                  : eventShortName(record.stroke, record.distance, record.isRelay);
    texts.event = localizeSwimTerms(genderLetter(record.gender) + QLatin1Char(' ') +
                                    ageRangeLabel(record.lowAge, record.highAge) + QLatin1Char(' ') + eventName);
    texts.swim = result.stroke == Stroke::diving ? twoDecimals(result.divePointsTotal) : displaySwimTime(result.time);
    texts.verdict = localized(match.isTie ? QStringLiteral("ties") : QStringLiteral("beats"));
    if (record.time > 0)
        texts.record = record.stroke == Stroke::diving ? twoDecimals(record.time) : displaySwimTime(record.time);
    else
        texts.record = QStringLiteral("—");
    texts.swimmer = match.athleteName;
    const Meet* meet = m_store.index().meet(result.meetID);
    texts.meet = meet ? meet->name : QString();
    return texts;
}

QString RecordMatchSheetModel::footerText() const
{
    return localized(QStringLiteral("%1 matches")).arg(QString::number(m_matches.size()));
}

void RecordMatchSheetModel::updateCheckedRecords()
{
    std::vector<RecordMatch> chosen;
    for (const RecordMatch& match : m_matches)
        if (m_checked.contains(match.id))
            chosen.push_back(match);
    (void)m_store.mutate(QStringLiteral("Record Match"), [&](TeamDatabase& db) {
        const auto found = std::find_if(db.recordSets.cbegin(), db.recordSets.cend(),
                                        [&](const RecordSet& set) { return set.id == m_setID; });
        if (found == db.recordSets.cend())
            return;
        const qsizetype position = found - db.recordSets.cbegin();
        // An index of the database being edited, not the store's cached one.
        const DatabaseIndex index(db);
        RecordSet copy = db.recordSets.at(position);
        applyRecordMatches(copy, chosen, index);
        db.recordSets[position] = std::move(copy);
    });
    Q_EMIT finished();
}

} // namespace qvl
