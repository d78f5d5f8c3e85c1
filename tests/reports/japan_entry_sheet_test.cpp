// The Japanese entry sheet: swimmers numbered in kana order with their
// events, relay rows, times in both formats, the CSV text and the printable
// report.

#include "reports/entries_export/japan_entry_sheet.h"

#include "common/qstring_printer.h"
#include "reports/entries_export_fixture.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <limits>

using namespace qvl;
using namespace qvl::test;

namespace japan_entry_sheet_test {
namespace {

// Holds the surroundings of a sheet: a long-course meet, a team, and a database and index that
// stay empty. Whatever the rows show therefore comes from the records and the meet. GoogleTest
// makes a new object for each test, so changes to the meet do not reach other tests.
class JapanSheet : public ::testing::Test {
protected:
    TeamDatabase db;
    DatabaseIndex index;
    Meet meet;
    Team sharks;

    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        sharks.name = QStringLiteral("Harbor Sharks");
        sharks.shortName = QStringLiteral("Sharks");
        meet.name = QStringLiteral("春季大会");
        meet.courseMode.raw = QStringLiteral("L");
        meet.startDate = noonOf(2027, 4, 10);
        // The age-up date is nine days before the start, so ages taken from the wrong day can
        // differ.
        meet.ageUpDate = noonOf(2027, 4, 1);
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Builds a new sheet on each call, so a test can change the meet and see the effect in its
    // next call.
    JapanEntrySheet sheet(JapanEntrySheet::TimeFormat format = JapanEntrySheet::TimeFormat::padded) const
    {
        return JapanEntrySheet(meet, db, index, format);
    }

    // Born on 2 April 2015, the athlete is 11 on the age-up date of 1 April 2027 and turns 12
    // before the meet starts. Without a kana argument nameKana stays unset. The registration
    // number is made from the last name, so athletes with the same last name share it.
    static Athlete athlete(const char* last, const char* first, const char* kana = nullptr)
    {
        Athlete a;
        a.lastName = QString::fromUtf8(last);
        a.firstName = QString::fromUtf8(first);
        if (kana)
            a.nameKana = QString::fromUtf8(kana);
        a.federationID = QStringLiteral("F-") + a.lastName;
        a.birthDate = noonOf(2015, 4, 2);
        return a;
    }

    // A record of a women's 100 in the given stroke. A seed of 0 stands for no entry time, and an
    // empty athlete leaves room for a typed name.
    static EntryExportRecord swim(const std::optional<Athlete>& a, qint64 number, Stroke stroke = Stroke::free,
                                  double seed = 0)
    {
        EntryExportRecord r;
        r.athlete = a;
        r.event.number = number;
        r.event.stroke = stroke;
        r.event.distance = 100;
        r.event.gender = Gender::female;
        r.seedTime = seed;
        return r;
    }

    // A swimmer known just by the typed name, with no athlete record behind it.
    static EntryExportRecord typed(const char* name, qint64 number)
    {
        auto r = swim(std::nullopt, number);
        r.entry.manualAthleteName = QString::fromUtf8(name);
        return r;
    }

