/*
 * Checks the path from an update feed to a download: the JSON is read into a record, the record
 * yields an address, and the address is either accepted or refused with a message for the user.
 * Refusals are compared word for word, and the address rule is tried one property at a time
 * against a fixed site. The rest covers the helpers around it, which take version texts apart,
 * describe the running app and turn a version into a file name. The tests share just the site
 * constant and two small helpers.
 */
#include "update/appcast.h"
#include "update/update_records.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

namespace qvl {
namespace appcast_test {

// Ends in a slash, as a file name from the feed is put right after it.
const QString kSite = QStringLiteral("https://downloads.example.org/");

// Inserts the build as raw JSON, so a build given as text must bring its own quotes.
QByteArray feedWithBuild(const QByteArray& buildJson)
{
    return "{\"version\": \"2.0\", \"build\": " + buildJson + "}";
}

TEST(AppcastRead, BuildIsAWholeNumberAsNumberOrText)
{
    // A build in quotes may have blanks around it and a plus or minus sign; "\\t" reaches the
    // reader as a JSON escape for a tab. The range is that of qint64 to its ends. The lowest value
    // is written as −max − 1, because C++ has no literal for it.
    const struct {
        QByteArray json;
        qint64 build;
    } accepted[] = {
        {"318", 318},       {"\"318\"", 318}, {"\" \\t318 \"", 318}, {"\"+318\"", 318},
        {"\"-3\"", -3},     {"-3", -3},       {"\"9223372036854775807\"", 9223372036854775807LL},
        {"\"-9223372036854775808\"", qint64(-9223372036854775807LL - 1)},
    };
    for (const auto& row : accepted) {
        SCOPED_TRACE(row.json.toStdString());
        EXPECT_EQ(Appcast::read(feedWithBuild(row.json)).build, row.build);
    }
}

TEST(AppcastRead, MalformedBuildTextsFailWithTheBuildRule)
{
    // Blanks inside the number, a line break after it, a sign without digits and an empty text are
    // all refused. The last row is one above the largest qint64 and must fail, not wrap around.
    for (const QByteArray& json : {QByteArray("\"318a\""), QByteArray("\"\""), QByteArray("\"   \""),
                                  QByteArray("\"3 18\""), QByteArray("\"318\\n\""), QByteArray("\"+\""),
                                  QByteArray("\"9223372036854775808\"")}) {
        SCOPED_TRACE(json.toStdString());
        try {
            Appcast::read(feedWithBuild(json));
            // Reached just when `read` returns, which is the failure here.
            ADD_FAILURE() << "read";
        } catch (const AppcastReadError& error) {
            EXPECT_EQ(error.description(), QStringLiteral("build must be a whole number"));
        }
    }
}

TEST(AppcastRead, OtherBuildsAndMissingVersionFailWithTheReadersOwnError)
{
    // These fail before the rule for build texts applies: a value of the wrong JSON type, a
    // missing key, or input that isn't an object. A null version or build counts as missing. The
    // last row shows that an optional key is checked too once it is there.
    for (const QByteArray& json : {QByteArray("{\"version\": \"2.0\", \"build\": true}"),
                                  QByteArray("{\"version\": \"2.0\", \"build\": null}"),
                                  QByteArray("{\"version\": \"2.0\", \"build\": [1]}"),
                                  QByteArray("{\"version\": \"2.0\", \"build\": 3.5}"),
                                  QByteArray("{\"version\": \"2.0\"}"), QByteArray("{\"build\": 3}"),
                                  QByteArray("{\"version\": null, \"build\": 3}"), QByteArray("[1]"),
                                  QByteArray("not json"),
                                  QByteArray("{\"version\": \"2.0\", \"build\": 3, \"notes\": 7}")}) {
        SCOPED_TRACE(json.toStdString());
        try {
            Appcast::read(json);
            ADD_FAILURE() << "read";
        } catch (const AppcastReadError& error) {
            // Compared by what the text is not, so the reader's own wording may change, as long as
            // there is some.
            EXPECT_NE(error.description(), QStringLiteral("build must be a whole number"));
            EXPECT_FALSE(error.description().isEmpty());
        }
    }
}

TEST(AppcastRead, NullIsAbsentAndOtherKeysAreIgnored)
{
    const Appcast record = Appcast::read(
        R"({"version": "", "build": 1, "sha256": null, "url": "https://x/a.zip", "extra": {"a": 1}, "notes": "n"})");
    // The version must be present but may be empty. QString compares null and empty as equal, so
    // this doesn't tell them apart.
    EXPECT_EQ(record.version, QString());
    EXPECT_FALSE(record.sha256.has_value());
    EXPECT_EQ(record.url, QStringLiteral("https://x/a.zip"));
    EXPECT_EQ(record.notes, QStringLiteral("n"));
}

TEST(AppcastDigest, IsTrimmedAndLowerCased)
{
    Appcast record;
    record.sha256 = QStringLiteral("  ABCDEF0123\n");
    EXPECT_EQ(record.normalizedSHA256(), QStringLiteral("abcdef0123"));
    // Only blanks means no digest at all, not an empty one that a file could be compared with.
    record.sha256 = QStringLiteral("   ");
    EXPECT_FALSE(record.normalizedSHA256().has_value());
}

TEST(AppcastAddress, UrlThenPkgUrlThenFileOnTheSite)
{
    Appcast record;
    // A blank url counts as absent, so the next source is asked; the blanks around pkgURL are
    // dropped.
    record.url = QStringLiteral("   ");
    record.pkgURL = QStringLiteral(" https://downloads.example.org/Q.pkg ");
    EXPECT_EQ(record.downloadURLString(kSite), QStringLiteral("https://downloads.example.org/Q.pkg"));
    // Now that both are filled, url wins.
    record.url = QStringLiteral("https://downloads.example.org/Q.zip");
    EXPECT_EQ(record.downloadURLString(kSite), QStringLiteral("https://downloads.example.org/Q.zip"));

    Appcast byName;
    byName.file = QStringLiteral("Quorvel 2.0.zip");
    // The space in the name has to be encoded, as the name becomes part of an address.
    EXPECT_EQ(byName.downloadURLString(kSite), QStringLiteral("https://downloads.example.org/Quorvel%202.0.zip"));
    const auto resolved = resolveDownload(byName, kSite);
    ASSERT_TRUE(std::holds_alternative<ResolvedDownload>(resolved));
    EXPECT_EQ(std::get<ResolvedDownload>(resolved).kind, UpdatePackageKind::zip);
}

// Gives an empty text when the record resolves, so a record accepted by mistake doesn't match an
// expected refusal.
QString messageOf(const Appcast& record)
{
    const auto resolved = resolveDownload(record, kSite);
    if (const auto* failure = std::get_if<UpdateFailure>(&resolved))
        return failure->message();
    return QString();
}

TEST(AppcastAddress, RefusalsM1M2M3AreWordForWord)
{
    const QString m1 = QStringLiteral(
        "The update information on the server doesn't say which file to download (\"file\" or \"url\" is missing). "
        "Please get the update from the website or contact support.");
    const QString m2 = QStringLiteral(
        "The update on the server is a bare .app, which can't be downloaded as one file. It needs to be zipped (.zip) "
        "or packaged (.pkg). Please contact support.");
    const QString m3 = QStringLiteral(
        "This update's download address isn't on the Quorvel download site (https://downloads.example.org/), so it "
        "wasn't downloaded. Please get the update from the website or contact support.");
    // A file with a slash or backslash, or one that is "." or "..", is treated as not given and
    // gets the first message. The .app check ignores case and comes before the site check, so
    // Quorvel.APP on another host gets the second message, not the third. A path without a host
    // isn't completed from the site, and a .dmg on the right site is refused with the third
    // message too.
    const struct {
        std::optional<QString> url;
        std::optional<QString> file;
        QString message;
    } rows[] = {
        {std::nullopt, std::nullopt, m1},
        {std::nullopt, QStringLiteral("a/b.zip"), m1},
        {std::nullopt, QStringLiteral("a\\b.zip"), m1},
        {std::nullopt, QStringLiteral(".."), m1},
        {std::nullopt, QStringLiteral("."), m1},
        {std::nullopt, QStringLiteral("Quorvel.app"), m2},
        {QStringLiteral("https://elsewhere.example.com/Quorvel.APP"), std::nullopt, m2},
        {QStringLiteral("https://elsewhere.example.com/Quorvel.zip"), std::nullopt, m3},
        {QStringLiteral("/Quorvel.zip"), std::nullopt, m3},
        {QStringLiteral("https://downloads.example.org/Quorvel.dmg"), std::nullopt, m3},
    };
    for (const auto& row : rows) {
        Appcast record;
        record.url = row.url;
        record.file = row.file;
        SCOPED_TRACE(row.url.value_or(row.file.value_or(QStringLiteral("none"))).toStdString());
        EXPECT_EQ(messageOf(record), row.message);
    }
}

TEST(AppcastAddress, TheDownloadAddressRuleRowByRow)
{
    // Accepted is https on exactly the site's host, in any case, with no port or 443, no user
    // name, and one file name ending in .zip or .pkg; a plain query and fragment do no harm. The
    // whole host is compared, so one that merely begins with the site's name fails. An encoded
    // dot, slash or backslash is refused wherever it stands, even in the query.
    const struct {
        const char* url;
        bool allowed;
    } rows[] = {
        {"https://downloads.example.org/Quorvel-2.0.zip", true},
        {"https://downloads.example.org:443/Quorvel-2.0.zip", true},
        {"https://DOWNLOADS.Example.ORG/Quorvel-2.0.ZIP", true},
        {"https://downloads.example.org/Quorvel-2.0.pkg?from=feed#top", true},
        {"http://downloads.example.org/Quorvel-2.0.zip", false},
        {"https://other.example.org/Quorvel-2.0.zip", false},
        {"https://downloads.example.org.evil.test/Quorvel-2.0.zip", false},
        {"https://user@downloads.example.org/Quorvel-2.0.zip", false},
        {"https://user:pw@downloads.example.org/Quorvel-2.0.zip", false},
        {"https://downloads.example.org:8443/Quorvel-2.0.zip", false},
        {"https://downloads.example.org/%2E%2E/Quorvel-2.0.zip", false},
        {"https://downloads.example.org/a%2fQuorvel-2.0.zip", false},
        {"https://downloads.example.org/a%5CQuorvel-2.0.zip", false},
        {"https://downloads.example.org/Quorvel-2.0.zip?x=%2e", false},
        {"https://downloads.example.org/folder/Quorvel-2.0.zip", false},
        {"https://downloads.example.org/", false},
        {"https://downloads.example.org/..", false},
        {"https://downloads.example.org/Quorvel-2.0.tar.gz", false},
        {"https://downloads.example.org/Quorvel-2.0.dmg", false},
        {"https://downloads.example.org/Quorvel-2.0", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        Appcast record;
        record.url = QString::fromUtf8(row.url);
        EXPECT_EQ(std::holds_alternative<ResolvedDownload>(resolveDownload(record, kSite)), row.allowed);
        // Qt may decode an encoded dot in the query; the parsed address is
        // checked too, and never let through what the text refuses.
        if (!QByteArray(row.url).contains("%2e")) {
            EXPECT_EQ(isAllowedDownloadURL(QUrl(QString::fromUtf8(row.url)), kSite), row.allowed);
        }
    }
}

TEST(AppcastAddress, TheSitesOwnPortStandsInFor443)
{
    const QString local = QStringLiteral("https://127.0.0.1:4711/");
    EXPECT_TRUE(isAllowedDownloadURL(QUrl(QStringLiteral("https://127.0.0.1:4711/Q.zip")), local));
    // No port at all is allowed as the rule has it: the same host.
    EXPECT_TRUE(isAllowedDownloadURL(QUrl(QStringLiteral("https://127.0.0.1/Q.zip")), local));
    // When the site names a port, 443 is no longer accepted, although it is the default for https.
    EXPECT_FALSE(isAllowedDownloadURL(QUrl(QStringLiteral("https://127.0.0.1:443/Q.zip")), local));
    // Hosts are compared as text and not looked up, so another name for the same machine doesn't
    // match.
    EXPECT_FALSE(isAllowedDownloadURL(QUrl(QStringLiteral("https://localhost:4711/Q.zip")), local));
}

TEST(UpdateVersions, ComponentsAndLeadingNumbers)
{
    using V = std::vector<qint64>;
    // Each part counts by its leading number: "1b3" gives 1, and a part without one gives 0. Empty
    // parts are dropped, so "1..2" has two. A blank before the number is skipped but a line break
    // isn't, hence 5 in one row and 0 in the next. A number too large for qint64 also gives 0.
    EXPECT_EQ(UpdateVersions::versionComponents(QStringLiteral("1.10")), (V{1, 10}));
    EXPECT_EQ(UpdateVersions::versionComponents(QStringLiteral("2.10.1")), (V{2, 10, 1}));
    EXPECT_EQ(UpdateVersions::versionComponents(QStringLiteral("2.1b3")), (V{2, 1}));
    EXPECT_EQ(UpdateVersions::versionComponents(QStringLiteral("b7")), (V{0}));
    EXPECT_EQ(UpdateVersions::versionComponents(QStringLiteral("1..2")), (V{1, 2}));
    EXPECT_EQ(UpdateVersions::versionComponents(QStringLiteral("2. 5")), (V{2, 5}));
    EXPECT_EQ(UpdateVersions::versionComponents(QStringLiteral("2.\n5")), (V{2, 0}));
    EXPECT_EQ(UpdateVersions::versionComponents(QString()), V{});
    EXPECT_EQ(UpdateVersions::versionComponents(QStringLiteral("99999999999999999999")), (V{0}));
    // Missing parts compare as 0, so 2.1 equals 2.1.0.
    EXPECT_EQ(UpdateVersions::compareComponents(V{2, 1}, V{2, 1, 0}), 0);
    // Parts compare as numbers; as text "10" would come before "9".
    EXPECT_EQ(UpdateVersions::compareComponents(V{1, 10}, V{1, 9}), 1);

    EXPECT_EQ(UpdateVersions::leadingInteger(QStringLiteral("412")), 412);
    EXPECT_EQ(UpdateVersions::leadingInteger(QStringLiteral("412 (beta)")), 412);
    EXPECT_EQ(UpdateVersions::leadingInteger(QStringLiteral("2024.1")), 2024);
    EXPECT_EQ(UpdateVersions::leadingInteger(QStringLiteral(" 7")), 7);
    EXPECT_FALSE(UpdateVersions::leadingInteger(QStringLiteral("beta")).has_value());
    // Here a number that doesn't fit gives nothing, unlike in `versionComponents`, where the same
    // digits give 0.
    EXPECT_FALSE(UpdateVersions::leadingInteger(QStringLiteral("99999999999999999999")).has_value());
}

TEST(UpdateVersions, RunningVersionTextAndBuild)
{
    RunningApp none;
    // The fallbacks differ by use: the text for the user says 1.0 and build 1, the short version
    // used by itself is "0", and the build is left empty.
    EXPECT_EQ(UpdateVersions::runningVersionText(none), QStringLiteral("1.0 (build 1)"));
    EXPECT_EQ(UpdateVersions::runningShortVersion(none), QStringLiteral("0"));
    EXPECT_FALSE(UpdateVersions::runningBuild(none).has_value());

    RunningApp shortOnly;
    shortOnly.shortVersion = QStringLiteral("2.4");
    EXPECT_EQ(UpdateVersions::runningVersionText(shortOnly), QStringLiteral("2.4 (build 1)"));

    // The second field is the short version and the third the bundle version.
    RunningApp full{QStringLiteral("id"), QStringLiteral("2.4"), QStringLiteral("318")};
    EXPECT_EQ(UpdateVersions::runningVersionText(full), QStringLiteral("2.4 (build 318)"));
    EXPECT_EQ(UpdateVersions::runningBuild(full), 318);
    full.bundleVersion = QStringLiteral("b318");
    // The bundle version has to begin with digits to give a build; the letter in front leaves
    // none.
    EXPECT_FALSE(UpdateVersions::runningBuild(full).has_value());
}

TEST(FileNameSafe, Cases)
{
    // A character that isn't allowed becomes one "-", and dots and dashes at the ends are trimmed:
    // "rc/3 (final)" turns into "rc-3--final-" and loses the last dash. If nothing remains, the
    // name is "update". A letter with a combining accent counts as one character, so it gives one
    // dash. The last row keeps 31 digits: a long name is cut, and no dot or dash is left at its
    // end.
    const struct {
        QString in;
        QString out;
    } rows[] = {
        {QStringLiteral("2.0 beta 3"), QStringLiteral("2.0-beta-3")},
        {QStringLiteral("rc/3 (final)"), QStringLiteral("rc-3--final")},
        {QString(), QStringLiteral("update")},
        {QStringLiteral(".-.--"), QStringLiteral("update")},
        {QStringLiteral("2.0\u00e9"), QStringLiteral("2.0")},
        {QStringLiteral("ae\u0301b"), QStringLiteral("a-b")},
        {QStringLiteral("1\U0001F600\U0001F600"), QStringLiteral("1")},
        {QStringLiteral("1234567890123456789012345678901.-abcdefgh"), QStringLiteral("1234567890123456789012345678901")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.in.toStdString());
        EXPECT_EQ(fileNameSafe(row.in), row.out);
    }
}

} // namespace appcast_test
} // namespace qvl
