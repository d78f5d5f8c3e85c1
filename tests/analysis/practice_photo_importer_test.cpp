// The rules of the photo importer with a scripted recogniser: rows from
// fragments, blank lines from gaps, photos joined in order, the note, the
// errors, and the clean-up of set lines.

#include "analysis/practice/practice_photo_importer.h"

#include "platform/photo/image_loading.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>

namespace qvl {
namespace practice_photo_importer_test {
namespace {

namespace P = PracticePhotoImporter;

// A fragment from its left edge, bottom edge, width and height.
RecognizedLine line(const char* text, double x, double y, double w, double h, double confidence = 0.9)
{
    // The y given here is the lower edge and grows upwards, so a fragment with a larger y stands
    // higher on the page. That is unlike Qt's usual image coordinates, where y grows downwards.
    return {QString::fromUtf8(text), QRectF(x, y, w, h), confidence};
}

// Hands out one scripted list of lines per photo, in order.
class ScriptedRecognizer : public TextRecognizer {
public:
    // Takes the script by value and moves it in, so each test can write its photos as a literal.
    explicit ScriptedRecognizer(std::deque<std::vector<RecognizedLine>> photos) : m_photos(std::move(photos)) {}
    std::vector<RecognizedLine> recognizeLines(const QImage&) override
    {
        // When the script has run out, a photo reads as blank and is not counted in calls.
        if (m_photos.empty())
            return {};
        // The list must be moved out before pop_front() destroys the element it came from.
        auto next = std::move(m_photos.front());
        m_photos.pop_front();
        ++calls;
        return next;
    }
    int calls = 0;

private:
    std::deque<std::vector<RecognizedLine>> m_photos;
};

// Stands in for a computer without text recognition: the error comes from the recogniser itself
// and not from the importer's own rules.
class FailingRecognizer : public TextRecognizer {
public:
    std::vector<RecognizedLine> recognizeLines(const QImage&) override
    {
        throw TextRecognitionError(textRecognitionUnavailableText());
    }
};

// The pictures have no meaningful content, because the scripted and failing recognisers ignore
// them; the number of photos is what counts.
std::vector<QImage> photos(int n) { return std::vector<QImage>(size_t(n), QImage(4, 4, QImage::Format_RGB32)); }

TEST(PracticePhotoLayout, FragmentsSideBySideMakeOneRowLeftFirst)
{
    // The fragments come in right to left on purpose, so the result depends on their left edges
    // and not on the order of reading.
    const QString text = P::layoutText({line("@ 1:30", 0.6, 0.80, 0.2, 0.05), line("4 x 100", 0.1, 0.80, 0.3, 0.05)});
    // Two spaces mark the join between fragments. The clean-up below then reduces them to one,
    // turns the x between numbers into a multiplication sign and closes the gap after the @.
    EXPECT_EQ(text, QStringLiteral("4 x 100  @ 1:30"));
    EXPECT_EQ(P::tidy(text), QStringLiteral("4\u00D7100 @1:30"));
    EXPECT_EQ(P::layoutText({}), QString());
}

TEST(PracticePhotoLayout, RowsJoinAboveFortyFivePercentOverlapWithTheRowsFirstFragment)
{
    // Whole-number boxes keep the shares exact (the rule does not depend on
    // the scale): both 100 high, B overlapping A by the given amount.
    const struct {
        // A covers heights 0 to 100 and B reaches from overlap - 100 up to overlap, so they share
        // exactly this many units, which is also the percentage. At 45 they stay apart and at 46
        // they join: the limit itself doesn't count as enough.
        int overlap;
        const char* text;
    } cases[] = {{45, "A\nB"}, {46, "A  B"}, {90, "A  B"}, {0, "A\nB"}};
    for (const auto& c : cases)
        EXPECT_EQ(P::layoutText({line("A", 0, 0, 10, 100), line("B", 20, c.overlap - 100, 10, 100)}),
                  QString::fromUtf8(c.text))
            << c.overlap;
    // A sloping row: C overlaps B (the row's latest) well but A (its first)
    // too little, so it starts a row of its own.
    EXPECT_EQ(P::layoutText({line("A", 0.0, 0.50, 0.1, 0.1), line("B", 0.2, 0.45, 0.1, 0.1),
                             line("C", 0.4, 0.41, 0.1, 0.1)}),
              QStringLiteral("A  B\nC"));
}

TEST(PracticePhotoLayout, BlankLineOnlyForAGapWellAboveTheMedian)
{
    // Equal heights and left edges leave the vertical position as the one thing that differs, so
    // the gaps follow from y alone.
    const auto rowAt = [](const char* text, double y) { return line(text, 0.1, y, 0.3, 0.04); };
    EXPECT_EQ(P::layoutText({rowAt("1", 0.9), rowAt("2", 0.8), rowAt("3", 0.7), rowAt("4", 0.6)}),
              QStringLiteral("1\n2\n3\n4"));
    // Gaps 0.1, 0.1, 0.3: more than 1.8 × the median 0.1 before "4".
    EXPECT_EQ(P::layoutText({rowAt("1", 0.9), rowAt("2", 0.8), rowAt("3", 0.7), rowAt("4", 0.4)}),
              QStringLiteral("1\n2\n3\n\n4"));
    // Just under 1.8 × the median: no blank line.
    EXPECT_EQ(P::layoutText({rowAt("1", 0.9), rowAt("2", 0.8), rowAt("3", 0.7), rowAt("4", 0.53)}),
              QStringLiteral("1\n2\n3\n4"));
    // A single row has no gaps, so there is no median to take.
    EXPECT_EQ(P::layoutText({rowAt("only", 0.5)}), QStringLiteral("only"));
    // Boxes that are no numbers still give a text.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Comparisons with NaN are false, which can upset sorting and overlap tests. Both fragments
    // must still come out, each on its own line; which of them is first is left open.
    EXPECT_EQ(P::layoutText({line("x", nan, nan, nan, nan), rowAt("y", 0.5)}).split(QLatin1Char('\n')).size(), 2);
}

TEST(PracticePhotoImport, PhotosJoinWithABlankLineAndTheNoteCountsEveryLine)
{
    // The blank photo in the middle checks that a page without writing leaves no extra gap between
    // its neighbours.
    ScriptedRecognizer recognizer({{line("A", 0.1, 0.5, 0.1, 0.1, 0.4)},
                                   {},
                                   {line("B", 0.1, 0.5, 0.1, 0.1, 0.5), line("C", 0.1, 0.2, 0.1, 0.1, 0.9)}});
    const P::Result result = P::recognize(photos(3), recognizer);
    EXPECT_EQ(recognizer.calls, 3);
    EXPECT_EQ(result.text, QStringLiteral("A\n\nB\nC"));
    EXPECT_EQ(result.lineCount, 3);
    EXPECT_EQ(result.uncertainLines, 1) << "a line at exactly 0.5 is not uncertain";
    // The mean is taken over lines and not over photos: (0.4 + 0.5 + 0.9) / 3 = 0.6, whereas
    // averaging the photos' own means of 0.4 and 0.7 would give 0.55.
    EXPECT_NEAR(result.confidence, 0.6, 1e-12);
    // One uncertain line is enough to switch to the wording that sends the user back to the photo.
    EXPECT_EQ(P::summaryNote(result.lineCount, result.uncertainLines, result.confidence),
              QStringLiteral("3 lines read, 1 of them hard to make out (60% sure on average). Check the text "
                             "against the photo, then use the text."));
    // 0.875 is 87.5% and shows as 88; 0.125 below is 12.5% and shows as 13. Both fractions are
    // exact in binary, so the halves really test rounding up.
    EXPECT_EQ(P::summaryNote(2, 0, 0.875),
              QStringLiteral("2 lines read; the recognizer was 88% sure on average. Edit anything it got wrong, "
                             "then use the text."));
    // The first 40 characters reach just past "sure" and cover the singular "line".
    EXPECT_EQ(P::summaryNote(1, 0, 0.125).mid(0, 40), QStringLiteral("1 line read; the recognizer was 13% sure"));
}

TEST(PracticePhotoImport, Errors)
{
    ScriptedRecognizer none({{}, {}});
    // Returns the kind of the importer's error, or nothing if the call succeeds. Any other
    // exception type passes through and fails the test.
    const auto kindOf = [](auto&& call) {
        try {
            call();
        } catch (const P::RecognitionError& error) {
            return std::optional(error.kind());
        }
        return std::optional<P::RecognitionError::Kind>();
    };
    EXPECT_EQ(kindOf([&] { P::recognize({}, none); }), P::RecognitionError::Kind::noImage);
    // Pictures were given but held no writing, which is a different error from having no picture.
    // The user gets different advice for each.
    EXPECT_EQ(kindOf([&] { P::recognize(photos(2), none); }), P::RecognitionError::Kind::nothingRecognized);
    EXPECT_EQ(kindOf([&] { P::recognizeFiles({}, none); }), P::RecognitionError::Kind::noImage);
    // A file that can't be loaded counts as no image, as does the undecodable data below, so the
    // recogniser's result plays no part in the error.
    EXPECT_EQ(kindOf([&] { P::recognizeFiles({QStringLiteral("/no/such/file.png")}, none); }),
              P::RecognitionError::Kind::noImage);
    EXPECT_EQ(kindOf([&] { P::recognizeImageData(QByteArray("text"), none); }), P::RecognitionError::Kind::noImage);
    EXPECT_EQ(P::RecognitionError(P::RecognitionError::Kind::noImage).detail(),
              QStringLiteral("The image couldn't be read."));
    EXPECT_EQ(P::RecognitionError(P::RecognitionError::Kind::nothingRecognized).detail(),
              QStringLiteral("No writing was found in the photo. Try a straighter, better-lit photo with the page "
                             "filling the frame."));

    // A failing photo ends the whole import with its own error.
    FailingRecognizer failing;
    try {
        P::recognize(photos(1), failing);
        // Without this line the test would pass if no exception were thrown at all.
        ADD_FAILURE() << "no error";
    } catch (const TextRecognitionError& error) {
        // The recogniser's own error type and text must arrive unchanged, and not as one of the
        // importer's two kinds.
        EXPECT_EQ(error.detail(), QStringLiteral("Text recognition isn't available on this computer."));
    }
}

// Decoded pictures that say when they are freed, so a test can see how many
// are alive at once.
struct LivePixels {
    // What the clean-up function needs to undo one picture. QImage passes it a single pointer, so
    // the three values travel together in a heap object that the function deletes.
    struct Freed {
        LivePixels* live;
        uchar* data;
        qsizetype size;
    };
    // Bytes of tracked pictures alive now, and below it the highest value reached. This object
    // must outlive every picture it tracks, because each one reports back when freed.
    std::atomic<qint64> bytes{0};
    std::atomic<qint64> peak{0};

