#include "io/athlete_matching.h"

#include "formats/hytek/hy3_builders.h"
#include "formats/hytek/hytek_latin.h"
#include "model/dates.h"
#include "io/athlete_matching_detail.h"
#include "model/text_fields.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace qvl {

namespace athlete_matching {
namespace {

// The school or club a team stands for; "" for none, and for the
// unattached, who are no school however many codes they come under.
QString schoolKey(const Team& team)
{
    const QString name = trimmedSpacesAndTabs(team.name.toLower());
    if (name.isEmpty() || name.startsWith(QLatin1String("unattached")))
        return {};
    return name;
}

} // namespace

void noteSchools(const TeamDatabase& db, AthleteMatchIndex& index)
{
    for (const Team& team : db.teams)
        index.schoolOfTeam.insert(team.id, schoolKey(team));
}

} // namespace athlete_matching

namespace {

QString normalizedName(const QString& name)
{
    return trimmedSpacesAndTabs(name.toLower());
}

} // namespace

namespace athlete_matching {

// A registration ID as compared: without U+0020 blanks, upper-cased.
QString registrationIDText(const QString& registrationID)
{
    QString id = registrationID;
    id.remove(QChar(u' '));
    return id.toUpper();
}

} // namespace athlete_matching

namespace {

// The first character of a text, a surrogate pair kept whole; "" for "".
QString firstCharacter(const QString& text)
{
    if (text.isEmpty())
        return {};
    if (text.size() >= 2 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate())
        return text.left(2);
    return text.left(1);
}

// The stub's first and preferred names, trimmed and lower-cased, without the
// empty ones.
QStringList givenNamesOf(const AthleteStub& stub)
{
    QStringList names;
    for (const QString& name : {stub.first, stub.pref}) {
        const QString n = trimmedSpacesAndTabs(name).toLower();
        if (!n.isEmpty())
            names.append(n);
    }
    return names;
}

bool anyBeginsWith(const QStringList& names, const QString& initial)
{
    return std::any_of(names.begin(), names.end(), [&](const QString& n) { return n.startsWith(initial); });
}

// One letter, alone or followed by a full stop: "s", "s.".
bool isInitial(const QString& name)
{
    const QString first = firstCharacter(name);
    if (first.isEmpty())
        return false;
    return name.size() == first.size() || (name.size() == first.size() + 1 && name.endsWith(QLatin1Char('.')));
}

} // namespace

namespace athlete_matching {

// Whether none of the given names (those not empty) agrees with any of the
// stub's: two people, such as two sisters under one family's rank.
bool givenNamesDiffer(const AthleteStub& stub, const QString& first, const QString& preferred)
{
    // The names as our writers write them count too: our own file names a
    // swimmer of another script in Latin letters ("Vera" for "Вера").
    QStringList stored = givenNamesOf(stub);
    for (const QString& name : {stub.first, stub.pref}) {
        const QString written = trimmedSpacesAndTabs(hy3LatinText(name)).toLower();
        if (!written.isEmpty() && !stored.contains(written))
            stored.append(written);
    }
    bool anyGiven = false;
    for (const QString& name : {first, preferred}) {
        const QString n = trimmedSpacesAndTabs(name).toLower();
        if (n.isEmpty())
            continue;
        anyGiven = true;
        if (std::any_of(stored.cbegin(), stored.cend(), [&](const QString& m) { return givenNamesAgree(n, m); }))
            return false;
    }
    return anyGiven && !stored.isEmpty();
}

} // namespace athlete_matching

namespace {

bool onTeam(const AthleteStub& stub, const QUuid& team)
{
    return std::find(stub.teams.begin(), stub.teams.end(), team) != stub.teams.end();
}

AthleteStub stubOf(const Athlete& a)
{
    AthleteStub stub;
    stub.last = a.lastName;
    stub.first = a.firstName;
    stub.pref = a.preferredName;
    stub.gender = a.gender;
    for (const auto& team : {a.teamID, a.team2ID, a.team3ID}) {
        if (team)
            stub.teams.push_back(*team);
    }
    stub.birthDate = a.birthDate;
    stub.registrationID = athlete_matching::registrationIDText(a.registrationID);
    return stub;
}

} // namespace

namespace athlete_matching {

const AthleteStub* stubFor(const AthleteMatchIndex& index, const QUuid& id)
{
    const auto it = index.stubs.constFind(id);
    return it == index.stubs.constEnd() ? nullptr : &it.value();
}

} // namespace athlete_matching

