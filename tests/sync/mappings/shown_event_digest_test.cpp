#include "sync/mappings/shown_event_digest.h"

#include "sync/mappings/meet_entry_writer.h"
#include "sync/wire/wire_json.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

namespace qvl {
namespace shown_event_digest_test {

// The digest of the object the payload shows, made through its tree.
QString throughTheTree(const std::optional<QUuid>& phoneEvent)
{
    WireJSON::Object shown;
    if (phoneEvent)
        shown.emplace(QStringLiteral("eventID"), WireJSON(wireUuidText(*phoneEvent)));
    return shownMembersDigest(WireJSON(std::move(shown)), {u"eventID"});
}

// Made without the tree, the digest is the tree's: for no event, the null
// ID, IDs of digits alone and of letters, and random ones.
TEST(ShownEventDigestTest, IsTheDigestOfTheObjectsTree)
{
    std::vector<std::optional<QUuid>> events = {
        std::nullopt,
        QUuid(),
        QUuid(QStringLiteral("{12345678-1234-1234-1234-123456789012}")),
        QUuid(QStringLiteral("{ABCDEFAB-CDEF-ABCD-EFAB-CDEFABCDEFAB}")),
    };
    for (int i = 0; i < 50; ++i)
        events.push_back(QUuid::createUuid());
    for (const auto& event : events) {
        SCOPED_TRACE(event ? event->toString().toStdString() : "none");
        const QString digest = shownPhoneEventDigestOf(event);
        EXPECT_EQ(digest, throughTheTree(event));
        EXPECT_EQ(digest.size(), 16);
    }
    EXPECT_NE(shownPhoneEventDigestOf(std::nullopt), shownPhoneEventDigestOf(QUuid()));
}

} // namespace shown_event_digest_test
} // namespace qvl
