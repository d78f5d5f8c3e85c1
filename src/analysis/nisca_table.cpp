/*
 * Reads a table of power points from delimited text and answers how many points a time earns in an
 * event. Text is parsed line by line into rows, which are then grouped under a key of gender and
 * event and swapped in under a lock, so that lookups can run while a table is replaced. An
 * imported table is saved to a file and takes precedence over the built-in resource when loading.
 * The folder of that file has a lock of its own, because it is shared by static functions and not
 * part of a table.
 */
#include "analysis/nisca_table.h"

#include "model/json_coding.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "platform/error.h"
#include "store/files/backup_file_io.h"
#include "store/files/file_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cmath>

namespace qvl {

namespace {

const QString importedFileName = QStringLiteral("NISCA-PowerPoints.csv");
const QString builtInResource = QStringLiteral(":/NISCA-2023.csv");

// Guards folderOverride; an empty override means the application data folder is used.
std::mutex folderLock;
QString folderOverride;

// Accepts 0 to 9 only, where QChar::isDigit would also take digits of other scripts. Empty text is
// not a number.
bool isAsciiDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Takes off the outer spaces and tabs first, so that the quotes are at the ends, then every quote
// there. Quotes inside the field and spaces just within the outer quotes stay.
QString trimmedQuotes(const QString& field)
{
    QStringView v = trimmedSpacesAndTabsView(field);
    while (!v.isEmpty() && v.front() == QLatin1Char('"'))
        v = v.mid(1);
    while (!v.isEmpty() && v.back() == QLatin1Char('"'))
        v.chop(1);
    return v.toString();
}

// One leading sign is set aside for the digit check, but the conversion sees the whole field:
// "+12" gives 12, "-5" is refused as negative and "1.5" fails the digit check. A number too large
// for 64 bits gives nothing.
std::optional<qint64> parsePoints(const QString& field)
{
    QStringView v(field);
    if (!v.isEmpty() && (v.front() == QLatin1Char('+') || v.front() == QLatin1Char('-')))
        v = v.mid(1);
    if (!isAsciiDigits(v))
        return std::nullopt;
    bool ok = false;
    const qint64 value = field.toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

// The text of the imported file, when it can be read and is not too large.
std::optional<QString> readImportedFile(const QString& path)
{
    if (path.isEmpty() || !isPlainFile(path))
        return std::nullopt;
    try {
        const QByteArray bytes = readFileBounded(path, NISCATable::maxFileBytes);
        return QString::fromUtf8(bytes);
    } catch (const Error&) {
        // A file that cannot be read counts as no import, which lets load() fall back to the
        // built-in table.
        return std::nullopt;
    }
}

// Empty text when the resource cannot be opened or is too large; it parses to no rows, and every
// lookup then gives 0.
QString builtInText()
{
    QFile file(builtInResource);
    if (!file.open(QIODevice::ReadOnly) || file.size() > NISCATable::maxFileBytes)
        return QString();
    return QString::fromUtf8(file.read(NISCATable::maxFileBytes));
}

} // namespace

size_t qHash(const NISCATable::Row& row, size_t seed) noexcept
{
    return qHashMulti(seed, int(row.gender), row.key, row.points, row.time);
}

// Storing and looking up must both build their key here, or rows would not be found.
QString niscaEventKeyText(Gender gender, const EventKey& key)
{
    return rawValue(gender) + QLatin1Char('|') + key.id();
}

// Only the first letter counts, in either case: "Women" and "Girls" read as female, "Men" and
// "boys" as male.
std::optional<Gender> parseNISCAGender(const QString& field)
{
    if (field.isEmpty())
        return std::nullopt;
    const QChar c = field.front().toUpper();
    if (c == QLatin1Char('F') || c == QLatin1Char('W') || c == QLatin1Char('G'))
        return Gender::female;
    if (c == QLatin1Char('M') || c == QLatin1Char('B'))
        return Gender::male;
    return std::nullopt;
}

// Words may come in any order, and unknown ones are ignored. "200 Medley Relay" gives the medley
// stroke, 200 and relay; "100 Butterfly" gives fly, 100 and no relay. Without a distance of at
// least 1 or a stroke there is no event.
std::optional<EventKey> parseNISCAEvent(const QString& field)
{
    const QStringList words = splitIntoWords(field.toLower());
    std::optional<qint64> distance;
    bool relay = false;
    bool medley = false, free = false, back = false, breast = false, fly = false;
    for (const QString& w : words) {
        // The first word made of digits alone is the distance; later numbers are ignored.
        if (!distance && isAsciiDigits(w)) {
            bool ok = false;
            const qint64 d = w.toLongLong(&ok);
            // A number too large to hold names no event.
            if (!ok)
                return std::nullopt;
            distance = d;
        }
        relay = relay || w.startsWith(QLatin1String("relay"));
        medley = medley || w == QLatin1String("im") || w.startsWith(QLatin1String("medley"))
                 || w.startsWith(QLatin1String("individual"));
        free = free || w.startsWith(QLatin1String("free")) || w == QLatin1String("fr");
        back = back || w.startsWith(QLatin1String("back")) || w == QLatin1String("bk");
        breast = breast || w.startsWith(QLatin1String("breast")) || w == QLatin1String("br");
        fly = fly || w.startsWith(QLatin1String("fly")) || w.startsWith(QLatin1String("butter"));
    }
    if (!distance || *distance < 1)
        return std::nullopt;
    std::optional<Stroke> stroke;
    // Medley is tested first, so it wins when a line names another stroke as well.
    if (medley)
        stroke = Stroke::im;
    else if (free)
        stroke = Stroke::free;
    else if (back)
        stroke = Stroke::back;
    else if (breast)
        stroke = Stroke::breast;
    else if (fly)
        stroke = Stroke::fly;
    if (!stroke)
        return std::nullopt;
    return EventKey{*stroke, *distance, relay};
}

std::optional<double> parseNISCATime(const QString& field)
{
    double time = 0;
    // Digits alone are whole seconds: "58" gives 58.0. Anything else goes to the swim time parser.
    if (isAsciiDigits(field)) {
        bool ok = false;
        const qint64 seconds = field.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        time = double(seconds);
    } else {
        const std::optional<double> parsed = parseSwimTime(field);
        if (!parsed)
            return std::nullopt;
        time = *parsed;
    }
    // Written as a negation so that NaN is refused along with zero and negative times.
    if (!(time > 0) || !std::isfinite(time))
        return std::nullopt;
    return time;
}

// Reads gender, event, points and time from the first four fields of a line; further fields are
// ignored. Line numbers count blank and "#" lines too, so a reported number matches the line in a
// text editor.
NISCATable::ParseResult parseNISCACSV(const QString& text)
{
    NISCATable::ParseResult result;
    qint64 lineNumber = 0;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start <= n) {
        // One physical line: up to LF, CR LF or CR.
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
            ++end;
        // For "a\r\nb" the first line ends at 1 and the next starts at 3, so the pair counts as
        // one break. On a last line without a break this becomes n + 1, which ends the loop.
        qsizetype next = end + 1;
        if (end < n && text[end] == QLatin1Char('\r') && end + 1 < n && text[end + 1] == QLatin1Char('\n'))
            ++next;
        if (end == n && start == n && lineNumber > 0)
            break; // the text ends with a line break: no further line
        ++lineNumber;
        const QString line = trimmedSpacesAndTabs(text.mid(start, end - start));
        start = next;

        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Chosen per line, with tab before semicolon before comma, so a comma inside a
        // tab-separated field does not split it.
        const QChar delimiter = line.contains(QLatin1Char('\t')) ? QLatin1Char('\t')
                                : line.contains(QLatin1Char(';')) ? QLatin1Char(';')
                                                                  : QLatin1Char(',');
        const QStringList parts = line.split(delimiter);
        std::optional<NISCATable::Row> row;
        if (parts.size() >= 4) {
            const auto gender = parseNISCAGender(trimmedQuotes(parts[0]));
            const auto event = parseNISCAEvent(trimmedQuotes(parts[1]));
            const auto points = parsePoints(trimmedQuotes(parts[2]));
            const auto time = parseNISCATime(trimmedQuotes(parts[3]));
            if (gender && event && points && time)
                row = NISCATable::Row{*gender, *event, *points, *time};
        }
        if (row) {
            result.rows.push_back(*row);
            continue;
        }
        const QString lower = line.toLower();
        // A heading is excused only before the first row or unreadable line; the same words
        // further down are reported.
        const bool heading = result.rows.empty() && result.unreadableLines.empty()
                             && (lower.contains(QLatin1String("gender")) || lower.contains(QLatin1String("event"))
                                 || lower.contains(QLatin1String("points")));
        // Diving and division lines are expected in published tables.
        if (heading || lower.contains(QLatin1String("div")))
            continue;
        result.unreadableLines.push_back(lineNumber);
    }
    return result;
}

NISCATable& NISCATable::shared()
{
    // Made once, thread-safely, on first use; kept for the life of the program.
    static NISCATable table;
    return table;
}

// The highest points among the rows whose time the swim equals or beats, whatever their order.
// With rows of 100 points at 20.00 and 99 at 20.10, a swim of 20.05 earns 99 and one of 20.10 also
// 99; 20.11 earns 0. An unknown event, or a time that is not above zero, gives 0.
qint64 NISCATable::points(double time, Gender gender, Stroke stroke, qint64 distance, bool isRelay) const
{
    if (!(time > 0))
        return 0;
    const QString key = niscaEventKeyText(gender, EventKey{stroke, distance, isRelay});
    // Held through the loop as well, since install() replaces the rows being read.
    const std::lock_guard guard(lock);
    const auto it = byEvent.constFind(key);
    if (it == byEvent.constEnd())
        return 0;
    qint64 best = 0;
    for (const Row& row : *it)
        if (row.time >= time && row.points > best)
            best = row.points;
    return best;
}

NISCATable::ParseResult NISCATable::importCSV(const QString& text)
{
    // Measured before anything is read; UTF-16 units never undercount the
    // UTF-8 size by more than a factor of three.
    if (text.size() > maxFileBytes || text.toUtf8().size() > maxFileBytes)
        throw Error(QStringLiteral("The NISCA table is too large."),
                    QStringLiteral("A NISCA power-point table may hold at most 4 MB; this file is larger."));
    ParseResult parsed = parseNISCACSV(text);
    // A text without a usable row changes neither the saved file nor the table in use; the caller
    // still gets the unreadable line numbers.
    if (parsed.rows.empty())
        return parsed;
    const QString path = importedTableURL();
    const QString folder = path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
    if (folder.isEmpty() || !makePrivateFolder(folder))
        throw Error(QStringLiteral("The NISCA table could not be saved."),
                    QStringLiteral("The program's data folder could not be found or created."));
    // Saved before it is installed, so an exception while writing leaves the table in use as it
    // was.
    writePrivateFileAtomically(path, text.toUtf8());
    install(parsed.rows, true);
    return parsed;
}

void NISCATable::revertToBuiltInTable()
{
    const QString path = importedTableURL();
    if (!path.isEmpty())
        QFile::remove(path);
    // Has to follow the removal, because load() prefers the imported file.
    load();
}

void NISCATable::load()
{
    if (const std::optional<QString> text = readImportedFile(importedTableURL())) {
        ParseResult parsed = parseNISCACSV(*text);
        // An imported file without a single usable row is passed over for the built-in table.
        if (!parsed.rows.empty()) {
            install(parsed.rows, true);
            return;
        }
    }
    install(parseNISCACSV(builtInText()).rows, false);
}

void NISCATable::install(const std::vector<Row>& rows, bool imported)
{
    // Grouped before the lock is taken, which keeps lookups waiting only for the swap. The rows,
    // count and origin change under one lock, so no reader meets a half-replaced table.
    QHash<QString, std::vector<Row>> grouped;
    for (const Row& row : rows)
        grouped[niscaEventKeyText(row.gender, row.key)].push_back(row);
    const std::lock_guard guard(lock);
    byEvent = std::move(grouped);
    m_rowCount = qint64(rows.size());
    m_imported = imported;
}

qint64 NISCATable::rowCount() const
{
    const std::lock_guard guard(lock);
    return m_rowCount;
}

bool NISCATable::imported() const
{
    const std::lock_guard guard(lock);
    return m_imported;
}

QString NISCATable::importedTableURL()
{
    QString folder;
    {
        // Copied out under the lock and released before the paths are worked out.
        const std::lock_guard guard(folderLock);
        folder = folderOverride;
    }
    if (folder.isEmpty())
        folder = applicationDataFolder();
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(importedFileName);
}

// Affects later calls that ask for the path; the table already in memory stays until it is loaded
// or imported again.
void NISCATable::setImportedTableFolder(const QString& folder)
{
    const std::lock_guard guard(folderLock);
    folderOverride = folder;
}

QString decodeNISCATableText(const QByteArray& bytes)
{
    // Stateless: a sequence cut off at the end of the file is an error too,
    // not something kept for a next chunk that never comes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Latin-1 gives every byte a character, so this fallback cannot fail.
    return QString::fromLatin1(bytes);
}

} // namespace qvl