namespace {

// The stub with its names as our writers write them.
AthleteStub writtenStub(const AthleteStub& stub)
{
    AthleteStub written = stub;
    written.last = hy3LatinText(stub.last);
    written.first = hy3LatinText(stub.first);
    written.pref = hy3LatinText(stub.pref);
    return written;
}

std::optional<QUuid> matchByRegistration(const ImportedAthlete& file, const ImportOptions& options,
                                         const AthleteMatchIndex& index)
{
    if (!options.matchOnRegistrationID)
        return std::nullopt;
    if (!hasRegistrationIDForm(file.registrationID) ||
        index.sharedRegistrationIDs.contains(athlete_matching::registrationIDText(file.registrationID)))
        return std::nullopt;
    const QString key = athleteRegistrationKey(file.registrationID, file.gender);
    if (key.isEmpty())
        return std::nullopt;
    const auto hit = index.byRegistration.constFind(key);
    if (hit == index.byRegistration.constEnd())
        return std::nullopt;
    const AthleteStub* stub = athlete_matching::stubFor(index, hit.value());
    if (!stub)
        return std::nullopt;
    if (file.lastName.compare(stub->last, Qt::CaseInsensitive) != 0) {
        // Our own file names the athlete as it wrote the name: in Latin
        // letters, or cut to its field. The ID and the birth day say it is
        // the same person.
        if (!file.birthDate || !birthDatesMatch(stub->birthDate, *file.birthDate, false)
            || !writtenNameAgrees(file.lastName, stub->last))
            return std::nullopt;
        if (options.birthYearOnly && !firstInitialMatches(writtenStub(*stub), file.firstName))
            return std::nullopt;
        return hit.value();
    }
    if (options.birthYearOnly && !firstInitialMatches(*stub, file.firstName))
        return std::nullopt;
    return hit.value();
}

std::vector<QUuid> nameCandidates(const ImportedAthlete& file, const AthleteMatchIndex& index)
{
    std::vector<QUuid> ids = index.byName.value(athleteNameKey(file.lastName, file.firstName, file.gender));
    const QString pref = trimmedSpacesAndTabs(file.preferredName);
    if (!pref.isEmpty() && pref.compare(file.firstName, Qt::CaseInsensitive) != 0) {
        for (const QUuid& id : index.byName.value(athleteNameKey(file.lastName, pref, file.gender))) {
            if (std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        }
    }
    std::vector<QUuid> unique;
    for (const QUuid& id : ids) {
        if (std::find(unique.begin(), unique.end(), id) == unique.end())
            unique.push_back(id);
    }
    return unique;
}

bool agrees(const AthleteMatchIndex& index, const QUuid& id, const QDateTime& birthDate, bool yearOnly)
{
    const AthleteStub* stub = athlete_matching::stubFor(index, id);
    return stub && birthDatesMatch(stub->birthDate, birthDate, yearOnly);
}

std::optional<QUuid> decideAmong(const std::vector<QUuid>& candidates, const ImportedAthlete& file,
                                 const ImportOptions& options, const AthleteMatchIndex& index)
{
    // A single name candidate left by the team and birth-date filter is the
    // athlete.
    if (candidates.size() == 1)
        return candidates.front();
    if (file.teamID) {
        std::vector<QUuid> onFileTeam;
        for (const QUuid& id : candidates) {
            const AthleteStub* stub = athlete_matching::stubFor(index, id);
            if (stub && onTeam(*stub, *file.teamID))
                onFileTeam.push_back(id);
        }
        if (onFileTeam.size() == 1)
            return onFileTeam.front();
        if (onFileTeam.size() >= 2 && file.birthDate) {
            for (const QUuid& id : onFileTeam) {
                if (agrees(index, id, *file.birthDate, options.birthYearOnly))
                    return id;
            }
        }
    }
    if (!file.birthDate)
        return std::nullopt;
    std::optional<QUuid> only;
    int count = 0;
    for (const QUuid& id : candidates) {
        if (agrees(index, id, *file.birthDate, options.birthYearOnly)) {
            only = id;
            ++count;
        }
    }
    return count == 1 ? only : std::nullopt;
}

// Whether a namesake may be the file's athlete: not when the file names a
// team and the stub is on other teams only, nor when both give birth dates
// that disagree. Two swimmers of one name at two clubs are two people;
// born on the same day, they are one swimmer listed under two teams (a club
// and "unattached", or a club and the next one), whose registration IDs,
// when both are given, already agree.
bool sameSchool(const AthleteStub& stub, const QUuid& team, const AthleteMatchIndex& index)
{
    const QString school = index.schoolOfTeam.value(team);
    if (school.isEmpty())
        return false;
    return std::any_of(stub.teams.cbegin(), stub.teams.cend(),
                       [&](const QUuid& other) { return index.schoolOfTeam.value(other) == school; });
}

// A swimmer a file knows by name only: a relay leg without ID or birth date.
bool knownByNameOnly(const ImportedAthlete& file)
{
    return !file.birthDate && trimmedSpacesAndTabs(file.registrationID).isEmpty();
}

bool couldBeSamePerson(const AthleteStub& stub, const ImportedAthlete& file, bool birthYearOnly,
                       const AthleteMatchIndex& index)
{
    // A leg listed by name under another code of the swimmer's school is
    // that swimmer: nothing else of the file tells two people apart.
    if (file.teamID && !stub.teams.empty() && !onTeam(stub, *file.teamID) &&
        !(file.birthDate && birthDatesMatch(stub.birthDate, *file.birthDate, false)) &&
        !(knownByNameOnly(file) && sameSchool(stub, *file.teamID, index)))
        return false;
    if (file.birthDate && stub.birthDate && !birthDatesMatch(stub.birthDate, *file.birthDate, birthYearOnly))
        return false;
    return true;
}

// The first `count` letters of a name, upper-cased.
QString leadingLetters(const QString& name, qsizetype count)
{
    QString letters;
    for (const QChar c : name) {
        if (!c.isLetter())
            continue;
        letters += c.toUpper();
        if (letters.size() == count)
            break;
    }
    return letters;
}

// The ID a meet manager makes up for a swimmer it has no national ID for:
// the birth date as MMDDYY, three letters of the first name, the middle
// initial (or "*") and four letters of the last name ("103000SHEDWARD").
bool isMadeUpRegistrationID(const QString& registrationID, const QString& lastName, const QString& firstName,
                            const QDateTime& birthDate)
{
    const QString id = athlete_matching::registrationIDText(registrationID);
    const QDate day = sharedGregorianCalendar().day(birthDate);
    const QString first = leadingLetters(firstName, 3);
    const QString last = leadingLetters(lastName, 4);
    if (!day.isValid() || first.isEmpty() || last.isEmpty() || id.size() < 10 + last.size())
        return false;
    return id.startsWith(day.toString(QStringLiteral("MMddyy"))) && id.mid(6, first.size()) == first &&
           id.mid(10, last.size()) == last;
}

// One person under two registration IDs: a file can carry a swimmer's
// national ID on one record and an ID its meet manager made up on another,
// and two meets' files can give one swimmer an ID typed with a character
// more or less. The same name, birth day and team, with one of the IDs made
// up from them or the two one character apart, say it is the same swimmer;
// two national IDs that differ otherwise are two people.
bool sameSwimmerUnderAnotherID(const AthleteStub& stub, const ImportedAthlete& file)
{
    if (!file.teamID || !onTeam(stub, *file.teamID) || !file.birthDate || !stub.birthDate ||
        !birthDatesMatch(stub.birthDate, *file.birthDate, false))
        return false;
    return isMadeUpRegistrationID(file.registrationID, file.lastName, file.firstName, *file.birthDate) ||
           isMadeUpRegistrationID(stub.registrationID, stub.last, stub.first, *stub.birthDate) ||
           registrationIDsOneCharacterApart(stub.registrationID, file.registrationID);
}

// Whether a registration ID may tell the stub and the file athlete apart:
// both of an ID's form and neither shared by two people.
bool idsTellApart(const AthleteStub& stub, const ImportedAthlete& file, const AthleteMatchIndex& index)
{
    return registrationIDsConflict(stub, file.registrationID) &&
           !index.sharedRegistrationIDs.contains(stub.registrationID) &&
           !index.sharedRegistrationIDs.contains(athlete_matching::registrationIDText(file.registrationID));
}

std::optional<QUuid> fallbackScan(const ImportedAthlete& file, const ImportOptions& options,
                                  const AthleteMatchIndex& index)
{
    const QString last = normalizedName(file.lastName);
    const QString given = trimmedSpacesAndTabs(file.firstName).toLower();
    if (last.isEmpty() || given.isEmpty())
        return std::nullopt;
    std::optional<QUuid> only;
    int count = 0;
    for (const QUuid& id : index.byLastName.value(last)) {
        const AthleteStub* stub = athlete_matching::stubFor(index, id);
        if (stub && !idsTellApart(*stub, file, index) &&
            athleteStubFallbackMatch(*stub, file.gender, last, given, file.teamID, file.birthDate,
                                     options.birthYearOnly)) {
            only = id;
            if (++count > 1)
                return std::nullopt;
        }
    }
    return only;
}

// The athlete born on the file's birth day whose name our writers wrote as
// the file gives it: a last name in another script, transliterated, one with
// a letter the code page lacks, folded, or one too long for its field, cut. Only with a birth date: a transliteration or
// the start of a name alone is too loose a likeness.
// Letters a writer could not encode and put U+FFFD in their place (read
// back as U+FFFD, or as "\u00ef\u00bf\u00bd" where the rest of the file is
// in the Windows code page): each stands for a letter that is not known.
QString withDamageMarks(const QString& name)
{
    QString out = name;
    out.replace(QStringLiteral("\u00ef\u00bf\u00bd"), QString(QChar(0xFFFD)));
    return out;
}

} // namespace

namespace athlete_matching {

bool nameHasDamageMarks(const QString& name)
{
    return withDamageMarks(name).contains(QChar(0xFFFD));
}

// Whether a damaged name is the other with some letters lost: a run of n
// marks stands for one to n letters, the rest agrees, in any case. Two
// whole names or two damaged ones never agree here.
bool damagedNameAgrees(const QString& a, const QString& b)
{
    const QString x = withDamageMarks(trimmedSpacesAndTabs(a));
    const QString y = withDamageMarks(trimmedSpacesAndTabs(b));
    const bool xDamaged = x.contains(QChar(0xFFFD));
    if (xDamaged == y.contains(QChar(0xFFFD)))
        return false;
    const QString& damaged = xDamaged ? x : y;
    const QString& whole = xDamaged ? y : x;
    QString pattern = QStringLiteral("\\A");
    for (qsizetype i = 0; i < damaged.size();) {
        qsizetype run = 0;
        while (i + run < damaged.size() && damaged.at(i + run) == QChar(0xFFFD))
            ++run;
        if (run > 0) {
            pattern += QStringLiteral(".{1,%1}").arg(run);
            i += run;
            continue;
        }
        qsizetype end = i;
        while (end < damaged.size() && damaged.at(end) != QChar(0xFFFD))
            ++end;
        pattern += QRegularExpression::escape(damaged.mid(i, end - i));
        i = end;
    }
    pattern += QStringLiteral("\\z");
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption).match(whole).hasMatch();
}

} // namespace athlete_matching

