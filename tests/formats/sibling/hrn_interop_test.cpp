/*
 * Checks the HRNInterop functions that turn loosely written text for strokes, event names,
 * genders, courses and record titles into typed values, and those that write such text back. The
 * tests are mostly tables of input and expected result, with SCOPED_TRACE naming the failing row.
 * The parsers build on one another in meaning: a stroke word gives a stroke, an event name gives a
 * whole EventShape, and eventShape weighs an event's stored fields against its name.
 */
#include "formats/sibling/hrn_interop.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

namespace qvl {
namespace hrn_interop_test {

using namespace HRNInterop;

TEST(HRNInteropTest, StrokeWords)
{
    // "Swim" ends in the letters "im" and must still come out as freestyle, so a plain search for
    // "im" inside the text would break this row. "Medley Relay" gives the medley stroke; that it
    // is a relay is not part of this result.
    const std::pair<const char*, Stroke> cases[] = {
        {"Backstroke", Stroke::back},  {"Butterfly", Stroke::fly},  {"200 IM", Stroke::im},
        {"IM", Stroke::im},            {"Individual Medley", Stroke::im}, {"Medley Relay", Stroke::im},
        {"1M DIV", Stroke::diving},    {"Diving", Stroke::diving},  {"Swim", Stroke::free},
        {"Freestyle", Stroke::free},   {"Breaststroke", Stroke::breast}, {"", Stroke::free},
    };
    for (const auto& [text, stroke] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(strokeCode(QString::fromUtf8(text)), stroke);
    }
}

TEST(HRNInteropTest, EventNames)
{
    // The distance must be a number standing alone between spaces. In "Girls 11-12 100 Freestyle
    // Relay" the range 11-12 is skipped and 100 is taken; in "13 & Over 50 Back" the 13 is passed
    // over for 50. "100m" and "100\tFree" hold no such number, 24 is too small while 25 passes,
    // and the twenty-digit number does not fit in 64 bits, so these give no shape. Diving needs no
    // distance and reports 0.
    const std::pair<const char*, std::optional<EventShape>> cases[] = {
        {"Girls 11-12 100 Freestyle Relay", EventShape{Stroke::free, 100, true}},
        {"13 & Over 50 Back", EventShape{Stroke::back, 50, false}},
        {"25 Free", EventShape{Stroke::free, 25, false}},
        {"24 Free", std::nullopt},
        {"100m Free", std::nullopt},
        {"Freestyle", std::nullopt},
        {"200 Individual Medley", EventShape{Stroke::im, 200, false}},
        {"1 Meter Diving", EventShape{Stroke::diving, 0, false}},
        {"100\tFree", std::nullopt},
        {"+200  Fly", EventShape{Stroke::fly, 200, false}},
        {"99999999999999999999 Free", std::nullopt},
    };
    for (const auto& [text, shape] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseEventName(QString::fromUtf8(text)), shape);
    }
}

// Fields passed as nullopt stay absent, which differs from an empty QString; the type is absent
// unless a case gives one.
HRNEvent hrnEvent(std::optional<QString> stroke, std::optional<qint64> distance, std::optional<QString> name,
                  std::optional<QString> type = std::nullopt)
{
    HRNEvent e;
    e.stroke = std::move(stroke);
    e.distance = distance;
    e.name = std::move(name);
    e.eventType = std::move(type);
    return e;
}

TEST(HRNInteropTest, EventShapesOfPhoneEvents)
{
    struct Case {
        const char* title;
        HRNEvent event;
        EventShape shape;
    };
    // With a stored distance, the stored fields lead and the name fills gaps: 400 with "200 Back
    // Relay" and an empty stroke gives 400 back, relay. Without a distance the name takes over
    // entirely, so "Butterfly" with no usable name falls to freestyle at 0 rather than keeping its
    // stroke. Diving overrides distance and relay type alike.
    const std::vector<Case> cases = {
        {"individual medley with its distance",
         hrnEvent(QStringLiteral("Individual Medley"), 200, std::nullopt, QStringLiteral("individual")),
         {Stroke::im, 200, false}},
        {"no distance: the name decides", hrnEvent(QStringLiteral("Butterfly"), std::nullopt, QStringLiteral("100 Fly")),
         {Stroke::fly, 100, false}},
        {"no distance and no name", hrnEvent(QStringLiteral("Butterfly"), std::nullopt, QString()),
         {Stroke::free, 0, false}},
        {"diving whatever else", hrnEvent(QStringLiteral("Diving"), 100, QStringLiteral("200 Free Relay"), QStringLiteral("relay")),
         {Stroke::diving, 0, false}},
        {"a relay by its type", hrnEvent(QStringLiteral("Free"), 200, QString(), QStringLiteral("RELAY")),
         {Stroke::free, 200, true}},
        {"the stored distance beats the name's", hrnEvent(QString(), 400, QStringLiteral("200 Back Relay")),
         {Stroke::back, 400, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(eventShape(c.event), c.shape);
    }
    // Every stroke word written for an event reads back as its stroke.
    for (const auto& [stroke, relay] : std::vector<std::pair<Stroke, bool>>{
             {Stroke::free, false}, {Stroke::back, false}, {Stroke::breast, false}, {Stroke::fly, false},
             {Stroke::im, false}, {Stroke::diving, false}, {Stroke::im, true}}) {
        MeetEvent event;
        event.stroke = stroke;
        event.isRelay = relay;
        // Diving shapes carry distance 0, so a diving event with 200 would fail the distance check
        // below.
        event.distance = stroke == Stroke::diving ? 0 : 200;
        SCOPED_TRACE(strokeName(event).toStdString());
        // Name and type are left out, so the stroke word alone has to bring the stroke back. The
        // relay flag is not compared, because the word for a relay in another stroke does not show
        // it.
        const EventShape shape = eventShape(hrnEvent(strokeName(event), event.distance, std::nullopt));
        EXPECT_EQ(shape.stroke, stroke);
        EXPECT_EQ(shape.distance, event.distance);
    }
    MeetEvent medleyRelay;
    medleyRelay.stroke = Stroke::im;
    medleyRelay.isRelay = true;
    EXPECT_EQ(strokeName(medleyRelay), QStringLiteral("Medley Relay"));
    // Being a relay changes the word for the medley but not for backstroke.
    medleyRelay.stroke = Stroke::back;
    EXPECT_EQ(strokeName(medleyRelay), QStringLiteral("Backstroke"));
}

TEST(HRNInteropTest, GendersCoursesAndCourseModes)
{
    // Gender text is not trimmed: " female" with its leading blank ends up male, as an absent
    // gender does. Case does not matter.
    const std::pair<std::optional<QString>, Gender> genders[] = {
        {QStringLiteral(" female"), Gender::male}, {QStringLiteral("GIRLS"), Gender::female},
        {QStringLiteral("X"), Gender::mixed},      {std::nullopt, Gender::male},
        {QStringLiteral("w"), Gender::female},     {QStringLiteral("boys"), Gender::male},
    };
    for (const auto& [text, g] : genders) {
        SCOPED_TRACE(text.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(gender(text), g);
    }
    // Here surrounding blanks are dropped, unlike for gender, and an absent course counts as short
    // course yards.
    const std::pair<std::optional<QString>, Course> courses[] = {
        {QStringLiteral(" scm "), Course::scm}, {QStringLiteral("Yards"), Course::scy}, {QStringLiteral("LC"), Course::lcm},
        {QStringLiteral("3"), Course::lcm},     {QStringLiteral("25"), Course::scy},    {std::nullopt, Course::scy},
    };
    for (const auto& [text, c] : courses) {
        SCOPED_TRACE(text.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(course(text), c);
    }
    // Text such as "25y" or "SL" is reduced to a one-letter code, while "yo" and "lys" keep their
    // letters in upper case, with the tab and blank around "lys" removed.
    const std::pair<std::optional<QString>, const char*> modes[] = {
        {QStringLiteral("yo"), "YO"}, {QStringLiteral("25y"), "Y"}, {QStringLiteral("50m"), "L"},
        {QStringLiteral("SL"), "S"},  {std::nullopt, "Y"},          {QStringLiteral("\tlys "), "LYS"},
    };
    for (const auto& [text, mode] : modes) {
        SCOPED_TRACE(text.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(courseCode(text), QString::fromUtf8(mode));
    }
}

TEST(HRNInteropTest, AgeGroupsCategoriesAndTitles)
{
    // A low age of 0 leaves the range open below and a high age of 109 leaves it open above, hence
    // "10 & Under" for 0 to 10 and "15 & Over" for 15 to 109. Equal bounds shrink to one number.
    const std::tuple<qint64, qint64, const char*> ages[] = {
        {0, 99, ""}, {0, 10, "10 & Under"}, {15, 109, "15 & Over"}, {12, 12, "12"}, {11, 12, "11-12"}, {-1, 120, ""},
    };
    for (const auto& [low, high, text] : ages)
        EXPECT_EQ(ageGroupText(low, high), QString::fromUtf8(text));

    // Taken from the library instead of spelled out, so the rows follow if the separator changes.
    const QString sep = recordCategorySeparator();
    // The text is cut at the first separator, so later ones stay in the second part: "A",
    // separator, "B" remains whole. A blank second part counts as absent. The spaced middle dot is
    // not the separator, so that whole text is an unknown title and falls back to team.
    const std::pair<QString, RecordCategory> categories[] = {
        {QStringLiteral("Pool Records") + sep + QStringLiteral("Aquatic Center"),
         {QStringLiteral("pool"), QStringLiteral("Aquatic Center")}},
        {QStringLiteral("pool records"), {QStringLiteral("pool"), std::nullopt}},
        {QStringLiteral("NCAA Records") + sep + QStringLiteral("   "), {QStringLiteral("ncaa"), std::nullopt}},
        {QStringLiteral("Meet Records") + sep + QStringLiteral("A") + sep + QStringLiteral("B"),
         {QStringLiteral("meet"), QStringLiteral("A") + sep + QStringLiteral("B")}},
        {QStringLiteral("Pool Records \u00B7 Aquatic Center"), {QStringLiteral("team"), std::nullopt}},
        {QString(), {QStringLiteral("team"), std::nullopt}},
    };
    for (const auto& [description, category] : categories) {
        SCOPED_TRACE(description.toStdString());
        EXPECT_EQ(recordCategory(description), category);
    }
    EXPECT_EQ(recordSetTitle(QStringLiteral("NCAA")), QStringLiteral("NCAA Records"));
    EXPECT_EQ(recordSetTitle(std::nullopt), QStringLiteral("Team Records"));
    // A word that is no known category gets the team title, the same as an absent one.
    EXPECT_EQ(recordSetTitle(QStringLiteral("relay")), QStringLiteral("Team Records"));
    EXPECT_EQ(recordSetTitle(QStringLiteral("school")), QStringLiteral("School Records"));
}

} // namespace hrn_interop_test
} // namespace qvl
