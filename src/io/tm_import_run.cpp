#include "io/tm_import_run.h"

#include "formats/teammanager/tm_schema_guess.h"
#include "io/athlete_matching.h"
#include "io/import_options.h"
#include "model/dates.h"
#include "model/swim_time.h"
#include "store/schema_repair.h"

#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <map>

namespace qvl {

namespace {

using TMI = TMDatabaseImporter;

QString plural(qint64 count, const char* word)
{
    return QString::number(count) + u' ' + QString::fromLatin1(word) + (count == 1 ? QString() : QStringLiteral("s"));
}

double decimalValue(const QString& text) { return TMI::readNumber(text).value_or(0); }

// A table as the steps read it: rows and a field accessor by column name.
struct Rows {
    MDBTable table;
    QString at(const QStringList& row, const char* name) const
    {
        return TMI::value(row, {QString::fromLatin1(name)}, table.index);
    }
    QString at(const QStringList& row, const QString& name) const { return TMI::value(row, {name}, table.index); }
    QString first(const QStringList& row, std::initializer_list<const char*> names) const
    {
        QStringList aliases;
        for (const char* name : names)
            aliases.append(QString::fromLatin1(name));
        return TMI::value(row, aliases, table.index);
    }
    bool has(const char* name) const { return table.index.contains(QString::fromLatin1(name).toLower()); }
};

Course courseOf(const QString& text, const Meet& meet)
{
    const QString code = text.trimmed().toUpper();
    if (code.isEmpty())
        return meet.course();
    return courseFromCode(code.left(1));
}

std::optional<QUuid> lookup(const QHash<QString, QUuid>& map, const QString& key)
{
    const auto found = map.constFind(key);
    if (found == map.constEnd())
        return std::nullopt;
    return *found;
}

class Run {
public:
    Run(MDBReader& reader, const QMap<QString, QString>& tables, const QStringList& standardTables,
        const TMI::Options& options, TeamDatabase& db)
        : importer_(reader, tables), reader_(&reader), tablesCopy_(tables), standardTables_(standardTables),
          options_(options), db_(db)
    {
    }

    TMI::Summary run()
    {
        setup();
        if (options_.importCodes)
            importCodes();
        teamCodes_ = TMImport::teamCodeIndex(db_.teams);
        importTeams();
        importCoaches();
        if (options_.importAthletes)
            importAthletes();
        if (options_.importMeets && load("MEET")) {
            importMeets();
            importSessions();
            importEvents(QStringLiteral("MTEVENTE"), EventKind::entry, entryEvents_);
            importEvents(QStringLiteral("MTEVENT"), EventKind::result, resultEvents_);
            if (placeholders_ > 0) {
                addNote(QString::number(placeholders_) + QStringLiteral(" blank \"Event 0\" placeholder")
                        + (placeholders_ == 1 ? QString() : QStringLiteral("s"))
                        + QStringLiteral(" (TEAM MANAGER keeps one per meet; nothing is entered in them) left out."));
            }
        }
        buildEventLookup();
        importRelayTable();
        if (options_.importMeets && options_.importResults) {
            if (std::optional<Rows> results = load("RESULT")) {
                importSplits();
                importResults(*results);
                importLegRows();
            }
        }
        if (options_.importMeets && options_.importEntries)
            importEntries();
        if (options_.importStandards)
            importStandards();
        if (options_.importRecords)
            importRecords();
        if (options_.importCodes) {
            importJournal();
            importWorkouts();
            if (options_.importAthletes)
                importAttendance();
            importFavorites();
            importCustomAgeGroups();
            importPreferences();
        }
        close();
        return importer_.summary;
    }

private:
    TMI::Summary& summary() { return importer_.summary; }
    void addNote(const QString& note) { importer_.summary.notes.append(note); }

    std::optional<Rows> load(const char* name)
    {
        std::optional<MDBTable> table = importer_.loadTable(QString::fromLatin1(name));
        if (!table)
            return std::nullopt;
        return Rows{std::move(*table)};
    }

    std::optional<qsizetype> meetPosition(const QString& number) const
    {
        const std::optional<QUuid> id = lookup(meetMap_, number);
        if (!id)
            return std::nullopt;
        const auto found = meetPositions_.constFind(*id);
        if (found == meetPositions_.constEnd())
            return std::nullopt;
        return *found;
    }

    // --- Setup ---------------------------------------------------------------

    void setup()
    {
        importer_.summary = {};
        dateTest_ = TMI::meetDateFilter(options_);
        if (options_.hasDateRange()) {
            const TMI::DateTest passes = TMI::meetDateFilter(options_);
            const auto name = tables().constFind(QStringLiteral("MEET"));
            if (name != tables().constEnd()) {
                if (std::optional<MDBTable> meets = importer_reader().readTable(*name)) {
                    QSet<QString> selection;
                    for (const QStringList& row : meets->rows) {
                        const std::optional<QDateTime> start
                            = TMI::dateValue(TMI::value(row, {QStringLiteral("Start")}, meets->index));
                        if (!start || !passes(*start))
                            continue;
                        selection.insert(TMI::value(row, {QStringLiteral("Meet")}, meets->index));
                    }
                    importer_.selectedMeetNumbers = selection;
                    addNote(QStringLiteral("Date range: %1 of %2 meets are inside it.")
                                .arg(selection.size())
                                .arg(meets->rows.size()));
                } else if (importer_reader().tooLarge(*name)) {
                    addNote(QStringLiteral("Table %1 was left out: it is too large or damaged.").arg(*name));
                }
            }
        }
        noteRefusedTables();
        importer_.meetColumnByTable = {
            {QStringLiteral("MEET"), QStringLiteral("Meet")},       {QStringLiteral("SESSIONS"), QStringLiteral("MEETID")},
            {QStringLiteral("MTEVENTE"), QStringLiteral("Meet")},   {QStringLiteral("MTEVENT"), QStringLiteral("Meet")},
            {QStringLiteral("RESULT"), QStringLiteral("MEET")},     {QStringLiteral("RELAY"), QStringLiteral("MEET")},
            {QStringLiteral("ENTRY"), QStringLiteral("Meet")},      {QStringLiteral("PREENTER"), QStringLiteral("THEMEET")},
        };
        if (options_.onlyAthletesInRange && importer_.selectedMeetNumbers) {
            QSet<QString> inRange;
            if (std::optional<Rows> results = load("RESULT")) {
                for (const QStringList& row : results->table.rows) {
                    if (results->at(row, "I_R").toUpper() != u"R")
                        inRange.insert(results->at(row, "ATHLETE"));
                }
            }
            if (std::optional<Rows> relays = load("RELAY")) {
                for (const QStringList& row : relays->table.rows) {
                    for (int leg = 1; leg <= 8; ++leg)
                        inRange.insert(relays->at(row, QStringLiteral("ATH(%1)").arg(leg)));
                }
            }
            if (std::optional<Rows> entries = load("ENTRY")) {
                for (const QStringList& row : entries->table.rows) {
                    if (entries->at(row, "I_R").toUpper() != u"R")
                        inRange.insert(entries->at(row, "Athlete"));
                }
            }
            inRange.remove(QString());
            inRange.remove(QStringLiteral("0"));
            athletesInRange_ = inRange;
        }
        for (qsizetype i = 0; i < db_.athletes.size(); ++i) {
            if (!athletePositions_.contains(db_.athletes.at(i).id))
                athletePositions_.insert(db_.athletes.at(i).id, i);
        }
        for (qsizetype i = 0; i < db_.meets.size(); ++i) {
            if (!meetPositions_.contains(db_.meets.at(i).id))
                meetPositions_.insert(db_.meets.at(i).id, i);
        }
    }

    // A known table the schema check left out because the reader refused it
    // would otherwise vanish without a word.
    void noteRefusedTables()
    {
        QSet<QString> known;
        for (const auto& entry : TMSchemaGuess::knownTables())
            known.insert(entry.first);
        for (const QString& name : reader_->tableNames()) {
            const QString canonical = name.toUpper();
            if (!known.contains(canonical) || tables().contains(canonical) || tooLargeNoted_.contains(name))
                continue;
            if (!reader_->readTable(name) && reader_->tooLarge(name)) {
                tooLargeNoted_.insert(name);
                addNote(QStringLiteral("Table %1 was left out: it is too large or damaged.").arg(name));
            }
        }
    }

    const QMap<QString, QString>& tables() const { return tablesCopy_; }
    MDBReader& importer_reader() { return *reader_; }

    // --- Codes, teams and coaches ---------------------------------------------

    void importCodes()
    {
        std::optional<Rows> codes = load("CODE");
        if (!codes)
            return;
        for (const QStringList& row : codes->table.rows) {
            const qint64 number = TMI::intValue(codes->at(row, "TYPE"));
            const std::optional<CodeType> type = TMI::codeTypeFromNumber(number);
            if (!type)
                continue;
            const QString abbr = codes->at(row, "ABBR");
            const QString desc = codes->at(row, "DESC");
            if (abbr.isEmpty())
                continue;
            QList<CodeType> targets{*type};
            if (*type == CodeType::teamDivision)
                targets.append(CodeType::meetDivision);
            for (CodeType target : targets) {
                const bool exists = std::any_of(db_.codes.cbegin(), db_.codes.cend(), [&](const Code& code) {
                    return code.type == target && code.code == abbr;
                });
                if (exists)
                    continue;
                Code code;
                code.type = target;
                code.code = abbr;
                code.description = desc;
                db_.codes.append(code);
                summary().codes += 1;
            }
        }
    }

