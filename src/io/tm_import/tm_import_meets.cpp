/*
 * Turns the MEET, SESSIONS and event tables of the imported file into meets in db_, and records
 * which stored id each file number stands for. importMeets has to come first, because sessions and
 * events attach only to meets already in db_.meets. importEvents fills the map its caller passes
 * in, plus eventMeets_, which ties an event to its meet. Once the events are in, buildEventLookup
 * copies them by id, and eventFor then resolves a row's event number through these maps.
 */
#include "io/tm_import/tm_import_steps.h"

#include <QTimeZone>

#include <algorithm>

namespace qvl::tm_import {

// Looks up the whole uppercased text in the kept list and otherwise falls back to its first
// letter. So "yo" gives "YO", while "LS" is not listed and gives "L". Empty text stays empty.
QString Run::courseModeFrom(const QString& text)
{
    static const QStringList kept{QStringLiteral("Y"),   QStringLiteral("YO"),  QStringLiteral("S"),
                                  QStringLiteral("SO"),  QStringLiteral("L"),   QStringLiteral("LO"),
                                  QStringLiteral("YSL"), QStringLiteral("YLS"), QStringLiteral("SLY"),
                                  QStringLiteral("LSY"), QStringLiteral("SYL"), QStringLiteral("LYS")};
    const QString upper = text.toUpper();
    return kept.contains(upper) ? upper : upper.left(1);
}

// With mergeExisting, a row whose name and start date match a stored meet updates that meet;
// otherwise the row becomes a new one. Rows without a name or a readable start date are dropped,
// since both make up the key.
void Run::importMeets()
{
    std::optional<Rows> meets = load("MEET");
    if (!meets)
        return;
    // Holds positions, not pointers, because db_.meets can grow inside the row loop. When two
    // stored meets share a key, the first keeps the entry.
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
        // Without merging, the end iterator means "no match", so two rows with the same name and
        // date stay two meets.
        const auto existing = options_.mergeExisting ? keyIndex.constFind(key) : keyIndex.constEnd();
        // Starting from a copy keeps the stored meet's id, sessions and events, along with
        // whatever the row doesn't set. Text columns such as Location do overwrite the stored
        // value, even when they are empty.
        if (existing != keyIndex.constEnd())
            meet = db_.meets.at(*existing);
        else
            summary().meets += 1;
        meet.name = name;
        meet.startDate = *start;
        // A missing or unreadable end date makes it a one-day meet.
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
        // An empty country keeps the value the meet already has; the lane count below does the
        // same for anything under 1.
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
        // The column states a ban and the field a permission, so the flag is inverted.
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

        // A merged meet is written back to its own slot. For a new one, size() is read before the
        // append, so it is the index the meet is about to take. Adding the key as well lets a
        // later row with the same name and date merge into this meet.
        const auto position = meetPositions_.constFind(meet.id);
        if (position != meetPositions_.constEnd()) {
            db_.meets[*position] = meet;
        } else {
            meetPositions_.insert(meet.id, db_.meets.size());
            keyIndex.insert(key, db_.meets.size());
            db_.meets.append(meet);
        }
        // Recorded for new and merged meets alike, so two file numbers can lead to the same id.
        meetMap_.insert(meets->at(row, "Meet"), meet.id);
    }
}

// Adds sessions to meets already in db_. Rows are skipped when their meet can't be found or their
// number is below 1.
void Run::importSessions()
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
        // The first session with a given number wins, whether it was stored before the import or
        // came from an earlier row, so importing again doesn't duplicate sessions.
        if (std::any_of(meet.sessions.cbegin(), meet.sessions.cend(),
                        [&](const Session& s) { return s.number == number; }))
            continue;
        Session session;
        session.number = number;
        session.name = QStringLiteral("Session %1").arg(number);
        // Days count from 1, so a missing or zero day becomes the first day.
        session.day = std::max<qint64>(1, TMI::intValue(sessions->at(row, "DAY")));
        session.maxIndividual = TMI::intValue(sessions->at(row, "MAXIND"));
        session.maxRelay = TMI::intValue(sessions->at(row, "MAXREL"));
        session.maxCombined = TMI::intValue(sessions->at(row, "MAXCOMBINED"));
        // The file keeps the half of the day in a separate flag: "9:00" with AMPM set becomes
        // "9:00 PM", and without it "9:00 AM".
        const QString start = sessions->at(row, "STARTTIME");
        if (!start.isEmpty())
            session.startTime
                = start + (TMI::flagValue(sessions->at(row, "AMPM")) ? QStringLiteral(" PM") : QStringLiteral(" AM"));
        // Days past the meet's first are whole calendar days, not 24-hour steps.
        const QDate first = sharedGregorianCalendar().day(meet.startDate);
        // Day 1 is the start date itself, so day 3 of a meet starting on the 5th falls on the 7th,
        // with the meet's own time of day and zone. For a day number of 100000 or more, or an
        // invalid start date, the date is left unset.
        if (first.isValid() && session.day < 100000) {
            const QDate day = first.addDays(session.day - 1);
            session.date = QDateTime(day, meet.startDate.time(), meet.startDate.timeZone());
        }
        meet.sessions.push_back(session);
    }
}

