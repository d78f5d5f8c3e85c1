/*
 * Turns photos of practice sheets into one text with a confidence summary. recognize and
 * recognizeFiles hand pictures one by one to a Reading, which collects the recogniser's lines, has
 * layoutText arrange each photo's lines into rows, and finally joins the texts and averages the
 * confidence. recognizeImageData decodes its bytes and goes through recognize. Input without a
 * picture or without a line ends in a RecognitionError, whose Kind selects the message. tidy and
 * summaryNote work on their arguments alone and are not called by the other functions here, so a
 * Result's text comes back untidied.
 */
#include "analysis/practice/practice_photo_importer.h"

#include "model/pluralized_count.h"
#include "platform/photo/image_loading.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace qvl::PracticePhotoImporter {

namespace practice_photo_importer {
namespace {

// Share of the shorter box's height that must overlap before two fragments count as one row. Boxes
// at y 0.50 to 0.54 and 0.52 to 0.56 overlap by 0.02 of 0.04, about half, and so share a row.
constexpr double kJoinRatio = 0.45;
constexpr double kBlankLineGap = 1.8;

// A box's number that is no number counts as 0, so sorting and grouping
// stay well ordered whatever a recogniser returns.
double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

Item itemOf(const RecognizedLine& line)
{
    const QRectF box = line.box.normalized();
    Item item;
    item.text = line.text;
    item.minX = finiteOrZero(box.left());
    item.maxX = finiteOrZero(box.right());
    item.minY = finiteOrZero(box.top());    // QRectF's top is the smaller y: the bottom edge here
    item.maxY = finiteOrZero(box.bottom());
    // Putting 0 in place of a NaN can reverse edges that normalized() had in order: left 0.3 with
    // a NaN width gives 0.3 and 0. layoutText's heights and overlaps rely on min not exceeding
    // max.
    if (item.maxX < item.minX)
        std::swap(item.minX, item.maxX);
    if (item.maxY < item.minY)
        std::swap(item.minY, item.maxY);
    return item;
}

// The photos' lines and texts as they are read, one photo after another.
struct Reading {
    std::vector<RecognizedLine> all;
    QStringList texts;

    void read(const QImage& image, TextRecognizer& recognizer)
    {
        const std::vector<RecognizedLine> lines = recognizer.recognizeLines(image);
        all.insert(all.end(), lines.begin(), lines.end());
        // Laid out photo by photo, because box positions on different photos can't be compared.
        const QString text = layoutText(lines);
        if (!text.isEmpty())
            texts << text;
    }

    Result result() const
    {
        // Has to come before the division by all.size() below. It counts lines, not text: a line
        // with empty text still passes and weighs in the mean.
        if (all.empty())
            throw RecognitionError(RecognitionError::Kind::nothingRecognized);
        Result out;
        out.text = texts.join(QStringLiteral("\n\n"));
        double sum = 0;
        for (const RecognizedLine& line : all) {
            sum += line.confidence;
            if (line.confidence < 0.5)
                ++out.uncertainLines;
        }
        out.lineCount = qint64(all.size());
        out.confidence = sum / double(all.size());
        return out;
    }
};

} // namespace
} // namespace practice_photo_importer

// description is static, so it can supply the base class's text before this object's own members
// exist.
RecognitionError::RecognitionError(Kind kind)
    : Error(QStringLiteral("Photo import"), description(kind))
    , m_kind(kind)
{
}

QString RecognitionError::description(Kind kind)
{
    switch (kind) {
    case Kind::noImage:
        return QStringLiteral("The image couldn't be read.");
    case Kind::nothingRecognized:
        break;
    }
    return QStringLiteral(
        "No writing was found in the photo. Try a straighter, better-lit photo with the page filling the frame.");
}

QString layoutText(const std::vector<RecognizedLine>& lines)
{
    using namespace practice_photo_importer;
    if (lines.empty())
        return {};
    std::vector<Item> items;
    items.reserve(lines.size());
    for (const RecognizedLine& line : lines)
        items.push_back(itemOf(line));
    // Positions grow upwards, so the larger midY comes first. Fragments at equal height keep the
    // recogniser's order.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.midY() > b.midY(); });

    // Each item is measured against the first item of the latest row, so a
    // slowly sloping row does not drift into the next one.
    std::vector<std::vector<Item>> rows;
    for (const Item& item : items) {
        if (!rows.empty()) {
            const Item& first = rows.back().front();
            const double overlap = std::min(first.maxY, item.maxY) - std::max(first.minY, item.minY);
            const double h = std::min(first.maxY - first.minY, item.maxY - item.minY);
            // The floor prevents a division by zero for flat boxes. A box of no height overlaps by
            // 0 at most and therefore gets a row of its own.
            const double ratio = overlap / (h < 0.001 ? 0.001 : h);
            if (ratio > kJoinRatio) {
                rows.back().push_back(item);
                continue;
            }
        }
        rows.push_back({item});
    }

    std::vector<double> centres;
    centres.reserve(rows.size());
    for (const auto& row : rows) {
        double sum = 0;
        for (const Item& item : row)
            sum += item.midY();
        centres.push_back(sum / double(row.size()));
    }
    std::vector<double> gaps;
    for (size_t i = 1; i < centres.size(); ++i)
        if (centres[i - 1] - centres[i] > 0)
            gaps.push_back(centres[i - 1] - centres[i]);
    std::sort(gaps.begin(), gaps.end());
    // The upper middle of the sorted gaps. Gaps of 0.03, 0.03 and 0.07 give 0.03, and 0.07 exceeds
    // 1.8 × 0.03 = 0.054, so a blank line goes in there. With two rows the single gap is its own
    // median and can't exceed it 1.8 times.
    const double median = gaps.empty() ? 0 : gaps[gaps.size() / 2];

    QStringList out;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0 && median > 0 && centres[i - 1] - centres[i] > kBlankLineGap * median)
            out << QString();
        std::vector<Item> row = rows[i];
        // Rows were filled in order of height, so their fragments still need sorting from left to
        // right.
        std::stable_sort(row.begin(), row.end(), [](const Item& a, const Item& b) { return a.minX < b.minX; });
        QStringList texts;
        for (const Item& item : row)
            texts << item.text;
        out << texts.join(QStringLiteral("  "));
    }
    return out.join(QLatin1Char('\n'));
}

