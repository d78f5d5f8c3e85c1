#include "io/dsv_import_run.h"

#include "common/test_support.h"
#include "formats/dsv/dsv_lenex.h"
#include "formats/dsv/dsv_loading.h"
#include "formats/lenex/lenex_meet.h"
#include "io/import/lenex_import_run.h"
#include "io/import/meet_events_file.h"
#include "io/import/meet_events_import.h"
#include "io_fixture.h"
#include "platform/error.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

const QString dresden = QStringLiteral("formats/dsv/dsc-2025-11-02-Dresden-Pr-DSV.dsv7");

TEST(DsvImportRun, ClubCodes)
{
    TeamDatabase db;
    Team byNumber = test::team(QStringLiteral("1234"), QStringLiteral("Another name"));
    Team byDivision = test::team(QStringLiteral("SVD"), QStringLiteral("SV D"));
    byDivision.divisionCode = QStringLiteral("5678");
    Team twinA = test::team(QStringLiteral("TA"), QStringLiteral("SV Zwilling"));
    Team twinB = test::team(QStringLiteral("TB"), QStringLiteral("sv zwilling"));
    db.teams = {byNumber, byDivision, twinA, twinB};
    const dsv::Club numbered{QStringLiteral("SV Musterstadt"), 1234, 0, QStringLiteral("GER"), QString()};
    EXPECT_EQ(dsvClubCode(numbered, db), u"1234");
    const dsv::Club division{QStringLiteral("x"), 5678, 0, QStringLiteral("GER"), QString()};
    EXPECT_EQ(dsvClubCode(division, db), u"SVD");
    // Two teams of the club's name: none is chosen, the writer's code stays.
    const dsv::Club twin{QStringLiteral("SV Zwilling"), 0, 0, QStringLiteral("GER"), QString()};
    EXPECT_EQ(dsvClubCode(twin, db), dsv::defaultClubCode(twin));
}

TEST(DsvImportRun, ResultsListImportsWithNotesFirst)
{
    TeamDatabase db;
    const QByteArray bytes = test::readFixture(dresden);
    ImportRunSettings settings;
    const PreparedImport prepared = prepareLenexImport(QStringLiteral("Pr.dsv7"), bytes, settings, db);
    EXPECT_EQ(prepared.actionName, u"Import Lenex");
    const ImportReport report = prepared.apply(db);
    EXPECT_EQ(report.kind, u"Meet Results (DSV-Standard (DSV7))");
    EXPECT_GT(db.results.size(), 100);
    const std::optional<DsvLenexList> list = dsvLenexList(bytes, nullptr);
    ASSERT_TRUE(list);
    ASSERT_GE(report.exceptions.size(), list->notes.size());
    for (qsizetype i = 0; i < list->notes.size(); ++i)
        EXPECT_EQ(report.exceptions[i], list->notes[i]);
}

TEST(DsvImportRun, UnreadableListIsRefusedWithTheReadersMessage)
{
    TeamDatabase db;
    const QByteArray v5 = "FORMAT:Wettkampfergebnisliste;5;\r\nDATEIENDE\r\n";
    try {
        prepareLenexImport(QStringLiteral("old.dsv"), v5, ImportRunSettings{}, db);
        FAIL() << "a version 5 list was read";
    } catch (const Error& error) {
        EXPECT_EQ(error.title(), u"Couldn't read the DSV file");
        EXPECT_EQ(error.detail(), *dsv::validationMessage(v5));
        EXPECT_TRUE(error.detail().contains(u'5'));
    }
}

