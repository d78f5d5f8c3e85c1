/*
 * Checks the four-byte MBF number codec and the readers and writers of Hy-Tek standards (STD) and
 * records (REC) files, which are built on it. Both formats are fixed-width: a header, then records
 * of equal length whose fields are found by byte offset alone. Reader tests assemble such bytes
 * with the helpers here, whose times go through mbfSingleBytes, so a codec fault shows up in the
 * later tests too. Writer tests look at single offsets and then read the output back, which also
 * shows what a round trip loses.
 */
#include "formats/hytek/hytek_records.h"
#include "formats/hytek/hytek_standards.h"
#include "formats/hytek/mbf_single.h"
#include "model/dates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qvl {
namespace {

// Takes ints because a braced list of char would refuse constants above 0x7F where char is signed.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

// The length is given explicitly, since a number may contain zero bytes that would end a C string.
QByteArray mbf(double value)
{
    const auto b = mbfSingleBytes(value);
    return QByteArray(reinterpret_cast<const char*>(b.data()), 4);
}

// Written as 030524 in the headers and as 2024 where a year is needed.
const QDateTime kNow = sharedGregorianCalendar().date(2024, 3, 5, 12).value();

TEST(MbfSingle, Codec)
{
    // The last byte is the exponent, biased by 128, and the third holds the sign and the top of
    // the mantissa, whose leading 1 is implied. Here 0x85 gives 2^5 = 32, and 0x64 with the
    // implied bit is 0xE4, or 228/256; 32 * 228/256 = 28.5.
    EXPECT_DOUBLE_EQ(mbfSingleValue(bytes({0x00, 0x00, 0x64, 0x85})), 28.5);
    EXPECT_DOUBLE_EQ(mbfSingleValue(bytes({0x00, 0x00, 0x00, 0x81})), 1.0);
    // Differs from 1.0 only in the top bit of the third byte, which is the sign.
    EXPECT_DOUBLE_EQ(mbfSingleValue(bytes({0x00, 0x00, 0x80, 0x81})), -1.0);
    EXPECT_EQ(mbf(65.23), bytes({0xC3, 0x75, 0x02, 0x87}));
    // 65.23 has no exact form in 24 bits of mantissa, so it is compared after rounding to
    // hundredths; 28.5 is exact.
    EXPECT_DOUBLE_EQ(std::round(mbfSingleValue(mbf(65.23)) * 100) / 100, 65.23);
    EXPECT_EQ(mbf(28.5), bytes({0x00, 0x00, 0x64, 0x85}));
    EXPECT_EQ(mbf(-1.0), bytes({0x00, 0x00, 0x80, 0x81}));

    // No value: wrong length, four blanks, exponent 0.
    EXPECT_EQ(mbfSingleValue(bytes({0x00, 0x00, 0x64})), 0);
    // Blank fields are filled with spaces. Taken as a number, exponent byte 0x20 would give a tiny
    // value near 2^-96 instead of no time.
    EXPECT_EQ(mbfSingleValue(QByteArray(4, ' ')), 0);
    EXPECT_EQ(mbfSingleValue(bytes({0xFF, 0xFF, 0x7F, 0x00})), 0);
    // Unlike IEEE floats, this format doesn't reserve the highest exponent for infinity or NaN, so
    // 0xFF is an ordinary large number.
    EXPECT_TRUE(std::isfinite(mbfSingleValue(bytes({0xFF, 0xFF, 0x7F, 0xFF}))));

    // The format has no form for infinity or NaN, so they are written like 0 and read back as no
    // value.
    const QByteArray zeros(4, '\0');
    EXPECT_EQ(mbf(0), zeros);
    EXPECT_EQ(mbf(std::numeric_limits<double>::infinity()), zeros);
    EXPECT_EQ(mbf(std::numeric_limits<double>::quiet_NaN()), zeros);
    // Rounding up to the next power of two keeps the largest mantissa.
    EXPECT_EQ(mbf(std::nextafter(2.0, 0.0)), bytes({0xFF, 0xFF, 0x7F, 0x81}));
    // Exponents beyond the byte are held at its ends.
    EXPECT_EQ(uchar(mbf(1e300)[3]), 255);
    // Exponent 0 means zero, so a number too small for the format reads back as 0.
    EXPECT_EQ(uchar(mbf(1e-300)[3]), 0);
}

// A 260-byte header with the given designator codes and descriptions.
QByteArray stdHeader(const QByteArray& date, const QList<QByteArray>& codes, const QList<QByteArray>& descriptions, int columns = 10)
{
    // 4 bytes of signature, 3 of row count, 6 of date and 7 blanks make 20, where the codes begin.
    QByteArray h = "STD " + QByteArray("  1") + date.leftJustified(6, ' ', true) + QByteArray(7, ' ');
    // Columns without a code are filled with blanks, so the ones after them keep their offsets.
    for (int i = 0; i < columns; ++i)
        h += (i < codes.size() ? codes[i] : QByteArray()).leftJustified(4, ' ', true);
    for (int i = 0; i < columns; ++i)
        h += (i < descriptions.size() ? descriptions[i] : QByteArray()).leftJustified(20, ' ', true);
    // Ten columns fill 20 + 40 + 200 = 260 bytes exactly. Twelve take 20 + 48 + 240 = 308 and are
    // padded to 320.
    return h.leftJustified(columns == 10 ? 260 : 320, ' ');
}

// A record whose column `c` of course group `g` holds `slower`, and of the
// faster group `faster`.
QByteArray stdRecord(const QByteArray& head, int columns, std::initializer_list<std::tuple<int, int, double, double>> times)
{
    QByteArray r = head.leftJustified(20, ' ', true);
    // Six groups of four-byte times: three courses for the slower cuts, then three for the faster.
    // Slots that no entry below fills stay blank.
    r += QByteArray(24 * columns, ' ');
    for (const auto& [g, c, slower, faster] : times) {
        // With ten columns, group 2 and column 3 put the slower time at 20 + 80 + 12 = 112 and the
        // faster one, three groups on, at 232.
        r.replace(20 + 4 * columns * g + 4 * c, 4, mbf(slower));
        r.replace(20 + 4 * columns * (g + 3) + 4 * c, 4, mbf(faster));
    }
    return r.leftJustified(columns == 10 ? 260 : 320, ' ');
}

TEST(HytekStandards, RefusesWhatIsNoStandardsFile)
{
    const QByteArray good = stdHeader("030524", {"AAA"}, {"Level A"}) + stdRecord("1150  1012I", 10, {});
    ASSERT_EQ(good.size(), 520);
    EXPECT_TRUE(parseHytekStandards(good, QStringLiteral("x.std")));
    // One byte short leaves a header without a complete record, which is refused as a whole.
    EXPECT_FALSE(parseHytekStandards(good.left(519), QStringLiteral("x.std")));
    // The signature must be in capitals.
    QByteArray lower = good;
    lower.replace(0, 3, "std");
    EXPECT_FALSE(parseHytekStandards(lower, QStringLiteral("x.std")));
}

TEST(HytekStandards, ReadsHeaderRowsAndTimes)
{
    // Column 3 has a description but no code; column 2 is empty, so the
    // columns after it move up one position.
    const QByteArray header = stdHeader("030524", {"AAA", "", "", "BB"}, {"Level A", "", "Third", "Level B"});
    const QByteArray data = header
                            + stdRecord("2350  1012I", 10, {{0, 0, 35.5, 30.25}, {0, 2, 0, 31.0}, {2, 3, 40.0, 28.5}})
                            + stdRecord("4150  1012I", 10, {}) // gender 4: skipped
                            + stdRecord("369993    R", 10, {}) + QByteArray(100, 'x'); // trailing part ignored
    HytekTally tally;
    const auto set = parseHytekStandards(data, QStringLiteral("folder/Age Group.2024.STD"), &tally);
    ASSERT_TRUE(set);
    // Only the last extension is dropped; the folder and the inner dot remain.
    EXPECT_EQ(set->name, QLatin1String("folder/Age Group.2024"));
    EXPECT_EQ(set->year, QLatin1String("2024"));
    ASSERT_EQ(set->designators.size(), 3u);
    EXPECT_EQ(set->designators[0].code, QLatin1String("AAA"));
    // A column with only a description gets a code made from its place in the file, 3, not from
    // its new position, 2.
    EXPECT_EQ(set->designators[1].code, QLatin1String("D3"));
    EXPECT_EQ(set->designators[2].code, QLatin1String("BB"));
    EXPECT_EQ(set->description, QLatin1String("Level A"));
    ASSERT_EQ(set->rows.size(), 2u);
    // Only the record with gender 4 is counted; the 100 trailing bytes are no complete record and
    // leave no trace in the tally.
    EXPECT_EQ(tally.ignored[QStringLiteral("row")], 1);

    const StandardRow& row = set->rows[0];
    EXPECT_EQ(row.gender, Gender::female);
    EXPECT_EQ(row.stroke, Stroke::breast);
    EXPECT_EQ(row.distance, 50);
    EXPECT_EQ(row.lowAge, 10);
    EXPECT_EQ(row.highAge, 12);
    // Group 0 is short-course metres, group 2 short-course yards.
    EXPECT_EQ(row.slower[size_t(Course::scm)], (CutTimes{35.5}));
    // The 31.0 stood in file column 3 and moves to position 2 with its designator. The slower list
    // ends after 35.5, because zeros at the end are dropped.
    EXPECT_EQ(row.faster[size_t(Course::scm)], (CutTimes{30.25, 31.0}));
    // Zeros before a time are kept, so that each time stays under its designator.
    EXPECT_EQ(row.faster[size_t(Course::scy)], (CutTimes{0, 0, 28.5}));
    EXPECT_EQ(row.slower[size_t(Course::scy)], (CutTimes{0, 0, 40.0}));
    EXPECT_TRUE(row.faster[size_t(Course::lcm)].empty());

    const StandardRow& diving = set->rows[1];
    EXPECT_EQ(diving.gender, Gender::mixed);
    EXPECT_EQ(diving.stroke, Stroke::diving);
    // The 9993 in a diving record isn't read as a distance.
    EXPECT_EQ(diving.distance, 0);
    EXPECT_EQ(diving.lowAge, 0);
    // Blank ages mean no limit, which the model holds as 0 and 109.
    EXPECT_EQ(diving.highAge, 109);
    EXPECT_TRUE(diving.isRelay);
}

TEST(HytekStandards, YearFromTheHeaderDate)
{
    // Two-digit years 70 and 99 fall in the 1900s and 24 in the 2000s. A date that isn't six
    // digits is kept as text instead of being refused.
    const struct {
        QByteArray date;
        const char* year;
    } cases[] = {{"030524", "2024"}, {"030599", "1999"}, {"030570", "1970"}, {"03052", "03052"}, {"", ""}, {"0305ab", "0305ab"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toStdString());
        // A header without any designators is still accepted, and so is a file name without an
        // extension.
        const auto set = parseHytekStandards(stdHeader(c.date, {}, {}) + stdRecord("1150      I", 10, {}), QStringLiteral("x"));
        ASSERT_TRUE(set);
        EXPECT_EQ(set->year, QLatin1String(c.year));
        EXPECT_EQ(set->name, QLatin1String("x"));
    }
}

TEST(HytekStandards, WideLayoutOnlyWhenTheNarrowOneFails)
{
    // 640 bytes: a 320-byte header and one 320-byte record; nothing starts a
    // record at 260.
    const QByteArray wide = stdHeader("030524", {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"}, {}, 12)
                            + stdRecord("1150      I", 12, {{0, 11, 33.0, 30.0}});
    ASSERT_EQ(wide.size(), 640);
    EXPECT_TRUE(stdHasWideLayout(wide));
    const auto set = parseHytekStandards(wide, QStringLiteral("x"));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->designators.size(), 12u);
    ASSERT_EQ(set->rows.size(), 1u);
    // The one time stands in the twelfth and last column, which a reader that assumed ten columns
    // would lose.
    EXPECT_EQ(set->rows[0].faster[size_t(Course::scm)].back(), 30.0);
    EXPECT_EQ(set->rows[0].faster[size_t(Course::scm)].size(), 12u);

    // A record start at 260 wins whatever stands at 320.
    QByteArray both = wide;
    // Offset 260 lies in the blank description area of the wide header. The real record at 320
    // stays in place, so both offsets now look like a start.
    both.replace(260, 11, "1150      I");
    EXPECT_FALSE(stdHasWideLayout(both));
    EXPECT_TRUE(isSTDRecordStart(both, 260));
    // Only five bytes follow offset 635, fewer than the 11 of a record's head.
    EXPECT_FALSE(isSTDRecordStart(both, 635));
}

TEST(HytekStandards, WritesAndReadsBack)
{
    TimeStandardSet set;
    set.name = QStringLiteral("Spring");
    // One more than the ten columns of the layout, so C10 is lost on writing.
    for (int i = 0; i < 11; ++i)
        set.designators.push_back(Designator{QUuid::createUuid(), QStringLiteral("C%1").arg(i), QStringLiteral("Column %1").arg(i)});
    StandardRow row;
    row.gender = Gender::male;
    row.stroke = Stroke::im;
    // One digit too many for the four-byte field, which keeps the first four: 1234.
    row.distance = 12345;
    row.lowAge = 0;
    // An open limit, written as blanks like the lowest age 0. Blanks read back as 109, so 99
    // doesn't survive the round trip.
    row.highAge = 99;
    row.setFaster(65.23, Course::scy, 0);
    row.setSlower(70.0, Course::lcm, 9);
    row.setFaster(99.0, Course::lcm, 10); // an eleventh column is not written
    StandardRow diving;
    diving.stroke = Stroke::diving;
    diving.distance = 3;
    diving.lowAge = 13;
    diving.highAge = 14;
    diving.isRelay = true;
    set.rows = {row, diving};

    const QByteArray out = writeHytekStandards(set, kNow);
    ASSERT_EQ(out.size(), 3 * 260);
    // The row count is right-aligned in three bytes, with the date straight after it.
    EXPECT_EQ(out.left(13), QByteArray("STD   2030524"));
    EXPECT_EQ(out.mid(20, 4), QByteArray("C0  "));
    EXPECT_EQ(out.mid(56, 4), QByteArray("C9  ")) << "ten designators";
    EXPECT_EQ(out.mid(260, 20), QByteArray("151234    I         "));
    // Diving writes 999 and the distance 3 in the distance field. The leading 2 comes from the
    // default gender of the row, which the test doesn't set.
    EXPECT_EQ(out.mid(520, 11), QByteArray("2699931314R"));

    const auto back = parseHytekStandards(out, QStringLiteral("Spring.STD"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->designators.size(), 10u);
    ASSERT_EQ(back->rows.size(), 2u);
    EXPECT_EQ(back->rows[0].distance, 1234);
    EXPECT_EQ(back->rows[0].highAge, 109);
    EXPECT_EQ(back->rows[0].lowAge, 0);
    EXPECT_EQ(back->rows[0].faster[size_t(Course::scy)], (CutTimes{65.23}));
    EXPECT_EQ(back->rows[0].slower[size_t(Course::lcm)].at(9), 70.0);
    // Its only time was in the eleventh column, so nothing is left for this course.
    EXPECT_EQ(back->rows[0].faster[size_t(Course::lcm)].size(), 0u);
    EXPECT_EQ(back->rows[1].stroke, Stroke::diving);
    EXPECT_EQ(back->rows[1].distance, 0);
    // The reader gave diving the distance 0, which is written as 9991, so the 3 of the first file
    // doesn't come back.
    EXPECT_EQ(writeHytekStandards(*back, kNow).mid(520 + 2, 4), QByteArray("9991"));

    TimeStandardSet many;
    many.rows.resize(1234);
    // The count field has three digits and keeps the last ones: 1234 rows give 234.
    EXPECT_EQ(writeHytekStandards(many, kNow).mid(4, 3), QByteArray("234"));
}

// Leaves holder, team, date and leg type at their defaults for the caller to fill in.
RecordRow recordRow(Stroke stroke, qint64 distance, qint64 low, qint64 high, double time)
{
    RecordRow r;
    r.gender = Gender::male;
    r.stroke = stroke;
    r.distance = distance;
    r.lowAge = low;
    r.highAge = high;
    r.time = time;
    return r;
}

TEST(HytekRecords, WritesRowsAndHeader)
{
    RecordSet set;
    set.name = QStringLiteral("Club Records");
    set.course = Course::lcm;
    RecordRow mile = recordRow(Stroke::free, 1650, 13, 14, 59.99);
    mile.holder = QStringLiteral("Ann Lee");
    mile.team = QStringLiteral("ABC");
    mile.date = sharedGregorianCalendar().date(2024, 3, 5, 12);
    mile.lsc = QStringLiteral("NE");
    // A relay without holder or time, to reach the fallbacks checked below.
    RecordRow relay = recordRow(Stroke::im, 200, 0, 109, 0);
    relay.isRelay = true;
    relay.team = QStringLiteral("LONGTEAM");
    relay.relayNames = QStringLiteral("A, B, C, D");
    relay.legType = LegType::leadOff;
    RecordRow diving = recordRow(Stroke::diving, 3, 0, 109, 412.5);
    set.rows = {mile, relay, diving};

    const QByteArray out = writeHytekRecords(set, kNow);
    ASSERT_EQ(out.size(), 480);
    // The count is 4 for three rows, since it takes in the header; the STD header wrote 2 for two
    // rows. The L is the long-course code.
    EXPECT_EQ(out.left(19), QByteArray("REC   4030524 L2024"));
    EXPECT_EQ(out.mid(19, 31), QByteArray("Club Records      Quorvel Soft "));
    // The head has the same order of fields as in an STD record.
    EXPECT_EQ(out.mid(120, 11), QByteArray("1116501314I"));
    EXPECT_EQ(out.mid(120 + 91, 6), QByteArray("030524"));
    // The date field has only two digits for the year, so the century is stored on its own at byte
    // 109.
    EXPECT_EQ(out.mid(120 + 109, 2), QByteArray("20"));
    EXPECT_EQ(out.mid(240, 11), QByteArray("15200     R"));
    EXPECT_EQ(out.mid(240 + 11, 8), QByteArray("LONGTEAM")) << "an empty relay holder is the team";
    // A time of 0 leaves the field blank instead of writing four zero bytes.
    EXPECT_EQ(out.mid(240 + 97, 4), QByteArray(4, ' ')) << "no time";
    EXPECT_EQ(out.mid(360, 6), QByteArray("169993"));

    const auto back = parseHytekRecords(out, QStringLiteral("club.rec"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, QLatin1String("Club Records")) << "the system's own files use the 18-byte name";
    EXPECT_EQ(back->description, back->name);
    EXPECT_EQ(back->course, Course::lcm);
    EXPECT_EQ(back->year, QLatin1String("2024"));
    ASSERT_EQ(back->rows.size(), 3u);
    EXPECT_DOUBLE_EQ(back->rows[0].time, 59.99);
    EXPECT_EQ(back->rows[0].date, mile.date);
    EXPECT_EQ(back->rows[0].team, QLatin1String("ABC"));
    EXPECT_EQ(back->rows[0].holder, QLatin1String("Ann Lee"));
    // The eight letters fit the holder field but not the team field, so the reader gets a
    // shortened team.
    EXPECT_EQ(back->rows[1].team, QLatin1String("LONGT")) << "the relay's team comes from the 5-byte field";
    EXPECT_EQ(back->rows[1].relayNames, QLatin1String("A, B, C, D"));
    EXPECT_EQ(back->rows[1].legType, LegType::leadOff);
    EXPECT_EQ(back->rows[1].lowAge, 0);
    EXPECT_EQ(back->rows[1].highAge, 109);
    EXPECT_EQ(back->rows[1].time, 0);
    EXPECT_EQ(back->rows[2].stroke, Stroke::diving);
    // Unlike the STD reader, this one recovers the 3 from 9993.
    EXPECT_EQ(back->rows[2].distance, 3);

    RecordSet empty;
    const QByteArray headerOnly = writeHytekRecords(empty, kNow);
    EXPECT_EQ(headerOnly.size(), 120);
    EXPECT_EQ(headerOnly.mid(15, 4), QByteArray("2024")) << "a set without a year takes the current one";
    // A header without a record is refused, so an empty set can be written but not read back.
    EXPECT_FALSE(parseHytekRecords(headerOnly, QStringLiteral("x")));
    // Long enough for one record, so it is the small letters of the signature that count here.
    EXPECT_FALSE(parseHytekRecords("rec" + headerOnly.mid(3) + QByteArray(120, ' '), QStringLiteral("x")));
}

QByteArray recRecord(const QByteArray& head, double time, const QByteArray& date = QByteArray(6, ' '), const QByteArray& tail = QByteArray())
{
    // 91 bytes of head, 6 of date and 4 of time, so the tail begins at byte 101. A time of 0 gives
    // zero bytes here, not blanks.
    QByteArray r = head.leftJustified(91, ' ', true) + date.leftJustified(6, ' ', true) + mbf(time);
    r += tail;
    return r.leftJustified(120, ' ', true);
}

TEST(HytekRecords, ReadsLayoutsDatesAndDuplicates)
{
    const QByteArray header = QByteArray("REC   3030524 Y2024Twenty Byte Name XQuorvel Soft").leftJustified(120, ' ');
    const QByteArray data = header
                            + recRecord("1150  1112I", 25.10, "030595", "NE ABCDEFS  ")   // layout B: 6-byte team
                            + recRecord("1150  1112I", 24.90)
                            + recRecord("5150  1112I", 20.00)                            // gender 5: skipped
                            + recRecord("2150      I", 25.10, "030524", "  ABCDEA20")
                            + recRecord("2150      I", 0)
                            + recRecord("1150  1112I", 26.00).left(59); // partial record
    HytekTally tally;
    const auto set = parseHytekRecords(data, QStringLiteral("r.rec"), &tally);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->name, QLatin1String("Twenty Byte Name X")) << "bytes 39-51 name the program: 20-byte name";
    EXPECT_EQ(set->flag, QLatin1String("*"));
    ASSERT_EQ(set->rows.size(), 2u);
    // Only the record with gender 5 is counted: replaced duplicates, a time of 0 and the partial
    // record at the end are not.
    EXPECT_EQ(tally.ignored[QStringLiteral("row")], 1);
    EXPECT_DOUBLE_EQ(set->rows[0].time, 24.90) << "the faster swim replaces the first at its place";
    EXPECT_DOUBLE_EQ(set->rows[1].time, 25.10) << "a time of 0 never replaces a record";
    EXPECT_EQ(set->rows[1].date, sharedGregorianCalendar().date(2024, 3, 5, 12));
    // After two blanks, the tail holds a five-byte team, the leg letter A and the century 20.
    EXPECT_EQ(set->rows[1].team, QLatin1String("ABCDE"));
}

TEST(HytekRecords, DateCenturyAndLayoutB)
{
    const QByteArray header = QByteArray("REC   2030524 Y2024Records").leftJustified(120, ' ');
    struct Case {
        const char* name;
        // Two bytes of LSC, five of team, one leg letter and two of century. Layout B has a sixth
        // team byte, which moves the leg and the century one place on: NE, ABCDEF, S, 20.
        QByteArray tail; // from byte 101
        QByteArray date;
        // A century of 19 overrides the guess from the two-digit year, so 24 becomes 1924; with a
        // blank or an unusable century it becomes 2024.
        std::optional<QDateTime> expected;
        const char* team;
        // The letters map as A to actual, L to lead-off and S to non-lead-off.
        LegType leg;
    };
    // Noon, the hour the reader gives its dates, because whole date-times are compared.
    const auto day = [](int y, int m, int d) { return sharedGregorianCalendar().date(y, m, d, 12); };
    const Case cases[] = {
        {"blank century, 95", "NEABC  A  ", "030595", day(1995, 3, 5), "ABC", LegType::actual},
        {"blank century, 24", "NEABC  A  ", "030524", day(2024, 3, 5), "ABC", LegType::actual},
        {"century 19", "NEABC  L19", "030524", day(1924, 3, 5), "ABC", LegType::leadOff},
        {"century 22 is ignored", "NEABC  S22", "030524", day(2024, 3, 5), "ABC", LegType::nonLeadOff},
        {"layout B", "NEABCDEFS20", "030524", day(2024, 3, 5), "ABCDEF", LegType::nonLeadOff},
        {"five characters are no date", "NEABC  A  ", "03052", std::nullopt, "ABC", LegType::actual},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto set = parseHytekRecords(header + recRecord("1150  1112I", 25.0, c.date, c.tail), QStringLiteral("x"));
        ASSERT_TRUE(set);
        ASSERT_EQ(set->rows.size(), 1u);
        EXPECT_EQ(set->rows[0].date, c.expected);
        EXPECT_EQ(set->rows[0].team, QLatin1String(c.team));
        EXPECT_EQ(set->rows[0].legType, c.leg);
        EXPECT_EQ(set->rows[0].lsc, QLatin1String("NE"));
    }
    // 359 bytes: one row, the partial second record ignored.
    const QByteArray short359 = (header + recRecord("1150  1112I", 25.0) + recRecord("2150  1112I", 25.0)).left(359);
    EXPECT_EQ(parseHytekRecords(short359, QStringLiteral("x"))->rows.size(), 1u);
    // An empty name falls back to the file name.
    EXPECT_EQ(parseHytekRecords(QByteArray("REC").leftJustified(120, ' ') + recRecord("1150  1112I", 25.0), QStringLiteral("Pool.rec"))->name, QLatin1String("Pool"));
}

} // namespace
} // namespace qvl