namespace {

// A swimmer whose name one of the two files damaged (a letter its writer
// could not encode): the one of the same sex, birth day and registration ID
// (the same, or one the start of the other) whose names agree but for the
// damaged letters. Only a lone such athlete is taken.
std::optional<QUuid> damagedNameScan(const ImportedAthlete& file, const AthleteMatchIndex& index)
{
    const QString fileID = athlete_matching::registrationIDText(file.registrationID);
    if (!file.birthDate || fileID.isEmpty())
        return std::nullopt;
    const bool fileDamaged =
        athlete_matching::nameHasDamageMarks(file.lastName) || athlete_matching::nameHasDamageMarks(file.firstName);
    if (!fileDamaged && index.damagedNames.isEmpty())
        return std::nullopt;
    const auto namesAgree = [](const QString& fileName, const QString& stored) {
        return fileName.compare(stored, Qt::CaseInsensitive) == 0
            || athlete_matching::damagedNameAgrees(fileName, stored);
    };
    std::optional<QUuid> only;
    const auto consider = [&](const QUuid& id) {
        const AthleteStub* stub = athlete_matching::stubFor(index, id);
        if (!stub || stub->gender != file.gender || !birthDatesMatch(stub->birthDate, *file.birthDate, false)
            || stub->registrationID.isEmpty()
            || !(stub->registrationID.startsWith(fileID) || fileID.startsWith(stub->registrationID)))
            return true;
        if (!namesAgree(file.lastName, stub->last) || !namesAgree(file.firstName, stub->first))
            return true;
        if (!athlete_matching::nameHasDamageMarks(stub->last) && !athlete_matching::nameHasDamageMarks(stub->first)
            && !fileDamaged)
            return true;
        if (only && *only != id)
            return false;
        only = id;
        return true;
    };
    if (fileDamaged) {
        for (auto it = index.stubs.cbegin(); it != index.stubs.cend(); ++it)
            if (!consider(it.key()))
                return std::nullopt;
    } else {
        for (const QUuid& id : index.damagedNames)
            if (!consider(id))
                return std::nullopt;
    }
    return only;
}

std::optional<QUuid> writtenNameScan(const ImportedAthlete& file, const AthleteMatchIndex& index)
{
    if (!file.birthDate || index.byWrittenLastName.isEmpty())
        return std::nullopt;
    const QString last = normalizedName(file.lastName);
    const QString given = trimmedSpacesAndTabs(file.firstName).toLower();
    if (last.isEmpty())
        return std::nullopt;
    // The file may hold the written name cut: every written name it begins.
    std::vector<QUuid> ids;
    for (auto it = index.byWrittenLastName.cbegin(); it != index.byWrittenLastName.cend(); ++it)
        if (it.key().startsWith(last))
            ids.insert(ids.end(), it.value().begin(), it.value().end());
    // One of the file's team, else one of another: a swimmer who swam a
    // relay leg for another club is listed under that club too, with her
    // birth day, and is the one born that day whatever team she is kept on.
    std::optional<QUuid> onFileTeam;
    std::optional<QUuid> elsewhere;
    bool onFileTeamTwice = false;
    bool elsewhereTwice = false;
    for (const QUuid& id : ids) {
        const AthleteStub* stub = athlete_matching::stubFor(index, id);
        if (!stub || stub->gender != file.gender || !birthDatesMatch(stub->birthDate, *file.birthDate, false)
            || idsTellApart(*stub, file, index))
            continue;
        const QStringList names = givenNamesOf(writtenStub(*stub));
        if (!given.isEmpty()
            && std::none_of(names.begin(), names.end(), [&](const QString& n) { return givenNamesAgree(given, n); }))
            continue;
        const bool ours = !file.teamID || stub->teams.empty() || onTeam(*stub, *file.teamID);
        std::optional<QUuid>& only = ours ? onFileTeam : elsewhere;
        if (only && *only != id)
            (ours ? onFileTeamTwice : elsewhereTwice) = true;
        only = id;
    }
    if (onFileTeam)
        return onFileTeamTwice ? std::nullopt : onFileTeam;
    return elsewhereTwice ? std::nullopt : elsewhere;
}

} // namespace

