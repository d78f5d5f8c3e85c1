#pragma once

// One file made for export, and the naming rules every export file shares.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qvl {

struct ExportPackage {
    // The proposed name, extension included: the save panel's first name.
    QString fileName;
    // The complete file content.
    QByteArray data;
    // What the file holds, in a few words ("Meet Results").
    QString kind;
    // What the writer changed to fit the format and the reader should know
    // ("Team H-BSGO (...) is written as H-BS1: ..."); shown with the result.
    QStringList notes;

    bool operator==(const ExportPackage&) const = default;
};

// "05Mar2024": two-digit day, English month abbreviation, four-digit year, of
// the moment in local time whatever the user's locale.
QString exportDateStamp(const QDateTime& when);

// A text made fit for a file name: cut to its first `maxCharacters`
// characters (as a reader counts them; negative: no cut) before anything
// else, so a forbidden character beyond the cut never shows, then
// `sanitizedFileName` (forbidden characters to "-", control characters
// dropped, blanks trimmed, never empty), then every space to "_"; leading
// dots become "-", so the file is never hidden.
QString fileNamePart(const QString& text, int maxCharacters = -1);

} // namespace qvl
