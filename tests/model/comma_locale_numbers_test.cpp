// Number texts that files and the stored document hold keep a decimal point
// when the process runs under a German locale (Qt sets the C library's locale
// from the environment, so printf-style formatting would write "7,5").

#include "model/course_conversion.h"
#include "model/json_coding.h"
#include "model/meet_scoring_settings.h"
#include "model/swim_time.h"
#include "model/text_fields.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace qvl {
namespace {

std::string printed(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

// Puts the process under a German locale: Qt's default and the C library's
// numeric category. Where the system has no German locale installed, a small
// one with a decimal comma is built for the test with localedef.
class CommaLocaleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_savedNumeric = std::setlocale(LC_NUMERIC, nullptr);
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE")) {
            s_localeDir = std::make_unique<QTemporaryDir>();
            const QString source = s_localeDir->filePath(QStringLiteral("numeric.def"));
            QFile file(source);
            if (file.open(QIODevice::WriteOnly)) {
                file.write("LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3;3\n"
                           "END LC_NUMERIC\n");
                file.close();
            }
            QProcess localedef;
            localedef.setProcessChannelMode(QProcess::MergedChannels);
            localedef.start(QStringLiteral("localedef"),
                            {QStringLiteral("-c"), QStringLiteral("-f"), QStringLiteral("ANSI_X3.4-1968"),
                             QStringLiteral("-i"), source, s_localeDir->filePath(QStringLiteral("de_DE"))});
            localedef.waitForFinished(30000);
            s_savedLocPath = qgetenv("LOCPATH");
            s_hadLocPath = qEnvironmentVariableIsSet("LOCPATH");
            qputenv("LOCPATH", s_localeDir->path().toLocal8Bit());
            std::setlocale(LC_NUMERIC, "de_DE");
        }
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    static void TearDownTestSuite()
    {
        std::setlocale(LC_NUMERIC, s_savedNumeric.c_str());
        QLocale::setDefault(QLocale::c());
        if (s_localeDir) {
            if (s_hadLocPath)
                qputenv("LOCPATH", s_savedLocPath);
            else
                qunsetenv("LOCPATH");
            s_localeDir.reset();
        }
    }

    void SetUp() override
    {
        if (printed(7.5) != "7,50")
            GTEST_SKIP() << "no locale with a decimal comma could be set up (localedef missing?)";
    }

    static inline std::string s_savedNumeric;
    static inline std::unique_ptr<QTemporaryDir> s_localeDir;
    static inline QByteArray s_savedLocPath;
    static inline bool s_hadLocPath = false;
};

TEST_F(CommaLocaleTest, StoredAndFileNumberTextsKeepTheDecimalPoint)
{
    ASSERT_EQ(QLocale().toString(7.5), QStringLiteral("7,5"));

    // Times: the stored and file form has a point; the reader takes both marks.
    EXPECT_EQ(formatSwimTime(62.3), QStringLiteral("1:02.30"));
    EXPECT_EQ(formatSwimTime(3723.45), QStringLiteral("1:02:03.45"));
    EXPECT_EQ(parseSwimTime(QStringLiteral("1:02.34")), std::optional<double>(62.34));
    EXPECT_EQ(parseSwimTime(QStringLiteral("59,99")), std::optional<double>(59.99));
    EXPECT_EQ(parseSwimTime(QStringLiteral("1.234,5")), std::nullopt);

    // Fixed-width fields and points tables.
    EXPECT_EQ(padLeftDecimal(7.5, 2, 6), QStringLiteral("  7.50"));
    EXPECT_EQ(padLeftDecimal(1234.5678, 1, 8), QStringLiteral("  1234.6"));
    EXPECT_EQ(scoringPointsText({10, 7.5, 5}, 3), QStringLiteral("10-7.5-5"));

    // The course-conversion factor table.
    QStringList cells;
    for (const QStringList& row : conversionFactorRows())
        cells += row;
    EXPECT_TRUE(cells.contains(QStringLiteral("1.153")));
    EXPECT_TRUE(cells.contains(QStringLiteral("0.906")));
    EXPECT_TRUE(cells.filter(QRegularExpression(QStringLiteral("^[0-9]+,[0-9]+$"))).isEmpty());

    // The document's dates.
    EXPECT_EQ(formatIsoDate(QDateTime::fromMSecsSinceEpoch(1710003900250, Qt::UTC)), QStringLiteral("2024-03-09T17:05:00Z"));
}

} // namespace
} // namespace qvl