bool writtenNameAgrees(const QString& fileName, const QString& storedName)
{
    const QString file = normalizedName(fileName);
    if (file.isEmpty())
        return false;
    const QString written = normalizedName(hy3LatinText(storedName));
    return written.startsWith(file);
}

QString athleteNameKey(const QString& lastName, const QString& givenName, Gender gender)
{
    return normalizedName(lastName) + QLatin1Char('|') + normalizedName(givenName) + QLatin1Char('|') +
           rawValue(gender);
}

QString athleteRegistrationKey(const QString& registrationID, Gender gender)
{
    const QString id = athlete_matching::registrationIDText(registrationID);
    if (id.isEmpty())
        return {};
    return id + QLatin1Char('|') + rawValue(gender);
}

bool hasRegistrationIDForm(const QString& registrationID)
{
    const QString id = athlete_matching::registrationIDText(registrationID);
    if (id.size() < 3)
        return false;
    bool digit = false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool isDigit = u >= u'0' && u <= u'9';
        const bool isLetter = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        if (!isDigit && !isLetter && u != u'-' && u != u'/' && u != u'.')
            return false;
        digit = digit || isDigit;
    }
    return digit;
}

bool registrationIDsConflict(const AthleteStub& stub, const QString& fileRegistrationID)
{
    const QString file = athlete_matching::registrationIDText(fileRegistrationID);
    if (file.isEmpty() || stub.registrationID.isEmpty())
        return false;
    if (!hasRegistrationIDForm(file) || !hasRegistrationIDForm(stub.registrationID))
        return false;
    return !file.startsWith(stub.registrationID) && !stub.registrationID.startsWith(file);
}

