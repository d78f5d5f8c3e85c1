#include "model/json_coding.h"
#include "model/swim_result.h"
#include "sync/backup/hrn_backup_meets.h"
#include "sync/backup/hrn_import.h"
#include "sync/mappings/meet_entry_writer.h"
#include "sync/wire/wire_text.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace qvl {
namespace status_letters_test {

// What the phone app and its backups have always used; written here again so
// that a change to the shared table shows as a failure, not as agreement.
const std::vector<std::pair<ResultStatus, QString>>& phoneLetters()
{
    static const std::vector<std::pair<ResultStatus, QString>> letters{
        {ResultStatus::ok, QString()},           {ResultStatus::dq, QStringLiteral("Q")},
        {ResultStatus::ns, QStringLiteral("R")}, {ResultStatus::scratch, QStringLiteral("S")},
        {ResultStatus::dnf, QStringLiteral("D")}, {ResultStatus::dfs, QStringLiteral("X")},
    };
    return letters;
}

TEST(StatusLetters, BackupAndSyncWriteAndReadTheSameLetterForEveryStatus)
{
    ASSERT_EQ(phoneLetters().size(), EnumTraits<ResultStatus>::cases.size()) << "a status without a letter here";
    for (const auto& [status, letter] : phoneLetters()) {
        SCOPED_TRACE(rawValue(status).toStdString());
        EXPECT_EQ(wireStatusLetter(status), letter);

        SwimResult swim;
        swim.time = 61.25;
        swim.status = status;
        QJsonObject backupFinal;
        HRNInterop::applyResultFields(swim, false, backupFinal);
        EXPECT_EQ(backupFinal.value(QStringLiteral("timeCode")).toString(), letter);
        QJsonObject backupPrelim;
        HRNInterop::applyResultFields(swim, true, backupPrelim);
        EXPECT_EQ(backupPrelim.value(QStringLiteral("prelimTimeCode")).toString(), letter);
        EXPECT_EQ(roundResult(swim, false).code, letter);

        // Read back, as the backup import reads a swim with and without a
        // time; a valid swim has no letter and is told by its time.
        if (status == ResultStatus::ok) {
            EXPECT_EQ(statusOfWireLetter(letter), std::nullopt);
            EXPECT_EQ(hrnResultStatus(letter, true), ResultStatus::ok);
            EXPECT_EQ(hrnResultStatus(letter, false), ResultStatus::ns);
            continue;
        }
        EXPECT_EQ(statusOfWireLetter(letter), status);
        EXPECT_EQ(statusOfWireLetter(letter.toLower()), status);
        EXPECT_EQ(hrnResultStatus(letter, true), status);
        EXPECT_EQ(hrnResultStatus(QStringLiteral(" \t") + letter.toLower() + QStringLiteral(" "), false), status);
    }
    EXPECT_EQ(scratchMarker().code, wireStatusLetter(ResultStatus::scratch));
}

TEST(StatusLetters, OtherTextNamesNoStatus)
{
    for (const QString& text : {QStringLiteral("NS"), QStringLiteral("DQ"), QStringLiteral("QQ"), QStringLiteral("A"),
                                QStringLiteral("OK"), QStringLiteral("\u00df"), QString()}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(statusOfWireLetter(text), std::nullopt);
        EXPECT_EQ(hrnResultStatus(text, true), ResultStatus::ok);
        EXPECT_EQ(hrnResultStatus(text, false), ResultStatus::ns);
    }
}

} // namespace status_letters_test
} // namespace qvl
