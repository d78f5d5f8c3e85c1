/*
 * Reads the lines of text on an image with Tesseract and chooses which language data it loads. The
 * languages are fixed when a recogniser is built: the user's interface languages are matched
 * against the data files found on disk. Each call to recognize then makes its own engine, runs it
 * under the C locale and turns its pixel results into trimmed text, fractional boxes and
 * confidences from 0 to 1. An engine that fails to start or to run becomes an exception, while a
 * page without text gives an empty list.
 */
#include "platform/photo/text_recognizer.h"

#include <QDir>
#include <QLocale>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <clocale>
#include <locale.h>
#include <memory>

namespace qvl {

namespace text_recognizer {
namespace {

// The reader parses its data files with the C library's number functions;
// the process runs in the user's locale, so the worker thread alone switches
// to C around the reader's calls.
class ThreadCLocale {
public:
    // If newlocale fails, m_c stays null and the thread keeps its locale; the destructor then has
    // nothing to undo.
    ThreadCLocale()
        : m_c(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr)))
    {
        if (m_c)
            m_previous = uselocale(m_c);
    }
    ~ThreadCLocale()
    {
        // The thread must leave the C locale before it is freed, and uselocale acts only on the
        // calling thread, so the object has to end on the thread that made it.
        if (m_c) {
            uselocale(m_previous);
            freelocale(m_c);
        }
    }
    ThreadCLocale(const ThreadCLocale&) = delete;
    ThreadCLocale& operator=(const ThreadCLocale&) = delete;

private:
    locale_t m_c = static_cast<locale_t>(nullptr);
    locale_t m_previous = static_cast<locale_t>(nullptr);
};

// Used only to list names: Init gets a null path and looks for its data itself.
QStringList tessdataFolders()
{
    QStringList folders;
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!prefix.isEmpty())
        folders << prefix << prefix + QStringLiteral("/tessdata");
    folders << QStringLiteral("/usr/share/tesseract-ocr/5/tessdata") << QStringLiteral("/usr/share/tesseract-ocr/4.00/tessdata")
            << QStringLiteral("/usr/share/tessdata");
    return folders;
}

} // namespace
} // namespace text_recognizer

TextRecognitionError::TextRecognitionError(const QString& detail)
    : Error(QStringLiteral("Text recognition failed"), detail)
{
}

QString textRecognitionUnavailableText()
{
    return QStringLiteral("Text recognition isn't available on this computer.");
}

QStringList installedRecognitionLanguages()
{
    QStringList names;
    for (const QString& folder : text_recognizer::tessdataFolders()) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList({QStringLiteral("*.traineddata")}, QDir::Files, QDir::Name)) {
            const QString name = file.chopped(int(qstrlen(".traineddata")));
            // The same language may lie in several folders.
            if (!names.contains(name))
                names << name;
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// For de-CH, de, en-US, fr with all data installed, the result is deu, eng: the second German name
// adds nothing and French is fourth.
QStringList recognitionLanguages(const QStringList& uiLanguages, const QStringList& installed)
{
    static const std::pair<const char*, const char*> kNames[] = {
        {"en", "eng"}, {"de", "deu"}, {"fr", "fra"}, {"es", "spa"},
        {"it", "ita"}, {"nl", "nld"}, {"pt", "por"}, {"sv", "swe"}};
    QStringList chosen;
    const auto add = [&](const QString& name) {
        if (installed.contains(name) && !chosen.contains(name))
            chosen << name;
    };
    for (const QString& language : uiLanguages.mid(0, 3)) {
        QString base;
        // Takes the first non-empty piece, so both de_CH and de-CH give de.
        for (const QString& piece : QString(language).replace(QLatin1Char('_'), QLatin1Char('-')).split(QLatin1Char('-')))
            if (!piece.isEmpty()) {
                base = piece.toLower();
                break;
            }
        for (const auto& [code, name] : kNames)
            if (base == QLatin1String(code))
                add(QString::fromLatin1(name));
    }
    add(QStringLiteral("eng"));
    // Nothing matched, so this name isn't known to be installed; without its data Init fails and
    // the caller gets the exception.
    if (chosen.isEmpty())
        chosen << QStringLiteral("eng");
    return chosen;
}

TesseractTextRecognizer::TesseractTextRecognizer()
    : TesseractTextRecognizer(recognitionLanguages(QLocale().uiLanguages(), installedRecognitionLanguages()))
{
}

// The list is taken as given, without a check against the installed data.
TesseractTextRecognizer::TesseractTextRecognizer(QStringList languages)
    : m_languages(std::move(languages))
{
}

TesseractTextRecognizer::~TesseractTextRecognizer() = default;

std::vector<RecognizedLine> TesseractTextRecognizer::recognizeLines(const QImage& image)
{
    std::vector<RecognizedLine> lines;
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return lines;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);

    // Declared before the engine so that it is destroyed after it, on exceptions too.
    const text_recognizer::ThreadCLocale cLocale;
    tesseract::TessBaseAPI api;
    // One reader per job; a failing start means the data is missing.
    if (api.Init(nullptr, m_languages.join(QLatin1Char('+')).toUtf8().constData(), tesseract::OEM_LSTM_ONLY) != 0)
        throw TextRecognitionError(textRecognitionUnavailableText());
    api.SetPageSegMode(tesseract::PSM_AUTO);
    // One byte per pixel; rows are padded to four bytes, so the stride can exceed the width.
    api.SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
    // Photos carry no trustworthy resolution; the reader sizes its glyph
    // model by it. Cameras and files without one say 72 or 96 dpi, a screen's
    // figure rather than the sheet's: taken at its word it makes the reader
    // expect glyphs four times too large and find nothing on a skewed page.
    const int dpi = qRound(image.dotsPerMeterX() * 0.0254);
    // 11811 dots per metre is 300 dpi and is kept; 2835 is 72 and becomes 300, as does a missing
    // value.
    api.SetSourceResolution(dpi >= 150 && dpi <= 1200 ? dpi : 300);
    if (api.Recognize(nullptr) != 0) {
        api.End();
        throw TextRecognitionError(textRecognitionUnavailableText());
    }
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    const double width = gray.width();
    const double height = gray.height();
    if (it) {
        do {
            const std::unique_ptr<char[]> raw(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            // In a do-while, continue still runs Next, so a passed-over line can't loop forever.
            if (!raw)
                continue;
            const QString text = QString::fromUtf8(raw.get()).trimmed();
            if (text.isEmpty())
                continue;
            int left = 0, top = 0, right = 0, bottom = 0;
            if (!it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                continue;
            double confidence = double(it->Confidence(tesseract::RIL_TEXTLINE)) / 100.0;
            confidence = confidence >= 0 ? std::min(confidence, 1.0) : 0.0; // NaN too
            // Tesseract counts y downwards. On a 1000 × 800 image, left 100, top 200, right 600,
            // bottom 240 give x 0.1, y 0.7, width 0.5, height 0.05.
            const QRectF box(left / width, 1.0 - bottom / height, (right - left) / width, (bottom - top) / height);
            lines.push_back({text, box, confidence});
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    // The iterator points into the engine's results, so it goes before End frees them.
    it.reset();
    api.End();
    return lines;
}

} // namespace qvl