// Reads one event table into the meets it names. The caller picks the kind and the map that
// receives this table's event numbers, while eventMeets_ is shared between calls.
void Run::importEvents(const QString& tableName, EventKind kind, QHash<QString, QUuid>& eventMap)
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
        // A row with no number, distance, stroke or relay mark is counted as a placeholder and
        // makes no event. One filled value is enough to keep the row.
        if (number == 0 && TMI::intValue(distanceText) == 0 && TMI::intValue(strokeText) == 0
            && ir.trimmed().isEmpty()) {
            placeholders_ += 1;
            continue;
        }
        const TMI::DecodedEvent decoded = TMI::decodeEvent(distanceText, strokeText);
        // Diving decides several fields below: the distance is forced to 0, the board and dive
        // count come from the decoded values, and the event is never a relay, even if I_R says R.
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
        // GenderMix can widen a single-gender event to mixed, but never narrows one.
        if (event.gender != Gender::mixed && TMI::intValue(events.at(row, "GenderMix")) >= 1)
            event.gender = Gender::mixed;
        event.session = TMI::intValue(events.at(row, "Session"));
        event.division = events.at(row, "Division").trimmed();
        event.fee = decimalValue(events.at(row, "Fee"));
        event.rounds = QStringLiteral("F");
        // Qualifying times are read only for entry events; result events keep their defaults.
        if (kind == EventKind::entry) {
            event.qualifying.fasterY = TMI::hundredthsValue(events.at(row, "Fast_Y"));
            event.qualifying.slowerY = TMI::hundredthsValue(events.at(row, "Slow_Y"));
            event.qualifying.fasterS = TMI::hundredthsValue(events.at(row, "FastCut"));
            event.qualifying.slowerS = TMI::hundredthsValue(events.at(row, "SlowCut"));
            event.qualifying.fasterL = TMI::hundredthsValue(events.at(row, "Fast_L"));
            event.qualifying.slowerL = TMI::hundredthsValue(events.at(row, "Slow_L"));
        }

        std::optional<QUuid> matched;
        // The search covers meet.events as it stands now, so a row can also match an event added
        // by an earlier row of this run. Kind is compared too, which keeps result and entry events
        // apart.
        if (options_.mergeExisting) {
            for (MeetEvent& existing : meet.events) {
                if (existing.kind != event.kind || existing.number != event.number
                    || existing.letter != event.letter || existing.stroke != event.stroke
                    || existing.distance != event.distance || existing.isRelay != event.isRelay
                    || existing.gender != event.gender)
                    continue;
                // Two boards that differ mean two events, and so does a stored board facing a row
                // without one. A stored event without a board still matches and takes the row's
                // board just below.
                if (diving && existing.diveBoard && existing.diveBoard != event.diveBoard)
                    continue;
                if (!existing.diveBoard)
                    existing.diveBoard = event.diveBoard;
                if (existing.numDives == 0)
                    existing.numDives = event.numDives;
                matched = existing.id;
                break;
            }
            // Second try for a dive stored as an ordinary event with a distance from 9900 to 9999.
            // The first pass can't match it, because the new event's distance is 0. A stored
            // distance of 9906 with the same kind, number, letter and gender is turned into a
            // diving event in place, keeping its id. It counts as a diving event but not as a new
            // event.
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
        // A match only links the file's number to the stored event. The row's ages, session, fee
        // and qualifying times are not copied over.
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

// Must run after the events are imported, because eventLookup_ holds copies and later changes to
// an event don't reach them.
void Run::buildEventLookup()
{
    // Several file numbers may map to one meet, so the set makes sure a meet's events are copied
    // once.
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
std::optional<MeetEvent> Run::eventFor(const QString& number, const QUuid& meetID) const
{
    // Result events take precedence; the entry map is asked only when the number is missing from
    // the result map.
    std::optional<QUuid> id = lookup(resultEvents_, number);
    if (!id)
        id = lookup(entryEvents_, number);
    if (!id)
        return std::nullopt;
    // A number that leads to an event of another meet counts as no event, so a row never takes its
    // ages or gender from the wrong meet.
    const auto meet = eventMeets_.constFind(*id);
    if (meet == eventMeets_.constEnd() || *meet != meetID)
        return std::nullopt;
    const auto event = eventLookup_.constFind(*id);
    if (event == eventLookup_.constEnd())
        return std::nullopt;
    return *event;
}

} // namespace qvl::tm_import
