/*
 * Turns the table of cut times for a division, gender and season into display rows, a
 * tab-separated copy and the list of a team's athletes who made a cut. The stored times are texts
 * for Course::scy; they are parsed and converted to the chosen course each time they are asked
 * for, and no result is kept. A setter that changes something and any change of the database both
 * end in changed(), after which a view has to read the rows and qualifiers again. One helper
 * decides which two cuts a row has, so table, copy and qualifier search agree on them.
 */
#include "views/tools/ncaa/ncaa_standards_model.h"

#include "analysis/best_time.h"
#include "analysis/eligibility_engine.h"
#include "analysis/tools/coach_list_orders.h"
#include "model/course_conversion.h"
#include "model/database_index.h"
#include "model/event_key.h"
#include "model/localization.h"
#include "model/meet_event.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"
#include "ui/picker_rows.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace qvl {

namespace ncaa_standards_model {
namespace {

// A cut's short tag, such as "A" or "Q", with its time as stored. cutFields() makes one only from
// a text that is there, so `text` is set in every CutField it returns.
struct CutField {
    QString tag;
    std::optional<QString> text;
};

// The two cut fields of a row by its kind; a field of no text is no cut.
std::pair<std::optional<CutField>, std::optional<CutField>> cutFields(const NCAAEventStandard& row)
{
    const auto field = [](const QString& tag, const std::optional<QString>& text) -> std::optional<CutField> {
        if (!text)
            return std::nullopt;
        return CutField{tag, text};
    };
    switch (row.kind) {
    case NCAAStandardKind::single:
        // A single standard with a prefix belongs in the second column, and an empty prefix counts
        // as "B". One with no prefix at all goes in the first column under "Std".
        if (row.labelPrefix)
            return {std::nullopt,
                    field(row.labelPrefix->isEmpty() ? QStringLiteral("B") : *row.labelPrefix, row.standard)};
        return {field(QStringLiteral("Std"), row.standard), std::nullopt};
    case NCAAStandardKind::aB:
        return {field(QStringLiteral("A"), row.aStandard), field(QStringLiteral("B"), row.bStandard)};
    case NCAAStandardKind::relayQualProv:
        return {field(QStringLiteral("Q"), row.standard), field(QStringLiteral("P"), row.provisional)};
    }
    return {};
}

// Takes the text by value, as replace() works in place. Where a decimal comma is used, "1:45.32"
// becomes "1:45,32"; the colon stays.
QString withComma(QString text)
{
    if (usesDecimalComma())
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

// Gives no value for a missing text, one that does not parse, or a time of zero or less. Callers
// can therefore compare with the result without testing for an empty cut.
std::optional<double> positiveSeconds(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const std::optional<double> seconds = parseSwimTime(*text);
    if (!seconds || !(*seconds > 0))
        return std::nullopt;
    return seconds;
}

QString courseName(Course course)
{
    return coursePickerRow(course).text;
}

} // namespace
} // namespace ncaa_standards_model

using ncaa_standards_model::CutField;

NCAAStandardsModel::NCAAStandardsModel(StoreFace& store, QObject* parent) : QObject(parent), m_store(store)
{
    // Noted before listening starts, so that the first change of the database is not taken for a
    // change of the default division. The division on show is left alone here;
    // applyDefaultDivisionOnce() sets it.
    m_seenDefault = store.db().preferences.defaultNCAADivision;
    // The division is brought up to date before the signal goes out, so listeners read the new
    // one. The signal follows every change of the database, as qualifiers depend on athletes and
    // results too.
    connect(&store, &StoreFace::databaseChanged, this, [this] {
        followDefaultDivision();
        Q_EMIT changed();
    });
}

const QStringList& NCAAStandardsModel::seasons()
{
    static const QStringList list{QStringLiteral("2026-27"), QStringLiteral("2025-26")};
    return list;
}

QList<NCAADivision> NCAAStandardsModel::divisions()
{
    return {NCAADivision::d1, NCAADivision::d2, NCAADivision::d3};
}

// The match is exact, and whatever is neither "D2" nor "D3" gives d1: no stored value, "D1" or
// "d2" alike.
NCAADivision NCAAStandardsModel::divisionFromStored(const std::optional<QString>& stored)
{
    if (stored == QStringLiteral("D2"))
        return NCAADivision::d2;
    if (stored == QStringLiteral("D3"))
        return NCAADivision::d3;
    return NCAADivision::d1;
}

// Defines a setter that does nothing for an equal value. A view can thus write its state back
// while handling changed() without setting off the signal again.
#define QVL_NCAA_SETTER(Name, member, Type)                                                                          \
    void NCAAStandardsModel::Name(Type value)                                                                        \
    {                                                                                                                \
        if (member == value)                                                                                         \
            return;                                                                                                  \
        member = value;                                                                                              \
        Q_EMIT changed();                                                                                            \
    }
QVL_NCAA_SETTER(setSeason, m_season, const QString&)
QVL_NCAA_SETTER(setDivision, m_division, NCAADivision)
QVL_NCAA_SETTER(setGender, m_gender, Gender)
QVL_NCAA_SETTER(setCourse, m_course, Course)
QVL_NCAA_SETTER(setTeamID, m_teamID, const std::optional<QUuid>&)
QVL_NCAA_SETTER(setIncludeConverted, m_includeConverted, bool)
QVL_NCAA_SETTER(setIncludeInactive, m_includeInactive, bool)
#undef QVL_NCAA_SETTER

void NCAAStandardsModel::applyDefaultDivisionOnce()
{
    if (m_appliedDefaultDivision)
        return;
    // Set before setDivision(), whose changed() may lead a listener back in here. Later calls
    // return above, so a division the user has picked since is not reset.
    m_appliedDefaultDivision = true;
    setDivision(divisionFromStored(m_store.db().preferences.defaultNCAADivision));
}

// Compares the stored preference with the one last seen, not with the division on show. A user
// looking at D3 with a default of D2 stays on D3 when results are edited, and moves only when the
// default itself changes, say to D1.
void NCAAStandardsModel::followDefaultDivision()
{
    const std::optional<QString>& now = m_store.db().preferences.defaultNCAADivision;
    if (now == m_seenDefault)
        return;
    m_seenDefault = now;
    // Written directly and not through setDivision(), since the databaseChanged handler emits
    // changed() right after; listeners thus get one signal instead of two.
    m_division = divisionFromStored(now);
}

// Goes through the same mapping as the preference, so with nothing stored D1 counts as the default
// and gets the filled star.
bool NCAAStandardsModel::isDefaultDivision() const
{
    return m_division == divisionFromStored(m_store.db().preferences.defaultNCAADivision);
}

QString NCAAStandardsModel::defaultDivisionSymbol() const
{
    return isDefaultDivision() ? QStringLiteral("star.fill") : QStringLiteral("star");
}

QString NCAAStandardsModel::defaultDivisionHelp() const
{
    // The sentence is joined from separately localized pieces. Their leading and trailing spaces
    // are part of the texts and keep the words apart.
    const QString title = localized(ncaaDivisionTitle(m_division));
    if (isDefaultDivision())
        return title + localized(QStringLiteral(" is this database's default division"));
    return localized(QStringLiteral("Make ")) + title +
           localized(QStringLiteral(" the default division (also in Settings ▸ Preferences ▸ Meets & Diving)"));
}

bool NCAAStandardsModel::setDefaultDivision()
{
    // Copied first, because the edit can set off databaseChanged, and with it
    // followDefaultDivision(), before the message is put together. The message is posted only when
    // the edit succeeded.
    const NCAADivision division = m_division;
    if (!edits::setDefaultNCAADivision(m_store, division))
        return false;
    m_store.postMessage(QStringLiteral("Default division"),
                        QStringLiteral("NCAA Standards now opens on ") + ncaaDivisionTitle(division) +
                            QLatin1Char('.'));
    return true;
}

QList<std::pair<Gender, QString>> NCAAStandardsModel::genderRows() const
{
    const GenderDesignation designation = m_store.db().preferences.genderDesignation;
    return {{Gender::male, localized(genderWord(Gender::male, designation))},
            {Gender::female, localized(genderWord(Gender::female, designation))}};
}

QStringList NCAAStandardsModel::columnTitles() const
{
    // The titles go by division, whereas cutFields() fills the two columns by the kind of each
    // row.
    const bool d1 = m_division == NCAADivision::d1;
    return {localized(QStringLiteral("Event")), localized(d1 ? QStringLiteral("Standard / Q") : QStringLiteral("A")),
            localized(d1 ? QStringLiteral("Provisional") : QStringLiteral("B")), localized(QStringLiteral("Invite"))};
}

const std::vector<NCAAEventStandard>& NCAAStandardsModel::standards() const
{
    // Every gender value other than male selects the table that copyText() heads "Women".
    return ncaaStandards(m_division, m_gender != Gender::male, m_season);
}

// Adds the metric counterpart to the three distance freestyle events when another course is
// chosen: a 500 free gets " (400 ", the course name and ")". Relays, other strokes, other
// distances and names that do not parse keep the plain event name.
QString NCAAStandardsModel::eventLabel(const NCAAEventStandard& row) const
{
    if (m_course == Course::scy)
        return row.event;
    const std::optional<NCAAParsedEvent> parsed = row.parsedEvent();
    if (!parsed || parsed->isRelay || parsed->stroke != Stroke::free)
        return row.event;
    qint64 metric = 0;
    switch (parsed->distance) {
    case 500: metric = 400; break;
    case 1000: metric = 800; break;
    case 1650: metric = 1500; break;
    default: return row.event;
    }
    return row.event + QStringLiteral(" (") + QString::number(metric) + QLatin1Char(' ') +
           ncaa_standards_model::courseName(m_course) + QLatin1Char(')');
}

// Gives the time in the chosen course and whether it was converted. The event's own distance is
// passed on, 500 and not 400, since it belongs to the stored time. There is no value when the time
// is missing or not positive, or when the event name does not parse.
std::optional<std::pair<double, bool>> NCAAStandardsModel::standardSeconds(const std::optional<QString>& stored,
                                                                          const NCAAEventStandard& row) const
{
    const std::optional<double> seconds = ncaa_standards_model::positiveSeconds(stored);
    const std::optional<NCAAParsedEvent> parsed = row.parsedEvent();
    if (!seconds || !parsed)
        return std::nullopt;
    const ConvertedTime converted = convertSwimTime(*seconds, Course::scy, m_course, parsed->stroke, parsed->distance,
                                                    parsed->isRelay, m_gender, m_store.db().preferences);
    return std::make_pair(converted.time, converted.converted);
}

QString NCAAStandardsModel::standardTimeText(const std::optional<QString>& stored, const NCAAEventStandard& row) const
{
    if (!stored)
        return {};
    // In the table's own course the stored text is shown as it stands, without being parsed and
    // formatted again. In other courses a text that does not parse gives an empty cell, and an
    // apostrophe marks a converted time.
    if (m_course == Course::scy)
        return ncaa_standards_model::withComma(*stored);
    const auto seconds = standardSeconds(stored, row);
    if (!seconds)
        return {};
    return ncaa_standards_model::withComma(formatSwimTime(seconds->first)) +
           (seconds->second ? QStringLiteral("'") : QString());
}

// Follows the same steps as standardTimeText() but leaves out withComma(), so the clipboard does
// not follow the decimal comma of the display.
QString NCAAStandardsModel::copyValue(const std::optional<QString>& stored, const NCAAEventStandard& row) const
{
    if (!stored)
        return {};
    if (m_course == Course::scy)
        return *stored;
    const auto seconds = standardSeconds(stored, row);
    if (!seconds)
        return {};
    return formatSwimTime(seconds->first) + (seconds->second ? QStringLiteral("'") : QString());
}

// One entry per table row, in table order. A cut the row does not have leaves its pair at the
// default, and a missing invite time gives an empty text.
QList<NCAAStandardRowTexts> NCAAStandardsModel::rows() const
{
    QList<NCAAStandardRowTexts> out;
    for (const NCAAEventStandard& row : standards()) {
        const auto [first, second] = ncaa_standards_model::cutFields(row);
        NCAAStandardRowTexts texts;
        texts.event = eventLabel(row);
        if (first)
            texts.first = {first->tag, standardTimeText(first->text, row)};
        if (second)
            texts.second = {second->tag, standardTimeText(second->text, row)};
        texts.invite = standardTimeText(row.inviteTime, row);
        out.append(texts);
    }
    return out;
}

// Writes a heading, one line per event with its cuts set off by tabs, and a "Qualifiers" block
// only if there are any. The fixed words are not localized. qualifiers() runs its whole search
// again for this.
QString NCAAStandardsModel::copyText() const
{
    QString text = QStringLiteral("NCAA ") + rawValue(m_division) + QLatin1Char(' ') +
                   (m_gender == Gender::male ? QStringLiteral("Men") : QStringLiteral("Women")) + QLatin1Char(' ') +
                   m_season + QStringLiteral(" (") + ncaa_standards_model::courseName(m_course) + QStringLiteral(")\n");
    for (const NCAAEventStandard& row : standards()) {
        text += eventLabel(row);
        const auto [first, second] = ncaa_standards_model::cutFields(row);
        for (const std::optional<CutField>& cut : {first, second})
            if (cut)
                text += QLatin1Char('\t') + cut->tag + QLatin1Char(' ') + copyValue(cut->text, row);
        if (row.inviteTime)
            text += QStringLiteral("\tInvite ") + copyValue(row.inviteTime, row);
        text += QLatin1Char('\n');
    }
    const QList<NCAAQualifier> list = qualifiers();
    if (!list.isEmpty()) {
        text += QStringLiteral("\nQualifiers\n");
        for (const NCAAQualifier& q : list)
            text += q.athleteName + QLatin1Char('\t') + q.event + QLatin1Char('\t') + formatSwimTime(q.time) +
                    QLatin1Char('\t') + q.cut + QLatin1Char('\n');
    }
    return text;
}

void NCAAStandardsModel::copyStandards()
{
    QGuiApplication::clipboard()->setText(copyText());
    m_store.postMessage(QStringLiteral("Copied"), QStringLiteral("NCAA standards copied to the clipboard."));
}

// Takes each individual event of the table, finds the best time of each rostered athlete of the
// chosen gender and names the first cut it meets. With no team chosen the list is empty at once.
QList<NCAAQualifier> NCAAStandardsModel::qualifiers() const
{
    QList<NCAAQualifier> list;
    if (!m_teamID)
        return list;
    const TeamDatabase& db = m_store.db();
    const DatabaseIndex& index = m_store.index();
    QList<Athlete> roster;
    for (const Athlete& a : EligibilityEngine::rosterAthletes(db.athletes, m_teamID, m_includeInactive, {}))
        if (a.gender == m_gender)
            roster.append(a);

    // A relay's first leg starts from the signal like an individual race and so counts; later legs
    // start on a touch and do not. The age range of 0 to 109 is there to leave no athlete out.
    BestTimeOptions options;
    options.includeRelayLeadOff = true;
    options.includeNonLeadOff = false;
    options.includeExhibition = true;
    options.lowAge = 0;
    options.highAge = 109;

    const std::vector<NCAAEventStandard>& table = standards();
    for (const NCAAEventStandard& row : table) {
        const std::optional<NCAAParsedEvent> event = row.parsedEvent();
        if (!event || event->isRelay)
            continue;
        // The cuts come from the table's first row of this event.
        const NCAAEventStandard* source = &row;
        // Stops at `row` itself at the latest, so `source` is always a row of this event. If an
        // event has two rows, both are tested against the first one's cuts, but each with its own
        // invite time and label.
        for (const NCAAEventStandard& other : table) {
            const std::optional<NCAAParsedEvent> e = other.parsedEvent();
            if (e && !e->isRelay && e->stroke == event->stroke && e->distance == event->distance) {
                source = &other;
                break;
            }
        }
        // Gives a cut's tag with its seconds in the chosen course, so the comparison below sets
        // like against like. A cut without a usable time drops out instead of counting as zero.
        const auto cutValue = [&](const std::optional<CutField>& field) -> std::optional<std::pair<QString, double>> {
            if (!field)
                return std::nullopt;
            std::optional<double> seconds = ncaa_standards_model::positiveSeconds(field->text);
            if (!seconds)
                return std::nullopt;
            if (m_course != Course::scy)
                seconds = convertSwimTime(*seconds, Course::scy, m_course, event->stroke, event->distance, false,
                                          m_gender, db.preferences)
                              .time;
            return std::make_pair(field->tag, *seconds);
        };
        const auto [firstField, secondField] = ncaa_standards_model::cutFields(*source);
        const auto firstCut = cutValue(firstField);
        const auto secondCut = cutValue(secondField);
        // The invite time takes part only in Course::scy; in other courses just the two cuts are
        // tested.
        const std::optional<double> invite =
            m_course == Course::scy ? ncaa_standards_model::positiveSeconds(row.inviteTime) : std::nullopt;

        // Results in another course are looked up at the distance swum there: 400 for the 500
        // free, 800 for the 1000 and 1500 for the 1650. Other events keep their number, so a 200
        // is sought as a 200.
        qint64 target = event->distance;
        if (event->stroke == Stroke::free && m_course != Course::scy) {
            if (target == 500)
                target = 400;
            else if (target == 1000)
                target = 800;
            else if (target == 1650)
                target = 1500;
        }
        // Made from the table's own distance and not from `target`, so a qualifier keeps its id
        // when the course changes.
        const QString eventID = EventKey{event->stroke, event->distance, false}.id();

        for (const Athlete& athlete : roster) {
            double best = 0;
            bool converted = false;
            // With conversion on, bestTime() also weighs swims from other courses and reports
            // whether the winner was converted. Otherwise only swims in the chosen course are
            // compared, and `converted` stays false.
            if (m_includeConverted) {
                const std::optional<BestTime> found = bestTime(athlete.id, event->stroke, target, false, m_course,
                                                               athlete.gender, db, index, options);
                if (found) {
                    best = found->time;
                    converted = found->converted;
                }
            } else if (const auto it = index.resultsByAthlete.constFind(athlete.id);
                       it != index.resultsByAthlete.cend()) {
                // `best` starts at 0, which no real time could beat, so this flag lets the first
                // accepted swim in whatever its time.
                bool any = false;
                for (const SwimResult& swim : *it) {
                    if (swim.course != m_course || !options.accepts(swim, event->stroke, target, index))
                        continue;
                    if (!any || swim.time < best) {
                        best = swim.time;
                        any = true;
                    }
                }
            }
            // Still 0 when the athlete has no swim in this event, and 0 would otherwise pass every
            // cut.
            if (!(best > 0))
                continue;
            QString cut;
            // The order decides the tag, and an equal time counts as made. With cuts A 45.00 and B
            // 47.00, a best of 45.00 gives "A" and 46.50 gives "B"; "Invite" is named only when
            // neither cut is met.
            if (firstCut && best <= firstCut->second)
                cut = firstCut->first;
            else if (secondCut && best <= secondCut->second)
                cut = secondCut->first;
            else if (invite && best <= *invite)
                cut = QStringLiteral("Invite");
            if (cut.isEmpty())
                continue;
            list.append({athlete.id.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('|') + eventID,
                         athlete.displayName(), row.event, best, cut, converted});
        }
    }
    // Entries that compare equal by name and event stay in the order they were found.
    std::stable_sort(list.begin(), list.end(), [](const NCAAQualifier& a, const NCAAQualifier& b) {
        return ncaaQualifierBefore(a.athleteName, a.event, b.athleteName, b.event);
    });
    return list;
}

QList<std::pair<std::optional<QUuid>, QString>> NCAAStandardsModel::teamRows() const
{
    // Sorts a copy, which leaves the team order in the database as it is. The first row has no id,
    // matching the state in which qualifiers() returns nothing.
    std::vector<Team> teams(m_store.db().teams.cbegin(), m_store.db().teams.cend());
    sortTeamsByCode(teams);
    QList<std::pair<std::optional<QUuid>, QString>> rows{{std::nullopt, localized(QStringLiteral("Choose a team…"))}};
    for (const Team& team : teams)
        rows.append({team.id, team.code + QLatin1Char(' ') + team.name});
    return rows;
}

QString NCAAStandardsModel::convertedHelp() const
{
    return localized(QStringLiteral("Also count times swum in other courses, converted to ")) +
           ncaa_standards_model::courseName(m_course);
}

// The apostrophe has the same meaning as in standardTimeText(): the time was converted from
// another course.
QString NCAAStandardsModel::bestText(const NCAAQualifier& qualifier)
{
    return displaySwimTime(qualifier.time) + (qualifier.converted ? QStringLiteral("'") : QString());
}

QString NCAAStandardsModel::chooseTeamMessage() const
{
    return localized(QStringLiteral("Each athlete's best ")) + ncaa_standards_model::courseName(m_course) +
           localized(QStringLiteral(" times are compared with the ")) + rawValue(m_division) +
           localized(QStringLiteral(" standards."));
}

QString NCAAStandardsModel::noCutsMessage() const
{
    return localized(QStringLiteral("No ")) +
           localized(genderWord(m_gender, m_store.db().preferences.genderDesignation)).toLower() +
           localized(QStringLiteral(" on this team has a best time under a ")) + m_season + QLatin1Char(' ') +
           rawValue(m_division) + localized(QStringLiteral(" standard."));
}

QString NCAAStandardsModel::trademarkNotice()
{
    return localized(QStringLiteral(
        "NCAA is a registered trademark of the National Collegiate Athletic Association. This app is an independent "
        "product and is not affiliated with, endorsed by, sponsored by, or approved by the NCAA. NCAA names, marks, "
        "and time standards are referenced solely to identify the applicable competitive time standards."));
}

} // namespace qvl
