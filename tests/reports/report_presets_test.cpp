/*
 * Exercises the stored report settings (the remember switch, last filters, presets and logo) and
 * the conversion of a logo file into a data URI. Each test gets its own temporary directory with
 * an ini file in it, writes through the save functions or puts raw bytes under a key, and then
 * reads back through the load functions. The raw writes stand for damaged or partial data, which
 * has to load as far as it can and must not be lost on the next save.
 */
#include "reports/settings/report_presets.h"

#include "common/test_support.h"
#include "platform/user_defaults.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qvl;

namespace {

class ReportSettingsStore : public ::testing::Test {
protected:
    // Has to stay declared before defaults, whose initializer asks it for a path. Destruction runs
    // the other way round, so the settings object is gone before the directory is deleted.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};

    QString key(const char* k) const { return QString::fromLatin1(k); }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a string.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The QFile closes as it goes out of scope, which flushes the bytes before the caller
        // opens the path.
        return path;
    }
};

TEST_F(ReportSettingsStore, NothingStoredGivesTheDefaults)
{
    EXPECT_TRUE(readRememberLastFilters(defaults));
    EXPECT_FALSE(loadLastReportFilters(defaults).has_value());
    EXPECT_TRUE(loadReportPresets(defaults).isEmpty());
    EXPECT_EQ(loadReportLogoDataURI(defaults), QString());
    // A value that is neither yes nor no counts as unset, so the switch stays on.
    defaults.setValue(key(reportSettingsKeys::remember), QStringLiteral("maybe"));
    EXPECT_TRUE(readRememberLastFilters(defaults));
    defaults.setValue(key(reportSettingsKeys::last), QByteArray("{not json"));
    EXPECT_FALSE(loadLastReportFilters(defaults).has_value());
}

TEST_F(ReportSettingsStore, RememberSwitchStoresOrForgetsTheLastSettings)
{
    ReportFilterSet current;
    current.group = QStringLiteral("Senior");
    current.sessions = {2};
    saveLastReportFilters(current, defaults);
    EXPECT_EQ(loadLastReportFilters(defaults), current);

    // Turning the switch off deletes the stored filters as well; the current set passed along is
    // not written.
    setRememberLastFilters(false, current, defaults);
    EXPECT_FALSE(readRememberLastFilters(defaults));
    EXPECT_FALSE(defaults.contains(key(reportSettingsKeys::last)));

    current.group = QStringLiteral("Age");
    // Turning it on stores the filters handed in at once, so "Age" is there without a separate
    // save.
    setRememberLastFilters(true, current, defaults);
    EXPECT_TRUE(readRememberLastFilters(defaults));
    EXPECT_EQ(loadLastReportFilters(defaults), current);
}

TEST_F(ReportSettingsStore, PresetsRoundTripAndLoadAsAWhole)
{
    ReportFilterPreset a;
    a.name = QStringLiteral("Seniors");
    a.filters.group = QStringLiteral("SR");
    a.filters.columns[QStringLiteral("athletes")][QStringLiteral("Email")] = true;
    ReportFilterPreset b;
    b.name = QStringLiteral("Relays");
    b.filters.relayMode = ReportRelayMode::relay;
    saveReportPresets({a, b}, defaults);
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(loadReportPresets(defaults), (QList<ReportFilterPreset>{a, b}));

    // A preset with only some filter keys takes the defaults for the rest.
    QJsonObject partial{{"id", uuidText(a.id)}, {"name", "Partial"}, {"filters", QJsonObject{{"group", "B"}}}};
    defaults.setValue(key(reportSettingsKeys::presets), QJsonDocument(QJsonArray{partial}).toJson());
    const QList<ReportFilterPreset> loaded = loadReportPresets(defaults);
    ASSERT_EQ(loaded.size(), 1);
    ReportFilterSet expected;
    expected.group = QStringLiteral("B");
    EXPECT_EQ(loaded[0].filters, expected);

    // An unreadable preset is skipped and the readable ones load; the stored
    // data stays, and the first save keeps its bytes aside before replacing it.
    struct Case {
        const char* what;
        QJsonValue preset;
    };
    // Each entry breaks one thing only: a missing name, an id that is no UUID, filters of the
    // wrong type, or an element that is no object.
    const Case broken[] = {
        {"no name", QJsonObject{{"id", uuidText(a.id)}, {"filters", QJsonObject{}}}},
        {"bad id", QJsonObject{{"id", "x"}, {"name", "N"}, {"filters", QJsonObject{}}}},
        {"filters not an object", QJsonObject{{"id", uuidText(a.id)}, {"name", "N"}, {"filters", 3}}},
        {"not an object", QJsonValue(7)},
    };
    for (const Case& c : broken) {
        SCOPED_TRACE(c.what);
        // The previous round left its copy under this key; without the removal, the check further
        // down could not tell a fresh copy from an old one.
        defaults.remove(key(reportSettingsKeys::unreadablePresets));
        // The broken preset sits between two good ones, so loading has to carry on after it, not
        // merely stop there.
        const QByteArray data = QJsonDocument(QJsonArray{a.toJson(), c.preset, b.toJson()}).toJson();
        defaults.setValue(key(reportSettingsKeys::presets), data);
        EXPECT_EQ(loadReportPresets(defaults), (QList<ReportFilterPreset>{a, b}));
        EXPECT_EQ(defaults.dataValue(key(reportSettingsKeys::presets)), data);
        // Saving only a drops b from the list, but the copy set aside still holds all three
        // entries as they were.
        saveReportPresets({a}, defaults);
        EXPECT_EQ(defaults.dataValue(key(reportSettingsKeys::unreadablePresets)), data);
        EXPECT_EQ(loadReportPresets(defaults), (QList<ReportFilterPreset>{a}));
    }

    // Data that reads whole is replaced without a copy; so is data that is
    // no list at all after it was kept once.
    defaults.remove(key(reportSettingsKeys::unreadablePresets));
    saveReportPresets({a, b}, defaults);
    EXPECT_FALSE(defaults.contains(key(reportSettingsKeys::unreadablePresets)));
    defaults.setValue(key(reportSettingsKeys::presets), QByteArray("not json"));
    EXPECT_TRUE(loadReportPresets(defaults).isEmpty());
    saveReportPresets({b}, defaults);
    EXPECT_EQ(defaults.dataValue(key(reportSettingsKeys::unreadablePresets)), QByteArray("not json"));
}