bool registrationIDsOneCharacterApart(const QString& a, const QString& b)
{
    // Shorter IDs than this are club numbers and ranks, where one digit
    // more is another swimmer as often as a slip.
    constexpr qsizetype kShortestID = 8;
    const QString x = athlete_matching::registrationIDText(a);
    const QString y = athlete_matching::registrationIDText(b);
    if (std::abs(x.size() - y.size()) != 1 || std::min(x.size(), y.size()) < kShortestID)
        return false;
    const QString& longer = x.size() > y.size() ? x : y;
    const QString& shorter = x.size() > y.size() ? y : x;
    qsizetype i = 0;
    while (i < shorter.size() && shorter.at(i) == longer.at(i))
        ++i;
    // A character more at the end is the longer form of the same ID (the
    // 12-character SDIF form begins the 14-character one), not another.
    return i < shorter.size() && QStringView(shorter).mid(i) == QStringView(longer).mid(i + 1);
}

bool givenNamesAgree(const QString& fileGivenName, const QString& storedGivenName)
{
    if (fileGivenName.isEmpty() || storedGivenName.isEmpty())
        return false;
    if (isInitial(fileGivenName))
        return storedGivenName.startsWith(firstCharacter(fileGivenName));
    if (isInitial(storedGivenName))
        return fileGivenName.startsWith(firstCharacter(storedGivenName));
    // Two full names: one must be the short form of the other.
    return fileGivenName.startsWith(storedGivenName) || storedGivenName.startsWith(fileGivenName);
}