    // A mixed 200 medley relay for ages 11 to 12, which the sheet prints as four legs of 50. It is
    // not static because it takes the team from the fixture.
    EntryExportRecord relay(const char* letter, std::array<std::optional<Athlete>, 4> legs, double seed = 0) const
    {
        EntryExportRecord r;
        r.event.number = 20;
        r.event.isRelay = true;
        r.event.stroke = Stroke::im;
        r.event.gender = Gender::mixed;
        r.event.distance = 200;
        r.event.lowAge = 11;
        r.event.highAge = 12;
        r.entry.relayLetter = QString::fromLatin1(letter);
        r.team = sharks;
        r.legs = legs;
        r.seedTime = seed;
        return r;
    }
};

// Reduces each row to number, name and event, as in "5 Yamada Taro 6", so that a wrong order is
// easy to read in the failure message.
QStringList rowSummary(const std::vector<JapanEntrySheet::IndividualRow>& rows)
{
    QStringList out;
    for (const auto& r : rows)
        out << QString::number(r.swimmerNo) + QLatin1Char(' ') + r.name + QLatin1Char(' ') + r.eventNumber;
    return out;
}

TEST_F(JapanSheet, SwimmersInKanaOrderWithTheirEventsByNumber)
{
    const auto suzuki = athlete("Suzuki", "Hanako", "スズキ ハナコ");
    const auto abe = athlete("Abe", "Ken", "アベ ケン");
    const auto lee = athlete("Lee", "Ann"); // no kana: "LeeAnn" among the kana
    const auto item10 = athlete("Item", "10", "item10");
    const auto item9 = athlete("Item", "9", "item9");
    // Suzuki's events come as 7, 2 and 4 to show that they are sorted within a swimmer. The diving
    // entry and the relay are expected to yield no row. Typed names are turned round to last name
    // first, and the same text twice is one swimmer: events 1 and 6 both get number 5. The two
    // Items share a registration number and are still counted apart.
    const std::vector<EntryExportRecord> records{
        swim(suzuki, 7), swim(lee, 3),   swim(suzuki, 2),   swim(abe, 5),       swim(suzuki, 4),
        typed("Taro Yamada", 1), typed("Taro Yamada", 6), typed("taro yamada", 2), typed("Cher", 8),
        swim(item10, 1), swim(item9, 1), swim(abe, 9, Stroke::diving), relay("A", {abe, std::nullopt, std::nullopt, std::nullopt}),
    };
    const auto rows = sheet().individualRows(records);
    // Numeric order of digit runs (item9 before item10), case ignored, kana
    // after Latin letters; typed names differing in case are two swimmers.
    EXPECT_EQ(rowSummary(rows), (QStringList{
                                    "1 Cher 8",
                                    "2 Item 9 1",
                                    "3 Item 10 1",
                                    "4 Lee Ann 3",
                                    "5 Yamada Taro 1",
                                    "5 Yamada Taro 6",
                                    "6 yamada taro 2",
                                    "7 Abe Ken 5",
                                    "8 Suzuki Hanako 2",
                                    "8 Suzuki Hanako 4",
                                    "8 Suzuki Hanako 7",
                                }));
}

TEST_F(JapanSheet, IndividualRowFields)
{
    auto a = athlete("Suzuki", "Hanako", "スズキ ハナコ");
    // The spaces around the number must not reach the sheet.
    a.federationID = QStringLiteral(" 5550001 ");
    a.gender = Gender::female;
    auto r = swim(a, 3, Stroke::im, 65.32);
    r.event.letter = QStringLiteral("B");
    r.event.lowAge = 11;
    r.event.highAge = 12;
    const auto padded = sheet().individualRows({r});
    ASSERT_EQ(padded.size(), 1u);
    // The age is 11 because it is counted on the age-up date and not on the first day of the meet.
    // The class comes from the age limits of the event, and the last field joins event number and
    // letter to 3B.
    JapanEntrySheet::IndividualRow expected{1, "5550001", "Suzuki Hanako", "スズキ ハナコ", "女", "11", "個人メドレー",
                                            "100m", "手入力", "01:05.32", "11〜12歳", "3B"};
    EXPECT_EQ(padded[0], expected);
    // The manual format drops the leading zero of the minutes.
    EXPECT_EQ(sheet(JapanEntrySheet::TimeFormat::manual).individualRows({r})[0].entryTime, QStringLiteral("1:05.32"));

    // Short-course yards; a typed swimmer of a mixed event; no time.
    meet.courseMode.raw = QStringLiteral("Y");
    auto t = typed(" Cher ", 4);
    t.event.gender = Gender::mixed;
    t.event.stroke = Stroke::back;
    const auto row = sheet().individualRows({t})[0];
    EXPECT_EQ(row.name, QStringLiteral("Cher"));
    EXPECT_EQ(row.registrationNo, QString());
    // The gender is blank because there is no athlete to take it from and a mixed event does not
    // settle it.
    EXPECT_EQ(row.gender, QString());
    EXPECT_EQ(row.age, QString());
    EXPECT_EQ(row.distance, QStringLiteral("100yd"));
    EXPECT_EQ(row.entryTime, QString());
    // A missing time leaves the time cell empty, and the source column says so in words.
    EXPECT_EQ(row.timeSource, QStringLiteral("エントリータイムなし"));
    EXPECT_EQ(row.stroke, QStringLiteral("背泳ぎ"));

    // Ages: birth date on the reference day, manual age, stored age.
    a.birthDate.reset();
    // Zero in both ages counts as not known and gives an empty cell. The steps below then fill one
    // source after another without clearing the earlier ones, which shows their rank: the manual
    // 10 beats the stored 9, and a birth date beats both, even when it lies after the meet and
    // gives 0.
    a.manualAge = 0;
    a.age = 0;
    EXPECT_EQ(sheet().individualRows({swim(a, 1)})[0].age, QString());
    a.age = 9;
    EXPECT_EQ(sheet().individualRows({swim(a, 1)})[0].age, QStringLiteral("9"));
    a.manualAge = 10;
    EXPECT_EQ(sheet().individualRows({swim(a, 1)})[0].age, QStringLiteral("10"));
    a.birthDate = noonOf(2030, 1, 1); // after the meet: 0
    EXPECT_EQ(sheet().individualRows({swim(a, 1)})[0].age, QStringLiteral("0"));
}

TEST_F(JapanSheet, EntryTimes)
{
    // Zero, negative values, not-a-number and times as large as 1e7 seconds all give an empty
    // text. Below a minute the formats differ most: 28.45 is 00:28.45 when padded and has no
    // minutes at all in the manual form.
    const struct {
        double seconds;
        const char* padded;
        const char* manual;
    } cases[] = {
        {0, "", ""},
        {-1, "", ""},
        {65.32, "01:05.32", "1:05.32"},
        {28.45, "00:28.45", "28.45"},
        {std::numeric_limits<double>::quiet_NaN(), "", ""},
        {1e7, "", ""},
        {1e300, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sheet().entryTimeText(c.seconds), QString::fromLatin1(c.padded)) << c.seconds;
        EXPECT_EQ(sheet(JapanEntrySheet::TimeFormat::manual).entryTimeText(c.seconds), QString::fromLatin1(c.manual))
            << c.seconds;
    }
}

TEST_F(JapanSheet, RelayRows)
{
    const auto ann = athlete("Lee", "Ann");
    const auto ken = athlete("Abe", "Ken");
    const auto a = sheet().relayRow(relay("A", {ann, ken, std::nullopt, std::nullopt}, 130.5));
    // The event's 200 is divided among four swimmers to 4×50m, and open legs stay as empty strings
    // so that the later swimmers keep their places. For the A relay the team name stands without a
    // letter.
    EXPECT_EQ(a, (JapanEntrySheet::RelayRow{"混合", "メドレーリレー", "4×50m", "Sharks", "", "02:10.50", "11〜12歳",
                                            {"Lee Ann", "Abe Ken", "", ""}, "20"}));
    // The first argument is the running number and becomes the first cell. The four swimmers are
    // spread over cells of their own, which makes 13 in total.
    EXPECT_EQ(JapanEntrySheet::relayTableCells(3, a),
              (QStringList{"3", "混合", "メドレーリレー", "4×50m", "Sharks", "", "02:10.50", "11〜12歳", "Lee Ann",
                           "Abe Ken", "", "", "20"}));
    auto b = relay("B", {std::nullopt, ken, std::nullopt, std::nullopt});
    b.event.stroke = Stroke::free;
    b.event.gender = Gender::male;
    // With no short name the full name is used, and the letter B is added to it.
    b.team->shortName.clear();
    meet.courseMode.raw = QStringLiteral("Y");
    const auto row = sheet().relayRow(b);
    EXPECT_EQ(row.teamName, QStringLiteral("Harbor Sharks B"));
    EXPECT_EQ(row.stroke, QStringLiteral("フリーリレー"));
    EXPECT_EQ(row.gender, QStringLiteral("男"));
    EXPECT_EQ(row.distance, QStringLiteral("4×50yd"));
    // The empty first leg is kept, so Ken still stands second.
    EXPECT_EQ(row.swimmers, (QStringList{"", "Abe Ken", "", ""}));
    // A distance of 3 gives no whole metre or yard for each of four legs, so the cell is left
    // empty.
    b.event.distance = 3;
    EXPECT_EQ(sheet().relayRow(b).distance, QString());
    // Only relay records become relay rows, in their order.
    EXPECT_EQ(sheet().relayRows({swim(ann, 1), relay("B", {}), relay("A", {})}).size(), 2u);
}

TEST_F(JapanSheet, CSVLinesQuoteCommasQuotesAndLineBreaks)
{
    // Line breaks inside a cell are kept and quoted here, unlike in reportCSVText, which turns a
    // line feed into a space. The line end itself is not part of the result, so the caller has to
    // add it.
    EXPECT_EQ(JapanEntrySheet::csvLine({"a,b", "say \"x\"", "two\nlines", "cr\r", "plain"}),
              QStringLiteral("\"a,b\",\"say \"\"x\"\"\",\"two\nlines\",\"cr\r\",plain"));
}

TEST_F(JapanSheet, CSVTextWithoutAndWithRelays)
{
    // The comma makes sure that the meet name is quoted in the first line as well.
    meet.name = QStringLiteral("Open, Tokyo");
    const QString head = QStringLiteral(
        "大会名,\"Open, Tokyo\"\r\n年齢基準日,2027/04/01\r\n\r\n"
        "【個人種目】 個人エントリー登録の入力順 (競技者を選び、種目ごとに 種目 → 距離 → 使用タイム → エントリータイム → "
        "クラス → 追加)\r\n"
        "No.,競技者番号,氏名,カナ,性別,年齢,種目,距離,使用タイム,エントリータイム,クラス,参考:種目No.\r\n");
    // Without entries the head of the individual part is still written, but the relay part is left
    // out.
    EXPECT_EQ(sheet().csvText({}), head);

    // Each of the fields starts with a character that a spreadsheet may read as the start of a
    // formula. The apostrophe is added once per finished cell: =cmd and @x together become '=cmd
    // @x, with nothing in front of the @.
    auto evil = athlete("=cmd", "@x", "-カナ");
    evil.federationID = QStringLiteral("+81");
    // The event made by swim() is a women's event, yet the row says 男, so the athlete's own gender
    // takes precedence.
    evil.gender = Gender::male;
    evil.birthDate.reset();
    const QString individual = QStringLiteral(
        "1,'+81,'=cmd @x,'-カナ,男,,自由形,100m,エントリータイムなし,,,5\r\n");
    EXPECT_EQ(sheet().csvText({swim(evil, 5)}), head + individual);

    // 100 seconds appear as 01:40.00. The swimmer's name gets its apostrophe in the relay table
    // too, and so does the changed team name.
    auto team = relay("A", {evil, std::nullopt, std::nullopt, std::nullopt}, 100);
    team.team->shortName = QStringLiteral("=Team");
    EXPECT_EQ(sheet().csvText({swim(evil, 5), team}),
              head + individual
                  + QStringLiteral("\r\n【リレー種目】 リレーエントリー登録の入力順 (性別 → 種目 → 距離 → チーム名 → "
                                   "チーム名カナ → エントリータイム → クラス → 追加)。泳者は Web-SWMSYS には入力しません "
                                   "(参考)。\r\n"
                                   "No.,性別,種目,距離,チーム名,チーム名カナ,エントリータイム,クラス,参考:第1泳者,"
                                   "第2泳者,第3泳者,第4泳者,参考:種目No.\r\n"
                                   "1,混合,メドレーリレー,4×50m,'=Team,,01:40.00,11〜12歳,'=cmd @x,,,,20\r\n"));
}

TEST_F(JapanSheet, PrintableReport)
{
    const auto ann = athlete("Lee", "Ann");
    auto nameless = athlete("Abe", "Ken");
    // A missing registration number is what brings up the warning checked below. The first report
    // has numbers for its swimmers and must not show it.
    nameless.federationID.reset();
    const auto withRelay = sheet().htmlReport({swim(ann, 1), relay("A", {ann, std::nullopt, std::nullopt, std::nullopt})});
    EXPECT_EQ(withRelay.title, QStringLiteral("春季大会 — Web-SWMSYS エントリー表"));
    // The report writes the reference day as 4/1/2027, while the CSV text has 2027/04/01.
    EXPECT_EQ(withRelay.subtitle, QStringLiteral("年齢基準日 4/1/2027 · ") + courseOptionLabel(QStringLiteral("L")));
    EXPECT_TRUE(withRelay.landscape);
    // This element comes with the relay part; the report without relays must contain neither it
    // nor the relay heading.
    EXPECT_TRUE(withRelay.parts.contains(QStringLiteral("<div class=\"pb\"></div>")));
    EXPECT_FALSE(withRelay.parts.join(QString()).contains(QStringLiteral("競技者番号のない選手がいます")));

    const auto noRelay = sheet().htmlReport({swim(nameless, 1)});
    EXPECT_FALSE(noRelay.parts.contains(QStringLiteral("<div class=\"pb\"></div>")));
    EXPECT_FALSE(noRelay.parts.join(QString()).contains(QStringLiteral("リレー種目")));
    EXPECT_TRUE(noRelay.parts.join(QString()).contains(QStringLiteral("競技者番号のない選手がいます")));
    // The HTML is not a spreadsheet: no apostrophes in front of names.
    const auto evil = sheet().htmlReport({swim(athlete("=cmd", "x"), 1)});
    // The angle brackets tie the text to the whole content of a cell, so an added apostrophe would
    // make the check fail.
    EXPECT_TRUE(evil.parts.join(QString()).contains(QStringLiteral(">=cmd x<")));

    // With no records a message takes the place of the table, so no empty table is printed.
    const auto empty = sheet().htmlReport({});
    EXPECT_TRUE(empty.parts.join(QString()).contains(QStringLiteral("個人エントリーなし")));
    EXPECT_FALSE(empty.parts.join(QString()).contains(QStringLiteral("<table")));
}

} // namespace
} // namespace japan_entry_sheet_test