// The digit repairs run first because the later rules look for digits: "8 x 5O @ 1:1O" becomes "8
// x 50 @ 1:10", then "8×50 @ 1:10", then "8×50 @1:10". The rule for @ puts a space before it even
// at the start of a line, and the next rule takes that one away.
QString tidy(const QString& text)
{
    // Ten replacements in this order, each on the result of the one before.
    static const std::pair<const char*, const char*> kRules[] = {
        {R"((?<=\d)[Oo](?=\d|\b))", "0"},
        {R"((?<=[\d×x])[Oo](?=\d))", "0"},
        {R"(\b[Il|](?=\d{2}\b))", "1"},
        {R"((?<=\d)[Il|](?=\d))", "1"},
        {R"((?<=[xX×])[Il|](?=\d))", "1"},
        {R"((?<=\d)[ \t]*[xX×][ \t]*(?=\d))", "×"},
        {R"([ \t]*@[ \t]*(?=\d))", " @"},
        {R"((?m)^[ \t]*@)", "@"},
        {R"([ \t]{2,})", " "},
        {R"((?m)[ \t]+$)", ""},
    };
    static const std::vector<std::pair<QRegularExpression, QString>> rules = [] {
        std::vector<std::pair<QRegularExpression, QString>> compiled;
        for (const auto& [pattern, replacement] : kRules) {
            // \d and \b on Unicode digits and letters, as the patterns mean.
            QRegularExpression re(QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption);
            if (re.isValid())
                compiled.emplace_back(std::move(re), QString::fromUtf8(replacement));
        }
        return compiled;
    }();
    QString result = text;
    for (const auto& [re, replacement] : rules) {
        // The replacement is literal text: no back references.
        QString out;
        qsizetype last = 0;
        auto matches = re.globalMatch(result);
        while (matches.hasNext()) {
            const QRegularExpressionMatch m = matches.next();
            out += QStringView(result).mid(last, m.capturedStart() - last);
            out += replacement;
            last = m.capturedEnd();
        }
        // Adds what follows the last match, or the whole text if nothing matched. result is
        // replaced after this, since the offsets and views refer to it.
        out += QStringView(result).mid(last);
        result = std::move(out);
    }
    return result;
}

QString summaryNote(qint64 lineCount, qint64 uncertainLines, double confidence)
{
    // 0.876 is shown as 88. NaN and infinity count as 0, as they have no integer value to convert
    // to.
    const double scaled = std::isfinite(confidence) ? confidence * 100.0 : 0.0;
    const QString percent = QString::number(qint64(std::round(scaled)));
    if (uncertainLines > 0)
        return pluralizedCount(lineCount, QStringLiteral("line")) + QStringLiteral(" read, ") + QString::number(uncertainLines)
            + QStringLiteral(" of them hard to make out (") + percent
            + QStringLiteral("% sure on average). Check the text against the photo, then use the text.");
    return pluralizedCount(lineCount, QStringLiteral("line")) + QStringLiteral(" read; the recognizer was ") + percent
        + QStringLiteral("% sure on average. Edit anything it got wrong, then use the text.");
}

Result recognize(const std::vector<QImage>& images, TextRecognizer& recognizer)
{
    if (images.empty())
        throw RecognitionError(RecognitionError::Kind::noImage);
    practice_photo_importer::Reading reading;
    for (const QImage& image : images)
        reading.read(image, recognizer);
    return reading.result();
}

Result recognizeFiles(const QStringList& paths, TextRecognizer& recognizer, const PhotoProgress& progress,
                      const PhotoLoader& load)
{
    practice_photo_importer::Reading reading;
    qsizetype pictures = 0;
    qsizetype done = 0;
    for (const QString& path : paths) {
        {
            // Only this photo's pixels are alive while it is read.
            std::optional<QImage> image = load ? load(path) : loadUprightImageFile(path);
            if (image) {
                ++pictures;
                reading.read(*image, recognizer);
            }
        }
        ++done;
        if (progress)
            progress(done, paths.size());
    }
    // Checked before result(), which would otherwise report nothingRecognized although there was
    // no picture to read. An empty list of paths ends here too.
    if (pictures == 0)
        throw RecognitionError(RecognitionError::Kind::noImage);
    return reading.result();
}

Result recognizeImageData(const QByteArray& bytes, TextRecognizer& recognizer)
{
    std::optional<QImage> image = loadUprightImage(bytes);
    if (!image)
        throw RecognitionError(RecognitionError::Kind::noImage);
    return recognize({std::move(*image)}, recognizer);
}

} // namespace qvl::PracticePhotoImporter
