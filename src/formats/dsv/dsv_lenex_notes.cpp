/*
 * Turns a document, or the bytes of a list file, into LENEX data, and words the notes that tell a
 * coach what was left out or altered. lenexDataFromFile extracts, decodes and parses the list,
 * then hands it to lenexData, which prepares the rankings and runs a Converter. Preparation groups
 * the rankings by event and round, sorts each group from narrow to wide and may add one ranking
 * that spans the group. The notes are worked out separately from the document, so they match a
 * conversion only if both use the same choice about technique events.
 */
#include "formats/dsv/dsv_lenex_conversion.h"

#include "formats/dsv/dsv_format.h"
#include "formats/dsv/dsv_loading.h"
#include "formats/dsv/dsv_lookups.h"
#include "formats/dsv/dsv_reader.h"
#include "formats/dsv/dsv_writer.h"
#include "model/localization.h"
#include "model/saturating_arithmetic.h"

#include <QSet>

#include <algorithm>
#include <map>
#include <set>

namespace qvl::dsv {

// --- Entry points and notes -------------------------------------------------

namespace {

// The round goes in as written, so "v" and "V" make different groups. The number holds no bar, so
// two different pairs can't share a key.
QString eventKey(qint64 number, const QString& round) { return to_lenex::num(number) + u'|' + round; }

// The document's rankings, with the widest age group added where needed.
std::vector<Ranking> preparedRankings(const Document& d, const QDate& today)
{
    const qint64 year = ageYear(d, today);
    const std::vector<Ranking>& rankings = d.rankings;
    std::vector<Ranking> prepared;
    // Remembers the groups in order of first appearance, since the map sorts its keys as text and
    // would put "10|V" before "2|V".
    std::vector<QString> order;
    std::map<QString, std::vector<Ranking>> groups;
    qint64 largest = 0;
    for (const Ranking& k : rankings) {
        const QString key = eventKey(k.event, k.round);
        if (!groups.count(key))
            order.push_back(key);
        groups[key].push_back(k);
        largest = std::max(largest, k.id);
    }
    // Added rankings are numbered upwards from the largest ID in the whole document, so they don't
    // clash with existing ones short of saturation.
    qint64 nextID = rankings.empty() ? 1 : saturatingAdd(largest, 1);
    for (const QString& key : order) {
        std::vector<Ranking>& group = groups[key];
        const auto rangeOf = [&](const Ranking& k) { return ageRange(k.classType, k.minimum, k.maximum, year); };
        // Width of a class in years, with open ends counted as 0 and 999: 14 to 16 gives 2, while
        // 14 and older gives 985. This puts open classes behind closed ones of usual ages.
        const auto span = [&](const Ranking& k) {
            const AgeRange r = rangeOf(k);
            return saturatingAdd(r.agemax < 0 ? 999 : r.agemax, -(r.agemin < 0 ? 0 : r.agemin));
        };
        // The widest class has to end up last, as group.back() is taken for it below. Stable
        // sorting keeps classes of equal width in list order.
        std::stable_sort(group.begin(), group.end(),
                         [&](const Ranking& a, const Ranking& b) { return span(a) < span(b); });
        // Groups with a class of summed ages, such as "120+", get no spanning class, nor does a
        // group with a single ranking.
        const bool summed = std::any_of(group.begin(), group.end(), [&](const Ranking& k) { return rangeOf(k).total; });
        if (group.size() >= 2 && !summed) {
            qint64 low = 0;
            qint64 high = 0;
            bool openLow = false;
            bool openHigh = false;
            bool first = true;
            for (const Ranking& k : group) {
                const AgeRange r = rangeOf(k);
                openLow = openLow || r.agemin == -1;
                openHigh = openHigh || r.agemax == -1;
                low = first ? r.agemin : std::min(low, r.agemin);
                high = first ? r.agemax : std::max(high, r.agemax);
                first = false;
            }
            // The open ends are set after the loop because -1 would lose against any real age in
            // std::max: for 12 to 13 and 14 to open, high is 13 until openHigh turns it into -1.
            if (openLow)
                low = -1;
            if (openHigh)
                high = -1;
            const Ranking widest = group.back();
            const AgeRange wide = rangeOf(widest);
            // A class is added only if the widest one doesn't already span the group. For 11 to 12
            // and 13 to 14 the span is 11 to 14, which neither covers, so it is added; had 11 to
            // 14 been listed, nothing would change.
            if (low != wide.agemin || high != wide.agemax) {
                const AgeClass c = ageClass(low, high, year, false);
                Ranking added;
                added.event = widest.event;
                added.round = widest.round;
                added.gender = widest.gender;
                added.id = nextID;
                nextID = saturatingAdd(nextID, 1);
                added.classType = c.classType;
                added.minimum = c.minimum;
                added.maximum = c.maximum;
                added.name = c.name;
                // Goes to the end, which keeps the order from narrow to wide.
                group.push_back(added);
            }
        }
        prepared.insert(prepared.end(), group.begin(), group.end());
    }
    return prepared;
}

// Takes the document over, so converting copies it only once.
Document preparedForLENEX(Document copy, const QDate& today)
{
    // The new rankings are complete before the assignment replaces the ones they were read from.
    copy.rankings = preparedRankings(copy, today);
    return copy;
}

} // namespace

Document prepareForLENEX(const Document& document, const QDate& today)
{
    return preparedForLENEX(document, today);
}

QByteArray lenexData(const Document& document, const ClubCodeProvider& clubCode, const QDate& today)
{
    // Most lists hold neither re-swims nor made-up DSV IDs: then only the
    // rankings change, and the document is converted without a copy.
    const bool reswims =
        std::any_of(document.events.begin(), document.events.end(), [](const Event& e) { return e.round == u"N"; });
    // The Converter of this path keeps a reference to the document and reads it in place, so it is
    // run within the same statement and must not outlive its arguments.
    if (!reswims && madeUpDSVIDs(document).isEmpty()) {
        // Preparing comes before the re-swim rankings are removed, as on the other path. Both
        // therefore count the same IDs and number added rankings alike.
        std::vector<Ranking> rankings = preparedRankings(document, today);
        // Re-swim rankings go, as folding re-swims drops them.
        rankings.erase(std::remove_if(rankings.begin(), rankings.end(), [](const Ranking& k) { return k.round == u"N"; }),
                       rankings.end());
        return to_lenex::Converter(document, std::move(rankings), clubCode, today).run();
    }
    // Here the Converter owns its document and folds the re-swims itself. Technique events are
    // exported on neither path.
    return to_lenex::Converter(preparedForLENEX(withoutMadeUpIDs(document), today), clubCode, false, today).run();
}

std::optional<QByteArray> lenexDataFromFile(const QByteArray& data, const ClubCodeProvider& clubCode,
                                            const QDate& today)
{
    const std::optional<QByteArray> list = extractListData(data);
    if (!list)
        return std::nullopt;
    // Only a ReadError becomes nullopt; other exceptions reach the caller.
    try {
        return lenexData(parseDocument(decodeText(*list)), clubCode, today);
    } catch (const ReadError&) {
        return std::nullopt;
    }
}

std::vector<DiverseSwimmer> diverseGenderSwimmers(const Document& document)
{
    // Made-up IDs go first, so they neither enter the key nor appear in the returned entries.
    const Document copy = withoutMadeUpIDs(document);
    std::vector<DiverseSwimmer> swimmers;
    QSet<QString> seen;
    // Keeps the first entry per key. Persons are taken before results and relay members, so a
    // swimmer found in several lists appears once, with the data of the earliest.
    const auto take = [&](const QString& gender, const QString& name, qint64 birthYear, qint64 dsvID) {
        if (gender.toUpper() != u"D")
            return;
        const QString key = swimmerKey(name, birthYear, dsvID);
        if (seen.contains(key))
            return;
        seen.insert(key);
        swimmers.push_back(DiverseSwimmer{key, name, birthYear, dsvID});
    };
    for (const Person& p : copy.persons)
        take(p.gender, p.name, p.birthYear, p.dsvID);
    for (const Result& r : copy.results)
        take(r.gender, r.name, r.birthYear, r.dsvID);
    for (const RelayMember& m : copy.relayMembers)
        take(m.gender, m.name, m.birthYear, m.dsvID);
    return swimmers;
}

QStringList lenexConversionNotes(const Document& document, bool includeTechniqueEvents)
{
    QStringList notes;
    // Returns the number of distinct labels, counted before the cut, and the first six as text.
    // Sorting is by text, so "Wk 10" comes before "Wk 2".
    const auto firstSix = [](QStringList labels) {
        labels.removeDuplicates();
        std::stable_sort(labels.begin(), labels.end());
        const qsizetype count = labels.size();
        return std::make_pair(count, QStringList(labels.mid(0, 6)).join(QStringLiteral(", ")));
    };
    QStringList skipped;
    QStringList techniques;
    for (const Event& e : document.events) {
        const QString exercise = e.exercise.toUpper();
        // Follows the choice made by lenexEvents but ignores the round: a re-swim over a whole
        // stroke isn't reported as skipped, as it has a note of its own below.
        const bool converted = (exercise == u"GL" && to_lenex::isWholeStroke(e.stroke) && e.distance > 0) ||
                               (includeTechniqueEvents && to_lenex::isTechniqueCode(exercise) &&
                                to_lenex::isWholeStroke(e.stroke) && e.distance >= 1);
        if (!converted)
            skipped.append(QStringLiteral("Wk ") + to_lenex::num(e.number) + u' ' + eventLabel(e));
        if (includeTechniqueEvents && isTechniqueEvent(e))
            techniques.append(QStringLiteral("Wk ") + to_lenex::num(e.number) + u' ' + techniqueEventLabel(e));
    }
    if (!skipped.isEmpty()) {
        // Both values go into one arg call, which fills the places in a single pass, so a percent
        // sign within a label isn't mistaken for a place.
        const auto [count, labels] = firstSix(skipped);
        // The notes are shown to the coach, so they are written in the
        // interface's language (English keys, translated by the tables).
        notes.append(localized(QStringLiteral("%1 events without a whole stroke (kick, pull, start, turn, kicks …) not "
                                              "taken: %2"))
                         .arg(to_lenex::num(count), labels));
    }
    if (!techniques.isEmpty()) {
        const auto [count, labels] = firstSix(techniques);
        notes.append(localized(QStringLiteral("%1 drill events taken as events of their own: %2"))
                         .arg(to_lenex::num(count), labels));
    }
    // The set gives each event number once and in numeric order, however many re-swims it has.
    std::set<qint64> reswims;
    for (const Event& e : document.events) {
        if (e.round == u"N")
            reswims.insert(e.number);
    }
    if (!reswims.empty()) {
        QStringList numbers;
        for (qint64 n : reswims)
            numbers.append(to_lenex::num(n));
        notes.append(localized(QStringLiteral("Swim-offs in events %1 taken: the swim-off time replaces the first "
                                              "(without a place)"))
                         .arg(numbers.join(QStringLiteral(", "))));
    }
    const qsizetype diverse = qsizetype(diverseGenderSwimmers(document).size());
    if (diverse > 0) {
        notes.append(diverse == 1
                         ? localized(QStringLiteral("1 swimmer of gender D (diverse) taken with the gender of the "
                                                    "events; written as D again in DSV exports"))
                         : localized(QStringLiteral("%1 swimmers of gender D (diverse) taken with the gender of their "
                                                    "events; written as D again in DSV exports"))
                               .arg(to_lenex::num(diverse)));
    }
    // The document's own warnings come last and are passed on as stored.
    notes.append(document.warnings);
    return notes;
}

} // namespace qvl::dsv