TEST_F(ReportSettingsStore, LogoStoredAndRemoved)
{
    saveReportLogoDataURI(QStringLiteral("data:image/png;base64,AAAA"), defaults);
    EXPECT_EQ(loadReportLogoDataURI(defaults), QStringLiteral("data:image/png;base64,AAAA"));
    // An empty string removes the key instead of storing an empty value.
    saveReportLogoDataURI(QString(), defaults);
    EXPECT_FALSE(defaults.contains(key(reportSettingsKeys::logo)));
    EXPECT_EQ(loadReportLogoDataURI(defaults), QString());
}

TEST_F(ReportSettingsStore, LogoFileToDataURI)
{
    // The limit is inclusive: exactly maxReportLogoBytes passes and one byte more is refused. The
    // x bytes are no picture, which shows that a .png file is encoded without a look at its
    // content.
    const QByteArray limit(maxReportLogoBytes, 'x');
    const std::optional<QString> atLimit = reportLogoDataURI(writeFile(QStringLiteral("big.png"), limit));
    ASSERT_TRUE(atLimit.has_value());
    EXPECT_EQ(*atLimit, QStringLiteral("data:image/png;base64,") + QString::fromLatin1(limit.toBase64()));
    EXPECT_FALSE(reportLogoDataURI(writeFile(QStringLiteral("over.png"), limit + "x")).has_value());
    EXPECT_FALSE(reportLogoDataURI(writeFile(QStringLiteral("empty.png"), QByteArray())).has_value());
    EXPECT_FALSE(reportLogoDataURI(dir.filePath(QStringLiteral("missing.png"))).has_value());

    struct Case {
        const char* name;
        const char* type;
    };
    // The type follows the extension, ignoring case, and anything unlisted, even no extension, is
    // labelled PNG.
    const Case cases[] = {{"LOGO.JPG", "image/jpeg"}, {"a.jpeg", "image/jpeg"}, {"a.gif", "image/gif"},
                          {"a.svg", "image/svg+xml"}, {"a.bmp", "image/png"}, {"noext", "image/png"}};
    for (const Case& c : cases) {
        const std::optional<QString> uri = reportLogoDataURI(writeFile(QString::fromLatin1(c.name), "ab"));
        ASSERT_TRUE(uri.has_value()) << c.name;
        // The two bytes of "ab" encode to YWI=, with one padding sign as a third byte is lacking.
        EXPECT_EQ(*uri, QStringLiteral("data:%1;base64,YWI=").arg(QString::fromLatin1(c.type))) << c.name;
    }
}

TEST_F(ReportSettingsStore, TiffLogoBecomesPngOrIsRefused)
{
    // TIFF and HEIC files have to be decoded first, so bytes that are no picture are refused here,
    // unlike in a .png. Both checks come before the skip because they need no working plugin.
    EXPECT_FALSE(reportLogoDataURI(writeFile(QStringLiteral("bad.tiff"), "not an image")).has_value());
    EXPECT_FALSE(reportLogoDataURI(writeFile(QStringLiteral("bad.heic"), "not an image")).has_value());
    // The writer list is what counts, since the test makes its own TIFF.
    if (!QImageWriter::supportedImageFormats().contains("tiff"))
        GTEST_SKIP() << "no TIFF image plugin";
    // Unequal sides let the final size check notice swapped dimensions.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "TIFF"));
    const std::optional<QString> uri = reportLogoDataURI(writeFile(QStringLiteral("logo.tif"), tiff));
    ASSERT_TRUE(uri.has_value());
    const QString prefix = QStringLiteral("data:image/png;base64,");
    ASSERT_TRUE(uri->startsWith(prefix));
    const QImage back = QImage::fromData(QByteArray::fromBase64(uri->mid(prefix.size()).toLatin1()), "PNG");
    EXPECT_EQ(back.size(), QSize(4, 3));
}

// A HEIC logo (stored 32 × 16 with a quarter turn to the right) becomes a
// PNG of the upright picture.
TEST_F(ReportSettingsStore, HeicLogoBecomesUprightPng)
{
    // No skip here, unlike for TIFF: where HEIC cannot be decoded, this test fails.
    QFile heic(test::fixturePath(QStringLiteral("photos/turned.heic")));
    ASSERT_TRUE(heic.open(QIODevice::ReadOnly));
    const std::optional<QString> uri = reportLogoDataURI(writeFile(QStringLiteral("logo.heic"), heic.readAll()));
    ASSERT_TRUE(uri.has_value());
    const QString prefix = QStringLiteral("data:image/png;base64,");
    ASSERT_TRUE(uri->startsWith(prefix));
    const QImage back = QImage::fromData(QByteArray::fromBase64(uri->mid(prefix.size()).toLatin1()), "PNG");
    // Ignoring the stored turn would give 32 × 16.
    EXPECT_EQ(back.size(), QSize(16, 32));
}

} // namespace
