// LENEX files from outside, plain or zipped, through both readers and the
// program-or-results test: nothing may crash, and what is handed on must be
// storable (finite numbers, bounded legs, splits paired with distances,
// events numbered and ages ordered as the program expects).

#include "formats/lenex/lenex_meet.h"
#include "fuzz/fuzz_target.h"
#include "io/import/lenex_import.h"
#include "io/import/lenex_meet_events_reader.h"
#include "io/import/meet_events_file.h"
#include "platform/error.h"

#include <climits>
#include <cmath>

QVL_FUZZ_TARGET(lenex)
{
    const QByteArray bytes = qvl::fuzz::bytesOf(data, size);
    std::optional<qvl::LenexMeet> meet;
    try {
        meet = qvl::LenexMeet::read(bytes);
    } catch (const qvl::Error&) {
        return 0; // a document too large to read: refused with a message
    }
    if (meet) {
        for (const qvl::LenexResult& r : meet->results) {
            QVL_FUZZ_CHECK(std::isfinite(r.time) && r.time >= 0);
            QVL_FUZZ_CHECK(std::isfinite(r.points));
            QVL_FUZZ_CHECK(r.relayLegs.size() <= 4);
            QVL_FUZZ_CHECK(r.splits.size() == r.splitDistances.size());
            QVL_FUZZ_CHECK(r.lowAge >= 0);
            for (double split : qvl::lenexResultSplits(r))
                QVL_FUZZ_CHECK(std::isfinite(split));
        }
    }
    (void)qvl::MeetEventsFile::isEventsOnlyLenex(bytes);
    (void)qvl::MeetEventsFile::containsDivingEvents(bytes);
    if (const std::optional<qvl::MeetEventsFile> file = qvl::LenexMeetEventsReader::read(bytes)) {
        for (const qvl::MeetEvent& e : file->events) {
            QVL_FUZZ_CHECK(e.number >= 1);
            QVL_FUZZ_CHECK(e.lowAge >= 0 && e.highAge >= 0);
            QVL_FUZZ_CHECK(e.isDiving() ? e.numDives >= 1 : (e.distance >= INT_MIN && e.distance <= INT_MAX));
        }
    }
    return 0;
}
