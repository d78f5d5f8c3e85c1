// Sibling documents that claim far more than any real one holds: a small zip
// of "[0,0,…]" or of empty records. Each is refused with a message, without
// the memory its claim would take.

#include "common/peak_memory.h"
#include "formats/sibling/hrn_backup.h"
#include "formats/sibling/hrn_store_file.h"
#include "formats/sibling/zk_meet.h"
#include "platform/error.h"
#include "store/backups/zip_writer.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

namespace qvl::test {
namespace sibling_budget_test {
namespace {

// `{"<key>":[<element>,<element>,…]}`, `count` elements.
QByteArray documentOf(const char* key, const char* element, qsizetype count)
{
    const QByteArray one = QByteArray(element) + ',';
    QByteArray text = QByteArray("{\"") + key + "\":[";
    text.reserve(text.size() + one.size() * count + 2);
    for (qsizetype i = 0; i < count; ++i)
        text += one;
    text.chop(1);
    text += "]}";
    return text;
}

QByteArray zipOf(const QString& name, const QByteArray& data)
{
    ZipWriter zip;
    zip.add(name, data);
    return zip.archiveData();
}

// The text of the Error `read` throws, or "" when it throws none.
QString refusal(const std::function<void()>& read)
{
    try {
        read();
    } catch (const Error& e) {
        return e.title();
    }
    return {};
}

// Five million elements (10 MB of text) pass the document's length and are
// refused by the value budget; a hundred million (200 MB of text, a zip of
// about 200 KB) are refused by their length, which is counted without being
// kept. Both in bounded memory.
struct Claim {
    const char* what;
    qsizetype elements;
};
const Claim kClaims[] = {{"five million", 5'000'000}, {"a hundred million", 100'000'000}};

// Refused with `title`, the peak memory rising less than 200 MB.
void expectRefusedInBoundedMemory(const std::function<void()>& read, const QString& title)
{
    EXPECT_EQ(refusal(read), title);
    const long rise = peakRiseMegabytes([&] {
        try {
            read();
        } catch (const Error&) {
        }
    });
    EXPECT_GE(rise, 0);
    EXPECT_LT(rise, 200);
}

TEST(SiblingBudget, AMeetFileClaimingMillionsOfEventsIsRefused)
{
    for (const Claim& claim : kClaims) {
        SCOPED_TRACE(claim.what);
        const QByteArray bytes = zipOf(QStringLiteral("meet.zkx"), documentOf("events", "0", claim.elements));
        ASSERT_LT(bytes.size(), 220'000);
        expectRefusedInBoundedMemory([&] { (void)ZKMeet::read(bytes); },
                                            QStringLiteral("The meet file is too large to read."));
    }
}

TEST(SiblingBudget, AMeetFileOfEmptyRecordsStopsAtTheMemoryBudget)
{
    // Within the value budget, but each empty object would be a whole event.
    const qsizetype count = ZKMeet::maxRecordBytes / qsizetype(sizeof(ZKEvent)) + 1;
    ASSERT_LT(count * 2, ZKMeet::maxValues);
    const QByteArray json = documentOf("events", "{}", count);
    EXPECT_EQ(refusal([&] { (void)ZKMeet::decode(json); }), QStringLiteral("The meet file is too large to read."));
    // One event fewer than the budget decodes.
    const QByteArray fits = documentOf("events", "{}", count - 1);
    std::optional<ZKMeet> meet;
    EXPECT_EQ(refusal([&] { meet = ZKMeet::decode(fits); }), QString());
    ASSERT_TRUE(meet);
    ASSERT_TRUE(meet->events);
    EXPECT_EQ(qsizetype(meet->events->size()), count - 1);
}

// A 58 KB archive held a meet name of 60 MB, imported as it was: a text
// longer than any meet's is refused, in bounded memory; one at the limit is
// read.
TEST(SiblingBudget, AMeetFileOfATextTooLongIsRefused)
{
    const auto named = [](qsizetype length) {
        return QByteArray("{\"name\":\"") + QByteArray(length, 'M') + "\",\"events\":[]}";
    };
    const QByteArray archive = zipOf(QStringLiteral("meet.zkx"), named(60 * 1024 * 1024));
    ASSERT_LT(archive.size(), 200'000);
    expectRefusedInBoundedMemory([&] { (void)ZKMeet::read(archive); },
                                 QStringLiteral("The meet file holds a text too long to read."));
    // Escapes count as written, so a text of quotes is no way past it.
    const QByteArray quotes = "{\"name\":\"" + QByteArray("\\\"").repeated(ZKMeet::maxTextBytes) + "\"}";
    EXPECT_EQ(refusal([&] { (void)ZKMeet::decode(quotes); }),
              QStringLiteral("The meet file holds a text too long to read."));
    std::optional<ZKMeet> meet;
    EXPECT_EQ(refusal([&] { meet = ZKMeet::decode(named(ZKMeet::maxTextBytes)); }), QString());
    ASSERT_TRUE(meet && meet->name);
    EXPECT_EQ(meet->name->size(), ZKMeet::maxTextBytes);
}

TEST(SiblingBudget, ABackupClaimingMillionsOfTeamsIsRefused)
{
    for (const Claim& claim : kClaims) {
        SCOPED_TRACE(claim.what);
        const QByteArray bytes = zipOf(QStringLiteral("Tidewell/teams.json"), documentOf("items", "0", claim.elements));
        ASSERT_LT(bytes.size(), 220'000);
        expectRefusedInBoundedMemory(
            [&] { (void)HRNBackup::read(bytes, QStringLiteral("backup.zivuravero")); },
            QStringLiteral("The backup is too large to read."));
    }
}

TEST(SiblingBudget, ABackupOfEmptyRecordsStopsAtTheMemoryBudget)
{
    const qsizetype count = HRNStoreFile::maxRecordBytes / qsizetype(sizeof(HRNSwimRecord)) + 1;
    ASSERT_LT(count * 2, HRNStoreFile::maxValues);
    const QByteArray swims = documentOf("items", R"({"stroke":"A"})", count);
    EXPECT_EQ(refusal([&] { (void)HRNBackup::read(swims, QStringLiteral("results.json")); }),
              QStringLiteral("The backup is too large to read."));
}

} // namespace
} // namespace sibling_budget_test
} // namespace qvl::test
