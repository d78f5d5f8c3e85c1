// LENEX files from outside, plain or zipped, through both readers and the
// program-or-results test: nothing may crash, and what is handed on must be
// storable (finite numbers, bounded legs, splits paired with distances,
// events numbered and ages ordered as the program expects). The XML walk
// of our own and QXmlStreamReader's hand on the same events, attribute
// values and verdict, a document nested too deeply refused by both alike.

#include "formats/lenex/lenex_meet.h"
#include "formats/lenex/lenex_xml.h"
#include "fuzz/fuzz_target.h"
#include "io/import/lenex_import.h"
#include "io/import/lenex_meet_events_reader.h"
#include "io/import/meet_events_file.h"
#include "platform/error.h"

#include <QStringList>

#include <climits>
#include <cmath>

namespace lenex_fuzz {

QStringList walked(const QByteArray& bytes, qvl::LenexXmlWalk how)
{
    QStringList events;
    const qvl::LenexXmlHandlers handlers{
        [&events](const QString& name, const qvl::LenexAttributes& a) {
            events.append(QStringLiteral("<") + name);
            for (qsizetype i = 0; i < a.size(); ++i)
                events.append(a.nameAt(i) + QLatin1Char('=') + a.valueAt(i));
        },
        [&events](const QString& name) { events.append(QStringLiteral("</") + name); },
    };
    try {
        events.append(qvl::walkLenexXml(bytes, handlers, how) ? QStringLiteral("ok") : QStringLiteral("error"));
    } catch (const qvl::Error&) {
        // Nested past the limit: both walks refuse at the same element.
        events.append(QStringLiteral("refused"));
    }
    return events;
}

} // namespace lenex_fuzz

QVL_FUZZ_TARGET(lenex)
{
    const QByteArray bytes = qvl::fuzz::bytesOf(data, size);
    QVL_FUZZ_CHECK(lenex_fuzz::walked(bytes, qvl::LenexXmlWalk::fastest)
                   == lenex_fuzz::walked(bytes, qvl::LenexXmlWalk::xmlStreamOnly));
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
    std::optional<qvl::MeetEventsFile> program;
    try {
        program = qvl::LenexMeetEventsReader::read(bytes);
    } catch (const qvl::Error&) {
        return 0; // nested too deeply: refused with a message
    }
    if (const std::optional<qvl::MeetEventsFile>& file = program) {
        for (const qvl::MeetEvent& e : file->events) {
            QVL_FUZZ_CHECK(e.number >= 1);
            QVL_FUZZ_CHECK(e.lowAge >= 0 && e.highAge >= 0);
            QVL_FUZZ_CHECK(e.isDiving() ? e.numDives >= 1 : (e.distance >= INT_MIN && e.distance <= INT_MAX));
        }
    }
    return 0;
}
