#pragma once

// The event columns that E1 and F1 lines share (16 to 83), which each HY3
// writer fills with its own values.

#include "formats/hytek/hy3_builders.h"
#include "model/enums.h"
#include "model/meet_event.h"
#include "model/text_fields.h"

#include <QString>

namespace qvl::hytek {

struct HY3EventColumns {
    qint64 distance = 0; // the number of dives for a diving event
    QString strokeLetter = QStringLiteral("A");
    qint64 lowAge = 0;
    qint64 highAge = 109;
    // Column 32: "S", or "A" for a swim-off or time-trial result.
    QString kindLetter = QStringLiteral("S");
    double fee = 0;
    qint64 eventNumber = 0;
    QString eventLetter;
    Course seedCourse = Course::scy;
    double seedTime = 0;
    // Written only when above 0.
    double points = 0;

    // Columns 16-83, 68 characters.
    QString text() const
    {
        const QString course = hy3CourseLetter(seedCourse);
        return padLeftInt(distance, 6) + hy3TextField(strokeLetter, 1) + padLeftInt(lowAge, 3)
               + padLeftInt(highAge, 3) + padLeftInt(0, 3) + hy3TextField(kindLetter, 1)
               + padLeftDecimal(fee, 2, 6) + padLeftInt(eventNumber, 3) + hy3TextField(eventLetter, 1)
               + padLeftInt(0, 8) + course + padLeftDecimal(seedTime, 2, 8) + course
               + (points > 0 ? padLeftDecimal(points, 2, 8) : QString(8, u' ')) + QString(15, u' ');
    }
};

// Whether an event's sex letter names boys and girls: as the event itself
// says where it came from a file that said, else `otherwise`.
inline bool hy3NamesBoysAndGirls(const MeetEvent* event, bool otherwise)
{
    if (event && event->genderDesignation)
        return *event->genderDesignation == GenderDesignation::boysGirls;
    return otherwise;
}

// E1 columns 1-15: the athlete's sex, number and first five letters of the
// last name, its sex again and the event's sex.
inline QString hy3E1Head(Gender athleteGender, qint64 number, const QString& lastName, Gender eventGender,
                         bool boysAndGirls = false)
{
    return QStringLiteral("E1") + hy3SexLetter(athleteGender) + padLeftInt(number, 5) + hy3NameField(lastName, 5)
           + hy3SexLetter(athleteGender) + hy3EventSexLetter(eventGender, boysAndGirls);
}

// F1 columns 1-15: team code, relay letter, 0, the event's sex twice and its
// event sex letter.
inline QString hy3F1Head(const QString& teamCode, const QString& relayLetter, Gender eventGender,
                         bool boysAndGirls = false)
{
    return QStringLiteral("F1") + hy3TextField(teamCode, 5) + hy3TextField(relayLetter, 1) + padLeftInt(0, 4)
           + hy3SexLetter(eventGender) + hy3SexLetter(eventGender) + hy3EventSexLetter(eventGender, boysAndGirls);
}

} // namespace qvl::hytek
