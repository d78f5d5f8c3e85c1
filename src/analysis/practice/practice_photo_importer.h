#pragma once

// Photographed or scanned practice sheets into practice text: each photo is
// read by a text recogniser, its lines laid out again as rows in reading
// order, the photos' texts joined with a blank line between them, and how
// sure the reader was summed up for the coach. `tidy` repairs the misreadings
// typical of set lines (O, I, l and | where the digits 0 and 1 stand) and
// evens out the spacing around x, @ and line ends.

#include "platform/error.h"
#include "platform/photo/text_recognizer.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace qvl::PracticePhotoImporter {

// A fragment during layout: its text and the edges of its box.
struct Item {
    QString text;
    double minX = 0;
    double maxX = 0;
    double minY = 0;
    double maxY = 0;

    double midY() const { return (minY + maxY) * 0.5; }
};

struct Result {
    QString text;
    double confidence = 0; // mean over every line of every photo
    qint64 uncertainLines = 0; // lines below 0.5
    qint64 lineCount = 0;

    bool operator==(const Result&) const = default;
};

class RecognitionError : public Error {
public:
    enum class Kind { noImage, nothingRecognized };
    explicit RecognitionError(Kind kind);
    Kind kind() const { return m_kind; }
    // The text the coach sees.
    static QString description(Kind kind);

private:
    Kind m_kind;
};

// The photos in order, one after another with the one recogniser. Throws
// RecognitionError (no image; no line on any photo) or the recogniser's own
// error, which ends the whole import.
Result recognize(const std::vector<QImage>& images, TextRecognizer& recognizer);

// Told after each file: how many of them are done, and how many there are.
using PhotoProgress = std::function<void(qsizetype done, qsizetype total)>;
// Decodes one file's picture; none when it gives none.
using PhotoLoader = std::function<std::optional<QImage>(const QString& path)>;

// The files' pictures in order, as above, each decoded, read and released
// before the next is decoded: an import of many photos needs the memory of
// one. Files that give no picture are skipped (and still reported done).
// `load` is the upright image loader unless given.
Result recognizeFiles(const QStringList& paths, TextRecognizer& recognizer, const PhotoProgress& progress = {},
                      const PhotoLoader& load = {});
// Encoded picture bytes (from the clipboard).
Result recognizeImageData(const QByteArray& bytes, TextRecognizer& recognizer);

// One photo's lines as rows, top of the page first.
QString layoutText(const std::vector<RecognizedLine>& lines);
QString tidy(const QString& text);
QString summaryNote(qint64 lineCount, qint64 uncertainLines, double confidence);

} // namespace qvl::PracticePhotoImporter
