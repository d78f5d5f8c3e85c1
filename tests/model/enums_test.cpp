/*
 * The text forms of the enums and of a few small records are fixed here, for stored JSON, for
 * loosely written codes and for display. The JSON readers want the exact raw value and throw
 * JsonReadError otherwise, except that PowerPointsTable maps unknown text to one case. The code
 * parsers do not fail: they fall back to a default course, gender, round or stroke, or to an empty
 * board. The calls share no state, so each expectation stands alone. The last tests take the event
 * key, course mode and lane records through the same strict reading.
 */
#include "model/enums.h"
#include "model/event_key.h"
#include "model/lane_config.h"
#include "model/scoring_format.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// The text is decoded as UTF-8 because one caller passes an en dash.
QJsonValue jsonText(const char* text)
{
    return QJsonValue(QString::fromUtf8(text));
}

TEST(Enums, EmptyTextIsARawValueOnlyWhereACaseHasIt)
{
    // These four enums have a case whose raw value is empty text, so an empty string is a real
    // value for them; for the four after them it is an error.
    EXPECT_EQ(readJson<ResultStatus>(jsonText("")), ResultStatus::ok);
    EXPECT_EQ(readJson<LegType>(jsonText("")), LegType::actual);
    EXPECT_EQ(readJson<RegistrationStatus>(jsonText("")), RegistrationStatus::none);
    EXPECT_EQ(readJson<OpenDesignation>(jsonText("")), OpenDesignation::none);
    EXPECT_THROW(readJson<Stroke>(jsonText("")), JsonReadError);
    EXPECT_THROW(readJson<Course>(jsonText("")), JsonReadError);
    EXPECT_THROW(readJson<Gender>(jsonText("")), JsonReadError);
    EXPECT_THROW(readJson<Round>(jsonText("")), JsonReadError);
    EXPECT_THROW(readJson<Course>(jsonText("y")), JsonReadError);
    // The raw value contains an en dash, and the same name with a plain hyphen is rejected, so the
    // stored text must not be tidied.
    EXPECT_EQ(readJson<ScoringFormat>(jsonText("NCAA Championship \u2013 16 Place")), ScoringFormat::ncaaChampionship16);
    EXPECT_THROW(readJson<ScoringFormat>(jsonText("NCAA Championship - 16 Place")), JsonReadError);
}

TEST(Enums, PowerPointsTableForgivesUnknownNamesButNotOtherTypes)
{
    EXPECT_EQ(readJson<PowerPointsTable>(jsonText("FINA")), PowerPointsTable::fina);
    EXPECT_EQ(readJson<PowerPointsTable>(jsonText("NISCA")), PowerPointsTable::nisca);
    // Matching is by exact case, so fina is an unknown name and becomes ambrel instead of
    // throwing.
    EXPECT_EQ(readJson<PowerPointsTable>(jsonText("fina")), PowerPointsTable::ambrel);
    EXPECT_EQ(readJson<PowerPointsTable>(jsonText("")), PowerPointsTable::ambrel);
    // The fallback covers unknown text only; a null or a number in this place still fails the
    // read.
    EXPECT_THROW(readJson<PowerPointsTable>(QJsonValue()), JsonReadError);
    EXPECT_THROW(readJson<PowerPointsTable>(QJsonValue(1)), JsonReadError);
    // The fallback case is stored under text that differs from its C++ name, so renaming the case
    // must leave the raw value alone.
    EXPECT_EQ(writeJson(PowerPointsTable::ambrel).toString(), QStringLiteral("HyTek1"));
}