// A DSV file this card cannot import is refused as a DSV file, whatever went
// wrong with it: never as a LENEX file it was never taken for.
TEST(DsvImportRun, ABadDSVFileIsNamedAsOne)
{
    TeamDatabase db;
    QByteArray longBanner = "(* " + QByteArray(5000, 'x') + " *)\r\n";
    longBanner += test::readFixture(dresden);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut.dsv7", "FORMAT:Wettkampfergebnisliste;7;\r\nVERANSTALTUNG:Cup;Dresden;25;HANDZEIT;\r\n"},
        {"garbage.dsv7", "\x01\x02 not a list at all"},
        {"banner.dsv7", longBanner},
        {"entries.dsv7", test::readFixture(QStringLiteral("formats/dsv/2026-05-31-Twist-SVHaren-Me.dsv7"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const PreparedImport prepared =
                prepareLenexImport(QString::fromLatin1(c.name), c.bytes, ImportRunSettings{}, db);
            TeamDatabase into;
            const ImportReport report = prepared.apply(into);
            // Read after all: then as a DSV list.
            EXPECT_TRUE(report.kind.contains(u"DSV")) << report.kind.toStdString();
        } catch (const Error& error) {
            EXPECT_EQ(error.title(), u"Couldn't read the DSV file") << error.detail().toStdString();
            EXPECT_FALSE(error.detail().contains(u"Lenex", Qt::CaseInsensitive)) << error.detail().toStdString();
            EXPECT_TRUE(error.detail().contains(QString::fromLatin1(c.name))) << error.detail().toStdString();
        }
    }
}

TEST(DsvImportRun, GenderDPassReachesOnlyTheTeamCode)
{
    // Two clubs' swimmers of gender D in a results list.
    const QByteArray bytes =
        "FORMAT:Wettkampfergebnisliste;7;\r\n"
        "ERZEUGER:Test;1;a@b.de;\r\n"
        "VERANSTALTUNG:Meet;Ort;25;AUTOMATISCH;\r\n"
        "VERANSTALTER:V;\r\n"
        "AUSRICHTER:A;N;;;;;;;;\r\n"
        "ABSCHNITT:1;01.06.2025;09:00;N;\r\n"
        "WETTKAMPF:1;E;1;1;100;F;GL;X;SW;;;\r\n"
        "WERTUNG:1;E;1;JG;0;9999;X;Offen;\r\n"
        "VEREIN:SV Eins;1111;13;GER;\r\n"
        "VEREIN:SV Zwei;2222;13;GER;\r\n"
        "PNERGEBNIS:1;E;1;1;;Eins, Kim;100001;1;D;2010;;SV Eins;1111;00:01:05,00;;;;\r\n"
        "PNERGEBNIS:1;E;1;2;;Zwei, Kim;100002;2;D;2010;;SV Zwei;2222;00:01:06,00;;;;\r\n"
        "DATEIENDE\r\n";
    TeamDatabase db;
    Team one = test::team(QStringLiteral("1111"), QStringLiteral("SV Eins"));
    Team two = test::team(QStringLiteral("2222"), QStringLiteral("SV Zwei"));
    db.teams = {one, two};
    Athlete kimOne = test::athlete(QStringLiteral("Eins"), QStringLiteral("Kim"), Gender::female);
    kimOne.teamID = one.id;
    Athlete kimTwo = test::athlete(QStringLiteral("Zwei"), QStringLiteral("Kim"), Gender::female);
    kimTwo.teamID = two.id;
    db.athletes = {kimOne, kimTwo};
    ImportRunSettings settings;
    settings.options.onlyTeamCode = QStringLiteral("2222");
    settings.options.addNewAthletes = false;
    prepareLenexImport(QStringLiteral("r.dsv7"), bytes, settings, db).apply(db);
    EXPECT_FALSE(db.athletes[0].dsvGenderD.has_value());
    EXPECT_EQ(db.athletes[1].dsvGenderD, true);
}

TEST(DsvImportRun, MeetEventsFileCarriesTheList)
{
    const std::optional<MeetEventsFile> file = MeetEventsFile::load(
        test::readFixture(QStringLiteral("formats/dsv/2026-05-31-Twist-SVHaren-Me.dsv7")), QStringLiteral("Me.dsv7"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->source, u"DSV-Standard (DSV7)");
    ASSERT_TRUE(file->dsv);
    EXPECT_EQ(file->dsv->listType, dsv::ListType::clubEntries);
    EXPECT_FALSE(file->events.empty());
    EXPECT_EQ(file->country, QStringLiteral("GER"));

    // A German meet keeps its country and takes no state of the coach's;
    // a meet of the coach's own country takes the defaults.
    TeamDatabase db;
    db.preferences.defaultState = QStringLiteral("MA");
    db.preferences.defaultCountry = QStringLiteral("USA");
    MeetEventsImport::apply(*file, MeetEventsImport::Destination::newMeet(), false, false, db);
    ASSERT_EQ(db.meets.size(), 1);
    EXPECT_EQ(db.meets[0].country, QStringLiteral("GER"));
    EXPECT_TRUE(db.meets[0].state.isEmpty());
    MeetEventsFile home = *file;
    home.country = QStringLiteral("USA");
    MeetEventsImport::apply(home, MeetEventsImport::Destination::newMeet(), false, false, db);
    EXPECT_EQ(db.meets.last().country, QStringLiteral("USA"));
    EXPECT_EQ(db.meets.last().state, QStringLiteral("MA"));
}

} // namespace
} // namespace qvl
