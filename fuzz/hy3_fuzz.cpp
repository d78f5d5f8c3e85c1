// The HY3 reader takes any decoded text: it never fails, and what it gives
// stays within the bounds its values promise.

#include "formats/hytek/hy3_file.h"
#include "fuzz/fuzz_target.h"
#include "store/document/text_decoding.h"

namespace {

// Individual entries and relays both pass their round results through here, so one set of limits
// holds for both.
void checkResults(const std::vector<qvl::HY3RoundResult>& results)
{
    for (const qvl::HY3RoundResult& r : results) {
        QVL_FUZZ_CHECK(r.splits.size() <= 1000);
        // Zero or exactly four reactions pass; a partly filled list of one to three fails.
        QVL_FUZZ_CHECK(r.reactions.empty() || r.reactions.size() == 4);
        QVL_FUZZ_CHECK(r.timeCode.size() <= 1);
    }
}

} // namespace

QVL_FUZZ_TARGET(hy3)
{
    const QString text = qvl::decodeTextFile(qvl::fuzz::bytesOf(data, size));
    qvl::HytekTally tally;
    const qvl::HY3File file = qvl::HY3File::parse(text, &tally);
    // The division drops the remainder: 5 characters allow 5 / 2 + 1 = 3 counted lines, and empty
    // text still allows one.
    QVL_FUZZ_CHECK(tally.lineCount() <= text.size() / 2 + 1);
    for (const qvl::HY3Team& team : file.teams) {
        for (const qvl::HY3Athlete& a : team.athletes) {
            for (const qvl::HY3Entry& e : a.entries) {
                QVL_FUZZ_CHECK(e.numDives >= 0 && e.numDives <= 20);
                // One-way rule: a diving entry must have distance 0, but a swim's distance is not
                // checked here.
                QVL_FUZZ_CHECK(!e.isDiving || e.distance == 0);
                checkResults(e.results);
            }
        }
        for (const qvl::HY3Relay& r : team.relays) {
            QVL_FUZZ_CHECK(!r.letter.isEmpty());
            // A leg without an athlete can't appear as number 0, since that fails the check.
            for (const qvl::HY3RelayLeg& leg : r.legs)
                QVL_FUZZ_CHECK(leg.order >= 1 && leg.order <= 8 && leg.athleteNumber >= 1);
            checkResults(r.results);
        }
    }
    return 0;
}
