// The five layouts that ship with the program. Each is made once per run, so
// a layout asked for twice is the same value, column ids included; the ids
// differ between runs and nothing stores them.

#include "reports/entries_export/entries_csv_template.h"

namespace qvl {

namespace entries_csv_builtins {
namespace {

using F = EntriesCSVField;

// Every call default-constructs the column, which draws a fresh random UUID for its id, so two
// columns of the same field stay distinct. The `text` member is left empty because no shipped
// layout uses a fixed-text column. `leg` picks the relay swimmer and has a meaning just for the
// relay-swimmer fields; other fields carry the default 1.
EntriesCSVColumn column(EntriesCSVField field, const QString& header, qint64 leg = 1)
{
    EntriesCSVColumn c;
    c.field = field;
    c.header = header;
    c.leg = leg;
    return c;
}

// Starts from the defaults of EntriesCSVTemplate, so each maker below sets only what differs from
// them, and a changed default reaches every layout that doesn't override it. The ids are plain
// ASCII and go through Latin-1; names and notes hold dashes, arrows and ellipses and must be read
// as UTF-8.
EntriesCSVTemplate builtIn(const char* id, const char* name, const char* notes)
{
    EntriesCSVTemplate t;
    t.id = QString::fromLatin1(id);
    t.name = QString::fromUtf8(name);
    t.notes = QString::fromUtf8(notes);
    // This flag is given here and nowhere else: fromJson and duplicated both clear it, and
    // writesImporterFile relies on it together with the id.
    t.isBuiltIn = true;
    return t;
}

// Changes no style setting, so this layout shows the template defaults as they are. Two columns
// are headed "Gender": the first is the event's, the second the athlete's. With the four swimmer
// columns added by the loop the layout has 18 columns.
EntriesCSVTemplate makeGeneral()
{
    auto t = builtIn("builtin.general", "General Entry List",
                     "Every common column, one row per entry. Copy it and remove what your league doesn't want.");
    t.columns = {
        column(F::eventNumber, QStringLiteral("Event #")),
        column(F::eventGender, QStringLiteral("Gender")),
        column(F::eventAgeGroup, QStringLiteral("Age Group")),
        column(F::eventName, QStringLiteral("Event")),
        column(F::fullName, QStringLiteral("Name")),
        column(F::athleteGender, QStringLiteral("Gender")),
        column(F::birthDate, QStringLiteral("Date of Birth")),
        column(F::age, QStringLiteral("Age")),
        column(F::registrationID, QStringLiteral("Registration ID")),
        column(F::teamName, QStringLiteral("Team")),
        column(F::entryTime, QStringLiteral("Entry Time")),
        column(F::exhibition, QStringLiteral("Exhibition")),
        column(F::bonus, QStringLiteral("Bonus")),
        column(F::relayLetter, QStringLiteral("Relay")),
    };
    // The loop number serves both as the header's number and as the leg, so n = 3 gives the header
    // "Swimmer 3" for the third relay swimmer. The two must agree, since the header alone tells
    // the reader which leg the cell is about.
    for (qint64 n = 1; n <= 4; ++n)
        t.columns.push_back(column(F::legFullName, QStringLiteral("Swimmer %1").arg(n), n));
    return t;
}

// The headers here are the importer's own column names rather than the catalogue's default
// headers, so rewording one changes the file format, not just its looks. Fifteen fixed columns are
// followed by four for each of four relay swimmers, 31 in all.
EntriesCSVTemplate makeSplash()
{
    auto t = builtIn("builtin.splash", "Splash Meet Manager (Entries CSV)",
                     "Splash's documented entries import: semicolons, a meet line first, one row per entry, relay "
                     "swimmers in columns 1\u20134. Thai national meets (Swim Meets Thailand) and many Asian and "
                     "European meets run on Splash. Set your federation's club code and nation code (THA, GUM, JPN "
                     "\u2026).");
    t.delimiter = EntriesCSVDelimiter::semicolon;
    t.preamble = EntriesCSVPreamble::splashMeetLine;
    t.dateStyle = EntriesCSVDateStyle::dayMonthYearDot;
    t.noTimeText = QString();
    // The Splash words are the same for individual and relay events (FREE, MEDLEY), so the stroke
    // cell can't tell them apart. RELAYCOUNT and the per-swimmer DISTANCE carry that difference: a
    // 4 x 100 relay is 4 and 100, not 1 and 400.
    t.strokeStyle = EntriesCSVStrokeStyle::splash;
    t.encoding = EntriesCSVEncoding::utf8;
    // The nation field fills two columns, CLUBNATION and NATION, which are told apart by header
    // and column id only.
    t.columns = {
        column(F::eventNumber, QStringLiteral("NUMBER")),
        column(F::relayCount, QStringLiteral("RELAYCOUNT")),
        column(F::legDistance, QStringLiteral("DISTANCE")),
        column(F::stroke, QStringLiteral("STROKE")),
        column(F::lastName, QStringLiteral("LASTNAME")),
        column(F::firstName, QStringLiteral("FIRSTNAME")),
        column(F::athleteGender, QStringLiteral("GENDER")),
        column(F::birthDate, QStringLiteral("BIRTHDATE")),
        column(F::teamCode, QStringLiteral("CLUBCODE")),
        column(F::teamName, QStringLiteral("CLUBNAME")),
        column(F::nation, QStringLiteral("CLUBNATION")),
        column(F::nation, QStringLiteral("NATION")),
        column(F::registrationID, QStringLiteral("LICENSE")),
        column(F::entryTime, QStringLiteral("ENTRYTIME")),
        column(F::relayNumber, QStringLiteral("RELAYNUMBER")),
    };
    // Columns are grouped by swimmer, not by kind: LASTNAME1, FIRSTNAME1, GENDER1, BIRTHDATE1,
    // then the same four for swimmer 2, and so on.
    for (qint64 n = 1; n <= 4; ++n) {
        const QString number = QString::number(n);
        t.columns.push_back(column(F::legLastName, QStringLiteral("LASTNAME") + number, n));
        t.columns.push_back(column(F::legFirstName, QStringLiteral("FIRSTNAME") + number, n));
        t.columns.push_back(column(F::legGender, QStringLiteral("GENDER") + number, n));
        t.columns.push_back(column(F::legBirthDate, QStringLiteral("BIRTHDATE") + number, n));
    }
    return t;
}

// Uses the full event name, which already includes gender and age group, so there are no separate
// event columns for those. The one Gender column is the athlete's. It has no relay columns.
EntriesCSVTemplate makeThailand()
{
    auto t = builtIn("builtin.thailand", "Thailand \u2013 Club Entry List",
                     "A per-entry list in the layout Thai club and school meets ask for by email: English names, "
                     "gender, date of birth (day/month/year), age, club, event and entry time. Meets that take a "
                     "Hy-Tek file want Export \u203A Meet Entries instead. Switch the year to Buddhist Era (2557) if "
                     "the meet's form uses it.");
    // Written as dd/MM/yyyy, so 9 March 2014 is 09/03/2014. The year style is left at the template
    // default; the Buddhist Era the notes speak of adds 543, which turns 2014 into 2557.
    t.dateStyle = EntriesCSVDateStyle::dayMonthYearSlash;
    t.nameOrder = EntriesCSVNameOrder::firstLast;
    t.columns = {
        column(F::eventNumber, QStringLiteral("Event No")),
        column(F::eventFullName, QStringLiteral("Event")),
        column(F::firstName, QStringLiteral("Name")),
        column(F::lastName, QStringLiteral("Surname")),
        column(F::athleteGender, QStringLiteral("Gender")),
        column(F::birthDate, QStringLiteral("Date of Birth")),
        column(F::age, QStringLiteral("Age")),
        column(F::teamName, QStringLiteral("Club")),
        column(F::entryTime, QStringLiteral("Entry Time")),
    };
    return t;
}

EntriesCSVTemplate makeGuam()
{
    auto t = builtIn("builtin.guam", "Guam / Hy-Tek Meets \u2013 Entry List",
                     "Guam Aquatics meets (and Oceania and Pacific Games meets) run on Hy-Tek Meet Manager, which "
                     "imports a HyTek or SDIF entries file \u2014 use Export \u203A Meet Entries for that. This list "
                     "is for hosts who take entries by email: event, age group, swimmer, age, team and seed time (NT "
                     "when there's none).");
    // Gives "Men" and "Women", which suit an event. The single Gender column of this layout is the
    // event's, and there is none for the athlete.
    t.genderStyle = EntriesCSVGenderStyle::menWomen;
    t.columns = {
        column(F::eventNumber, QStringLiteral("Event #")),
        column(F::eventGender, QStringLiteral("Gender")),
        column(F::eventAgeGroup, QStringLiteral("Age Group")),
        column(F::eventName, QStringLiteral("Event")),
        column(F::lastName, QStringLiteral("Last Name")),
        column(F::firstName, QStringLiteral("First Name")),
        column(F::age, QStringLiteral("Age")),
        column(F::birthDate, QStringLiteral("Birth Date")),
        column(F::teamCode, QStringLiteral("Team")),
        column(F::entryTime, QStringLiteral("Seed Time")),
        column(F::relayLetter, QStringLiteral("Relay")),
    };
    return t;
}

// One row stands for an athlete however many events they swim, so the columns are limited to
// athlete and team fields. An event, time or relay column would have no single value for such a
// row.
EntriesCSVTemplate makeHytekRoster()
{
    auto t = builtIn("builtin.hytekRoster", "Hy-Tek Meet Manager Roster (CSV)",
                     "The athletes entered in this meet, in Meet Manager's roster CSV import (ID first, gender as "
                     "MALE / FEMALE). The team must already exist in Meet Manager. Entries themselves go in a HyTek "
                     "or SDIF file.");
    t.rowMode = EntriesCSVRowMode::perAthlete;
    // Without a header row the position of a column is all that says what it holds, so the order
    // of the list below is part of the format. The header texts stay in the columns but name
    // nothing in the file.
    t.includeHeader = false;
    // genderText turns this style into MALE and FEMALE, the words the notes say the import takes.
    t.genderStyle = EntriesCSVGenderStyle::upperWord;
    t.columns = {
        column(F::registrationID, QStringLiteral("Swimming ID")),
        column(F::birthDate, QStringLiteral("Athlete Date of birth")),
        column(F::firstName, QStringLiteral("Athlete First Name")),
        column(F::middleName, QStringLiteral("Athlete Middle Name")),
        column(F::lastName, QStringLiteral("Athlete Last Name")),
        column(F::athleteGender, QStringLiteral("Athlete Gender")),
        column(F::teamCode, QStringLiteral("Team Name")),
    };
    return t;
}

} // namespace
} // namespace entries_csv_builtins

// The static is made on the first call and lives until the program ends, so the reference can be
// kept. C++ makes that first construction happen once even if several threads call at the same
// time. The other four accessors work the same way.
const EntriesCSVTemplate& EntriesCSVTemplate::general()
{
    static const EntriesCSVTemplate t = entries_csv_builtins::makeGeneral();
    return t;
}

const EntriesCSVTemplate& EntriesCSVTemplate::splash()
{
    static const EntriesCSVTemplate t = entries_csv_builtins::makeSplash();
    return t;
}

const EntriesCSVTemplate& EntriesCSVTemplate::thailand()
{
    static const EntriesCSVTemplate t = entries_csv_builtins::makeThailand();
    return t;
}

const EntriesCSVTemplate& EntriesCSVTemplate::guam()
{
    static const EntriesCSVTemplate t = entries_csv_builtins::makeGuam();
    return t;
}

const EntriesCSVTemplate& EntriesCSVTemplate::hytekRoster()
{
    static const EntriesCSVTemplate t = entries_csv_builtins::makeHytekRoster();
    return t;
}

// Copies the values the accessors hold instead of calling the makers again. A copy keeps the
// column ids, so an element here has the same columns as its accessor returns; a second run of a
// maker would draw new ids, and columns compare their ids too.
const std::vector<EntriesCSVTemplate>& EntriesCSVTemplate::builtIns()
{
    static const std::vector<EntriesCSVTemplate> all{general(), splash(), thailand(), guam(), hytekRoster()};
    return all;
}

} // namespace qvl
