// Finding a list inside file bytes, plain or zipped, and decoding it.

#include "dsv_test_support.h"

#include "store/backups/zip_writer.h"

namespace qvl::dsv {
namespace {

// The ä is held as its two UTF-8 bytes and the lines end in CRLF, so a comparison with this list
// also shows that extraction hands the bytes on undecoded.
const QByteArray list = QByteArrayLiteral("FORMAT:Vereinsmeldeliste;7;\r\nVEREIN:SV \xC3\xA4;1;\r\nDATEIENDE\r\n");

// Members are written in the order given, which the search cases rely on. The fixed time keeps the
// archive independent of the clock.
QByteArray zip(const std::vector<std::pair<QString, QByteArray>>& members)
{
    ZipWriter writer;
    for (const auto& [name, data] : members)
        writer.add(name, data);
    return writer.archiveData(QDateTime(QDate(2025, 1, 1), QTime(12, 0)));
}

TEST(DsvLoading, PlainBytesAreTheListWhenTheFirstLineIsAFormatLine)
{
    EXPECT_EQ(extractListData(list), list);
    EXPECT_EQ(extractListData(QByteArray()), std::nullopt);
    EXPECT_EQ(extractListData("\n(* c *)\n  \n"), std::nullopt);
    EXPECT_EQ(extractListData("(* banner *)\n\nFORMAT:x;7;\n"), QByteArray("(* banner *)\n\nFORMAT:x;7;\n"));
    EXPECT_EQ(extractListData("format:x;7;\n"), QByteArray("format:x;7;\n"));
    // Without its colon the word FORMAT is no format line, even with a data line after it.
    EXPECT_EQ(extractListData("FORMAT\nVEREIN:x;\n"), std::nullopt);
    // A banner that pushes the FORMAT line past the first 4096 bytes hides the list.
    const QByteArray banner = "(*" + QByteArray(4100, 'x') + "*)\n";
    // The banner is 2 + 4100 + 3 = 4105 bytes long, so FORMAT starts just beyond the limit.
    EXPECT_EQ(extractListData(banner + list), std::nullopt);
}

TEST(DsvLoading, ZipMembersAreSearchedByNameFirstThenByContent)
{
    // The appended letter tells which member was chosen: entries under __MACOSX are passed over
    // although their extension fits.
    EXPECT_EQ(extractListData(zip({{"__MACOSX/a.dsv7", list}, {"b.dsv7", list + "X"}})), list + "X");
    EXPECT_EQ(extractListData(zip({{"x/__MACOSX/a.dsv7", list}})), std::nullopt);
    // The extension, in either case, beats an earlier member that also holds a list.
    EXPECT_EQ(extractListData(zip({{"a.txt", list + "T"}, {"b.DSV7", list}})), list);
    // A fitting name without a list inside doesn't end the search; content decides next.
    EXPECT_EQ(extractListData(zip({{"a.dsv", "no list"}, {"b.txt", list}})), list);
    EXPECT_EQ(extractListData(zip({{"inner.zip", zip({{"a.dsv7", list}})}})), std::nullopt);
    EXPECT_EQ(extractListData(zip({})), std::nullopt);
    EXPECT_EQ(extractListData("PK broken"), std::nullopt);
}

TEST(DsvLoading, DecodingDropsOneMarkAndFallsBackToWindows1252)
{
    EXPECT_EQ(decodeText("\xEF\xBB\xBF" "FORMAT:"), QStringLiteral("FORMAT:"));
    EXPECT_EQ(decodeText("\xEF\xBB\xBF\xEF\xBB\xBF" "A"), QStringLiteral("\uFEFF" "A"));
    EXPECT_EQ(decodeText("M\xE4rz"), QStringLiteral("März"));
    EXPECT_EQ(decodeText("M\xC3\xA4rz"), QStringLiteral("März"));
    // The mark has to go before the Windows-1252 fallback, which would otherwise turn its three
    // bytes into characters in front of FORMAT.
    const Document d = parseDocument(decodeText(*extractListData("\xEF\xBB\xBF" "FORMAT:Vereinsmeldeliste;7;\n"
                                                                 "VEREIN:SV M\xE4rz;1;\n")));
    EXPECT_EQ(d.clubs.at(0).name, QStringLiteral("SV März"));
}

TEST(DsvLoading, ValidationMessageOnlyForListsThatCannotBeRead)
{
    EXPECT_EQ(validationMessage(list), std::nullopt);
    // Bytes without any list give no message, so a missing message doesn't mean that a list was
    // found.
    EXPECT_EQ(validationMessage("not a list"), std::nullopt);
    EXPECT_EQ(validationMessage("FORMAT:Vereinsmeldeliste;5;\n"),
              QStringLiteral("The file uses DSV-Standard format 5. Formats 6, 7 and 8 can be read."));
    EXPECT_EQ(validationMessage(zip({{"a.dsv", "FORMAT:x;9;"}})),
              QStringLiteral("The file uses DSV-Standard format 9. Formats 6, 7 and 8 can be read."));
}

} // namespace
} // namespace qvl::dsv