    static std::optional<TeamType> teamTypeFrom(const QString& text)
    {
        const QString upper = text.toUpper();
        for (const auto& c : EnumTraits<TeamType>::cases) {
            if (upper == QLatin1String(c.raw.data(), qsizetype(c.raw.size())))
                return c.value;
        }
        if (upper.startsWith(u'H'))
            return TeamType::highSchool;
        if (upper.startsWith(u'C'))
            return TeamType::college;
        if (upper.startsWith(u'M'))
            return TeamType::masters;
        if (upper.startsWith(u'R') || upper.startsWith(u'S'))
            return TeamType::recreation;
        return std::nullopt;
    }

    static std::optional<RegistrationType> registrationFrom(const QString& text)
    {
        const QString upper = text.toUpper();
        for (const auto& c : EnumTraits<RegistrationType>::cases) {
            if (upper == QLatin1String(c.raw.data(), qsizetype(c.raw.size())))
                return c.value;
        }
        return std::nullopt;
    }

    void importTeams()
    {
        std::optional<Rows> teams = load("TEAM");
        if (!teams)
            return;
        for (const QStringList& row : teams->table.rows) {
            const QString tcode = teams->at(row, "TCode");
            const QString tname = teams->at(row, "TName");
            if (tcode.isEmpty() && tname.isEmpty())
                continue;
            if (!options_.onlyTeamCode.isEmpty() && tcode.compare(options_.onlyTeamCode, Qt::CaseInsensitive) != 0)
                continue;
            // A codeless row is matched by the code it is given, never by "":
            // that would overwrite any team whose code happens to be empty.
            const QString code = tcode.isEmpty() ? tname.left(5).toUpper() : tcode;
            Team team;
            std::optional<qsizetype> position;
            if (options_.mergeExisting && !code.isEmpty()) {
                if (const std::optional<QUuid> id = lookup(teamCodes_, code.toUpper())) {
                    for (qsizetype i = 0; i < db_.teams.size(); ++i) {
                        if (db_.teams.at(i).id == *id) {
                            team = db_.teams.at(i);
                            position = i;
                            break;
                        }
                    }
                }
            }
            team.code = code;
            team.name = tname.isEmpty() ? tcode : tname;
            team.shortName = teams->at(row, "Short");
            team.lsc = teams->at(row, "LSC");
            team.mailTo = teams->at(row, "MailTo");
            team.address = teams->at(row, "TAddr");
            team.city = teams->at(row, "TCity");
            team.state = teams->at(row, "TState");
            team.zip = teams->at(row, "TZip");
            team.country = teams->at(row, "TCntry");
            team.dayPhone = teams->at(row, "Day");
            team.evePhone = teams->at(row, "Eve");
            team.fax = teams->at(row, "Fax");
            team.email = teams->at(row, "EMail");
            team.minAge = TMI::intValue(teams->at(row, "MinAge"));
            team.divisionCode = teams->at(row, "TDivision");
            if (const std::optional<TeamType> type = teamTypeFrom(teams->at(row, "TType")))
                team.teamType = *type;
            if (const std::optional<RegistrationType> reg = registrationFrom(teams->at(row, "Reg")))
                team.registration = *reg;
            if (position)
                db_.teams[*position] = team;
            else
                db_.teams.append(team);
            teamMap_.insert(teams->at(row, "Team"), team.id);
            teamCodes_.insert(team.code.toUpper(), team.id);
            summary().teams += 1;
        }
    }

    void importCoaches()
    {
        std::optional<Rows> coaches = load("COACHES");
        if (!coaches)
            return;
        for (const QStringList& row : coaches->table.rows) {
            const std::optional<QUuid> teamID = lookup(teamMap_, coaches->at(row, "Team"));
            if (!teamID)
                continue;
            Coach coach;
            coach.teamID = *teamID;
            coach.lastName = coaches->first(row, {"cLastName", "CLast"});
            coach.firstName = coaches->first(row, {"cFirstName", "CFirst"});
            if (coach.lastName.isEmpty()) {
                QStringList words = coaches->at(row, "CName").split(u' ', Qt::SkipEmptyParts);
                coach.lastName = words.isEmpty() ? QString() : words.takeLast();
                coach.firstName = words.join(u' ');
            }
            coach.phone = coaches->at(row, "CPhone");
            coach.cell = coaches->at(row, "CoachCell");
            coach.email = coaches->at(row, "CEMail");
            coach.title = coaches->at(row, "CTitle");
            coach.isHead = TMI::flagValue(coaches->at(row, "Head")) || coach.title.toLower().contains(u"head");
            coach.exportWithEntries = TMI::flagValue(coaches->at(row, "Export"));
            for (int i = 1; i <= 5; ++i) {
                const QString name = coaches->at(row, QStringLiteral("Cert%1").arg(i));
                if (name.isEmpty())
                    continue;
                Certification cert;
                cert.name = name;
                cert.expires = TMI::dateValue(coaches->at(row, QStringLiteral("Cert%1Expire").arg(i)));
                coach.certifications.push_back(cert);
            }
            if (coach.lastName.isEmpty())
                continue;
            const bool exists = std::any_of(db_.coaches.cbegin(), db_.coaches.cend(), [&](const Coach& other) {
                return other.teamID == coach.teamID && other.lastName == coach.lastName
                       && other.firstName == coach.firstName;
            });
            if (!exists)
                db_.coaches.append(coach);
        }
    }

    // --- Athletes ------------------------------------------------------------

    void importAthletes()
    {
        std::optional<Rows> athletes = load("ATHLETE");
        if (!athletes)
            return;
        AthleteMatchIndex matchIndex = buildAthleteMatchIndex(db_);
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
        QStringList prompts(8, QString());
        const ImportOptions matchOptions;
        const QDateTime now = QDateTime::currentDateTime();

        for (const QStringList& row : athletes->table.rows) {
            const QString last = athletes->at(row, "Last");
            const QString first = athletes->at(row, "First");
            if (last.isEmpty())
                continue;
            const QString number = athletes->at(row, "Athlete");
            if (athletesInRange_ && !athletesInRange_->contains(number))
                continue;
            const std::optional<QUuid> team1 = lookup(teamMap_, athletes->at(row, "Team1"));
            if (!options_.onlyTeamCode.isEmpty() && !team1)
                continue;
            const Gender gender = genderFromCode(athletes->at(row, "Sex"));
            const QString registrationID = athletes->at(row, "ID_NO");
            const std::optional<QDateTime> birth = TMI::dateValue(athletes->at(row, "Birth"));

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
                    const auto position = athletePositions_.constFind(*id);
                    if (position != athletePositions_.constEnd()) {
                        athlete = db_.athletes.at(*position);
                        matched = true;
                    }
                }
            }
            if (!matched)
                summary().athletes += 1;

            athlete.lastName = last;
            athlete.firstName = first;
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
            if (const std::optional<QDateTime> updated = TMI::dateValue(athletes->at(row, "LastUpdated")))
                athlete.lastUpdated = *updated;

            const auto infoRow = infoRows.constFind(number);
            if (info && infoRow != infoRows.constEnd())
                applyInfo(*info, *infoRow, athlete, prompts);
            const auto recruitRow = recruitRows.constFind(number);
            if (recruit && recruitRow != recruitRows.constEnd())
                applyRecruiting(*recruit, *recruitRow, athlete);

            const auto position = athletePositions_.constFind(athlete.id);
            if (position != athletePositions_.constEnd()) {
                db_.athletes[*position] = athlete;
            } else {
                athletePositions_.insert(athlete.id, db_.athletes.size());
                db_.athletes.append(athlete);
                addToAthleteMatchIndex(athlete, matchIndex);
            }
            athleteMap_.insert(number, athlete.id);
        }
        const bool named = std::any_of(db_.preferences.customFieldNames.cbegin(),
                                       db_.preferences.customFieldNames.cend(),
                                       [](const QString& name) { return !name.isEmpty(); });
        const bool prompted
            = std::any_of(prompts.cbegin(), prompts.cend(), [](const QString& p) { return !p.isEmpty(); });
        if (!named && prompted)
            db_.preferences.customFieldNames = prompts;
    }

    static QString mailingName(const Rows& info, const QStringList& row, const char* mailTo, const char* first1,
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
        pieces.removeAll(QString());
        return pieces.join(u' ');
    }