void addToAthleteMatchIndex(const Athlete& athlete, AthleteMatchIndex& index)
{
    const QString regKey = athleteRegistrationKey(athlete.registrationID, athlete.gender);
    if (!regKey.isEmpty())
        index.byRegistration.insert(regKey, athlete.id);
    index.byName[athleteNameKey(athlete.lastName, athlete.firstName, athlete.gender)].push_back(athlete.id);
    if (!athlete.preferredName.isEmpty())
        index.byName[athleteNameKey(athlete.lastName, athlete.preferredName, athlete.gender)].push_back(athlete.id);
    index.stubs.insert(athlete.id, stubOf(athlete));
    if (athlete_matching::nameHasDamageMarks(athlete.lastName)
        || athlete_matching::nameHasDamageMarks(athlete.firstName))
        index.damagedNames.append(athlete.id);
    std::vector<QUuid>& sameLast = index.byLastName[normalizedName(athlete.lastName)];
    if (std::find(sameLast.begin(), sameLast.end(), athlete.id) == sameLast.end())
        sameLast.push_back(athlete.id);
    // A name our own files cannot hold as it is (in another script, with a
    // letter the code page lacks, or longer than an HY3 name field) comes
    // back from them transliterated, folded or cut.
    constexpr qsizetype kShortestNameField = 20;
    const QString last = normalizedName(athlete.lastName);
    const QString writtenLast = normalizedName(hy3LatinText(athlete.lastName));
    if (writtenLast != last || writtenLast.size() > kShortestNameField) {
        std::vector<QUuid>& written = index.byWrittenLastName[writtenLast];
        if (std::find(written.begin(), written.end(), athlete.id) == written.end())
            written.push_back(athlete.id);
    }
}

AthleteMatchIndex buildAthleteMatchIndex(const TeamDatabase& db)
{
    AthleteMatchIndex index;
    index.stubs.reserve(db.athletes.size());
    // An ID two athletes of differing given names hold tells neither.
    QHash<QString, QUuid> holder;
    for (const Athlete& a : db.athletes) {
        addToAthleteMatchIndex(a, index);
        const QString id = athlete_matching::registrationIDText(a.registrationID);
        if (id.isEmpty())
            continue;
        const auto first = holder.constFind(id);
        if (first == holder.constEnd()) {
            holder.insert(id, a.id);
            continue;
        }
        const AthleteStub* other = athlete_matching::stubFor(index, *first);
        if (other && athlete_matching::givenNamesDiffer(*other, a.firstName, a.preferredName))
            index.sharedRegistrationIDs.insert(id);
    }
    athlete_matching::noteSchools(db, index);
    return index;
}

