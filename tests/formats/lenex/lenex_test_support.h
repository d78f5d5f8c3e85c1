/*
 * Supplies the LENEX tests with fixture paths and with small documents put together from string
 * pieces. The one-event builder fills in a meet's body and hands it to the general wrapper; the
 * resulting bytes can go straight to the reading helper, which returns a LenexMeet. The pieces are
 * joined as they stand, with no escaping, so a caller passes valid XML.
 */
#pragma once

#include "common/test_support.h"
#include "formats/lenex/lenex_meet.h"

#include <QByteArray>
#include <QString>

#include <vector>

#include <gtest/gtest.h>

namespace qvl::test {

inline const QString kSem2004 = QStringLiteral("formats/lenex/sem2004-results.lef");
inline const QString kLenexJava = QStringLiteral("formats/lenex/lenex-java_example-results.lxf");
inline const QString kMeetLxf = QStringLiteral("formats/lenex/meet.lxf");

// A LENEX document of one meet whose MEET element holds `body`.
inline QByteArray lenexDocument(const QByteArray& body, const QByteArray& meetAttributes = "name=\"Test Meet\"")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LENEX version=\"3.0\"><MEETS><MEET " + meetAttributes + ">"
        + body + "</MEET></MEETS></LENEX>\n";
}

// One session on 2024-03-01 with one 100 m free event (id 1, number 1) and a
// club "C1" whose athlete swims `results` of that event.
inline QByteArray oneEventDocument(const QByteArray& results, const QByteArray& swimstyle =
                                                                   "<SWIMSTYLE distance=\"100\" stroke=\"FREE\"/>")
{
    // The athlete, born 2010-05-06, is 13 on the session's date, because the birthday falls two
    // months later.
    return lenexDocument("<SESSIONS><SESSION number=\"1\" date=\"2024-03-01\"><EVENTS>"
                         "<EVENT eventid=\"1\" number=\"1\" gender=\"F\">"
                         + swimstyle
                         + "</EVENT></EVENTS></SESSION></SESSIONS>"
                           "<CLUBS><CLUB code=\"C1\" name=\"Club One\"><ATHLETES>"
                           "<ATHLETE athleteid=\"7\" lastname=\"Lee\" firstname=\"Ann\" gender=\"F\" "
                           "birthdate=\"2010-05-06\"><RESULTS>"
                         + results + "</RESULTS></ATHLETE></ATHLETES></CLUB></CLUBS>");
}

inline LenexMeet readOrFail(const QByteArray& bytes)
{
    std::optional<LenexMeet> meet = LenexMeet::read(bytes);
    // EXPECT rather than ASSERT, which can't be used in a function that returns a value. After a
    // failed read the test goes on with an empty meet.
    EXPECT_TRUE(meet.has_value());
    return meet.value_or(LenexMeet{});
}

} // namespace qvl::test
