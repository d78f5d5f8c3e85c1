/*
 * Turns the ATHLETE table into athlete records, each joined by athlete number to its ATHINFO row
 * (contacts, medical, custom fields) and its ATHRECR row (recruiting). A row either updates a copy
 * of a matched stored athlete or starts a new one, and the finished record is written back whole.
 * `teamMap_` and `athletePositions_` must be filled beforehand, because teams and matched athletes
 * are found through them. The step leaves behind `athleteMap_`, from file number to athlete id,
 * which the entry import needs to find its swimmers.
 */
#include "io/tm_import/tm_import_steps.h"

#include "io/athlete_matching.h"
#include "io/import_options.h"

#include <algorithm>

namespace qvl::tm_import {

void Run::importAthletes()
{
    std::optional<Rows> athletes = load("ATHLETE");
    if (!athletes)
        return;
    // Built once from the athletes present before the import; athletes added in the loop are
    // entered as they come, so a later row can match them too.
    AthleteMatchIndex matchIndex = buildAthleteMatchIndex(db_);
    // The side tables are keyed by athlete number up front, so each athlete costs one lookup
    // instead of a scan. Where a number occurs twice, the later row replaces the earlier.
    QHash<QString, QStringList> infoRows;
    std::optional<Rows> info = load("ATHINFO");
    if (info) {
        for (const QStringList& row : info->table.rows)
            infoRows.insert(info->at(row, "Athlete"), row);
    }
    QHash<QString, QStringList> recruitRows;
    std::optional<Rows> recruit = load("ATHRECR");
    if (recruit) {
        for (const QStringList& row : recruit->table.rows)
            recruitRows.insert(recruit->at(row, "Athlete"), row);
    }
    // One slot for each of the eight custom fields. The list must have its full size here, because
    // `applyInfo` writes to slots by index.
    QStringList prompts(8, QString());
    const ImportOptions matchOptions;
    // Taken once, so that all ages worked out in this import refer to the same moment.
    const QDateTime now = QDateTime::currentDateTime();

    for (const QStringList& row : athletes->table.rows) {
        const QString last = athletes->at(row, "Last");
        const QString first = athletes->at(row, "First");
        // A row skipped here or below gets no place in `athleteMap_`, so entries naming its number
        // find no athlete through it.
        if (last.isEmpty())
            continue;
        const QString number = athletes->at(row, "Athlete");
        // An unset range lets every athlete through; a set but empty one lets none through.
        if (athletesInRange_ && !athletesInRange_->contains(number))
            continue;
        const std::optional<QUuid> team1 = lookup(teamMap_, athletes->at(row, "Team1"));
        // With a team filter on, the row needs a Team1 that is found in `teamMap_`; a known Team2
        // or Team3 alone does not bring the athlete in.
        if (!options_.onlyTeamCode.isEmpty() && !team1)
            continue;
        const Gender gender = genderFromCode(athletes->at(row, "Sex"));
        const QString registrationID = athletes->at(row, "ID_NO");
        const std::optional<QDateTime> birth = TMI::dateValue(athletes->at(row, "Birth"));

        // A match replaces this blank record with a copy of the stored athlete, id included, so
        // what the file does not set survives the write-back.
        Athlete athlete;
        bool matched = false;
        if (options_.mergeExisting) {
            ImportedAthlete incoming;
            incoming.lastName = last;
            incoming.firstName = first;
            incoming.gender = gender;
            incoming.registrationID = registrationID;
            incoming.birthDate = birth;
            incoming.teamID = team1;
            if (const std::optional<QUuid> id = matchImportedAthlete(incoming, matchOptions, matchIndex)) {
                // A matched id without a known position counts as no match, and the row then
                // becomes a new athlete.
                const auto position = athletePositions_.constFind(*id);
                if (position != athletePositions_.constEnd()) {
                    athlete = db_.athletes.at(*position);
                    matched = true;
                }
            }
        }
        // Only new athletes are counted, not the stored ones this import updates.
        if (!matched)
            summary().athletes += 1;

        athlete.lastName = last;
        athlete.firstName = first;
        // A stored first team stays when the row names no known one. The second and third teams
        // take the lookup's result either way, and an unknown team clears them.
        if (team1)
            athlete.teamID = team1;
        athlete.team2ID = lookup(teamMap_, athletes->at(row, "Team2"));
        athlete.team3ID = lookup(teamMap_, athletes->at(row, "Team3"));
        athlete.gender = gender;
        athlete.registrationID = registrationID;
        athlete.birthDate = birth;
        athlete.middleName = athletes->at(row, "Initial");
        athlete.preferredName = athletes->at(row, "Pref");
        athlete.age = TMI::intValue(athletes->at(row, "Age"));
        // An age of 0 counts as not given and is worked out from the birth date; without a birth
        // date it stays 0.
        if (athlete.age == 0 && birth)
            athlete.age = wholeYears(*birth, now);
        athlete.schoolYear = athletes->at(row, "Class");
        athlete.groupCode = athletes->at(row, "Group");
        athlete.subgroupCode = athletes->at(row, "SubGr");
        athlete.wmGroupCode = athletes->at(row, "WMGroup");
        athlete.wmSubgroupCode = athletes->at(row, "WMSubGr");
        athlete.isInactive = TMI::flagValue(athletes->at(row, "Inactive"));
        athlete.isHidden = TMI::flagValue(athletes->at(row, "PC_Hide"));
        athlete.isForeign = TMI::flagValue(athletes->at(row, "Foreign"));
        athlete.isDiveCertified = TMI::flagValue(athletes->at(row, "DiveCertified"));
        athlete.joinedDate = TMI::dateValue(athletes->at(row, "DateClubJoined"));
        const QString citizen = athletes->at(row, "Citizen");
        athlete.registration.citizenship = citizen.isEmpty() ? athletes->at(row, "ForeignCitizenOf") : citizen;
        athlete.registration.year = TMI::intValue(athletes->at(row, "RegYear"));
        athlete.registration.sourceCode = athletes->at(row, "AWRegType");
        // Without a readable date in the row, the record keeps the update time it already has.
        if (const std::optional<QDateTime> updated = TMI::dateValue(athletes->at(row, "LastUpdated")))
            athlete.lastUpdated = *updated;

        // Must follow the assignments above: the info row supplies a middle name only if the
        // Initial column left it empty.
        const auto infoRow = infoRows.constFind(number);
        if (info && infoRow != infoRows.constEnd())
            applyInfo(*info, *infoRow, athlete, prompts);
        // Runs after `applyInfo`, whose graduation year takes precedence over the one in the
        // recruiting row.
        const auto recruitRow = recruitRows.constFind(number);
        if (recruit && recruitRow != recruitRows.constEnd())
            applyRecruiting(*recruit, *recruitRow, athlete);

        // Decided by id rather than by `matched`, so a second row matching an athlete added
        // earlier in this loop replaces that record instead of doubling it.
        const auto position = athletePositions_.constFind(athlete.id);
        if (position != athletePositions_.constEnd()) {
            db_.athletes[*position] = athlete;
        } else {
            // The size before the append is the new athlete's position: with 120 athletes stored,
            // the next one sits at 120. Swapping the two lines would shift it by one.
            athletePositions_.insert(athlete.id, db_.athletes.size());
            db_.athletes.append(athlete);
            addToAthleteMatchIndex(athlete, matchIndex);
        }
        athleteMap_.insert(number, athlete.id);
    }
    // The file's prompts are taken as a set of eight, and only when the database has not named a
    // single custom field; the two sets of names are never mixed.
    const bool named = std::any_of(db_.preferences.customFieldNames.cbegin(),
                                   db_.preferences.customFieldNames.cend(),
                                   [](const QString& name) { return !name.isEmpty(); });
    const bool prompted
        = std::any_of(prompts.cbegin(), prompts.cend(), [](const QString& p) { return !p.isEmpty(); });
    if (!named && prompted)
        db_.preferences.customFieldNames = prompts;
}

// An explicit mailing name wins. Otherwise it is put together from the parts: "Ann", "Bob" and
// "Lee" give "Ann & Bob Lee", and without a second name "Ann Lee".
QString Run::mailingName(const Rows& info, const QStringList& row, const char* mailTo, const char* first1,
                         const char* first2, const char* last)
{
    const QString given = info.at(row, mailTo);
    if (!given.isEmpty())
        return given;
    QStringList pieces;
    pieces.append(info.at(row, first1));
    const QString second = info.at(row, first2);
    if (!second.isEmpty())
        pieces.append(QStringLiteral("& ") + second);
    pieces.append(info.at(row, last));
    // Empty parts go before joining, so no doubled or trailing spaces appear; with no parts at all
    // the result is empty.
    pieces.removeAll(QString());
    return pieces.join(u' ');
}

// Contact and medical fields are overwritten even by empty columns, while the disability code,
// flags and custom values change only when the row has something to give. `prompts` is shared by
// all athletes of the import and gathers the custom field names.
void Run::applyInfo(const Rows& info, const QStringList& row, Athlete& athlete, QStringList& prompts)
{
    ContactInfo& p = athlete.primary;
    p.mailTo = mailingName(info, row, "MailTo", "PrimaryFirst1", "PrimaryFirst2", "PrimaryLast");
    p.address = info.at(row, "Addr");
    p.address2 = info.at(row, "SecAddr");
    p.city = info.at(row, "City");
    p.state = info.at(row, "State");
    p.zip = info.at(row, "ZIP");
    p.country = info.at(row, "Cntry");
    p.dayPhone = info.at(row, "DayP1");
    p.evePhone = info.at(row, "EveP1");
    p.cell = info.at(row, "CellP1");
    p.fax = info.at(row, "FaxP1");
    p.email = info.at(row, "EMail");
    p.email2 = info.at(row, "EMail1P2");
    // The primary contact has one export mark for three columns; any one of them sets it.
    p.includeEmailInExport = TMI::flagValue(info.at(row, "ExpParent1Email"))
                             || TMI::flagValue(info.at(row, "ExpMotherEmail"))
                             || TMI::flagValue(info.at(row, "ExpFatherEmail"));
    ContactInfo& s = athlete.secondary.edit();
    s.mailTo = mailingName(info, row, "MailTo2", "SecondaryFirst1", "SecondaryFirst2", "SecondaryLast");
    s.address = info.at(row, "Addr2");
    s.address2 = info.at(row, "SecAddr2");
    s.city = info.at(row, "City2");
    s.state = info.at(row, "State2");
    s.zip = info.at(row, "ZIP2");
    s.country = info.at(row, "Cntry2");
    s.dayPhone = info.at(row, "DayP2");
    s.evePhone = info.at(row, "EveP2");
    s.cell = info.at(row, "CellP2");
    s.fax = info.at(row, "FaxP2");
    s.email = info.at(row, "EMail2");
    s.includeEmailInExport = TMI::flagValue(info.at(row, "ExpParent2Email"));
    athlete.athleteCell = info.at(row, "CellAthlete");
    athlete.athleteEmail = info.at(row, "EMailAthlete");
    athlete.includeAthleteEmail = TMI::flagValue(info.at(row, "ExpAthEmail"));
    if (athlete.middleName.isEmpty())
        athlete.middleName = info.at(row, "Middle");
    MedicalInfo& m = athlete.medical;
    m.condition = info.at(row, "MedCondition");
    m.medication = info.at(row, "Medication");
    m.doctorName = info.at(row, "DoctorName");
    m.doctorPhone = info.at(row, "DoctorPhone");
    m.emergencyContact = info.at(row, "EmerContact");
    m.emergencyPhone = info.at(row, "EmerPhone");
    athlete.registration.ethnicity = info.at(row, "Ethnic");
    athlete.registration.isSeasonal = TMI::flagValue(info.at(row, "Seasonal"));
    athlete.registration.date = TMI::dateValue(info.at(row, "RegDate"));
    athlete.registration.isMember = TMI::flagValue(info.at(row, "Member"));
    athlete.hsGradYear = TMI::intValue(info.at(row, "HSGradYear"));
    const QStringList disabilities = TMI::trueColumns(
        row, info.table.index,
        {QStringLiteral("BLIND"), QStringLiteral("DEAF"), QStringLiteral("PHYSICAL"), QStringLiteral("COGNITIVE")});
    const QString dis = info.at(row, "Dis");
    // The four separate columns win over the single code, which counts only when none of them is
    // set and it is not "0". If neither gives anything, a stored code stays.
    if (!disabilities.isEmpty())
        athlete.disabilityCode = disabilities.join(u'/');
    else if (!dis.isEmpty() && dis != u"0")
        athlete.disabilityCode = dis;
    // Flags are only ever switched on here, under the column's own name; an unset column does not
    // clear a flag the athlete already has.
    for (const char* flag : {"JrHS", "HS", "YMCA", "Coll", "SL", "DUAL", "Mast", "Polo"}) {
        if (TMI::flagValue(info.at(row, flag)))
            athlete.registration.flags[QString::fromLatin1(flag)] = true;
    }
    QStringList values;
    for (int i = 1; i <= 8; ++i) {
        const QString prompt = info.at(row, QStringLiteral("CusPrompt%1").arg(i));
        // The first athlete in the file with a prompt for a slot names it for everyone; later
        // differing prompts are passed over.
        if (!prompt.isEmpty() && prompts[i - 1].isEmpty())
            prompts[i - 1] = prompt;
        // Empty values are added too, because the position ties a value to its prompt: CusValue3
        // must stay at index 2 even when the first two are empty.
        values.append(info.at(row, QStringLiteral("CusValue%1").arg(i)));
    }
    if (std::any_of(values.cbegin(), values.cend(), [](const QString& v) { return !v.isEmpty(); }))
        athlete.customValues = values;
}

void Run::applyRecruiting(const Rows& recruit, const QStringList& row, Athlete& athlete)
{
    RecruitingInfo& r = athlete.recruiting.edit();
    if (athlete.hsGradYear == 0)
        athlete.hsGradYear = TMI::intValue(recruit.at(row, "Grad"));
    r.gpa = recruit.at(row, "HS_GPA");
    // A rank of 12 and a class size of 240 read "12 of 240"; the joiner appears only when both
    // values pass `meaningfulIDs`.
    r.classRank = TMI::meaningfulIDs({recruit.at(row, "HS_Rank"), recruit.at(row, "HS_Num")}).join(u" of ");
    const QString name1 = recruit.at(row, "T1Name").toUpper();
    const QString name2 = recruit.at(row, "T2Name").toUpper();
    const QString score1 = recruit.at(row, "T1Score");
    const QString score2 = recruit.at(row, "T2Score");
    // The first slot looks for SAT first and the second for ACT first. That matters when a name
    // holds both: with "SAT/ACT" in both slots, score 1 becomes the SAT and score 2 the ACT.
    if (name1.contains(u"SAT"))
        r.sat = score1;
    else if (name1.contains(u"ACT"))
        r.act = score1;
    if (name2.contains(u"ACT"))
        r.act = score2;
    else if (name2.contains(u"SAT"))
        r.sat = score2;
    // When still no score is known, the slots are taken by position, the first as SAT and the
    // second as ACT, with "0" meaning none.
    if (r.sat.isEmpty() && r.act.isEmpty()) {
        r.sat = score1 == u"0" ? QString() : score1;
        r.act = score2 == u"0" ? QString() : score2;
    }
    const QString height = recruit.at(row, "Height");
    r.height = height == u"0" ? QString() : height;
    const QString weight = recruit.at(row, "Weight");
    r.weight = weight == u"0" ? QString() : weight;
    r.intendedMajor = recruit.at(row, "HS_Study");
    r.honors = recruit.at(row, "Awards");
    r.otherSports = recruit.at(row, "Activities");
    QStringList references{recruit.at(row, "HS_Coach"), recruit.at(row, "Oth_Coach")};
    // Dropping the empty texts first keeps stray separators out when only one coach is given.
    references.removeAll(QString());
    r.references = references.join(QStringLiteral("; "));
    QStringList notes{recruit.at(row, "Remarks"), recruit.at(row, "Comments"), recruit.at(row, "Add_Info"),
                      recruit.at(row, "Camps")};
    notes.removeAll(QString());
    r.notes = notes.join(u'\n');
}

} // namespace qvl::tm_import