bool birthDatesMatch(const std::optional<QDateTime>& stored, const QDateTime& given, bool yearOnly)
{
    if (!stored)
        return false;
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    if (yearOnly) {
        const QDate a = calendar.day(*stored);
        const QDate b = calendar.day(given);
        return a.isValid() && b.isValid() && a.year() == b.year();
    }
    return calendar.isDateInSameDay(*stored, given);
}

bool firstInitialMatches(const AthleteStub& stub, const QString& fileFirstName)
{
    const QString initial = firstCharacter(trimmedSpacesAndTabs(fileFirstName).toLower());
    if (initial.isEmpty())
        return true;
    const QStringList names = givenNamesOf(stub);
    return names.isEmpty() || anyBeginsWith(names, initial);
}

bool athleteStubFallbackMatch(const AthleteStub& stub, Gender gender, const QString& lastName, const QString& givenName,
                              const std::optional<QUuid>& teamID, const std::optional<QDateTime>& birthDate,
                              bool birthYearOnly)
{
    if (stub.gender != gender)
        return false;
    if (normalizedName(stub.last) != lastName)
        return false;
    const QStringList names = givenNamesOf(stub);
    if (std::none_of(names.begin(), names.end(), [&](const QString& n) { return givenNamesAgree(givenName, n); }))
        return false;
    if (teamID && !stub.teams.empty() && !onTeam(stub, *teamID))
        return false;
    if (birthDate && stub.birthDate && !birthDatesMatch(stub.birthDate, *birthDate, birthYearOnly))
        return false;
    return true;
}

std::optional<QUuid> matchImportedAthlete(const ImportedAthlete& athlete, const ImportOptions& options,
                                          const AthleteMatchIndex& index)
{
    if (!athlete.genderKnown) {
        // The one athlete of that name under any sex; two (a brother and
        // a sister of one name are rare, but not impossible) decide nothing.
        std::optional<QUuid> only;
        for (const Gender gender : {Gender::male, Gender::female, Gender::mixed}) {
            ImportedAthlete asSex = athlete;
            asSex.gender = gender;
            asSex.genderKnown = true;
            const auto id = matchImportedAthlete(asSex, options, index);
            if (!id || id == only)
                continue;
            if (only)
                return std::nullopt;
            only = id;
        }
        return only;
    }

    if (const auto byRegistration = matchByRegistration(athlete, options, index))
        return byRegistration;

    std::vector<QUuid> candidates = nameCandidates(athlete, index);
    if (candidates.empty()) {
        if (const auto scanned = fallbackScan(athlete, options, index))
            return scanned;
        if (const auto written = writtenNameScan(athlete, index))
            return written;
        return damagedNameScan(athlete, index);
    }

    // Namesakes with registration IDs of their own are other people: a lone
    // candidate would otherwise be taken without any further test.
    std::vector<QUuid> underAnotherID;
    std::erase_if(candidates, [&](const QUuid& id) {
        const AthleteStub* stub = athlete_matching::stubFor(index, id);
        if (!stub || !idsTellApart(*stub, athlete, index))
            return false;
        if (!sameSwimmerUnderAnotherID(*stub, athlete))
            return true;
        underAnotherID.push_back(id);
        return false;
    });
    // Only a lone such namesake is the file's swimmer: beside another
    // candidate, the differing ID decides against it.
    if (candidates.size() > 1 && !underAnotherID.empty()) {
        std::erase_if(candidates, [&](const QUuid& id) {
            return std::find(underAnotherID.begin(), underAnotherID.end(), id) != underAnotherID.end();
        });
    }

    if (options.birthYearOnly && athlete.birthDate) {
        const QDate fileDay = sharedGregorianCalendar().day(*athlete.birthDate);
        std::erase_if(candidates, [&](const QUuid& id) {
            const AthleteStub* stub = athlete_matching::stubFor(index, id);
            if (!stub || !stub->birthDate)
                return false;
            return sharedGregorianCalendar().day(*stub->birthDate).year() != fileDay.year();
        });
    }
    std::erase_if(candidates, [&](const QUuid& id) {
        const AthleteStub* stub = athlete_matching::stubFor(index, id);
        return stub && !couldBeSamePerson(*stub, athlete, options.birthYearOnly, index);
    });
    // Candidates dropped by the filters above do not open the fallback
    // scan: it runs only when no name matched at all.
    if (candidates.empty())
        return std::nullopt;
    return decideAmong(candidates, athlete, options, index);
}

} // namespace qvl
