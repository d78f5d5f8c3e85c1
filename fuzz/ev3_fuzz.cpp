// The EV3 and HYV reader takes any decoded text: it never fails, and what it
// gives stays within the bounds its values promise.

#include "formats/hytek/ev3_meet.h"
#include "fuzz/fuzz_target.h"
#include "store/document/text_decoding.h"

QVL_FUZZ_TARGET(ev3)
{
    const QString text = qvl::decodeTextFile(qvl::fuzz::bytesOf(data, size));
    qvl::HytekTally tally;
    const std::optional<qvl::EV3Meet> meet = qvl::EV3Meet::parse(text, &tally);
    if (!meet)
        return 0;
    QVL_FUZZ_CHECK(!meet->courseMode.isEmpty());
    for (const qvl::MeetEvent& e : meet->events) {
        QVL_FUZZ_CHECK(e.numDives >= 0 && e.numDives <= 20);
        QVL_FUZZ_CHECK(e.rounds == QLatin1String("F") || e.rounds == QLatin1String("PF"));
        QVL_FUZZ_CHECK(!e.isDiving() || e.distance == 0);
    }
    for (size_t i = 1; i < meet->sessions.size(); ++i)
        QVL_FUZZ_CHECK(meet->sessions[i - 1].number < meet->sessions[i].number);
    return 0;
}
