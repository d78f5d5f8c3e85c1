#pragma once

// Reading the writing on a photographed page: a recogniser takes one upright
// image and returns the lines of text it found, each with where it lies and
// how sure the reader was. The program reads with Tesseract on this computer
// (never over the network); tests put a scripted recogniser in its place.

#include "platform/error.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace qvl {

struct RecognizedLine {
    // The best reading, trimmed; never empty.
    QString text;
    // Where the line lies, in fractions of the image: x across from the left,
    // y up from the bottom edge (the origin at the lower left).
    QRectF box;
    // 0 (a guess) to 1 (certain).
    double confidence = 0;

    bool operator==(const RecognizedLine&) const = default;
};

// Thrown when the reader cannot run at all (no language data installed, an
// engine that does not start).
class TextRecognitionError : public Error {
public:
    explicit TextRecognitionError(const QString& detail);
};

// "Text recognition isn't available on this computer."
QString textRecognitionUnavailableText();

class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;
    // The lines of one upright image in the reader's order. Throws
    // TextRecognitionError when the reader cannot run.
    virtual std::vector<RecognizedLine> recognizeLines(const QImage& image) = 0;
};

// Makes the recogniser of one import job; a job reads its photos one after
// another with the recogniser it made, on a worker thread.
using TextRecognizerFactory = std::function<std::unique_ptr<TextRecognizer>()>;

// The language data files (names without ".traineddata") the reader can use
// on this computer, in name order.
QStringList installedRecognitionLanguages();

// The reader's languages for the user's languages (BCP 47 names, most
// preferred first): the first three, each by its base language mapped to the
// reader's name when that data is installed, then English when installed;
// each once. English alone when nothing else is found, as the reader needs
// one language.
QStringList recognitionLanguages(const QStringList& uiLanguages, const QStringList& installed);

// Tesseract, LSTM engine, automatic page segmentation, in the languages of
// `recognitionLanguages` for the user's interface languages.
class TesseractTextRecognizer : public TextRecognizer {
public:
    TesseractTextRecognizer();
    explicit TesseractTextRecognizer(QStringList languages);
    ~TesseractTextRecognizer() override;

    std::vector<RecognizedLine> recognizeLines(const QImage& image) override;

    const QStringList& languages() const { return m_languages; }

private:
    QStringList m_languages;
};

} // namespace qvl