    std::optional<QImage> track(std::optional<QImage> decoded)
    {
        if (!decoded)
            return std::nullopt;
        // One fixed format makes the size depend on width and height alone, so it can be compared
        // with a freshly made picture.
        const QImage source = decoded->convertToFormat(QImage::Format_RGB32);
        // Lets go of the loader's picture early; source keeps the pixels alive for the copy.
        decoded.reset();
        const qsizetype size = source.sizeInBytes();
        // A buffer of its own is needed because the clean-up function belongs to a QImage built
        // around foreign memory.
        auto* data = static_cast<uchar*>(std::malloc(size_t(size)));
        std::memcpy(data, source.constBits(), size_t(size));
        // The += gives the new total, so the peak includes the picture just added.
        peak = std::max(peak.load(), bytes += size);
        auto* info = new Freed{this, data, size};
        // QImage doesn't own this buffer. It calls the function once the last copy sharing the
        // pixels is gone, so a copy kept anywhere keeps the bytes counted.
        return QImage(
            data, source.width(), source.height(), source.bytesPerLine(), QImage::Format_RGB32,
            [](void* p) {
                auto* freed = static_cast<Freed*>(p);
                freed->live->bytes -= freed->size;
                std::free(freed->data);
                delete freed;
            },
            info);
    }
};

// Reads a photo's solid colour back as its number.
class ColourRecognizer : public TextRecognizer {
public:
    explicit ColourRecognizer(LivePixels& live) : m_live(live) {}
    std::vector<RecognizedLine> recognizeLines(const QImage& image) override
    {
        // Taken while the photo is being read, so it shows whether earlier pictures are still held
        // at that moment.
        aliveWhileReading.push_back(m_live.bytes.load());
        // The red value comes back as the rep count: page 3 reads as "3x100", which ties each line
        // of the result to its file.
        return {{QString::number(qRed(image.pixel(0, 0))) + QStringLiteral("x100"), QRectF(0.1, 0.5, 0.3, 0.05), 0.9}};
    }
    std::vector<qint64> aliveWhileReading;

private:
    LivePixels& m_live;
};

TEST(PracticePhotoImport, ManyPhotosAreReadOneAtATimeWithinOnePhotosMemory)
{
    // Six photographed pages of 1200 × 1600 and one file that is no picture.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList paths;
    for (int i = 1; i <= 7; ++i) {
        const QString path = dir.filePath(QStringLiteral("page%1.png").arg(i));
        // The bad file sits in the middle, so the test shows that pages after it are still read.
        if (i == 4) {
            QFile junk(path);
            ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
            junk.write("not a picture");
        } else {
            QImage page(1200, 1600, QImage::Format_RGB32);
            page.fill(qRgb(i, 0, 0));
            ASSERT_TRUE(page.save(path, "PNG"));
        }
        paths << path;
    }
    // 1200 × 1600 pixels of 4 bytes each, 7,680,000 bytes.
    const qint64 onePhoto = QImage(1200, 1600, QImage::Format_RGB32).sizeInBytes();

    LivePixels live;
    ColourRecognizer recognizer(live);
    std::vector<std::pair<qsizetype, qsizetype>> progress;
    // The loader passed in wraps the usual one, so real files are decoded and only the memory is
    // counted in addition.
    const P::Result result = P::recognizeFiles(
        paths, recognizer, [&](qsizetype done, qsizetype total) { progress.emplace_back(done, total); },
        [&](const QString& path) { return live.track(loadUprightImageFile(path)); });

    // Page 4 is skipped without an error and without a doubled blank line.
    EXPECT_EQ(result.text, QStringLiteral("1x100\n\n2x100\n\n3x100\n\n5x100\n\n6x100\n\n7x100"));
    // Six readings for seven files, each with one photo's bytes alive. The peak below also covers
    // the time between readings, so a picture must be freed before the next one is loaded.
    EXPECT_EQ(recognizer.aliveWhileReading, std::vector<qint64>(6, onePhoto));
    EXPECT_EQ(live.peak.load(), onePhoto);
    EXPECT_EQ(live.bytes.load(), 0);
    // The unreadable file counts as done too, otherwise a progress display would stop at 6 of 7.
    const std::vector<std::pair<qsizetype, qsizetype>> told{{1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}};
    EXPECT_EQ(progress, told);

    // No file gives a picture: nothing to read, and every file was tried.
    progress.clear();
    try {
        // No loader is given here, so the importer's default one reads the files; the first path
        // is the junk page.
        P::recognizeFiles({paths[3], dir.filePath("missing.png")}, recognizer,
                          [&](qsizetype done, qsizetype total) { progress.emplace_back(done, total); });
        ADD_FAILURE() << "no error";
    } catch (const P::RecognitionError& error) {
        EXPECT_EQ(error.kind(), P::RecognitionError::Kind::noImage);
    }
    EXPECT_EQ(progress.size(), 2U);
}

TEST(PracticePhotoTidy, Rules)
{
    // Letters that look like digits are mended only within a number: "1I5" becomes 115, while "Ol
    // lO" has no digit and stays. Spaces close up after an @ when a time follows, so "@ rest" is
    // left as it is. Runs of spaces shrink to one and line ends are trimmed, but line breaks
    // survive.
    const std::pair<const char*, const char*> cases[] = {
        {"1O x 5O", "10\u00D750"},
        {"l00 free", "100 free"},
        {"4xl00", "4\u00D7100"},
        {"l000 kick", "l000 kick"},
        {"Ol lO", "Ol lO"},
        {"Long IM", "Long IM"},
        {"3 X 2O0", "3\u00D7200"},
        {"2OO", "2OO"}, // only an O beside a digit or a word end
        {"1I5", "115"},
        {"100@ 1:30", "100 @1:30"},
        {"100 @  1:30", "100 @1:30"},
        {"  @1:30 easy", "@1:30 easy"},
        {"a\n   @1:30", "a\n@1:30"},
        {"8  x  50   kick", "8\u00D750 kick"},
        {"4 x 100\t\t\nswim \t", "4\u00D7100\nswim"},
        {"@ rest", "@ rest"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(P::tidy(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

} // namespace
} // namespace practice_photo_importer_test
} // namespace qvl
