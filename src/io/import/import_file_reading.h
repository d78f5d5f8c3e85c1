#pragma once

// Which import a file goes to, told by its extension, and the one reader that
// turns a plain file or a zip archive into the named texts the text-based
// imports parse. Nothing here touches a database or reports to the user.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qvl {

// The import a file handed to the program (opened from the file manager,
// dropped on the window) is routed to.
enum class ImportFileKind {
    zephaneMeet,  // "zkx", "bak": a sibling meet document
    harnelBackup, // "zivuravero"
    meetFile,     // "hy3", "cl2", "sd3", "zip": meet results and entries
    eventsFile,   // "ev3", "hyv": a host's events file
    standards,    // "std", "st2"
    records,      // "rec"
    lenexOrDSV,   // "lxf", "lef", "dsv8", "dsv7", "dsv6", "dsv", "dsv8z"
    teamManager,  // "mdb", "tm8bak"
    roster,       // "csv"
};

// The extension after the last dot of the file name (the last component of
// `path`), lower-cased; empty when there is none.
QString lowerFileExtension(const QString& path);
// The kind of an extension compared whole after lower-casing; none for an
// extension no import takes.
std::optional<ImportFileKind> importFileKind(const QString& extension);
// The name of the file format a kind that is not imported yet stands for, as
// the refusal names it: "Zephane", "Harnel", "LENEX" or "DSV" (told apart by
// the extension), "TEAM MANAGER"; empty for the kinds that are imported.
QString laterImportKindName(ImportFileKind kind, const QString& extension);

// The extensions each text-based import takes from inside an archive.
const QStringList& meetFileMemberExtensions();   // "hy3", "cl2", "sd3", "txt"
const QStringList& eventsFileMemberExtensions(); // "ev3", "hyv", "txt"
const QStringList& rosterMemberExtensions();     // "hy3", "csv"

// One readable text: the file's name (for an archive member its stored name,
// folders included) and its decoded text, never empty.
struct ImportTextFile {
    QString name;
    QString text;

    bool operator==(const ImportTextFile&) const = default;
};

// The largest file an import reads into memory; a larger one reads as
// nothing.
inline constexpr qint64 kMaxImportFileBytes = qint64(256) * 1024 * 1024;

// Reads the file whole; none when it cannot be read or is larger than
// `kMaxImportFileBytes`.
std::optional<QByteArray> readWholeImportFile(const QString& path);

// The texts of the bytes of a file named `fileName`. A file whose extension
// is not "zip" and whose bytes do not begin "PK" is plain: its whole decoded
// text under `fileName`, whatever its extension. Otherwise it is an archive:
// its members whose extension (lower-cased) is in `extensions`, in archive
// order, each decoded; resource forks and "__MACOSX" members are never
// listed. Texts that decode to nothing are left out. `skipped`, when given,
// receives a line for each member of an archive left out, naming it and
// why (another kind, damaged or too large, empty).
std::vector<ImportTextFile> readImportTexts(const QByteArray& bytes, const QString& fileName,
                                            const QStringList& extensions, QStringList* skipped = nullptr);
// The same for the file at `path`; empty when it cannot be read.
std::vector<ImportTextFile> readImportFile(const QString& path, const QStringList& extensions,
                                           QStringList* skipped = nullptr);

} // namespace qvl
