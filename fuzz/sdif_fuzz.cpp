// The SDIF reader takes any decoded text: it never fails, and what it gives
// stays within the bounds its values promise.

#include "formats/sdif/sdif_file.h"
#include "fuzz/fuzz_target.h"
#include "store/document/text_decoding.h"

#include <cmath>

QVL_FUZZ_TARGET(sdif)
{
    const QString text = qvl::decodeTextFile(qvl::fuzz::bytesOf(data, size));
    qvl::HytekTally tally;
    const qvl::SDIFFile file = qvl::SDIFFile::parse(text, &tally);
    QVL_FUZZ_CHECK(tally.lineCount() <= text.size() / 2 + 1);
    for (const qvl::SDIFTeam& team : file.teams) {
        for (const qvl::SDIFSwim& s : team.swims) {
            QVL_FUZZ_CHECK(s.prelimSplits.size() <= 1000 && s.finalsSplits.size() <= 1000);
            QVL_FUZZ_CHECK(s.isRelay || (s.relayLegs.empty() && s.g0Series.empty()));
            QVL_FUZZ_CHECK(s.eventNumber >= 0);
            QVL_FUZZ_CHECK(std::isfinite(s.points) && std::isfinite(s.prelimTime) && std::isfinite(s.finalsTime));
            for (const qvl::SDIFRelayLeg& leg : s.relayLegs)
                QVL_FUZZ_CHECK(leg.prelimLeg >= 0 && leg.prelimLeg <= 9 && leg.finalsLeg >= 0 && leg.finalsLeg <= 9);
        }
    }
    return 0;
}
