// The Page layout section: its summary, the Header & footer hint, Standard
// Layout, and choosing, keeping and removing the report logo.

#include "reports_page_fixture.h"

#include "reports/settings/report_presets.h"
#include "views/reports/report_settings_layout_model.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using L = ReportSettingsLayoutModel;

// The members are initialised in the order they are declared: the model is made by the page and
// the layout refers to the model. Changing the order would use a member before it exists.
struct LayoutPage {
    test::ReportsPageFixture page;
    std::unique_ptr<ReportsPageModel> model = page.makeModel();
    L layout{*model};

    // The file is closed when the function returns, so its bytes are written out before the path
    // is used. The open is checked with EXPECT because ASSERT can't be used in a function that
    // returns a value.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = page.dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST(ReportSettingsLayout, SummaryHintAndStandardLayout)
{
    LayoutPage p;
    const ReportPageOptions& page = p.model->filters().page;
    // The summary is made of orientation, text size and number of columns, with "column" in the
    // singular for 1 and "columns" for 2.
    EXPECT_EQ(L::summary(page), QStringLiteral("Automatic \u00B7 Normal \u00B7 1 column"));
    EXPECT_EQ(L::headerFooterHint(page), QStringLiteral("Standard"));
    EXPECT_TRUE(L::isStandardHeaderFooter(page));
    EXPECT_FALSE(p.layout.canRestoreStandardLayout());

    p.layout.setColumns(2);
    p.layout.setOrientation(ReportOrientation::landscape);
    p.layout.setTextSize(ReportTextSize::extraLarge);
    EXPECT_EQ(L::summary(p.model->filters().page), QStringLiteral("Landscape \u00B7 Extra large \u00B7 2 columns"));
    EXPECT_TRUE(L::isStandardHeaderFooter(p.model->filters().page)) << "orientation, size and columns take no part";
    // Standard Layout covers more than the Header & footer hint does: changed columns, orientation
    // or text size make it available while the hint still reads "Standard".
    EXPECT_TRUE(p.layout.canRestoreStandardLayout());
    // The page goes back to standard before the next change, so the checks that follow show the
    // effect of shadedRows alone.
    p.layout.restoreStandardLayout();

    // The row shading counts toward the Header & footer hint even though it is neither a header
    // nor a footer.
    p.layout.setSwitch(&ReportPageOptions::shadedRows, false);
    EXPECT_EQ(L::headerFooterHint(p.model->filters().page), QStringLiteral("Changed"));
    EXPECT_FALSE(L::isStandardHeaderFooter(p.model->filters().page));
    EXPECT_TRUE(p.layout.canRestoreStandardLayout());

    // The section's hint is the summary.
    const ReportSpec codes = *ReportCatalog::spec(QStringLiteral("codes"));
    const auto sections = p.model->sections(codes, ReportsPageModel::optionGroups(codes));
    // The layout section is the last in the list, which is why back() finds it. The shading is
    // still off here, yet the text is that of the standard page, because the summary doesn't
    // mention the switches.
    EXPECT_EQ(sections.back().hint, QStringLiteral("Automatic \u00B7 Normal \u00B7 1 column"));
}

TEST(ReportSettingsLayout, LogoFilesUpToTheLimitAreUsed)
{
    LayoutPage p;
    EXPECT_FALSE(p.layout.hasLogo());
    EXPECT_EQ(p.layout.chooseLogoTitle(), QStringLiteral("Choose Logo\u2026"));

    // The limit is inclusive: a file of exactly maxReportLogoBytes is accepted and one more byte
    // is refused. The content is just the letter x, so a file named .png is taken without being
    // decoded as a picture.
    const QByteArray limit(int(maxReportLogoBytes), 'x');
    ASSERT_TRUE(p.layout.useLogoFile(p.writeFile(QStringLiteral("big.png"), limit)));
    EXPECT_TRUE(p.model->logoDataURI().startsWith(QStringLiteral("data:image/png;base64,")));
    EXPECT_TRUE(p.model->filters().page.showLogo);
    EXPECT_EQ(p.layout.chooseLogoTitle(), QStringLiteral("Change Logo\u2026"));
    // The text is copied so that the check after the refused file can tell an untouched logo from
    // one that was replaced or cleared.
    const QString kept = p.model->logoDataURI();

    // One byte more: refused, and the logo before it stays.
    EXPECT_FALSE(p.layout.useLogoFile(p.writeFile(QStringLiteral("over.png"), limit + "x")));
    EXPECT_EQ(p.model->logoDataURI(), kept);

    struct Case {
        const char* name;
        const char* mime;
    } cases[] = {{"A.JPG", "image/jpeg"}, {"b.jpeg", "image/jpeg"}, {"c.gif", "image/gif"},
                 {"d.svg", "image/svg+xml"}, {"e.xyz", "image/png"}};
    // The type is taken from the file name, since the content is "ab" each time. The case of the
    // ending doesn't matter, so A.JPG is a JPEG, and an unknown ending such as .xyz is labelled as
    // PNG.
    for (const Case& c : cases) {
        ASSERT_TRUE(p.layout.useLogoFile(p.writeFile(QString::fromLatin1(c.name), "ab"))) << c.name;
        EXPECT_TRUE(p.model->logoDataURI().startsWith(QStringLiteral("data:") + QLatin1String(c.mime) + ";base64,"))
            << c.name;
    }
}

TEST(ReportSettingsLayout, RemoveLogoAndStandardLayoutWithALogo)
{
    LayoutPage p;
    ASSERT_TRUE(p.layout.useLogoFile(p.writeFile(QStringLiteral("logo.png"), "png")));
    // A second departure from the standard lets the test show that the restore resets the page
    // options in general while it keeps the logo data.
    p.layout.setSwitch(&ReportPageOptions::showFooter, false);

    // Standard Layout turns the logo off but keeps it.
    p.layout.restoreStandardLayout();
    EXPECT_FALSE(p.model->filters().page.showLogo);
    EXPECT_TRUE(p.model->filters().page.showFooter);
    EXPECT_TRUE(p.layout.hasLogo());
    EXPECT_EQ(p.layout.chooseLogoTitle(), QStringLiteral("Change Logo\u2026"));
    // A logo that is kept but not shown is no departure from the standard, so there is nothing
    // left to restore.
    EXPECT_FALSE(p.layout.canRestoreStandardLayout());

    // The logo is shown again first; otherwise the check that removing it also clears showLogo
    // would pass without the removal doing anything.
    p.layout.setShowLogo(true);
    p.layout.removeLogo();
    EXPECT_FALSE(p.model->filters().page.showLogo);
    EXPECT_FALSE(p.layout.hasLogo());
    EXPECT_EQ(p.layout.chooseLogoTitle(), QStringLiteral("Choose Logo\u2026"));
    // Removing the logo takes its key out of the settings instead of leaving an empty value there.
    EXPECT_FALSE(p.page.defaults.contains(QString::fromLatin1(reportSettingsKeys::logo)));
}

TEST(ReportSettingsLayout, LogoIsKeptInItsOwnSettingsFile)
{
    test::ReportsPageFixture page;
    // Both models below use this one settings object, so it is declared outside the inner block
    // and outlives the first model.
    UserDefaults logoFile(page.dir.filePath(QStringLiteral("logo.ini")));
    {
        const auto model = page.makeModel();
        // The logo's settings are set before prepareOnAppear, the same order as in the second
        // model, which has the stored logo once that call is done.
        model->setLogoDefaults(logoFile);
        model->prepareOnAppear();
        L layout(*model);
        QFile file(page.dir.filePath(QStringLiteral("logo.png")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png");
        // The file is closed by hand because it is read again by name while this object is still
        // alive, and buffered bytes might not be on disk yet.
        file.close();
        ASSERT_TRUE(layout.useLogoFile(file.fileName()));
    }
    EXPECT_TRUE(logoFile.contains(QString::fromLatin1(reportSettingsKeys::logo)));
    EXPECT_FALSE(page.defaults.contains(QString::fromLatin1(reportSettingsKeys::logo)));
    // The last filters, written on every change, do not carry it.
    EXPECT_FALSE(page.defaults.stringValue(QString::fromLatin1(reportSettingsKeys::last)).contains("base64"));

    // The first model is gone by now, so this one can have the logo only from the settings file.
    const auto again = page.makeModel();
    again->setLogoDefaults(logoFile);
    again->prepareOnAppear();
    EXPECT_TRUE(again->logoDataURI().startsWith(QStringLiteral("data:image/png;base64,")));
}

TEST(ReportSettingsLayout, ATiffLogoArrivesAsPng)
{
    // TIFF support comes from an optional Qt image plugin, so the test is skipped where it isn't
    // installed.
    if (!QImageWriter::supportedImageFormats().contains("tiff"))
        GTEST_SKIP() << "no TIFF image plugin";
    LayoutPage p;
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "TIFF"));
    ASSERT_TRUE(p.layout.useLogoFile(p.writeFile(QStringLiteral("crest.tif"), tiff)));
    const QString prefix = QStringLiteral("data:image/png;base64,");
    ASSERT_TRUE(p.model->logoDataURI().startsWith(prefix));
    // The picture is decoded strictly as PNG, so TIFF bytes under a PNG label would give a null
    // image and fail the size check.
    const QImage back = QImage::fromData(QByteArray::fromBase64(p.model->logoDataURI().mid(prefix.size()).toLatin1()),
                                         "PNG");
    EXPECT_EQ(back.size(), QSize(8, 6));

    // The limit applies to the PNG: a plain TIFF over 1.5 MB that makes a
    // small PNG is used.
    QImage large(1000, 1000, QImage::Format_RGB32);
    // A single colour packs into a very small PNG, while compression 0 below keeps the TIFF at its
    // full size. The two forms of the same picture thus fall on opposite sides of the limit.
    large.fill(Qt::blue);
    QByteArray largeTiff;
    QBuffer largeBuffer(&largeTiff);
    largeBuffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&largeBuffer, "TIFF");
    writer.setCompression(0);
    ASSERT_TRUE(writer.write(large));
    // This makes sure that the file really is over the limit; with a smaller one the last check
    // would prove nothing.
    ASSERT_GT(largeTiff.size(), maxReportLogoBytes);
    EXPECT_TRUE(p.layout.useLogoFile(p.writeFile(QStringLiteral("large.tiff"), largeTiff)));
}

} // namespace
} // namespace qvl
