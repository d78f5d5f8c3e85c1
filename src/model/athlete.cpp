/*
 * Turns one athlete into stored JSON and back, derives the name and age shown for it, and puts
 * rosters into name order. Reading and writing mirror each other over the same key strings, so a
 * field added to one side has to be added to the other. Ordering rests on one key: the list sort
 * builds it once per athlete and keeps it beside a position, while the two-athlete comparison
 * builds both keys on each call. Because both compare the same keys in the same way, they agree on
 * the order.
 */
#include "model/athlete.h"

#include "model/dates.h"
#include "model/text_fields.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <utility>
#include <vector>

namespace qvl {

namespace {

// The first grapheme cluster, so that a letter with a combining mark (or a
// surrogate pair) is never cut in half.
QString firstCharacter(const QString& text)
{
    // The finder starts at position 0, and toNextBoundary answers -1 when no boundary follows. The
    // fallback then takes left(1), which for empty text is simply empty.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? text.left(end) : text.left(1);
}

} // namespace

const QStringList& blankCustomValues()
{
    // Built on the first call and const from then on. Lists copied from it share its storage
    // through Qt's implicit sharing, and a copy that is changed gets storage of its own at that
    // moment.
    static const QStringList blank(8, QString());
    return blank;
}

// Last name "Lee", first name "Ann", middle name "Marie" and no preferred name give "Lee, Ann M".
// With all names empty the result is still ", ", so an empty result is no test for a nameless
// athlete.
QString Athlete::displayName() const
{
    const QString& given = preferredName.isEmpty() ? firstName : preferredName;
    QString result = lastName + QStringLiteral(", ") + given;
    if (!middleName.isEmpty())
        result += QLatin1Char(' ') + firstCharacter(middleName);
    return result;
}

QString withNameCase(const QString& name, NameCase nameCase)
{
    switch (nameCase) {
    case NameCase::asKeyed:
        return name;
    case NameCase::allCaps:
        return name.toUpper();
    case NameCase::upperLower:
        break;
    }
    // Everything is lowered first, so the loop only has to raise the letters that start a word. It
    // replaces characters one for one, which keeps the index valid.
    QString result = name.toLower();
    bool wordStart = true;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (c.isLetter()) {
            if (wordStart)
                result[i] = c.toUpper();
            wordStart = false;
        } else if (!c.isMark()) {
            // Any character but a letter or a mark decides here whether the next letter starts a
            // word. In "cruz 3RD" the blank sets wordStart but the digit clears it again, giving
            // "Cruz 3rd". Marks are passed over, so a combining accent does not change the state
            // its letter left.
            wordStart = c.isSpace() || c == u'-' || c == u'\'' || c == u'\u2019' || c == u'.' || c == u',';
        }
    }
    return result;
}

// The optionals are tested for presence, not for value: with no birth date, a manual age of 0 and
// a stored age of 12, the answer is 0.
qint64 Athlete::ageOn(const QDateTime& date) const
{
    if (birthDate)
        return wholeYears(*birthDate, date);
    if (manualAge)
        return *manualAge;
    return age;
}

// The id and time stamp that a new Athlete makes for itself are both replaced, since their keys
// are required. A failing key throws before the return, so no half-filled athlete gets out. Making
// an optional key required would shut out documents written without it.
Athlete Athlete::fromJson(const JsonSource& v)
{
    JsonObjectReader r(v, "Athlete");
    Athlete a;
    a.id = r.required<QUuid>("id");
    a.teamID = r.optional<QUuid>("teamID");
    a.team2ID = r.optional<QUuid>("team2ID");
    a.team3ID = r.optional<QUuid>("team3ID");
    a.lastName = r.required<QString>("lastName");
    a.firstName = r.required<QString>("firstName");
    a.middleName = r.required<QString>("middleName");
    a.preferredName = r.required<QString>("preferredName");
    a.gender = r.required<Gender>("gender");
    a.birthDate = r.optional<QDateTime>("birthDate");
    a.age = r.required<qint64>("age");
    a.registrationID = r.required<QString>("registrationID");
    a.groupCode = r.required<QString>("groupCode");
    a.subgroupCode = r.required<QString>("subgroupCode");
    a.wmGroupCode = r.required<QString>("wmGroupCode");
    a.wmSubgroupCode = r.required<QString>("wmSubgroupCode");
    a.schoolYear = r.required<QString>("schoolYear");
    a.hsGradYear = r.required<qint64>("hsGradYear");
    a.isInactive = r.required<bool>("isInactive");
    a.isForeign = r.required<bool>("isForeign");
    a.isDiveCertified = r.required<bool>("isDiveCertified");
    a.isHidden = r.required<bool>("isHidden");
    a.joinedDate = r.optional<QDateTime>("joinedDate");
    a.athleteCell = r.required<QString>("athleteCell");
    a.athleteEmail = r.required<QString>("athleteEmail");
    a.includeAthleteEmail = r.required<bool>("includeAthleteEmail");
    a.primary = r.required<ContactInfo>("primary");
    a.secondary = r.required<ContactInfo>("secondary");
    a.medical = r.required<MedicalInfo>("medical");
    a.registration = r.required<RegistrationInfo>("registration");
    a.recruiting = r.required<RecruitingInfo>("recruiting");
    // The stored list replaces the eight blanks without being padded or cut, so code that looks up
    // a custom value by position has to check the list's size.
    a.customValues = r.required<QStringList>("customValues");
    a.goals = r.required<std::vector<GoalTime>>("goals");
    a.notes = r.required<QString>("notes");
    a.lastUpdated = r.required<QDateTime>("lastUpdated");
    a.disabilityCode = r.required<QString>("disabilityCode");
    a.paraClasses = r.required<QString>("paraClasses");
    a.federationID = r.optional<QString>("federationID");
    a.nameKana = r.optional<QString>("nameKana");
    a.manualAge = r.optional<qint64>("manualAge");
    a.yearOfGraduation = r.optional<qint64>("yearOfGraduation");
    a.trainingGroup = r.optional<QString>("trainingGroup");
    a.dsvGenderD = r.optional<bool>("dsvGenderD");
    return a;
}