    static void applyInfo(const Rows& info, const QStringList& row, Athlete& athlete, QStringList& prompts)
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
        p.includeEmailInExport = TMI::flagValue(info.at(row, "ExpParent1Email"))
                                 || TMI::flagValue(info.at(row, "ExpMotherEmail"))
                                 || TMI::flagValue(info.at(row, "ExpFatherEmail"));
        ContactInfo& s = athlete.secondary;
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
        if (!disabilities.isEmpty())
            athlete.disabilityCode = disabilities.join(u'/');
        else if (!dis.isEmpty() && dis != u"0")
            athlete.disabilityCode = dis;
        for (const char* flag : {"JrHS", "HS", "YMCA", "Coll", "SL", "DUAL", "Mast", "Polo"}) {
            if (TMI::flagValue(info.at(row, flag)))
                athlete.registration.flags[QString::fromLatin1(flag)] = true;
        }
        QStringList values;
        for (int i = 1; i <= 8; ++i) {
            const QString prompt = info.at(row, QStringLiteral("CusPrompt%1").arg(i));
            if (!prompt.isEmpty() && prompts[i - 1].isEmpty())
                prompts[i - 1] = prompt;
            values.append(info.at(row, QStringLiteral("CusValue%1").arg(i)));
        }
        if (std::any_of(values.cbegin(), values.cend(), [](const QString& v) { return !v.isEmpty(); }))
            athlete.customValues = values;
    }

    static void applyRecruiting(const Rows& recruit, const QStringList& row, Athlete& athlete)
    {
        RecruitingInfo& r = athlete.recruiting;
        if (athlete.hsGradYear == 0)
            athlete.hsGradYear = TMI::intValue(recruit.at(row, "Grad"));
        r.gpa = recruit.at(row, "HS_GPA");
        r.classRank = TMI::meaningfulIDs({recruit.at(row, "HS_Rank"), recruit.at(row, "HS_Num")}).join(u" of ");
        const QString name1 = recruit.at(row, "T1Name").toUpper();
        const QString name2 = recruit.at(row, "T2Name").toUpper();
        const QString score1 = recruit.at(row, "T1Score");
        const QString score2 = recruit.at(row, "T2Score");
        if (name1.contains(u"SAT"))
            r.sat = score1;
        else if (name1.contains(u"ACT"))
            r.act = score1;
        if (name2.contains(u"ACT"))
            r.act = score2;
        else if (name2.contains(u"SAT"))
            r.sat = score2;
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
        references.removeAll(QString());
        r.references = references.join(QStringLiteral("; "));
        QStringList notes{recruit.at(row, "Remarks"), recruit.at(row, "Comments"), recruit.at(row, "Add_Info"),
                          recruit.at(row, "Camps")};
        notes.removeAll(QString());
        r.notes = notes.join(u'\n');
    }

    // --- Meets, sessions and events -------------------------------------------

    static QString courseModeFrom(const QString& text)
    {
        static const QStringList kept{QStringLiteral("Y"),   QStringLiteral("YO"),  QStringLiteral("S"),
                                      QStringLiteral("SO"),  QStringLiteral("L"),   QStringLiteral("LO"),
                                      QStringLiteral("YSL"), QStringLiteral("YLS"), QStringLiteral("SLY"),
                                      QStringLiteral("LSY"), QStringLiteral("SYL"), QStringLiteral("LYS")};
        const QString upper = text.toUpper();
        return kept.contains(upper) ? upper : upper.left(1);
    }

    void importMeets()
    {
        std::optional<Rows> meets = load("MEET");
        if (!meets)
            return;
        QHash<QString, qsizetype> keyIndex;
        if (options_.mergeExisting) {
            for (qsizetype i = 0; i < db_.meets.size(); ++i) {
                const QString key = TMI::meetKey(db_.meets.at(i).name, db_.meets.at(i).startDate);
                if (!keyIndex.contains(key))
                    keyIndex.insert(key, i);
            }
        }
        for (const QStringList& row : meets->table.rows) {
            const QString name = meets->at(row, "MName");
            if (name.isEmpty())
                continue;
            const std::optional<QDateTime> start = TMI::dateValue(meets->at(row, "Start"));
            if (!start)
                continue;
            const QString key = TMI::meetKey(name, *start);
            Meet meet;
            const auto existing = options_.mergeExisting ? keyIndex.constFind(key) : keyIndex.constEnd();
            if (existing != keyIndex.constEnd())
                meet = db_.meets.at(*existing);
            else
                summary().meets += 1;
            meet.name = name;
            meet.startDate = *start;
            meet.endDate = TMI::dateValue(meets->at(row, "End")).value_or(*start);
            meet.ageUpDate = TMI::dateValue(meets->at(row, "AgeUp"));
            meet.courseMode.raw = courseModeFrom(meets->at(row, "Course"));
            meet.location = meets->at(row, "Location");
            meet.remarks = meets->at(row, "Remarks");
            meet.notes = meets->at(row, "Instructions");
            meet.meetTypeCode = meets->at(row, "Type");
            meet.sanction = meets->at(row, "Sanction");
            meet.address = meets->at(row, "Addr");
            meet.city = meets->at(row, "City");
            meet.state = meets->at(row, "State");
            meet.zip = meets->at(row, "ZIP");
            const QString country = meets->at(row, "Cntry");
            if (!country.isEmpty())
                meet.country = country;
            meet.isMasters = TMI::flagValue(meets->at(row, "Masters"));
            meet.altitude = TMI::intValue(meets->at(row, "Altitude"));
            meet.nonConformingFactor = decimalValue(meets->at(row, "NonConform"));
            const qint64 lanes = TMI::intValue(meets->at(row, "Lanes"));
            if (lanes >= 1)
                meet.lanes = lanes;
            meet.evenOrOdd = TMI::intValue(meets->at(row, "EvenOrOdd"));
            meet.seedFastToSlow = TMI::flagValue(meets->at(row, "FastToSlow"));
            meet.entryDeadline = TMI::dateValue(meets->at(row, "DeadLine"));
            EligibilityRules& e = meet.eligibility;
            e.maxIndividualEntries = TMI::intValue(meets->at(row, "MaxIndEnt"));
            e.maxRelayEntries = TMI::intValue(meets->at(row, "MaxRelEnt"));
            e.maxCombinedEntries = TMI::intValue(meets->at(row, "MaxEnt"));
            e.minAgeOpen = TMI::intValue(meets->at(row, "MinAge"));
            e.minAge10U = TMI::intValue(meets->at(row, "MinAge10AndUnder"));
            e.enforceQualifyingTimes = TMI::flagValue(meets->at(row, "EnforceQualifying"));
            e.enforceSlowerThanAllCourses = TMI::flagValue(meets->at(row, "EnforceSlowQtime"));
            e.allowNoTimes = !TMI::flagValue(meets->at(row, "BanNoTimes"));
            e.enterAtMinimumQualifyingTime = TMI::flagValue(meets->at(row, "EnterAtQTime"));
            e.restrictBestTimesToMeetType = TMI::flagValue(meets->at(row, "RestrictBest"));
            e.useTimesSince = TMI::dateValue(meets->at(row, "Since"));
            MeetFees& f = meet.fees;
            f.individualEvent = decimalValue(meets->at(row, "IndCharge"));
            f.relayEvent = decimalValue(meets->at(row, "RelCharge"));
            f.athleteSurcharge = decimalValue(meets->at(row, "SurCharge"));
            f.facilitySurcharge = decimalValue(meets->at(row, "FacilityFee"));
            f.teamSurcharge = decimalValue(meets->at(row, "TeamFee"));
            f.useCustomFees = TMI::flagValue(meets->at(row, "UseCustomFees"));
            f.customIndividual = decimalValue(meets->at(row, "CustIndCharge"));
            f.customRelay = decimalValue(meets->at(row, "CustRelCharge"));
            f.customSurcharge = decimalValue(meets->at(row, "CustSurCharge"));

            const auto position = meetPositions_.constFind(meet.id);
            if (position != meetPositions_.constEnd()) {
                db_.meets[*position] = meet;
            } else {
                meetPositions_.insert(meet.id, db_.meets.size());
                keyIndex.insert(key, db_.meets.size());
                db_.meets.append(meet);
            }
            meetMap_.insert(meets->at(row, "Meet"), meet.id);
        }
    }

    void importSessions()
    {
        std::optional<Rows> sessions = load("SESSIONS");
        if (!sessions)
            return;
        for (const QStringList& row : sessions->table.rows) {
            const std::optional<qsizetype> position = meetPosition(sessions->at(row, "MEETID"));
            if (!position)
                continue;
            Meet& meet = db_.meets[*position];
            const qint64 number = TMI::intValue(sessions->at(row, "SESSION"));
            if (number < 1)
                continue;
            if (std::any_of(meet.sessions.cbegin(), meet.sessions.cend(),
                            [&](const Session& s) { return s.number == number; }))
                continue;
            Session session;
            session.number = number;
            session.name = QStringLiteral("Session %1").arg(number);
            session.day = std::max<qint64>(1, TMI::intValue(sessions->at(row, "DAY")));
            session.maxIndividual = TMI::intValue(sessions->at(row, "MAXIND"));
            session.maxRelay = TMI::intValue(sessions->at(row, "MAXREL"));
            session.maxCombined = TMI::intValue(sessions->at(row, "MAXCOMBINED"));
            const QString start = sessions->at(row, "STARTTIME");
            if (!start.isEmpty())
                session.startTime
                    = start + (TMI::flagValue(sessions->at(row, "AMPM")) ? QStringLiteral(" PM") : QStringLiteral(" AM"));
            // Days past the meet's first are whole calendar days, not 24-hour steps.
            const QDate first = sharedGregorianCalendar().day(meet.startDate);
            if (first.isValid() && session.day < 100000) {
                const QDate day = first.addDays(session.day - 1);
                session.date = QDateTime(day, meet.startDate.time(), meet.startDate.timeZone());
            }
            meet.sessions.push_back(session);
        }
    }

    void importEvents(const QString& tableName, EventKind kind, QHash<QString, QUuid>& eventMap)
    {
        std::optional<MDBTable> loaded = importer_.loadTable(tableName);
        if (!loaded)
            return;
        const Rows events{std::move(*loaded)};
        for (const QStringList& row : events.table.rows) {
            const std::optional<qsizetype> position = meetPosition(events.at(row, "Meet"));
            if (!position)
                continue;
            Meet& meet = db_.meets[*position];
            const qint64 number = TMI::intValue(events.at(row, "MtEv"));
            const QString distanceText = events.at(row, "Distance");
            const QString strokeText = events.at(row, "Stroke");
            const QString ir = events.at(row, "I_R");
            if (number == 0 && TMI::intValue(distanceText) == 0 && TMI::intValue(strokeText) == 0
                && ir.trimmed().isEmpty()) {
                placeholders_ += 1;
                continue;
            }
            const TMI::DecodedEvent decoded = TMI::decodeEvent(distanceText, strokeText);
            const bool diving = decoded.stroke == Stroke::diving;
            MeetEvent event;
            event.kind = kind;
            event.number = number;
            event.letter = events.at(row, "MtEvX").toUpper();
            const auto [low, high] = TMI::decodeLoHi(events.at(row, "Lo_Hi"));
            event.lowAge = low;
            event.highAge = high;
            event.stroke = decoded.stroke;
            event.distance = diving ? 0 : decoded.distance;
            event.diveBoard = diving ? decoded.board : std::nullopt;
            event.numDives = diving ? decoded.diveCount : 0;
            event.isRelay = !diving && ir.toUpper() == u"R";
            event.gender = genderFromCode(events.at(row, "Sex"));
            if (event.gender != Gender::mixed && TMI::intValue(events.at(row, "GenderMix")) >= 1)
                event.gender = Gender::mixed;
            event.session = TMI::intValue(events.at(row, "Session"));
            event.division = events.at(row, "Division").trimmed();
            event.fee = decimalValue(events.at(row, "Fee"));
            event.rounds = QStringLiteral("F");
            if (kind == EventKind::entry) {
                event.qualifying.fasterY = TMI::hundredthsValue(events.at(row, "Fast_Y"));
                event.qualifying.slowerY = TMI::hundredthsValue(events.at(row, "Slow_Y"));
                event.qualifying.fasterS = TMI::hundredthsValue(events.at(row, "FastCut"));
                event.qualifying.slowerS = TMI::hundredthsValue(events.at(row, "SlowCut"));
                event.qualifying.fasterL = TMI::hundredthsValue(events.at(row, "Fast_L"));
                event.qualifying.slowerL = TMI::hundredthsValue(events.at(row, "Slow_L"));
            }

            std::optional<QUuid> matched;
            if (options_.mergeExisting) {
                for (MeetEvent& existing : meet.events) {
                    if (existing.kind != event.kind || existing.number != event.number
                        || existing.letter != event.letter || existing.stroke != event.stroke
                        || existing.distance != event.distance || existing.isRelay != event.isRelay
                        || existing.gender != event.gender)
                        continue;
                    if (diving && existing.diveBoard && existing.diveBoard != event.diveBoard)
                        continue;
                    if (!existing.diveBoard)
                        existing.diveBoard = event.diveBoard;
                    if (existing.numDives == 0)
                        existing.numDives = event.numDives;
                    matched = existing.id;
                    break;
                }
                if (!matched && diving) {
                    for (MeetEvent& existing : meet.events) {
                        if (existing.kind != event.kind || existing.number != event.number
                            || existing.letter != event.letter || existing.gender != event.gender
                            || existing.isRelay || existing.distance < 9900 || existing.distance > 9999)
                            continue;
                        existing.stroke = Stroke::diving;
                        existing.distance = 0;
                        existing.numDives = event.numDives;
                        existing.diveBoard = event.diveBoard;
                        summary().divingEvents += 1;
                        matched = existing.id;
                        break;
                    }
                }
            }
            const QString key = events.at(row, "MtEvent");
            if (matched) {
                eventMap.insert(key, *matched);
                eventMeets_.insert(*matched, meet.id);
                continue;
            }
            meet.events.push_back(event);
            summary().events += 1;
            if (diving)
                summary().divingEvents += 1;
            eventMap.insert(key, event.id);
            eventMeets_.insert(event.id, meet.id);
        }
    }

    void buildEventLookup()
    {
        QSet<QUuid> meets;
        for (const QUuid& id : std::as_const(meetMap_))
            meets.insert(id);
        for (const QUuid& id : std::as_const(meets)) {
            const auto position = meetPositions_.constFind(id);
            if (position == meetPositions_.constEnd())
                continue;
            for (const MeetEvent& event : db_.meets.at(*position).events)
                eventLookup_.insert(event.id, event);
        }
    }

    // The event a RESULT or ENTRY row names, when it belongs to the row's meet.
    std::optional<MeetEvent> eventFor(const QString& number, const QUuid& meetID) const
    {
        std::optional<QUuid> id = lookup(resultEvents_, number);
        if (!id)
            id = lookup(entryEvents_, number);
        if (!id)
            return std::nullopt;
        const auto meet = eventMeets_.constFind(*id);
        if (meet == eventMeets_.constEnd() || *meet != meetID)
            return std::nullopt;
        const auto event = eventLookup_.constFind(*id);
        if (event == eventLookup_.constEnd())
            return std::nullopt;
        return *event;
    }

    // --- Relays and splits -----------------------------------------------------

    void importRelayTable()
    {
        std::optional<Rows> relays = load("RELAY");
        if (!relays)
            return;
        for (const QStringList& row : relays->table.rows) {
            TMI::TMRelay relay;
            for (int leg = 1; leg <= 8; ++leg) {
                const QString number = relays->at(row, QStringLiteral("ATH(%1)").arg(leg));
                relay.legs.append(number.isEmpty() || number == u"0" ? std::nullopt : lookup(athleteMap_, number));
            }
            while (relay.legs.size() > 4 && !relay.legs.last())
                relay.legs.removeLast();
            relay.meet = relays->at(row, "MEET");
            relay.team = lookup(teamMap_, relays->at(row, "TEAM"));
            relay.letter = relays->at(row, "LETTER").trimmed().toUpper();
            relay.gender = genderFromCode(relays->at(row, "SEX"));
            relay.distance = TMI::intValue(relays->at(row, "DISTANCE"));
            relay.stroke = strokeFromNumber(TMI::intValue(relays->at(row, "STROKE")));
            relay.ages = TMI::decodeLoHi(relays->at(row, "LO_HI"));
            relay.reactions = TMI::reactionTimes(row, relays->table.index, 1, 4);
            relayMap_.insert(relays->at(row, "RELAY"), relay);
        }
    }

    void importSplits()
    {
        std::optional<Rows> splits = load("SPLITS");
        if (!splits)
            return;
        for (const QStringList& row : splits->table.rows) {
            splitLists_[splits->at(row, "SplitID")].append(
                TMImport::SplitRow{TMI::intValue(splits->at(row, "SplitIndex")),
                                   TMI::hundredthsValue(splits->at(row, "Split")),
                                   decimalValue(splits->at(row, "StrokeRate"))});
        }
    }

    QList<TMImport::SplitRow> sortedSplits(const QString& number) const
    {
        QList<TMImport::SplitRow> list = splitLists_.value(number);
        std::stable_sort(list.begin(), list.end(),
                         [](const TMImport::SplitRow& a, const TMImport::SplitRow& b) { return a.index < b.index; });
        return list;
    }

    static std::vector<double> cumulativeSplits(const QList<TMImport::SplitRow>& list, double finalTime)
    {
        std::vector<std::pair<qint64, double>> pairs;
        pairs.reserve(size_t(list.size()));
        for (const TMImport::SplitRow& split : list)
            pairs.emplace_back(split.index, split.time);
        return normalizedSplits(splitsFromDistanceTimes(pairs), std::nullopt, finalTime);
    }

    // --- Results ---------------------------------------------------------------

    SwimResult newSwim(const Meet& meet) const
    {
        SwimResult swim;
        swim.meetID = meet.id;
        swim.distance = 100;
        swim.highAge = 109;
        return swim;
    }

    void addResultKey(const QString& key, qsizetype position) { resultKeys_.insert(key, position); }

    void importResults(const Rows& results)
    {
        for (qsizetype i = 0; i < db_.results.size(); ++i)
            resultKeys_.insert(TMImport::resultKey(db_.results.at(i)), i);

        for (const QStringList& row : results.table.rows) {
            const std::optional<qsizetype> position = meetPosition(results.at(row, "MEET"));
            if (!position)
                continue;
            const Meet meet = db_.meets.at(*position);
            const QString kind = results.at(row, "I_R").toUpper();
            if (kind == u"L" || kind == u"N") {
                legRows_.append(row);
                continue;
            }
            const bool relay = kind == u"R";
            const QString athlete = results.at(row, "ATHLETE");
            SwimResult swim = newSwim(meet);
            swim.isRelay = relay;
            const TMI::DecodedEvent decoded
                = TMI::decodeEvent(results.at(row, "DISTANCE"), results.at(row, "STROKE"));
            swim.distance = decoded.distance;
            swim.stroke = decoded.stroke;
            const QString nt = results.at(row, "NT");
            if (decoded.stroke == Stroke::diving) {
                const double a = std::fabs(decimalValue(results.at(row, "SCORE")));
                swim.divePointsTotal = a > 0 && a < 1e15 ? std::round(a) / 100.0 : 0;
                swim.diveBoard = decoded.board;
                swim.status = TMI::statusFromNT(nt, swim.divePointsTotal);
                if (swim.status != ResultStatus::ok)
                    swim.divePointsTotal = 0;
            } else {
                swim.time = TMI::hundredthsValue(results.at(row, "SCORE"));
                swim.status = TMI::statusFromNT(nt, swim.time);
                if (swim.status != ResultStatus::ok)
                    swim.time = 0;
            }
            swim.round = TMI::roundFromText(results.at(row, "F_P"));
            swim.isExhibition = results.at(row, "EX").toUpper() == u"X";
            swim.ageAtMeet = TMI::intValue(results.at(row, "AGE"));
            swim.points = TMI::tenthsValue(results.at(row, "POINTS"));
            swim.place = TMI::intValue(results.at(row, "PLACE"));
            swim.course = courseOf(results.at(row, "COURSE"), meet);
            swim.reactionTime = decimalValue(results.at(row, "REACTION"));
            swim.dqCode = results.at(row, "DQCODE").trimmed();
            swim.judgesDecision = results.at(row, "DQDESCRIPT");
            swim.teamID = lookup(teamMap_, results.at(row, "TEAM"));
            swim.swimDate = meet.startDate;
            if (const std::optional<MeetEvent> event = eventFor(results.at(row, "MTEVENT"), meet.id)) {
                if (event->kind == EventKind::result)
                    swim.eventID = event->id;
                swim.eventNumber = event->number;
                swim.lowAge = event->lowAge;
                swim.highAge = event->highAge;
                swim.gender = event->gender;
                if (event->isDiving()) {
                    swim.stroke = Stroke::diving;
                    swim.distance = 0;
                    if (!swim.diveBoard)
                        swim.diveBoard = event->diveBoard;
                    if (swim.divePointsTotal == 0 && swim.time > 0) {
                        swim.divePointsTotal = swim.time;
                        swim.time = 0;
                    }
                } else if (swim.distance == 0) {
                    swim.distance = event->distance;
                }
            }
            if (relay) {
                const auto found = relayMap_.constFind(athlete);
                if (found == relayMap_.constEnd()) {
                    addNote(QStringLiteral("Relay #") + athlete
                            + QStringLiteral(" referenced by a result was not found in RELAY."));
                    continue;
                }
                const TMI::TMRelay& r = *found;
                swim.relayLetter = r.letter.isEmpty() ? QStringLiteral("A") : r.letter;
                swim.relayLegs.assign(r.legs.cbegin(), r.legs.cbegin() + std::min<qsizetype>(4, r.legs.size()));
                swim.relayLegs.resize(4);
                swim.reactionTimes.assign(r.reactions.cbegin(), r.reactions.cend());
                if (!swim.teamID)
                    swim.teamID = r.team;
                if (swim.gender == Gender::female && r.gender != Gender::female)
                    swim.gender = r.gender;
                if (!swim.eventID && swim.lowAge == 0 && swim.highAge == 0) {
                    swim.lowAge = r.ages.first;
                    swim.highAge = r.ages.second;
                }
                if (swim.distance == 0)
                    swim.distance = r.distance;
            } else {
                const std::optional<QUuid> id = lookup(athleteMap_, athlete);
                if (!id)
                    continue;
                swim.athleteID = id;
                const auto at = athletePositions_.constFind(*id);
                if (at != athletePositions_.constEnd()) {
                    const Athlete& a = db_.athletes.at(*at);
                    swim.gender = a.gender;
                    if (!swim.teamID)
                        swim.teamID = a.teamID;
                }
            }
            const QString resultNumber = results.at(row, "RESULT");
            const QList<TMImport::SplitRow> splits = sortedSplits(resultNumber);
            if (!splits.isEmpty()) {
                swim.splits = cumulativeSplits(splits, swim.time);
                if (std::any_of(splits.cbegin(), splits.cend(), [](const TMImport::SplitRow& s) { return s.rate > 0; })) {
                    for (const TMImport::SplitRow& split : splits)
                        swim.strokeRates.push_back(split.rate);
                }
            }
            if (swim.highAge == 0)
                swim.highAge = 109;

            const QString key = TMImport::resultKey(swim);
            qsizetype p = 0;
            const auto known = resultKeys_.constFind(key);
            if (known != resultKeys_.constEnd()) {
                if (!relay)
                    continue;
                p = *known;
            } else {
                p = db_.results.size();
                resultKeys_.insert(key, p);
                db_.results.append(swim);
                if (relay)
                    summary().relays += 1;
                else
                    summary().results += 1;
                if (swim.isDiving())
                    summary().diving += 1;
            }
            if (!relay)
                continue;
            relayPositions_.insert(resultNumber, p);
            if (!relayNumbers_.contains(p))
                relayNumbers_.insert(p, resultNumber);
            QList<qsizetype>& group = relayGroups_[TMImport::relayRowKey(row, results.table.index)];
            if (!group.contains(p))
                group.append(p);
        }
        resultRowsIndex_ = results.table.index;
    }

    // --- Relay leg rows --------------------------------------------------------

    bool firstLegIs(qsizetype position, const QUuid& athlete) const
    {
        const RelayLegs& legs = db_.results.at(position).relayLegs;
        return !legs.empty() && legs.front() && *legs.front() == athlete;
    }

    void importLegRows()
    {
        qint64 leadOffs = 0, relaySplits = 0, legNames = 0, medleyUnfiled = 0;
        const QHash<QString, qsizetype>& index = resultRowsIndex_;
        auto v = [&](const QStringList& row, const char* name) {
            return TMI::value(row, {QString::fromLatin1(name)}, index);
        };
        for (const QStringList& row : std::as_const(legRows_)) {
            const std::optional<qsizetype> meetAt = meetPosition(v(row, "MEET"));
            if (!meetAt)
                continue;
            const Meet meet = db_.meets.at(*meetAt);
            const bool leadOff = v(row, "I_R").toUpper() == u"L";
            const QString athleteText = v(row, "ATHLETE");
            const std::optional<QUuid> swimmer
                = athleteText.isEmpty() || athleteText == u"0" ? std::nullopt : lookup(athleteMap_, athleteText);
            double legTime = TMI::hundredthsValue(v(row, "SCORE"));
            if (TMI::statusFromNT(v(row, "NT"), legTime) != ResultStatus::ok)
                legTime = 0;
            const QList<qsizetype> candidates = relayGroups_.value(TMImport::relayRowKey(row, index));

            std::optional<qsizetype> relayAt;
            int legPosition = 0;
            if (leadOff) {
                const qint64 number = TMI::intValue(v(row, "RESULT"));
                const auto byNumber = number > std::numeric_limits<qint64>::min()
                                          ? relayPositions_.constFind(QString::number(number - 1))
                                          : relayPositions_.constEnd();
                if (byNumber != relayPositions_.constEnd() && candidates.contains(*byNumber)) {
                    relayAt = *byNumber;
                } else if (swimmer) {
                    QList<qsizetype> found;
                    for (qsizetype c : candidates) {
                        if (firstLegIs(c, *swimmer))
                            found.append(c);
                    }
                    if (found.size() == 1)
                        relayAt = found.front();
                }
            } else if (swimmer) {
                QList<std::pair<qsizetype, int>> pairs;
                for (qsizetype c : candidates) {
                    const RelayLegs& legs = db_.results.at(c).relayLegs;
                    for (int i = 0; i < 4 && i < int(legs.size()); ++i) {
                        if (legs[size_t(i)] == swimmer) {
                            pairs.append({c, i});
                            break;
                        }
                    }
                }
                if (pairs.size() == 1) {
                    relayAt = pairs.front().first;
                    legPosition = pairs.front().second;
                } else if (pairs.isEmpty() && legTime > 0) {
                    QList<std::pair<qsizetype, int>> matches;
                    for (qsizetype c : candidates) {
                        const auto number = relayNumbers_.constFind(c);
                        if (number == relayNumbers_.constEnd())
                            continue;
                        const SwimResult& r = db_.results.at(c);
                        const std::optional<std::vector<double>> legs
                            = TMImport::relayLegTimes(splitLists_.value(*number), r.distance, r.course, r.time);
                        if (!legs)
                            continue;
                        for (int i = 1; i <= 3; ++i) {
                            const bool unnamed = i >= int(r.relayLegs.size()) || !r.relayLegs[size_t(i)];
                            if (unnamed && std::fabs((*legs)[size_t(i)] - legTime) < 0.005)
                                matches.append({c, i});
                        }
                    }
                    if (matches.size() == 1) {
                        relayAt = matches.front().first;
                        legPosition = matches.front().second;
                    }
                }
            }

            if (relayAt) {
                SwimResult& r = db_.results[*relayAt];
                if (r.relayLegs.size() < 4)
                    r.relayLegs.resize(4);
                if (swimmer && !r.relayLegs[size_t(legPosition)]
                    && std::find(r.relayLegs.cbegin(), r.relayLegs.cend(), swimmer) == r.relayLegs.cend()) {
                    r.relayLegs[size_t(legPosition)] = swimmer;
                    legNames += 1;
                }
                if (legTime > 0) {
                    std::vector<double> splits = r.relayLegSplits.value_or(std::vector<double>{});
                    if (splits.size() < 4)
                        splits.resize(4, 0);
                    if (!(splits[size_t(legPosition)] > 0))
                        splits[size_t(legPosition)] = legTime;
                    r.relayLegSplits = splits;
                }
            }
            if (!swimmer || !(legTime > 0))
                continue;

            const std::optional<SwimResult> relay = relayAt ? std::optional(db_.results.at(*relayAt)) : std::nullopt;
            SwimResult swim = newSwim(meet);
            swim.legType = leadOff ? LegType::leadOff : LegType::nonLeadOff;
            swim.athleteID = swimmer;
            const TMI::DecodedEvent decoded = TMI::decodeEvent(v(row, "DISTANCE"), v(row, "STROKE"));
            swim.stroke = decoded.stroke;
            swim.distance = decoded.distance;
            if (decoded.stroke == Stroke::im || (relay && relay->stroke == Stroke::im)) {
                if (relay && legPosition >= 0 && legPosition <= 3)
                    swim.stroke = medleyRelayOrder().at(size_t(legPosition));
                else if (leadOff)
                    swim.stroke = Stroke::back;
                else {
                    medleyUnfiled += 1;
                    continue;
                }
                if (relay && relay->distance >= 1 && (swim.distance == 0 || swim.distance == relay->distance))
                    swim.distance = relay->distance / 4;
            }
            swim.time = legTime;
            swim.status = ResultStatus::ok;
            swim.round = TMI::roundFromText(v(row, "F_P"));
            swim.course = courseOf(v(row, "COURSE"), meet);
            swim.ageAtMeet = TMI::intValue(v(row, "AGE"));
            swim.reactionTime = decimalValue(v(row, "REACTION"));
            swim.isExhibition = v(row, "EX").toUpper() == u"X";
            swim.teamID = lookup(teamMap_, v(row, "TEAM"));
            swim.swimDate = meet.startDate;
            const auto at = athletePositions_.constFind(*swimmer);
            if (at != athletePositions_.constEnd()) {
                swim.gender = db_.athletes.at(*at).gender;
                if (!swim.teamID)
                    swim.teamID = db_.athletes.at(*at).teamID;
            }
            if (relay) {
                swim.eventNumber = relay->eventNumber;
                swim.lowAge = relay->lowAge;
                swim.highAge = relay->highAge;
                if (relay->isExhibition)
                    swim.isExhibition = true;
                if (relay->swimDate)
                    swim.swimDate = relay->swimDate;
            } else if (const std::optional<MeetEvent> event = eventFor(v(row, "MTEVENT"), meet.id)) {
                swim.eventNumber = event->number;
                swim.lowAge = event->lowAge;
                swim.highAge = event->highAge;
            }
            if (swim.highAge == 0)
                swim.highAge = 109;
            const QList<TMImport::SplitRow> splits = splitLists_.value(v(row, "RESULT"));
            if (!splits.isEmpty())
                swim.splits = cumulativeSplits(splits, legTime);
            const QString key = TMImport::resultKey(swim);
            if (resultKeys_.contains(key))
                continue;
            resultKeys_.insert(key, db_.results.size());
            db_.results.append(swim);
            if (leadOff)
                leadOffs += 1;
            else
                relaySplits += 1;
        }

        if (medleyUnfiled >= 1) {
            addNote(plural(medleyUnfiled, "medley relay split")
                    + QStringLiteral(" not filed under the swimmer: the leg (and so the stroke) isn't named on the relay."));
        }
        if (leadOffs > 0 || relaySplits > 0 || legNames > 0) {
            QString note = QStringLiteral("Relay legs: ") + plural(leadOffs, "lead-off swim")
                           + QStringLiteral(" (official) and ") + plural(relaySplits, "relay split")
                           + QStringLiteral(" (unofficial) filed under the swimmers");
            if (legNames >= 1)
                note += QStringLiteral("; ") + plural(legNames, "leg name")
                        + QStringLiteral(" TEAM MANAGER left off the relay taken from its leg rows");
            addNote(note + u'.');
        }
        qint64 unnamed = 0;
        for (auto it = relayNumbers_.cbegin(); it != relayNumbers_.cend(); ++it) {
            const RelayLegs& legs = db_.results.at(it.key()).relayLegs;
            const size_t n = std::min<size_t>(4, legs.size());
            if (std::all_of(legs.cbegin(), legs.cbegin() + qsizetype(n), [](const auto& leg) { return !leg; }))
                unnamed += 1;
        }
        if (unnamed >= 1) {
            addNote(QString::number(unnamed) + QStringLiteral(" relay swim")
                    + (unnamed == 1 ? QStringLiteral(" has") : QStringLiteral("s have"))
                    + QStringLiteral(" no swimmer names in the TEAM MANAGER file: ")
                    + (unnamed == 1 ? QStringLiteral("its") : QStringLiteral("their"))
                    + QStringLiteral(" legs show as \"not named\" and can be filled in on the Results page."));
        }
        const qint64 diving = summary().diving;
        const qint64 divingEvents = summary().divingEvents;
        if (diving > 0 || divingEvents >= 1) {
            QString note = plural(diving, "diving result")
                           + QStringLiteral(" (1 m / 3 m boards; scores read as points, Hy-Tek stores them as negative hundredths)");
            if (divingEvents >= 1)
                note += QStringLiteral(" \u00B7 ") + QString::number(divingEvents) + QStringLiteral(" diving events");
            addNote(note);
        }
    }

    // --- Entries, standards, records and training ------------------------------

    static QString idText(const std::optional<QUuid>& id)
    {
        return id ? id->toString(QUuid::WithoutBraces).toUpper() : QString();
    }

    void importEntries()
    {
        std::optional<Rows> entries = load("ENTRY");
        if (!entries)
            return;
        QHash<QString, QList<TMImport::SplitRow>> entrySplits;
        if (std::optional<Rows> splits = load("ESPLITS")) {
            for (const QStringList& row : splits->table.rows) {
                entrySplits[splits->at(row, "SplitID")].append(
                    TMImport::SplitRow{TMI::intValue(splits->at(row, "SplitIndex")),
                                       TMI::hundredthsValue(splits->at(row, "Split")), 0});
            }
        }
        QSet<TMI::IndKey> individualKeys;
        QSet<TMI::RelKey> relayKeys;
        for (const MeetEntry& entry : std::as_const(db_.entries)) {
            if (entry.athleteID)
                individualKeys.insert(TMI::IndKey{entry.meetID, entry.eventID, *entry.athleteID});
            if (entry.isRelay)
                relayKeys.insert(TMI::RelKey{entry.meetID, entry.eventID, entry.teamID, entry.relayLetter});
        }
        struct LegAssignment {
            QString key;
            qint64 leg = 0;
            QUuid athlete;
        };
        QList<LegAssignment> assignments;

        for (const QStringList& row : entries->table.rows) {
            const std::optional<QUuid> meetID = lookup(meetMap_, entries->at(row, "Meet"));
            if (!meetID)
                continue;
            const QString eventText = entries->at(row, "MtEvent");
            std::optional<QUuid> eventID = lookup(entryEvents_, eventText);
            if (!eventID)
                eventID = lookup(resultEvents_, eventText);
            const QString kind = entries->at(row, "I_R").toUpper();
            const QString athleteText = entries->at(row, "Athlete");
            const std::optional<QUuid> team = lookup(teamMap_, entries->at(row, "Team"));
            if (kind == u"I") {
                const std::optional<QUuid> athlete = lookup(athleteMap_, athleteText);
                if (!athlete)
                    continue;
                const TMI::IndKey key{*meetID, eventID, *athlete};
                if (individualKeys.contains(key))
                    continue;
                individualKeys.insert(key);
                MeetEntry entry;
                entry.meetID = *meetID;
                entry.eventID = eventID;
                entry.athleteID = athlete;
                entry.relayLetter = QStringLiteral("A");
                entry.teamID = team;
                if (!team) {
                    const auto at = athletePositions_.constFind(*athlete);
                    entry.teamID = at == athletePositions_.constEnd() ? std::nullopt : db_.athletes.at(*at).teamID;
                }
                const QString ex = entries->at(row, "Ex").toUpper();
                entry.isExhibition = ex == u"X" || ex == u"1";
                entry.heat = TMI::intValue(entries->at(row, "HEAT"));
                entry.lane = TMI::intValue(entries->at(row, "LANE"));
                const double time = TMI::hundredthsValue(entries->at(row, "Score"));
                if (time > 0 && entries->at(row, "Misc").toUpper().startsWith(u'C')) {
                    entry.customTime = time;
                    entry.customCourse = courseFromCode(entries->at(row, "Course"));
                }
                db_.entries.append(entry);
                summary().entries += 1;
            } else if (kind == u"R") {
                const auto relay = relayMap_.constFind(athleteText);
                const bool hasRelay = relay != relayMap_.constEnd();
                MeetEntry entry;
                entry.meetID = *meetID;
                entry.eventID = eventID;
                entry.isRelay = true;
                entry.teamID = team ? team : (hasRelay ? relay->team : std::nullopt);
                const QString misc = entries->at(row, "Misc").trimmed().toUpper();
                if (hasRelay && !relay->letter.isEmpty())
                    entry.relayLetter = relay->letter;
                else
                    entry.relayLetter = misc.isEmpty() ? QStringLiteral("A") : misc;
                if (hasRelay) {
                    const QList<std::optional<QUuid>> legs = relay->swimmers();
                    entry.relayLegs.assign(legs.cbegin(), legs.cend());
                }
                if (entry.relayLegs.size() < 4)
                    entry.relayLegs.resize(4);
                entry.isExhibition = entries->at(row, "Ex").toUpper() == u"X";
                entry.heat = TMI::intValue(entries->at(row, "HEAT"));
                entry.lane = TMI::intValue(entries->at(row, "LANE"));
                QList<TMImport::SplitRow> splits = entrySplits.value(entries->at(row, "Entry"));
                if (splits.size() >= 4) {
                    std::stable_sort(splits.begin(), splits.end(), [](const auto& a, const auto& b) {
                        return a.index < b.index;
                    });
                    double sum = 0;
                    for (int i = 0; i < 4; ++i)
                        sum += splits.at(i).time;
                    if (sum > 0)
                        entry.customTime = std::round(sum * 100.0) / 100.0;
                } else {
                    const double time = TMI::hundredthsValue(entries->at(row, "Score"));
                    if (time > 0)
                        entry.customTime = time;
                }
                const TMI::RelKey key{*meetID, eventID, entry.teamID, entry.relayLetter};
                if (relayKeys.contains(key))
                    continue;
                relayKeys.insert(key);
                db_.entries.append(entry);
                summary().entries += 1;
            } else if (kind == u"E") {
                const std::optional<QUuid> athlete = lookup(athleteMap_, athleteText);
                if (!athlete || !eventID)
                    continue;
                const QString ex = entries->at(row, "Ex").toUpper();
                const qint64 leg = ex == u"A" ? 0 : TMI::intValue(ex);
                const QString key = idText(*meetID) + u'|' + idText(eventID) + u'|' + idText(team) + u'|'
                                    + entries->at(row, "Misc").trimmed().toUpper();
                assignments.append({key, leg, *athlete});
            }
        }

        if (!assignments.isEmpty()) {
            QHash<QString, qsizetype> relayEntries;
            for (qsizetype i = 0; i < db_.entries.size(); ++i) {
                const MeetEntry& e = db_.entries.at(i);
                if (!e.isRelay || !e.eventID)
                    continue;
                const QString key = idText(e.meetID) + u'|' + idText(e.eventID) + u'|' + idText(e.teamID) + u'|'
                                    + e.relayLetter.toUpper();
                if (!relayEntries.contains(key))
                    relayEntries.insert(key, i);
            }
            for (const LegAssignment& a : std::as_const(assignments)) {
                const auto found = relayEntries.constFind(a.key);
                if (found == relayEntries.constEnd() || a.leg < 0 || a.leg > 8)
                    continue;
                RelayLegs& legs = db_.entries[*found].relayLegs;
                const bool onRelay = std::find(legs.cbegin(), legs.cend(), a.athlete) != legs.cend();
                if (a.leg >= 1) {
                    if (legs.size() < size_t(a.leg))
                        legs.resize(size_t(a.leg));
                    if (!legs[size_t(a.leg - 1)] && !onRelay)
                        legs[size_t(a.leg - 1)] = a.athlete;
                } else {
                    if (legs.size() < 4)
                        legs.resize(4);
                    if (!onRelay && legs.size() <= 7)
                        legs.push_back(a.athlete);
                }
            }
        }

        QSet<QUuid> meets;
        for (const QUuid& id : std::as_const(meetMap_))
            meets.insert(id);
        const int filled = SchemaRepair::fillRelayEntryLineups(db_, meets, false);
        if (filled >= 1) {
            addNote(QString::number(filled) + QStringLiteral(" relay entr")
                    + (filled == 1 ? QStringLiteral("y takes") : QStringLiteral("ies take"))
                    + QStringLiteral(" the legs that swam from the meet's results (prelims and finals kept apart)."));
        }

        std::optional<Rows> preentries = load("PREENTER");
        if (!preentries)
            return;
        for (const QStringList& row : preentries->table.rows) {
            const std::optional<qsizetype> position = meetPosition(preentries->at(row, "THEMEET"));
            if (!position)
                continue;
            const std::optional<QUuid> athlete = lookup(athleteMap_, preentries->at(row, "THEATHLETE"));
            if (!athlete)
                continue;
            Meet& meet = db_.meets[*position];
            if (TMI::flagValue(preentries->at(row, "PREENTERED"))
                && std::find(meet.preEnteredAthleteIDs.cbegin(), meet.preEnteredAthleteIDs.cend(), *athlete)
                       == meet.preEnteredAthleteIDs.cend())
                meet.preEnteredAthleteIDs.push_back(*athlete);
            const QList<qint64> sessions = TMI::sessionNumbers(row, preentries->table.index, 1, 10);
            if (!sessions.isEmpty())
                meet.preEnteredSessions[idText(*athlete)] = std::vector<qint64>(sessions.cbegin(), sessions.cend());
        }
    }

    static double cutValue(const QString& text, bool diving)
    {
        if (!diving)
            return TMI::hundredthsValue(text);
        // Diving cuts are points in hundredths, sometimes stored negative.
        const double points = std::fabs(decimalValue(text));
        return points > 0 && points < 1e15 ? std::round(points) / 100.0 : 0;
    }

    static qint64 highAgeOf(const QString& text)
    {
        const qint64 high = TMI::intValue(text);
        return high == 0 || high > 98 ? 109 : high;
    }

    void importStandards()
    {
        std::optional<Rows> names = load("STDNAME");
        if (!names)
            return;
        // Cut columns come in three blocks of twelve, one per course.
        static const Course blocks[] = {Course::lcm, Course::scm, Course::scy};
        for (const QStringList& row : names->table.rows) {
            const QString file = names->at(row, "StdFile");
            const std::optional<QString> tableName = TMImport::matchTableName(standardTables_, file);
            if (!tableName)
                continue;
            std::optional<MDBTable> loaded = reader_->readTable(*tableName);
            if (!loaded) {
                if (reader_->tooLarge(*tableName) && !tooLargeNoted_.contains(*tableName)) {
                    tooLargeNoted_.insert(*tableName);
                    addNote(QStringLiteral("Table %1 was left out: it is too large or damaged.").arg(*tableName));
                }
                continue;
            }
            const Rows cuts{std::move(*loaded)};
            TimeStandardSet set;
            const QString descript = names->at(row, "Descript");
            set.name = descript.isEmpty() ? file : descript;
            set.year = names->at(row, "Year");
            set.description = file;
            for (int i = 1; i <= 12; ++i) {
                const QString code = names->at(row, QStringLiteral("D%1").arg(i)).trimmed();
                if (code.isEmpty())
                    continue;
                set.designators.push_back(Designator{QUuid::createUuid(), code,
                                                     names->at(row, QStringLiteral("D%1Des").arg(i)).trimmed()});
            }
            const int columns = std::max<int>(1, int(set.designators.size()));
            for (const QStringList& cutRow : cuts.table.rows) {
                StandardRow standard;
                standard.lowAge = TMI::intValue(cuts.at(cutRow, "Lo_Age"));
                standard.highAge = highAgeOf(cuts.first(cutRow, {"Hi_age", "Hi_Age"}));
                standard.gender = genderFromCode(cuts.at(cutRow, "Sex"));
                const TMI::DecodedEvent event = TMI::decodeEvent(cuts.at(cutRow, "Distance"), cuts.at(cutRow, "Stroke"));
                standard.stroke = event.stroke;
                standard.distance = event.distance;
                standard.isRelay = cuts.at(cutRow, "I_R").toUpper() == u"R";
                const bool diving = standard.stroke == Stroke::diving;
                bool stored = false;
                for (int c = 0; c < 3; ++c) {
                    for (int d = 0; d < columns; ++d) {
                        const int k = 12 * c + d;
                        const double faster = cutValue(cuts.at(cutRow, QStringLiteral("F(%1)").arg(k)), diving);
                        const double slower = cutValue(cuts.at(cutRow, QStringLiteral("S(%1)").arg(k)), diving);
                        if (faster > 0) {
                            standard.setFaster(faster, blocks[c], d);
                            stored = true;
                        }
                        if (slower > 0) {
                            standard.setSlower(slower, blocks[c], d);
                            stored = true;
                        }
                    }
                }
                if (stored)
                    set.rows.push_back(standard);
            }
            if (set.rows.empty())
                continue;
            const auto same = options_.mergeExisting
                                  ? std::find_if(db_.standards.begin(), db_.standards.end(),
                                                 [&](const TimeStandardSet& other) {
                                                     return other.name.compare(set.name, Qt::CaseInsensitive) == 0;
                                                 })
                                  : db_.standards.end();
            if (same != db_.standards.end())
                *same = set;
            else
                db_.standards.append(set);
            summary().standards += 1;
        }
    }

    void importRecords()
    {
        std::optional<Rows> names = load("RECNAME");
        if (!names)
            return;
        std::optional<Rows> records = load("RECORDS");
        if (!records)
            return;
        QHash<QString, qsizetype> setByKey;
        for (const QStringList& row : names->table.rows) {
            RecordSet set;
            const QString descript = names->at(row, "Descript");
            const QString file = names->at(row, "RecFile");
            set.name = descript.isEmpty() ? file : descript;
            set.year = names->at(row, "Year");
            set.flag = names->at(row, "Flag");
            set.description = file;
            set.course = courseFromCode(names->at(row, "Course"));
            qsizetype position = -1;
            if (options_.mergeExisting) {
                for (qsizetype i = 0; i < db_.recordSets.size(); ++i) {
                    const RecordSet& other = db_.recordSets.at(i);
                    if (other.name.compare(set.name, Qt::CaseInsensitive) == 0 && other.course == set.course) {
                        position = i;
                        break;
                    }
                }
            }
            if (position < 0) {
                position = db_.recordSets.size();
                db_.recordSets.append(set);
            }
            setByKey.insert(names->at(row, "Record"), position);
        }
        for (const QStringList& row : records->table.rows) {
            const auto target = setByKey.constFind(records->at(row, "Record"));
            if (target == setByKey.constEnd())
                continue;
            RecordRow record;
            record.lowAge = TMI::intValue(records->at(row, "Lo_Age"));
            record.highAge = highAgeOf(records->at(row, "Hi_Age"));
            record.gender = genderFromCode(records->at(row, "Sex"));
            const TMI::DecodedEvent event = TMI::decodeEvent(records->at(row, "Distance"), records->at(row, "Stroke"));
            record.stroke = event.stroke;
            const bool diving = event.stroke == Stroke::diving;
            record.distance = diving ? event.board.value_or(0) : event.distance;
            record.isRelay = records->at(row, "I_R").toUpper() == u"R";
            record.time = cutValue(records->at(row, "RecTime"), diving);
            record.holder = records->at(row, "RecText");
            if (record.isRelay)
                record.relayNames = record.holder;
            record.date = TMI::dateValue(records->at(row, "RecDate"));
            record.lsc = records->at(row, "RecLSC");
            record.team = records->at(row, "RecTeam");
            RecordSet& set = db_.recordSets[*target];
            const bool known = std::any_of(set.rows.cbegin(), set.rows.cend(), [&](const RecordRow& other) {
                return other.gender == record.gender && other.stroke == record.stroke
                       && other.distance == record.distance && other.isRelay == record.isRelay
                       && other.lowAge == record.lowAge && other.highAge == record.highAge;
            });
            if (known)
                continue;
            set.rows.push_back(record);
            summary().records += 1;
        }
    }
    bool outsideRange(const QDateTime& date) const
    {
        return options_.hasDateRange() && !dateTest_(date);
    }

    void importJournal()
    {
        std::optional<Rows> journal = load("JOURNAL");
        if (!journal)
            return;
        QSet<QString> keys;
        for (const QString& key : TMImport::dayTitleKeys(db_.journal))
            keys.insert(key);
        for (const QStringList& row : journal->table.rows) {
            JournalEntry entry;
            entry.date = TMI::dateValue(journal->at(row, "JDate")).value_or(importTime_);
            entry.title = journal->at(row, "Subject");
            entry.text = journal->at(row, "Comment");
            if (outsideRange(entry.date))
                continue;
            const QString key = TMImport::dayTitleKey(entry.date, entry.title);
            if (keys.contains(key))
                continue;
            keys.insert(key);
            db_.journal.append(entry);
        }
    }

    void importWorkouts()
    {
        std::optional<Rows> headers = load("WKPARAM");
        if (!headers)
            return;
        std::optional<Rows> lines = load("WORKOUT");
        QHash<QString, QList<QStringList>> setRows;
        if (lines) {
            for (const QStringList& row : lines->table.rows)
                setRows[lines->at(row, "wk_ptr")].append(row);
        }
        QSet<QString> keys;
        for (const QString& key : TMImport::dayTitleKeys(db_.workouts))
            keys.insert(key);
        for (const QStringList& row : headers->table.rows) {
            Workout workout;
            workout.date = TMI::dateValue(headers->at(row, "wk_date")).value_or(importTime_);
            if (outsideRange(workout.date))
                continue;
            workout.group = headers->at(row, "group_abbr").trimmed();
            workout.subgroup = headers->at(row, "subgroup_abbr").trimmed();
            workout.course = courseFromCode(headers->at(row, "course_yls"));
            workout.title = QStringLiteral("Workout ") + headers->at(row, "wk_num") + QStringLiteral(" \u2014 ")
                            + sharedSlashDateFormatter().string(workout.date);
            if (lines) {
                for (const QStringList& line : setRows.value(headers->at(row, "wk_ptr"))) {
                    WorkoutSet set;
                    set.reps = std::max<qint64>(1, TMI::intValue(lines->at(line, "set_reps")));
                    set.distance = TMI::intValue(lines->at(line, "set_dist"));
                    const qint64 seconds = TMI::intValue(lines->at(line, "set_interval"));
                    if (seconds >= 1)
                        set.interval = QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
                    else
                        set.interval.clear();
                    set.description = lines->at(line, "set_desc");
                    set.workType = lines->at(line, "set_type").trimmed();
                    set.stroke = lines->at(line, "set_categoryabbr").trimmed();
                    set.energyLevel = lines->at(line, "set_energyno");
                    workout.sets.push_back(set);
                }
            }
            workout.notes = QStringLiteral("Imported from TEAM MANAGER Workout Manager");
            const QString key = TMImport::dayTitleKey(workout.date, workout.title);
            if (keys.contains(key))
                continue;
            keys.insert(key);
            db_.workouts.append(workout);
        }
    }

    void importAttendance()
    {
        std::optional<Rows> attendance = load("ATTENDANCE");
        if (!attendance)
            return;
        QSet<QString> keys;
        for (const QString& key : TMImport::attendanceKeys(db_.attendance))
            keys.insert(key);
        for (const QStringList& row : attendance->table.rows) {
            const std::optional<QUuid> athlete = lookup(athleteMap_, attendance->at(row, "Athlete"));
            if (!athlete)
                continue;
            const std::optional<QDateTime> date = TMI::dateValue(attendance->at(row, "attend_date"));
            if (!date || outsideRange(*date))
                continue;
            AttendanceRecord record(QUuid::createUuid(), *date, *athlete, true, 0, std::nullopt, QString());
            const QString key = TMImport::attendanceKeys({record}).front();
            if (keys.contains(key))
                continue;
            keys.insert(key);
            const QString status = attendance->at(row, "attn_stat").toUpper();
            record.present = !(status.startsWith(u'A') || status.startsWith(u'N'));
            record.yardage = TMI::intValue(attendance->at(row, "actual_dist"));
            record.notes = attendance->at(row, "morn_aft");
            db_.attendance.append(record);
        }
    }

    // --- Favourites, custom age groups, options and the close ------------------

    void importFavorites()
    {
        std::optional<Rows> favorites = load("FAVORITES");
        if (!favorites)
            return;
        for (const QStringList& row : favorites->table.rows) {
            const QString name = favorites->at(row, "FavName");
            if (name.isEmpty())
                continue;
            if (std::any_of(db_.favoriteFilters.cbegin(), db_.favoriteFilters.cend(),
                            [&](const FavoriteFilter& f) { return f.name == name; }))
                continue;
            FavoriteFilter filter;
            filter.name = name;
            filter.teamID = lookup(teamCodes_, favorites->at(row, "FavTeam").toUpper());
            filter.group = favorites->at(row, "FavGroup").trimmed();
            filter.subgroup = favorites->at(row, "FavSubGr").trimmed();
            filter.schoolYear = favorites->at(row, "FavClass").trimmed();
            filter.teamDivision = favorites->at(row, "FavTeamDiv").trimmed();
            filter.wmGroup = favorites->at(row, "FavWMGroup").trimmed();
            filter.wmSubgroup = favorites->at(row, "FavWMSubGr").trimmed();
            const QString course = favorites->at(row, "FavCourse").trimmed();
            if (!course.isEmpty())
                filter.course = courseFromCode(course);
            filter.sinceDate = TMI::dateValue(favorites->at(row, "SinceDate"));
            filter.untilDate = TMI::dateValue(favorites->at(row, "UntilDate"));
            db_.favoriteFilters.append(filter);
        }
    }

    void importCustomAgeGroups()
    {
        std::optional<Rows> groups = load("CUSTOMAGEGROUP");
        if (!groups)
            return;
        for (const QStringList& row : groups->table.rows) {
            // Named copies, not a structured binding: clang 14 (the fuzzing
            // build) cannot capture a binding in a lambda.
            const std::pair<qint64, qint64> range = TMI::decodeLoHi(groups->at(row, "Lo_Hi"));
            const qint64 low = range.first;
            const qint64 high = range.second;
            if (std::any_of(db_.customAgeGroups.cbegin(), db_.customAgeGroups.cend(),
                            [&](const CustomAgeGroup& g) { return g.lowAge == low && g.highAge == high; }))
                continue;
            CustomAgeGroup group;
            group.lowAge = low;
            group.highAge = high;
            db_.customAgeGroups.append(group);
        }
    }

    void importPreferences()
    {
        std::optional<Rows> options = load("OPTIONS");
        if (!options || options->table.rows.isEmpty())
            return;
        const QStringList& row = options->table.rows.front();
        Preferences& prefs = db_.preferences;
        const QString state = options->at(row, "State");
        if (!state.isEmpty() && prefs.defaultState.isEmpty())
            prefs.defaultState = state;
        const QString lsc = options->at(row, "LSC");
        if (!lsc.isEmpty() && prefs.defaultLSC.isEmpty())
            prefs.defaultLSC = lsc;
        if (const std::optional<QDateTime> date = TMI::dateValue(options->at(row, "SysAgeUp")))
            prefs.systemAgeUpDate = *date;
        if (const std::optional<QDateTime> date = TMI::dateValue(options->at(row, "MtAgeUp")))
            prefs.meetAgeUpDate = *date;
        const double fee = decimalValue(options->at(row, "LSCFee"));
        if (fee > 0)
            prefs.lscRegistrationFee = fee;
        const double seasonal = decimalValue(options->at(row, "LSCSeasonalFee"));
        if (seasonal > 0)
            prefs.lscSeasonalFee = seasonal;
    }

    void close()
    {
        const TMI::Summary& s = summary();
        if (s.athletes == 0 && s.meets == 0 && s.results == 0 && options_.mergeExisting) {
            addNote(QStringLiteral("Everything in this file already existed in the database (matched by "
                                   "registration ID / name and meet name + date)."));
        }
        if (db_.name.isEmpty() && !db_.teams.isEmpty())
            db_.name = db_.teams.front().name;
    }

    TMI importer_;
    MDBReader* reader_ = nullptr;
    QMap<QString, QString> tablesCopy_;
    QStringList standardTables_;
    TMI::Options options_;
    TeamDatabase& db_;

    std::optional<QSet<QString>> athletesInRange_;
    QHash<QUuid, qsizetype> athletePositions_;
    QHash<QUuid, qsizetype> meetPositions_;
    QHash<QString, QUuid> teamMap_;
    QHash<QString, QUuid> teamCodes_;
    QHash<QString, QUuid> athleteMap_;
    QHash<QString, QUuid> meetMap_;
    QHash<QString, QUuid> entryEvents_;
    QHash<QString, QUuid> resultEvents_;
    QHash<QUuid, QUuid> eventMeets_;
    QHash<QUuid, MeetEvent> eventLookup_;
    qint64 placeholders_ = 0;
    TMI::DateTest dateTest_;
    QDateTime importTime_ = nowWholeSeconds();
    QSet<QString> tooLargeNoted_;

    QHash<QString, TMI::TMRelay> relayMap_;
    QHash<QString, QList<TMImport::SplitRow>> splitLists_;
    QHash<QString, qsizetype> resultKeys_;
    QList<QStringList> legRows_;
    QHash<QString, qsizetype> relayPositions_;
    QMap<qsizetype, QString> relayNumbers_;
    QHash<QString, QList<qsizetype>> relayGroups_;
    QHash<QString, qsizetype> resultRowsIndex_;
};

} // namespace

TMImport::Summary TMImport::run(MDBReader& reader, const QMap<QString, QString>& tables,
                                const QStringList& standardTables, const Options& options, TeamDatabase& db) noexcept
{
    // A run that stops part-way gives the database back as it came (the
    // copy costs little: the lists are shared until changed), so a caller
    // never applies half an import.
    const TeamDatabase before = db;
    auto failed = [&](const QString& note) {
        db = before;
        Summary summary;
        summary.notes.append(note);
        return summary;
    };
    try {
        Run run(reader, tables, standardTables, options, db);
        return run.run();
    } catch (const std::bad_alloc&) {
        return failed(QStringLiteral("The import stopped: the file needs more memory than is available. Nothing was imported."));
    } catch (const std::exception& error) {
        return failed(QStringLiteral("The import stopped: %1. Nothing was imported.").arg(QString::fromUtf8(error.what())));
    } catch (...) {
        return failed(QStringLiteral("The import stopped on an unexpected error. Nothing was imported."));
    }
}

} // namespace qvl
