// The roster CSV reader takes any text: it never fails, each row it gives
// has a last name and eight custom cells, no cell beyond the bound reaches a
// row, and lines are either rows, skipped and counted, or left out for
// having no last name. The reader's own cutting of cells gives what the
// plain CSV parser gives, whether its lines are kept or read one by one.

#include "formats/csv/csv_athlete_row.h"
#include "fuzz/fuzz_target.h"
#include "model/text_fields.h"
#include "store/document/text_decoding.h"

QVL_FUZZ_TARGET(roster_csv)
{
    const QString text = qvl::decodeTextFile(qvl::fuzz::bytesOf(data, size));
    const qvl::CSVCellTable table(text);
    const std::vector<QStringList> plain = qvl::parseCSVRows(text);
    QVL_FUZZ_CHECK(table.rowCount() == qsizetype(plain.size()));
    for (qsizetype r = 0; r < table.rowCount() && r < qsizetype(plain.size()); ++r) {
        const std::span<const QStringView> cells = table.row(r);
        QVL_FUZZ_CHECK(qsizetype(cells.size()) == plain[size_t(r)].size());
        for (size_t c = 0; c < cells.size() && qsizetype(c) < plain[size_t(r)].size(); ++c)
            QVL_FUZZ_CHECK(cells[c] == plain[size_t(r)][qsizetype(c)]);
    }

    // Read line by line, reusing its strings, the reader gives the same cells.
    qvl::CSVCellReader lines(text);
    qsizetype line = 0;
    while (lines.next()) {
        QVL_FUZZ_CHECK(line < table.rowCount());
        if (line >= table.rowCount())
            break;
        const std::span<const QStringView> cells = lines.cells();
        const std::span<const QStringView> kept = table.row(line);
        QVL_FUZZ_CHECK(cells.size() == kept.size());
        for (size_t c = 0; c < cells.size() && c < kept.size(); ++c)
            QVL_FUZZ_CHECK(cells[c] == kept[c]);
        ++line;
    }
    QVL_FUZZ_CHECK(line == table.rowCount());

    const qvl::CSVAthleteRows read = qvl::CSVAthleteRow::rowsFromCSV(text);
    if (read.textTooLong) {
        QVL_FUZZ_CHECK(read.rows.empty());
        return 0;
    }
    const qint64 lineBreaks = text.count(QLatin1Char('\n')) + text.count(QLatin1Char('\r'));
    QVL_FUZZ_CHECK(qint64(read.rows.size()) + read.skippedLines <= lineBreaks + 1);
    QVL_FUZZ_CHECK(qint64(read.rows.size()) <= qvl::kRosterCSVMaxRows);
    for (const qvl::CSVAthleteRow& row : read.rows) {
        QVL_FUZZ_CHECK(!row.lastName.isEmpty());
        QVL_FUZZ_CHECK(row.details().custom.size() == 8);
        QVL_FUZZ_CHECK(row.lastName.size() <= qvl::kRosterCSVMaxCellChars);
        QVL_FUZZ_CHECK(row.details().notes.size() <= qvl::kRosterCSVMaxCellChars);
    }
    for (const QString& header : read.unmatchedHeaders)
        QVL_FUZZ_CHECK(header.size() <= qvl::kRosterCSVMaxCellChars);
    return 0;
}
