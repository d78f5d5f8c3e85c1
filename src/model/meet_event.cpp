/*
 * Builds the display texts of meet events, converts events and their qualifying times to and from
 * JSON, and puts event lists in program order. title() joins the gender word, the age part and an
 * event name, which is divingLabel() for diving and the stroke and distance name otherwise. Each
 * fromJson and its toJson must agree on key names and types, and the qualifying times travel as a
 * nested value under "qualifying". No state is shared between calls.
 */
#include "model/meet_event.h"

#include "model/dates.h"

#include <QStringList>

#include <algorithm>

namespace qvl {

namespace {

// The empty text for none makes title() drop the age part, so an event without age bounds then
// shows just its gender word and event name.
QString openWord(OpenDesignation designation)
{
    switch (designation) {
    case OpenDesignation::open:
        return QStringLiteral("Open");
    case OpenDesignation::senior:
        return QStringLiteral("Senior");
    case OpenDesignation::none:
        break;
    }
    return {};
}

} // namespace

// The breaks after the inner switches lead to the final return, so a designation value outside the
// enumeration also gives "Mixed".
QString genderWord(Gender gender, GenderDesignation designation)
{
    switch (gender) {
    case Gender::male:
        switch (designation) {
        case GenderDesignation::menWomen:
            return QStringLiteral("Men");
        case GenderDesignation::maleFemale:
            return QStringLiteral("Male");
        case GenderDesignation::boysGirls:
            return QStringLiteral("Boys");
        }
        break;
    case Gender::female:
        switch (designation) {
        case GenderDesignation::menWomen:
            return QStringLiteral("Women");
        case GenderDesignation::maleFemale:
            return QStringLiteral("Female");
        case GenderDesignation::boysGirls:
            return QStringLiteral("Girls");
        }
        break;
    case Gender::mixed:
        break;
    }
    return QStringLiteral("Mixed");
}

// A limit that is not set must still be present as 0; toJson() keeps to this by writing all seven
// keys whatever their values.
QualifyingTimes QualifyingTimes::fromJson(const JsonSource& v)
{
    JsonObjectReader r(v, "QualifyingTimes");
    QualifyingTimes q;
    q.fasterY = r.required<double>("fasterY");
    q.slowerY = r.required<double>("slowerY");
    q.fasterS = r.required<double>("fasterS");
    q.slowerS = r.required<double>("slowerS");
    q.fasterL = r.required<double>("fasterL");
    q.slowerL = r.required<double>("slowerL");
    q.divePoints = r.required<double>("divePoints");
    return q;
}

QJsonValue QualifyingTimes::toJson() const
{
    JsonObjectWriter w("QualifyingTimes");
    w.write("fasterY", fasterY);
    w.write("slowerY", slowerY);
    w.write("fasterS", fasterS);
    w.write("slowerS", slowerS);
    w.write("fasterL", fasterL);
    w.write("slowerL", slowerL);
    w.write("divePoints", divePoints);
    return w;
}

QString MeetEvent::divingLabel() const
{
    const QString board = divingBoardLabel(diveBoard);
    // The blank before "Diving" is added only together with a board text, so an unknown board
    // leaves no leading blank.
    QString label = board.isEmpty() ? QStringLiteral("Diving") : board + QStringLiteral(" Diving");
    if (numDives >= 1)
        label += QStringLiteral(" (") + QString::number(numDives) + QStringLiteral(" dives)");
    return label;
}

// The gender word follows the argument, not the event's own genderDesignation field. A caller that
// wants the event's own wording has to pass that field's value in.
QString MeetEvent::title(GenderDesignation genderDesignation, OpenDesignation openDesignation) const
{
    // The open word needs both bounds to be open: ages 0 to 109 use it, while 0 to 12 or 15 to 109
    // go to ageRangeLabel() and openDesignation has no effect.
    const QString agePart = lowAge == 0 && highAge >= 99 ? openWord(openDesignation) : ageRangeLabel(lowAge, highAge);
    // For diving, the distance and the relay flag play no part in the title.
    const QString eventPart = isDiving() ? divingLabel() : eventDisplayName(stroke, distance, isRelay);
    QStringList parts;
    for (const QString& part : {genderWord(gender, genderDesignation), agePart, eventPart}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

// A new field has to be added here and in toJson() under the same key, or it is lost when an event
// is saved and read back.
MeetEvent MeetEvent::fromJson(const JsonSource& v)
{
    JsonObjectReader r(v, "MeetEvent");
    MeetEvent e;
    e.id = r.required<QUuid>("id");
    e.kind = r.required<EventKind>("kind");
    e.number = r.required<qint64>("number");
    e.letter = r.required<QString>("letter");
    e.gender = r.required<Gender>("gender");
    e.isRelay = r.required<bool>("isRelay");
    e.stroke = r.required<Stroke>("stroke");
    e.distance = r.required<qint64>("distance");
    e.lowAge = r.required<qint64>("lowAge");
    e.highAge = r.required<qint64>("highAge");
    e.session = r.required<qint64>("session");
    e.division = r.required<QString>("division");
    e.fee = r.required<double>("fee");
    e.numDives = r.required<qint64>("numDives");
    e.rounds = r.required<QString>("rounds");
    e.qualifying = r.required<QualifyingTimes>("qualifying");
    e.maxEntriesPerTeam = r.required<qint64>("maxEntriesPerTeam");
    e.diveBoard = r.optional<qint64>("diveBoard");
    e.genderDesignation = r.optional<GenderDesignation>("genderDesignation");
    return e;
}

QJsonValue MeetEvent::toJson() const
{
    JsonObjectWriter w("MeetEvent");
    w.write("id", id);
    w.write("kind", kind);
    w.write("number", number);
    w.write("letter", letter);
    w.write("gender", gender);
    w.write("isRelay", isRelay);
    w.write("stroke", stroke);
    w.write("distance", distance);
    w.write("lowAge", lowAge);
    w.write("highAge", highAge);
    w.write("session", session);
    w.write("division", division);
    w.write("fee", fee);
    w.write("numDives", numDives);
    w.write("rounds", rounds);
    w.write("qualifying", qualifying);
    w.write("maxEntriesPerTeam", maxEntriesPerTeam);
    w.writeOptional("diveBoard", diveBoard);
    w.writeOptional("genderDesignation", genderDesignation);
    return w;
}

void sortEventsByNumber(std::vector<MeetEvent>& events)
{
    // With numbers and letters 2, 1B, 1, 1A the result is 1, 1A, 1B, 2, because an empty letter
    // sorts before any other text.
    std::stable_sort(events.begin(), events.end(), [](const MeetEvent& a, const MeetEvent& b) {
        if (a.number != b.number)
            return a.number < b.number;
        return a.letter < b.letter;
    });
}

} // namespace qvl