TEST(Enums, LenientCodeParsers)
{
    struct CourseCase { const char* text; Course course; };
    // The first letter does not settle the course: SCY is scy but Short is scm. An M by itself, or
    // after 25, is not taken as metres and falls back to scy, while 1 and 3 select scm and lcm.
    // Outer spaces and tabs are ignored.
    for (const auto& c : std::initializer_list<CourseCase>{
             {"SCY", Course::scy}, {"scm", Course::scm}, {"Short", Course::scm}, {"25M", Course::scy},
             {"50", Course::scy}, {"M", Course::scy}, {"LCM", Course::lcm}, {"3", Course::lcm},
             {"Long", Course::lcm}, {"1", Course::scm}, {"", Course::scy}, {" 25Y\t", Course::scy}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(courseFromCode(QString::fromUtf8(c.text)), c.course);
    }
    struct GenderCase { const char* text; Gender gender; };
    // A leading space is trimmed but a newline is not, so "\nF" misses the female codes and ends
    // up as the default, male.
    for (const auto& c : std::initializer_list<GenderCase>{
             {"Girls", Gender::female}, {"women", Gender::female}, {" f", Gender::female}, {"Mixed", Gender::mixed},
             {"X", Gender::mixed}, {"Boys", Gender::male}, {"Men", Gender::male}, {"", Gender::male},
             {"\nF", Gender::male}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(genderFromCode(QString::fromUtf8(c.text)), c.gender);
    }
    struct RoundCase { const char* text; Round round; };
    // Swim-Off and Semis both begin with S and must still be told apart. Unknown or empty text
    // means final.
    for (const auto& c : std::initializer_list<RoundCase>{
             {"Swim-Off", Round::swimOff}, {"O", Round::swimOff}, {"Semis", Round::semi}, {"Prelims", Round::prelim},
             {"TT", Round::timeTrial}, {"Finals", Round::final}, {"Z", Round::final}, {"", Round::final}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(roundFromCode(QString::fromUtf8(c.text)), c.round);
    }
    // Stroke codes match whole and in upper case: b and BK are both unknown and fall back to free.
    EXPECT_EQ(strokeFromCode(QStringLiteral("b")), Stroke::free);
    EXPECT_EQ(strokeFromCode(QStringLiteral("BK")), Stroke::free);
    EXPECT_EQ(strokeFromCode(QStringLiteral("H")), Stroke::diving);
    EXPECT_EQ(strokeFromCode(QStringLiteral("E")), Stroke::im);
    EXPECT_EQ(strokeFromNumber(1), Stroke::free);
    // A number with no stroke, such as 9, also falls back to free, so a caller cannot tell it from
    // a real 1.
    EXPECT_EQ(strokeFromNumber(9), Stroke::free);
    EXPECT_EQ(strokeFromNumber(8), Stroke::diving);
    EXPECT_EQ(strokeFromNumber(4), Stroke::fly);
    // An event distance of 9993 yields board 3, while a plain 2 yields no board.
    EXPECT_EQ(divingBoardFromEventDistance(9993), 3);
    EXPECT_EQ(divingBoardFromEventDistance(2), std::nullopt);
    EXPECT_EQ(divingBoardFromStrokeCode(QStringLiteral("H")), 10);
    // Board codes are as case-sensitive as stroke codes, but a miss gives an empty optional
    // instead of a default.
    EXPECT_EQ(divingBoardFromStrokeCode(QStringLiteral("h")), std::nullopt);
}

TEST(Enums, NamesAndLabels)
{
    // Diving ignores both the distance and the relay flag in its names.
    EXPECT_EQ(eventDisplayName(Stroke::diving, 3, true), QStringLiteral("Diving"));
    EXPECT_EQ(eventShortName(Stroke::diving, 1, false), QStringLiteral("Diving"));
    EXPECT_EQ(eventDisplayName(Stroke::im, 200, false), QStringLiteral("200 Individual Medley"));
    // The same stroke is named Individual Medley when swum alone and Medley Relay as a relay, so
    // the flag changes more than a suffix.
    EXPECT_EQ(eventDisplayName(Stroke::im, 200, true), QStringLiteral("200 Medley Relay"));
    EXPECT_EQ(eventShortName(Stroke::im, 200, true), QStringLiteral("200 Med Relay"));
    EXPECT_EQ(eventShortName(Stroke::im, 400, false), QStringLiteral("400 IM"));
    EXPECT_EQ(eventDisplayName(Stroke::free, 400, true), QStringLiteral("400 Freestyle Relay"));
    // The distance is printed as it comes, with no check that it is positive.
    EXPECT_EQ(eventShortName(Stroke::back, -50, false), QStringLiteral("-50 Back"));
    EXPECT_EQ(resultStatusCode(ResultStatus::ok), QStringLiteral("OK"));
    EXPECT_EQ(resultStatusCode(ResultStatus::scratch), QStringLiteral("SCR"));
    // Boards are whole numbers, so 7 stands for the 7.5 metre platform and only the label shows
    // the half.
    EXPECT_EQ(divingBoardLabel(7), QStringLiteral("7.5 m"));
    EXPECT_EQ(divingBoardLabel(3), QStringLiteral("3 m"));
    EXPECT_EQ(divingBoardLabel(10), QStringLiteral("10 m platform"));
    EXPECT_EQ(divingBoardLabel(std::nullopt), QString());
    EXPECT_EQ(courseOptionLabel(QStringLiteral("YO")), QStringLiteral("Yards Only"));
    EXPECT_EQ(courseOptionLabel(QStringLiteral("YSL")), QStringLiteral("YSL \u2014 multi-course cuts"));
    // Lower-case yo is not a known single-course code, so it gets the general label with its text
    // unchanged.
    EXPECT_EQ(courseOptionLabel(QStringLiteral("yo")), QStringLiteral("yo \u2014 multi-course cuts"));
    EXPECT_EQ(courseListFromCodes(QStringLiteral("LSY")), (std::vector<Course>{Course::lcm, Course::scm, Course::scy}));
    EXPECT_EQ(courseListFromCodes(QStringLiteral("YO")), std::vector<Course>{Course::scy});
    EXPECT_EQ(courseListFromCodes(QStringLiteral("SO")), std::vector<Course>{Course::scm});
    // An empty code still gives one course, scy, so the list is not empty for it.
    EXPECT_EQ(courseListFromCodes(QString()), std::vector<Course>{Course::scy});
    EXPECT_TRUE(isSchool(TeamType::college));
    EXPECT_FALSE(isSchool(TeamType::masters));
    // The pickers' codes, in their order; each names its own course order:
    // a letter alone or with "O" one course, three letters three courses.
    EXPECT_EQ(MeetCourseMode::allCodes(),
              (QStringList{QStringLiteral("Y"), QStringLiteral("YO"), QStringLiteral("S"), QStringLiteral("SO"),
                           QStringLiteral("L"), QStringLiteral("LO"), QStringLiteral("YSL"), QStringLiteral("YLS"),
                           QStringLiteral("SLY"), QStringLiteral("LSY"), QStringLiteral("SYL"), QStringLiteral("LYS")}));
    // Turns a course back into its letter, so that each list can be checked against the code it
    // came from.
    const auto letter = [](Course c) { return c == Course::scy ? u'Y' : c == Course::scm ? u'S' : u'L'; };
    for (const QString& code : MeetCourseMode::allCodes()) {
        SCOPED_TRACE(code.toStdString());
        const std::vector<Course> courses = courseListFromCodes(code);
        // Stops the test before the loop indexes the code with a list of the wrong length. YSL
        // must give three courses and YO one, since the O is not a course.
        ASSERT_EQ(courses.size(), code.size() == 3 ? 3u : 1u);
        for (size_t i = 0; i < courses.size(); ++i)
            EXPECT_EQ(QChar(letter(courses[i])), code.at(qsizetype(i)));
    }
}

TEST(Enums, EventKeyIdAndJson)
{
    const EventKey key{Stroke::im, 200, false};
    EXPECT_EQ(key.id(), QStringLiteral("E200I"));
    EXPECT_EQ((EventKey{Stroke::free, 400, true}).id(), QStringLiteral("A400R"));
    EXPECT_EQ(EventKey::fromJson(key.toJson()), key);
    // The object has no relay member, and that is an error rather than a default of false.
    EXPECT_THROW(EventKey::fromJson(QJsonDocument::fromJson(R"({"stroke":"E","distance":200})").object()), JsonReadError);
}

TEST(Enums, RecordsOfCourseModeAndLanes)
{
    EXPECT_EQ(MeetCourseMode::fromJson(QJsonDocument::fromJson(R"({"raw":"YO"})").object()).raw, QStringLiteral("YO"));
    EXPECT_THROW(MeetCourseMode::fromJson(QJsonDocument::fromJson(R"({"raw":null})").object()), JsonReadError);
    const LaneConfig lanes{LaneAssignmentMode::evens, 8, 4};
    EXPECT_EQ(LaneConfig::fromJson(lanes.toJson()), lanes);
    // The mode must match its raw value in case, so Odds fails where odds would be read.
    EXPECT_THROW(LaneConfig::fromJson(QJsonDocument::fromJson(R"({"mode":"Odds","laneCount":8,"entriesPerEvent":4})").object()),
                 JsonReadError);
    EXPECT_THROW(LaneConfig::fromJson(QJsonDocument::fromJson(R"({"mode":"odds","laneCount":8})").object()), JsonReadError);
}

} // namespace
} // namespace qvl