QJsonValue Athlete::toJson() const
{
    JsonObjectWriter w("Athlete");
    w.write("id", id);
    w.writeOptional("teamID", teamID);
    w.writeOptional("team2ID", team2ID);
    w.writeOptional("team3ID", team3ID);
    w.write("lastName", lastName);
    w.write("firstName", firstName);
    w.write("middleName", middleName);
    w.write("preferredName", preferredName);
    w.write("gender", gender);
    w.writeOptional("birthDate", birthDate);
    w.write("age", age);
    w.write("registrationID", registrationID);
    w.write("groupCode", groupCode);
    w.write("subgroupCode", subgroupCode);
    w.write("wmGroupCode", wmGroupCode);
    w.write("wmSubgroupCode", wmSubgroupCode);
    w.write("schoolYear", schoolYear);
    w.write("hsGradYear", hsGradYear);
    w.write("isInactive", isInactive);
    w.write("isForeign", isForeign);
    w.write("isDiveCertified", isDiveCertified);
    w.write("isHidden", isHidden);
    w.writeOptional("joinedDate", joinedDate);
    w.write("athleteCell", athleteCell);
    w.write("athleteEmail", athleteEmail);
    w.write("includeAthleteEmail", includeAthleteEmail);
    w.write("primary", primary);
    // Both out-of-line blocks are written even when nothing was filled in, because fromJson
    // requires their keys. The block's content is passed, not the holder, so the stored form is
    // that of a plain ContactInfo.
    w.write("secondary", *secondary);
    w.write("medical", medical);
    w.write("registration", registration);
    w.write("recruiting", *recruiting);
    w.write("customValues", customValues);
    w.write("goals", goals);
    w.write("notes", notes);
    w.write("lastUpdated", lastUpdated);
    w.write("disabilityCode", disabilityCode);
    w.write("paraClasses", paraClasses);
    w.writeOptional("federationID", federationID);
    w.writeOptional("nameKana", nameKana);
    w.writeOptional("manualAge", manualAge);
    w.writeOptional("yearOfGraduation", yearOfGraduation);
    w.writeOptional("trainingGroup", trainingGroup);
    w.writeOptional("dsvGenderD", dsvGenderD);
    return w;
}

namespace {

// Empty text counts as ASCII, so an athlete with one name left blank can still take the quick path
// in rosterSortKey.
bool isAscii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

QList<uint> rosterSortKey(const Athlete& athlete)
{
    // The separator is 0, below every character a name holds, so a last name
    // that begins a longer one sorts first: "Wood" before "Woodward", and
    // "Wood, Ann" before "Woodward, Al".
    constexpr uint separator = 0;
    // Most names are plain ASCII, where lowering is A-Z only and
    // normalizing changes nothing; the key is then made in one step, which
    // matters when a roster of thousands is sorted on every change.
    if (isAscii(athlete.lastName) && isAscii(athlete.firstName)) {
        // "Wood", "Ann" gives w o o d 0 a n n, eight values for the 4 + 1 + 3 reserved. This path
        // and the one below have to yield the same values for plain letters, as keys from both
        // meet in one sort.
        QList<uint> key;
        key.reserve(athlete.lastName.size() + 1 + athlete.firstName.size());
        const auto append = [&key](const QString& text) {
            for (const QChar c : text) {
                const char16_t u = c.unicode();
                key.append(u >= u'A' && u <= u'Z' ? uint(u - u'A' + u'a') : uint(u));
            }
        };
        append(athlete.lastName);
        key.append(separator);
        append(athlete.firstName);
        return key;
    }
    // Composition never joins across the separator, so each name is
    // composed on its own.
    QList<uint> key = plainOrderKey(athlete.lastName.toLower());
    key.append(separator);
    key.append(plainOrderKey(athlete.firstName.toLower()));
    return key;
}

// Builds two keys per call, which a long sort repeats for the same athletes many times. Athletes
// with equal names are less in neither direction, so a false result both ways does not mean the
// same athlete.
bool rosterOrderLess(const Athlete& a, const Athlete& b)
{
    const QList<uint> x = rosterSortKey(a);
    const QList<uint> y = rosterSortKey(b);
    return std::lexicographical_compare(x.cbegin(), x.cend(), y.cbegin(), y.cend());
}

void sortAthletesByLastFirst(QList<Athlete>& athletes)
{
    // Each key is paired with its athlete's position in the unsorted list. The sort then shifts
    // these small pairs about, and each athlete is moved only once, at the end.
    std::vector<std::pair<QList<uint>, qsizetype>> keys;
    keys.reserve(size_t(athletes.size()));
    for (qsizetype i = 0; i < athletes.size(); ++i) {
        keys.emplace_back(rosterSortKey(athletes.at(i)), i);
    }
    // Only the keys are compared, not the positions; the stable sort is what keeps athletes with
    // equal names in their former order.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& x, const auto& y) {
        return std::lexicographical_compare(x.first.cbegin(), x.first.cend(), y.first.cbegin(), y.first.cend());
    });
    QList<Athlete> sorted;
    sorted.reserve(athletes.size());
    // Each position occurs once in the keys, so no athlete is moved from twice. For "Woodward" at
    // 0 and "Wood" at 1 the sorted positions are 1, 0.
    for (const auto& key : keys)
        sorted.append(std::move(athletes[key.second]));
    athletes = std::move(sorted);
}

} // namespace qvl
