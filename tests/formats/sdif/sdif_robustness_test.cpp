// The reader never fails on damaged input: every prefix of a small file and
// seeded corruptions of it read without a fault, within the stated bounds.

#include "formats/sdif/sdif_file.h"
#include "common/test_support.h"
#include "store/document/text_decoding.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <random>

namespace qvl {
namespace {

// Cuts short or randomly edits one small results text, hands each variant to SDIFFile::parse and
// passes what comes back to checkBounds. The bounds are at most 1000 splits in a list, and no legs
// or G0 series on a swim not marked as a relay. A failed ASSERT leaves checkBounds alone, so the
// calling loop still goes on to its next variant.
void checkBounds(const SDIFFile& file)
{
    for (const SDIFTeam& t : file.teams) {
        for (const SDIFSwim& s : t.swims) {
            ASSERT_LE(s.prelimSplits.size(), 1000u);
            ASSERT_LE(s.finalsSplits.size(), 1000u);
            if (!s.isRelay) {
                ASSERT_TRUE(s.relayLegs.empty());
                ASSERT_TRUE(s.g0Series.empty());
            }
        }
    }
}

// Kept to a few records because the prefix test parses once per character, so its work grows with
// the square of the length.
QString smallFile()
{
    // The head of the results file: header, team, swims, a relay with legs
    // and splits.
    const QString text = decodeTextFile(test::readFixture(
        QStringLiteral("sdif/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.cl2")));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    QStringList picked = lines.mid(0, 8);
    const qsizetype relay = lines.indexOf(QRegularExpression(QStringLiteral("^E0")));
    picked += lines.mid(relay, 9);
    return picked.join(QStringLiteral("\r\n"));
}

TEST(SdifRobustness, EveryPrefixReads)
{
    const QString text = smallFile();
    ASSERT_GT(text.size(), 2000);
    for (qsizetype n = 0; n <= text.size(); ++n)
        checkBounds(SDIFFile::parse(text.left(n)));
}

TEST(SdifRobustness, SeededCorruptionsRead)
{
    const QString text = smallFile();
    // The fixed seed lets a failing round be repeated by running the same build again.
    std::mt19937 random(20261217);
    const char16_t alphabet[] = u" 0123456789.:-XxHhIPF\r\n,\t\u00e9\u0301\U0001F600";
    // Leaves out the literal's closing null. The emoji takes two char16_t units, so one pick can
    // insert half a surrogate pair.
    const int alphabetSize = int(std::size(alphabet)) - 1;
    for (int round = 0; round < 1000; ++round) {
        QString t = text;
        const int edits = 1 + int(random() % 20);
        for (int e = 0; e < edits; ++e) {
            const qsizetype at = qsizetype(random() % quint32(t.size()));
            switch (random() % 3) {
            case 0: t[at] = QChar(alphabet[random() % quint32(alphabetSize)]); break;
            case 1: t.remove(at, qsizetype(random() % 40)); break;
            default: t.insert(at, QString(qsizetype(random() % 30), QChar(alphabet[random() % quint32(alphabetSize)]))); break;
            }
            // The next edit takes a random number modulo the size, which must not be zero.
            if (t.isEmpty())
                t = QStringLiteral("G0");
        }
        checkBounds(SDIFFile::parse(t));
    }
}

} // namespace
} // namespace qvl
