#pragma once

// NISCA power points: the girls' and boys' short-course-yards cut tables, one
// table for the whole running program. The table comes from the user's
// imported file when there is one, else from the table shipped with the
// program (none is shipped today, so points are 0 until a table is imported).

#include "model/enums.h"
#include "model/event_key.h"

#include <QHash>
#include <QString>

#include <mutex>
#include <optional>
#include <vector>

namespace qvl {

class NISCATable {
public:
    // A swim of this gender and event as fast as `time` or faster earns
    // `points`.
    struct Row {
        Gender gender = Gender::female;
        EventKey key;
        qint64 points = 0;
        double time = 0;

        bool operator==(const Row&) const = default;
    };

    // The largest table file accepted; real tables are tens of kilobytes.
    static constexpr qint64 maxFileBytes = qint64(4) * 1024 * 1024;

    // Made and loaded on first use; thread-safe.
    static NISCATable& shared();

    // The points of the fastest cut the swim reaches (a short-course-yards
    // time); 0 without a time or a cut.
    qint64 points(double time, Gender gender, Stroke stroke, qint64 distance, bool isRelay) const;

    struct ParseResult {
        std::vector<Row> rows;
        // Numbers (from 1) of the lines that were neither rows nor passed
        // over in silence.
        std::vector<qint64> unreadableLines;
    };

    // Reads the text and, when it holds at least one row, saves it as the
    // imported table and installs its rows. Without a row nothing changes
    // and nothing is written. Throws Error when the text is larger than
    // `maxFileBytes` (before reading it) or cannot be saved; the table then
    // stays as it was.
    ParseResult importCSV(const QString& text);

    // Deletes the imported file and loads the shipped table.
    void revertToBuiltInTable();

    // Fills the table from the imported file or, failing that, the shipped
    // table.
    void load();
    void install(const std::vector<Row>& rows, bool imported);

    qint64 rowCount() const;
    bool imported() const;

    // The imported table's file, in the program's own data folder; "" when
    // that folder cannot be found.
    static QString importedTableURL();
    // Puts the imported table's file in `folder` instead ("" goes back to the
    // program's data folder). For tests.
    static void setImportedTableFolder(const QString& folder);

    NISCATable(const NISCATable&) = delete;
    NISCATable& operator=(const NISCATable&) = delete;

private:
    NISCATable() { load(); }

    mutable std::mutex lock;
    QHash<QString, std::vector<Row>> byEvent;
    qint64 m_rowCount = 0;
    bool m_imported = false;
};

size_t qHash(const NISCATable::Row& row, size_t seed = 0) noexcept;

// The event key text of a row or a lookup: "F|A100I", "M|E200R".
QString niscaEventKeyText(Gender gender, const EventKey& key);

// Reads a NISCA table file: one cut a line as gender, event, points, time,
// separated by tabs, semicolons or commas.
NISCATable::ParseResult parseNISCACSV(const QString& text);
// The text of a table file's bytes: strict UTF-8 (a sequence cut off at the
// end is an error too), else Latin-1, which reads any bytes.
QString decodeNISCATableText(const QByteArray& bytes);

// The fields of a line; none when unreadable.
std::optional<Gender> parseNISCAGender(const QString& field);
std::optional<EventKey> parseNISCAEvent(const QString& field);
std::optional<double> parseNISCATime(const QString& field);

} // namespace qvl
