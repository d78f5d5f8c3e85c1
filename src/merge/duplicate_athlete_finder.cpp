/*
 * Finds likely duplicate athletes by building comparison keys once per athlete, comparing pairs
 * only inside buckets that share a key, and joining the matching pairs into groups. The same pair
 * rule serves the single-pair query and the full search, so both give the same reason for the same
 * two athletes. Groups come from a union of links between IDs: two athletes can land in one group
 * through a third without matching each other. Lists and sorted keys carry the order throughout,
 * and hashes are used only for lookup, which keeps the output repeatable.
 */
#include "merge/duplicate_athlete_finder.h"

#include "model/dates.h"
#include "model/json_coding.h"

#include <QHash>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>
#include <vector>

namespace qvl {

namespace {

// Groups of given names that stand for one another; a name may stand in
// several groups (chris is short for christopher and for christina, which
// are not nicknames of each other).
const std::vector<std::vector<const char*>>& nicknameGroups()
{
    // Entries must be written as foldedNameKey leaves them, in lower case with letters only,
    // because lookups use folded keys. They must also be Latin-1, since the index reads them that
    // way.
    static const std::vector<std::vector<const char*>> groups{
        {"andrew", "andy", "drew"},
        {"william", "will", "bill", "billy", "liam", "willie"},
        {"robert", "rob", "bob", "bobby", "robbie", "bert"},
        {"richard", "rick", "ricky", "rich", "dick"},
        {"elizabeth", "liz", "beth", "betsy", "eliza", "lizzie", "libby", "betty"},
        {"katherine", "catherine", "kathryn", "katharine", "kate", "katie", "kat", "cathy", "kathy", "kay"},
        {"margaret", "maggie", "meg", "peggy", "greta"},
        {"james", "jim", "jimmy", "jamie"},
        {"john", "jack", "johnny", "jon"},
        {"michael", "mike", "mikey", "mick"},
        {"christopher", "chris", "topher"},
        {"christina", "christine", "kristina", "kristen", "chris", "tina", "kris"},
        {"alexander", "alexandra", "alex", "xander", "lexi", "sasha", "alexa"},
        {"nicholas", "nick", "nicky", "nico"},
        {"benjamin", "ben", "benny"},
        {"samuel", "samantha", "sam", "sammy"},
        {"joseph", "joe", "joey"},
        {"daniel", "danny", "dan"},
        {"matthew", "matt", "matty"},
        {"thomas", "tom", "tommy"},
        {"anthony", "tony"},
        {"edward", "ed", "eddie", "ted", "ned"},
        {"jonathan", "jon", "jonny"},
        {"joshua", "josh"},
        {"zachary", "zach", "zack", "zak"},
        {"jacob", "jake"},
        {"abigail", "abby", "abbie"},
        {"madeline", "madeleine", "madelyn", "maddie", "maddy"},
        {"jennifer", "jen", "jenny"},
        {"jessica", "jess", "jessie"},
        {"rebecca", "becca", "becky"},
        {"victoria", "tori", "vicky", "vicki"},
        {"olivia", "liv", "livvy"},
        {"isabella", "isabel", "isabelle", "izzy", "bella"},
        {"gabriel", "gabe"},
        {"gabrielle", "gabriella", "gabby"},
        {"patrick", "pat", "paddy"},
        {"patricia", "pat", "patty", "trish"},
        {"stephen", "steven", "steve"},
        {"timothy", "tim", "timmy"},
        {"gregory", "greg"},
        {"kenneth", "ken", "kenny"},
        {"charles", "charlie", "chuck", "chaz"},
        {"henry", "hank", "harry", "hal"},
        {"theodore", "theo", "teddy"},
        {"frederick", "fred", "freddie", "freddy"},
        {"allison", "alison", "ally", "allie"},
        {"susan", "sue", "susie", "suzy"},
        {"deborah", "debbie", "deb"},
        {"nathaniel", "nathan", "nate"},
        {"benedict", "ben"},
        {"leonardo", "leo"},
        {"maximilian", "maxwell", "max"},
        {"jacqueline", "jackie"},
        {"kimberly", "kim"},
        {"cameron", "cam"},
        {"evelyn", "evie"},
        {"eleanor", "ellie", "nora"},
        {"emily", "em", "emmy"},
        {"anastasia", "ana", "stacy"},
        {"dominic", "dom"},
        {"vincent", "vince", "vinny"},
        {"raymond", "ray"},
        {"ronald", "ron", "ronnie"},
        {"donald", "don", "donnie"},
        {"douglas", "doug"},
        {"jeffrey", "geoffrey", "jeff", "geoff"},
        {"lawrence", "larry"},
        {"peter", "pete"},
        {"philip", "phillip", "phil"},
        {"sebastian", "seb", "bastian"},
        {"tobias", "toby"},
        {"valentina", "val"},
        {"natalie", "natalia", "nat"},
    };
    return groups;
}

// Name to the numbers of the groups holding it; built once, on first use
// (a function-local static is initialised safely under threads).
const QHash<QString, QSet<int>>& nicknameIndex()
{
    static const QHash<QString, QSet<int>> index = [] {
        QHash<QString, QSet<int>> out;
        const auto& groups = nicknameGroups();
        for (int g = 0; g < int(groups.size()); ++g) {
            // A name listed in two groups collects both numbers: "ben" gets the benjamin group and
            // the benedict group.
            for (const char* name : groups[size_t(g)])
                out[QString::fromLatin1(name)].insert(g);
        }
        return out;
    }();
    return index;
}

// QString stores UTF-16, so a code point above U+FFFF needs two units; casting it to one char16_t
// would cut it to a different character.
void appendCodePoint(QString& text, uint cp)
{
    if (QChar::requiresSurrogates(cp)) {
        text.append(QChar(QChar::highSurrogate(cp)));
        text.append(QChar(QChar::lowSurrogate(cp)));
    } else {
        text.append(QChar(char16_t(cp)));
    }
}

// Compares code points rather than UTF-16 units. The two orders differ for characters above
// U+FFFF, whose surrogates sort below U+E000 to U+FFFF.
bool codePointLess(const QString& a, const QString& b)
{
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    return std::lexicographical_compare(x.cbegin(), x.cend(), y.cbegin(), y.cend());
}

// Counts characters as a reader sees them, so the length rules in pairKind do not depend on how
// many code units a letter takes. The finder returns -1 past the end, which stops the loop, and
// empty text gives 0.
qsizetype graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// The first and preferred names count equally, and the set drops a preferred name that folds to
// the same key as the first name.
QSet<QString> givenNameKeys(const Athlete& athlete)
{
    QSet<QString> keys;
    for (const QString* name : {&athlete.firstName, &athlete.preferredName}) {
        const QString key = foldedNameKey(*name);
        if (!key.isEmpty())
            keys.insert(key);
    }
    return keys;
}

// Texts in code point order (upper case before lower case), so reasons read
// the same every run and name pairs are tried the same way.
QStringList sortedKeys(const QSet<QString>& keys)
{
    QStringList out(keys.cbegin(), keys.cend());
    std::sort(out.begin(), out.end(), codePointLess);
    return out;
}

// Tries the rules from strongest to weakest. The table comes first, then a shared start where both
// names have at least three characters, then a single initial. "alexis" and "alex" match by their
// start and "j" and "james" by initial, while "jo" and "joseph" give none: two characters are too
// few for the second rule and too many for the third.
std::optional<QString> pairKind(const QString& x, const QString& y)
{
    if (areNicknames(x, y))
        return QStringLiteral("nickname");
    const qsizetype lx = graphemeCount(x);
    const qsizetype ly = graphemeCount(y);
    if (lx >= 3 && ly >= 3 && (x.startsWith(y) || y.startsWith(x)))
        return QStringLiteral("nickname");
    if ((lx == 1 || ly == 1) && !x.isEmpty() && !y.isEmpty()) {
        // First characters as graphemes: a folded key holds letters only, so
        // its first code point starts its first character.
        if (x.toUcs4().first() == y.toUcs4().first())
            return QStringLiteral("initial");
    }
    return std::nullopt;
}

struct CandidatePair {
    QUuid first;
    QUuid second;
    QString reason;
};

// Follows links up to the ID that links to itself. It ends because only roots are ever linked to
// other roots, which cannot form a cycle; linking anything but a root would break that.
QUuid rootOf(const QHash<QUuid, QUuid>& links, QUuid id)
{
    for (;;) {
        const auto found = links.constFind(id);
        if (found == links.cend() || *found == id)
            return id;
        id = *found;
    }
}

bool keyLess(const QList<uint>& a, const QList<uint>& b)
{
    return std::lexicographical_compare(a.cbegin(), a.cend(), b.cbegin(), b.cend());
}

} // namespace

// Both names must be in the table and share a group number. "christopher" and "christina" each
// share a group with "chris" but not with each other, so the relation does not carry over from one
// pair to the next.
bool areNicknames(const QString& a, const QString& b)
{
    const auto& index = nicknameIndex();
    const auto x = index.constFind(a);
    const auto y = index.constFind(b);
    return x != index.cend() && y != index.cend() && x->intersects(*y);
}

QString foldedNameKey(const QString& name)
{
    // Decompose, drop the combining marks (accents), then fold case.
    const QString decomposed = name.normalized(QString::NormalizationForm_D);
    QString unmarked;
    unmarked.reserve(decomposed.size());
    for (const uint cp : decomposed.toUcs4()) {
        // Decomposition has split an accented letter into its base letter and a mark, so skipping
        // marks turns "é" into "e".
        if (!QChar::isMark(cp))
            appendCodePoint(unmarked, cp);
    }
    const QString folded = unmarked.toCaseFolded().toLower();

    QStringList words;
    QString word;
    for (const uint cp : folded.toUcs4()) {
        // Anything that is not a letter ends a word, so digits, hyphens, apostrophes and spaces
        // all separate. The words are joined without a gap at the end, which makes "Mary-Ann",
        // "Mary Ann" and "Maryann" equal.
        if (QChar::isLetter(cp)) {
            appendCodePoint(word, cp);
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    // The last word has no separator after it and must be added here.
    if (!word.isEmpty())
        words.append(word);

    // A name of a single word is kept even if it looks like a suffix, so it does not fold to
    // nothing. "O'Brien Jr." splits into o, brien and jr, loses jr and becomes "obrien".
    if (words.size() >= 2) {
        static const QSet<QString> suffixes{QStringLiteral("jr"), QStringLiteral("sr"), QStringLiteral("ii"),
                                            QStringLiteral("iii"), QStringLiteral("iv")};
        words.removeIf([](const QString& w) { return suffixes.contains(w); });
    }
    return words.join(QString());
}

// Text without a letter or digit gives an empty key, which the callers read as having no
// registration ID.
QString normalizedRegistrationID(const QString& registrationID)
{
    QString out;
    for (const uint cp : registrationID.toUpper().toUcs4()) {
        if (QChar::isLetterOrNumber(cp))
            appendCodePoint(out, cp);
    }
    return out;
}

namespace {

// The comparison keys of one athlete. The finder makes them once per athlete
// and call, so a large bucket of one last name costs comparisons, not key
// building.
struct ComparisonKeys {
    // Empty when the athlete has no usable registration ID; such a key never matches another.
    QString registration;
    QString lastName;
    QStringList givenNames; // folded, non-empty, without repeats, in code point order

    explicit ComparisonKeys(const Athlete& athlete)
        : registration(normalizedRegistrationID(athlete.registrationID)),
          lastName(foldedNameKey(athlete.lastName)),
          givenNames(sortedKeys(givenNameKeys(athlete)))
    {
    }
};

// Equal names are looked for across all combinations before any weaker match, so one shared name
// outranks a nickname. After that the first pair with a kind decides, which is why the lists must
// arrive sorted. For bob and robert against r, bob gives nothing and robert gives "initial".
std::optional<QString> matchKind(const QStringList& a, const QStringList& b)
{
    if (a.isEmpty() || b.isEmpty())
        return std::nullopt;
    for (const QString& x : a) {
        if (b.contains(x))
            return QStringLiteral("same name");
    }
    for (const QString& x : a) {
        for (const QString& y : b) {
            if (auto kind = pairKind(x, y))
                return kind;
        }
    }
    return std::nullopt;
}

// Registration decides first: equal IDs match whatever the names say, and two different IDs rule
// the pair out. Only when at least one ID is missing do last name, given names and then birth date
// or gender count.
std::optional<QString> reasonFor(const Athlete& a, const ComparisonKeys& ka, const Athlete& b,
                                 const ComparisonKeys& kb)
{
    if (!ka.registration.isEmpty() && ka.registration == kb.registration)
        return QStringLiteral("Same Reg ID");
    if (!ka.registration.isEmpty() && !kb.registration.isEmpty())
        return std::nullopt;

    // Two blank last names are equal as text but say nothing about the person, so they do not
    // match.
    if (ka.lastName.isEmpty() || ka.lastName != kb.lastName)
        return std::nullopt;

    const auto kind = matchKind(ka.givenNames, kb.givenNames);
    if (!kind.has_value())
        return std::nullopt;
    QString label;
    if (*kind == QLatin1String("same name"))
        label = QStringLiteral("Same name");
    else if (*kind == QLatin1String("nickname"))
        label = QStringLiteral("Same last name, nickname");
    else
        label = QStringLiteral("Same last name, matching initial");

    // With both dates known the day decides alone: a different day rejects the pair, and the same
    // day accepts it without looking at gender. The comparison is by calendar day, so a different
    // time of day does not matter.
    if (a.birthDate.has_value() && b.birthDate.has_value()) {
        if (!sharedGregorianCalendar().isDateInSameDay(*a.birthDate, *b.birthDate))
            return std::nullopt;
        return label + QStringLiteral(" and birth date");
    }
    // Reached when at least one birth date is missing; gender is then the remaining check on a
    // name match.
    if (a.gender != b.gender)
        return std::nullopt;
    return label + QStringLiteral(" and gender (no birth date on one)");
}

} // namespace

std::optional<QString> firstNameMatchKind(const Athlete& a, const Athlete& b)
{
    return matchKind(sortedKeys(givenNameKeys(a)), sortedKeys(givenNameKeys(b)));
}

std::optional<QString> duplicateReason(const Athlete& a, const Athlete& b)
{
    return reasonFor(a, ComparisonKeys(a), b, ComparisonKeys(b));
}

QList<DuplicateAthleteGroup> findDuplicateAthletes(const TeamDatabase& database,
                                                   const std::optional<QUuid>& scopeTeamID)
{
    const auto& athletes = database.athletes;

    // Buckets keep the order in which their key first occurs, so the result
    // never depends on hash order.
    QHash<QString, qsizetype> lastBucketOf;
    QHash<QString, qsizetype> regBucketOf;
    std::vector<std::vector<qsizetype>> lastBuckets;
    std::vector<std::vector<qsizetype>> regBuckets;
    // Parallel to the athletes list: the key at a position belongs to the athlete at that
    // position, and the buckets index both.
    std::vector<ComparisonKeys> keys;
    keys.reserve(size_t(athletes.size()));
    for (qsizetype i = 0; i < athletes.size(); ++i) {
        keys.emplace_back(athletes.at(i));
        const ComparisonKeys& k = keys.back();
        const auto place = [i](QHash<QString, qsizetype>& of, std::vector<std::vector<qsizetype>>& buckets,
                               const QString& key) {
            // A blank key gets no bucket; otherwise all athletes without a registration ID would
            // be compared with one another.
            if (key.isEmpty())
                return;
            const auto found = of.constFind(key);
            if (found == of.cend()) {
                of.insert(key, qsizetype(buckets.size()));
                buckets.push_back({i});
            } else {
                buckets[size_t(*found)].push_back(i);
            }
        };
        place(lastBucketOf, lastBuckets, k.lastName);
        place(regBucketOf, regBuckets, k.registration);
    }

    // The same two athletes can be added twice, once from each kind of bucket. That changes
    // nothing, because their roots are already joined and reasons are kept in a set.
    std::vector<CandidatePair> pairs;
    const auto testBucket = [&](const std::vector<qsizetype>& bucket) {
        for (size_t i = 0; i < bucket.size(); ++i) {
            // Starting after i compares each pair of the bucket once and never an athlete with
            // itself.
            for (size_t j = i + 1; j < bucket.size(); ++j) {
                const Athlete& a = athletes.at(bucket[i]);
                const Athlete& b = athletes.at(bucket[j]);
                if (auto reason = reasonFor(a, keys[size_t(bucket[i])], b, keys[size_t(bucket[j])]))
                    pairs.push_back({a.id, b.id, *reason});
            }
        }
    };
    for (const auto& bucket : lastBuckets) {
        if (bucket.size() >= 2)
            testBucket(bucket);
    }
    for (const auto& bucket : regBuckets) {
        if (bucket.size() < 2)
            continue;
        // Athletes who share a last name were compared above.
        const QString& firstKey = keys[size_t(bucket.front())].lastName;
        const bool mixed = std::any_of(bucket.cbegin(), bucket.cend(),
                                       [&](qsizetype i) { return keys[size_t(i)].lastName != firstKey; });
        if (mixed)
            testBucket(bucket);
    }
    if (pairs.empty())
        return {};

    // Each athlete starts as its own root, and each pair then joins two roots.
    QHash<QUuid, QUuid> links;
    for (const Athlete& a : athletes)
        links.insert(a.id, a.id);
    for (const CandidatePair& p : pairs) {
        const QUuid r1 = rootOf(links, p.first);
        const QUuid r2 = rootOf(links, p.second);
        // Links root to root, not member to member. For pairs A-B, C-D and B-D, the first two
        // leave roots A and C, and the third links C to A, so all four share root A.
        if (r1 != r2)
            links.insert(r2, r1);
    }

    QSet<QUuid> paired;
    for (const CandidatePair& p : pairs) {
        paired.insert(p.first);
        paired.insert(p.second);
    }
    // Collected only after all links are made, because a root found earlier could since have been
    // linked under another one.
    QHash<QUuid, QSet<QString>> reasonsOf;
    for (const CandidatePair& p : pairs)
        reasonsOf[rootOf(links, p.first)].insert(p.reason);

    // Roots in order of their first member, members in database order.
    std::vector<QUuid> roots;
    QHash<QUuid, QList<Athlete>> membersOf;
    for (const Athlete& a : athletes) {
        if (!paired.contains(a.id))
            continue;
        const QUuid root = rootOf(links, a.id);
        auto found = membersOf.find(root);
        if (found == membersOf.end()) {
            roots.push_back(root);
            found = membersOf.insert(root, {});
        }
        found->append(a);
    }

    // Sort keys are built once per ID, so the comparison below does not rebuild them each time it
    // is called.
    QHash<QUuid, QList<uint>> sortKeyOf;
    for (const Athlete& a : athletes) {
        if (!sortKeyOf.contains(a.id))
            sortKeyOf.insert(a.id, rosterSortKey(a));
    }

    QList<DuplicateAthleteGroup> groups;
    for (const QUuid& root : roots) {
        QList<Athlete> members = membersOf.value(root);
        if (members.size() < 2)
            continue;
        // One member on the team is enough to keep the group, and its members from other teams
        // stay in it.
        if (scopeTeamID.has_value()
            && std::none_of(members.cbegin(), members.cend(),
                            [&](const Athlete& m) { return m.teamID == scopeTeamID; }))
            continue;
        // Must come before the IDs are copied, since the first ID also decides where the group is
        // placed in the final sort.
        sortAthletesByLastFirst(members);
        DuplicateAthleteGroup group;
        for (const Athlete& m : std::as_const(members))
            group.athleteIDs.append(m.id);
        group.reasons = sortedKeys(reasonsOf.value(root));
        groups.append(group);
    }
    // Stable, so groups whose first members have equal sort keys stay in the database order of
    // their roots.
    std::stable_sort(groups.begin(), groups.end(), [&](const DuplicateAthleteGroup& x, const DuplicateAthleteGroup& y) {
        return keyLess(sortKeyOf.value(x.athleteIDs.first()), sortKeyOf.value(y.athleteIDs.first()));
    });
    return groups;
}

} // namespace qvl
