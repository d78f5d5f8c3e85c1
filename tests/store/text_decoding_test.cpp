#include "store/document/text_decoding.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

TEST(TextDecoding, EncodingMatrix)
{
    const QString fffd(QChar::ReplacementCharacter);
    struct Case {
        const char* label;
        QByteArray bytes;
        QString textFile;   // decodeTextFile
        QString repaired;   // decodeUTF8Repairing
    };
    const Case cases[] = {
        {"empty", QByteArray(), QString(), QString()},
        {"ASCII", QByteArray("Lane 4"), QStringLiteral("Lane 4"), QStringLiteral("Lane 4")},
        {"NUL is text", QByteArray("a\0b", 3), QString::fromUtf16(u"a\0b", 3), QString::fromUtf16(u"a\0b", 3)},
        // Well-formed UTF-8 wins, even where Windows-1252 would also accept it.
        {"UTF-8 two-byte", QByteArray("H\xC3\xA9"), QStringLiteral("Hé"), QStringLiteral("Hé")},
        {"UTF-8 four-byte", QByteArray("\xF0\x9F\x8F\x8A 50"), QStringLiteral("\U0001F3CA 50"), QStringLiteral("\U0001F3CA 50")},
        {"UTF-8 byte-order mark kept", QByteArray("\xEF\xBB\xBFname"), QStringLiteral("\uFEFFname"), QStringLiteral("\uFEFFname")},
        // Not UTF-8 but Windows-1252.
        {"Latin letter", QByteArray("H\xE9"), QStringLiteral("Hé"), QStringLiteral("H") + fffd},
        {"Windows-1252 punctuation", QByteArray("\x80\x96\x99\x9F"), QStringLiteral("€–™Ÿ"), fffd + fffd + fffd + fffd},
        {"UTF-8 misread as Windows-1252 stays so", QByteArray("caf\xC3\xA9 \xE9"), QStringLiteral("cafÃ© é"),
         QStringLiteral("café ") + fffd},
        // Neither: an undefined Windows-1252 byte sends the bytes to the repair.
        {"undefined 0x81", QByteArray("\x81"), fffd, fffd},
        {"undefined 0x8D after UTF-8", QByteArray("caf\xC3\xA9 \x8D"), QStringLiteral("café ") + fffd,
         QStringLiteral("café ") + fffd},
        {"undefined 0x8F, 0x90, 0x9D", QByteArray("a\x8F" "b\x90" "c\x9D"), QStringLiteral("a") + fffd + u'b' + fffd + u'c' + fffd,
         QStringLiteral("a") + fffd + u'b' + fffd + u'c' + fffd},
        // One U+FFFD per maximal subpart of an ill-formed sequence.
        {"truncated three-byte", QByteArray("\xE2\x82" "A\x90"), fffd + u'A' + fffd, fffd + u'A' + fffd},
        {"overlong", QByteArray("\xC0\xAF\x90"), fffd + fffd + fffd, fffd + fffd + fffd},
        {"surrogate", QByteArray("\xED\xA0\x80\x90"), fffd + fffd + fffd + fffd, fffd + fffd + fffd + fffd},
        {"above U+10FFFF", QByteArray("\xF4\x90\x80\x80"), fffd + fffd + fffd + fffd, fffd + fffd + fffd + fffd},
        {"cut at the end", QByteArray("abc\xF0\x9F\x8F"), QStringLiteral("abc") + fffd, QStringLiteral("abc") + fffd},
        {"cut at the end, Windows-1252", QByteArray("abc\xF0\x9F"), QStringLiteral("abcðŸ"), QStringLiteral("abc") + fffd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(decodeTextFile(c.bytes), c.textFile);
        EXPECT_EQ(decodeUTF8Repairing(c.bytes), c.repaired);
        // Plain text is decoded in blocks of bytes: the same cases inside
        // runs of ASCII of every length around a block, on either side.
        for (int before = 0; before <= 17; ++before) {
            for (int after : {0, 1, 7, 8, 9, 16}) {
                const QByteArray head(before, 'x');
                const QByteArray tail(after, 'y');
                const QString headText = QString::fromLatin1(head);
                const QString tailText = QString::fromLatin1(tail);
                SCOPED_TRACE(before);
                SCOPED_TRACE(after);
                EXPECT_EQ(decodeTextFile(head + c.bytes + tail), headText + c.textFile + tailText);
                EXPECT_EQ(decodeUTF8Repairing(head + c.bytes + tail), headText + c.repaired + tailText);
            }
        }
    }
    // Two cases far apart in one text decode as each does alone.
    const QByteArray far = QByteArray("H\xC3\xA9") + QByteArray(40, 'a') + QByteArray("\xF0\x9F\x8F\x8A");
    EXPECT_EQ(decodeTextFile(far), QStringLiteral("Hé") + QString(40, u'a') + QStringLiteral("\U0001F3CA"));
}

} // namespace
} // namespace qvl
