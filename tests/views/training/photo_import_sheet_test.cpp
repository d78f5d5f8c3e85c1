// The photo import sheet: its model with reads run when the test says (the
// order of finishing, errors, tidy and the texts handed back), a read on the
// thread pool outliving the sheet, and the widget in both schemes after a
// read and with an error (pictures under $QVL_SHOTS_DIR/photoimport/).

#include "common/gui_test_support.h"
#include "store/fake_presenter.h"
#include "ui/appearance.h"
#include "ui/zoom_environment.h"
#include "store/database_store.h"
#include "views/training/photo_import_sheet.h"
#include "views/training/practice/practice_sheets.h"

#include <QApplication>
#include <QCheckBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <deque>

namespace qvl {
namespace photo_import_sheet_test {
namespace {

namespace P = PracticePhotoImporter;
using Model = PhotoImportSheetModel;

// Stands in for the open panel without showing one. It keeps the request and the callback, and the
// test answers later by calling completion with paths, or with an empty list for a cancelled
// panel.
class RecordingPresenter : public test::FakePresenter {
public:
    QStringList extensions;
    bool multiple = false;
    std::function<void(const QStringList&)> completion;

    void presentOpenPanel(const QStringList& ext, bool allowsMultipleSelection,
                          std::function<void(const QStringList& paths)> done) override
    {
        extensions = ext;
        multiple = allowsMultipleSelection;
        completion = std::move(done);
    }
};

// Holds each read until the test finishes it, in any order.
struct HeldReads {
    // One read as the model handed it over. The job is kept but not run; the test supplies the
    // outcome through done and the reports through progress.
    struct Held {
        Model::ReadJob job;
        P::PhotoProgress progress;
        std::function<void(Model::Outcome)> done;
    };
    // The index is the order in which the reads were started. Finished reads stay in the list, so
    // the numbers go on counting within a test and a late report can still be sent for a read that
    // has ended.
    std::deque<Held> reads;

    // The returned function keeps the address of this object, so the object must exist whenever
    // the model starts a read.
    Model::JobRunner runner()
    {
        // The context object is ignored here: nothing runs on another thread, and done is called
        // directly by the test.
        return [this](Model::ReadJob job, QObject*, P::PhotoProgress progress,
                      std::function<void(Model::Outcome)> done) {
            reads.push_back({std::move(job), std::move(progress), std::move(done)});
        };
    }
    // Ends a read with two lines and a confidence of 0.9, which the note under the text shows as
    // "2 lines read" and "90% sure". at() throws if no read with this index was started.
    void finish(size_t index, const QString& text)
    {
        P::Result result;
        result.text = text;
        result.lineCount = 2;
        result.confidence = 0.9;
        reads.at(index).done({result, {}});
    }
    // A failed read has no result, just the error text, which is how the model tells it from a
    // read that found nothing to show.
    void fail(size_t index, const QString& error) { reads.at(index).done({std::nullopt, error}); }
};

// The jobs that do run in these tests are lambdas that build their own result, so a factory that
// returns null is enough.
std::unique_ptr<TextRecognizer> noRecognizer() { return nullptr; }

class PhotoImportModel : public ::testing::Test {
protected:
    RecordingPresenter presenter;
    HeldReads held;
    QStringList used;
    // Declared last because makeModel() uses the presenter and the held reads and captures this
    // for the list of used texts; all of them have to be constructed before it.
    std::unique_ptr<Model> model = makeModel();

    std::unique_ptr<Model> makeModel()
    {
        auto m = std::make_unique<Model>(presenter, &noRecognizer, [this](const QString& text) { used << text; });
        // Set before any read starts, so the reads of this fixture go to HeldReads and not to the
        // thread pool.
        m->setJobRunner(held.runner());
        return m;
    }
    // The empty result is never looked at, since the held job is not run. The text arrives later
    // through finish().
    void read() { model->runImport([](const P::PhotoProgress&) { return P::Result{}; }); }
};

TEST_F(PhotoImportModel, OpensIdleAndCountsTypedYards)
{
    EXPECT_TRUE(model->tidy());
    EXPECT_TRUE(model->text().isEmpty());
    EXPECT_EQ(model->yardsText(), QStringLiteral("0 yd counted"));
    EXPECT_FALSE(model->canUseText());
    EXPECT_FALSE(model->running());

    // The yards are counted from whatever text is in the model, typed or read: 4 times 100 gives
    // 400.
    model->setText(QStringLiteral("4 x 100"));
    EXPECT_EQ(model->yardsText(), QStringLiteral("400 yd counted"));
    // Nothing read yet: the switch leaves typed text alone.
    model->setTidy(false);
    model->setTidy(true);
    EXPECT_EQ(model->text(), QStringLiteral("4 x 100"));

    // Blanks, a line break and a tab alone do not count as text that can be used.
    model->setText(QStringLiteral("  \n \t"));
    EXPECT_FALSE(model->canUseText());
    model->setText(QStringLiteral("  4 x 50 \n"));
    ASSERT_TRUE(model->canUseText());
    // The spy has to exist before useText() is called, as it counts only signals sent after its
    // construction.
    QSignalSpy closing(model.get(), &Model::closeRequested);
    model->useText();
    EXPECT_EQ(used, QStringList{QStringLiteral("  4 x 50 \n")}) << "handed back untrimmed";
    EXPECT_EQ(closing.count(), 1);
}

TEST_F(PhotoImportModel, ReadTidyRawAndEditsAndFailureKeepsTheText)
{
    read();
    EXPECT_TRUE(model->running());
    // A typical misreading: the letter l stands where a 1 belongs, and the blanks are uneven.
    // Tidying turns "l00" into 100, writes the x between the numbers as a multiplication sign
    // without blanks, and closes up the blanks around the @.
    held.finish(0, QStringLiteral("4 x l00  @ 1:30"));
    EXPECT_FALSE(model->running());
    EXPECT_EQ(model->text(), QStringLiteral("4\u00D7100 @1:30"));
    EXPECT_EQ(model->note(), QStringLiteral("2 lines read; the recognizer was 90% sure on average. Edit anything it "
                                            "got wrong, then use the text."));
    // An edit made before the switch is thrown. Both directions lose such edits, because the text
    // is built again from what was read, raw or tidied.
    model->setText(QStringLiteral("edited"));
    model->setTidy(false);
    EXPECT_EQ(model->text(), QStringLiteral("4 x l00  @ 1:30"));
    model->setText(QStringLiteral("edited again"));
    model->setTidy(true);
    EXPECT_EQ(model->text(), QStringLiteral("4\u00D7100 @1:30")) << "the switch rebuilds from the text read";

    read();
    EXPECT_TRUE(model->errorText().isEmpty());
    // The second read has index 1. Its failure sets the error but leaves the text and the note of
    // the last good read in place.
    held.fail(1, QStringLiteral("The image couldn't be read."));
    EXPECT_EQ(model->errorText(), QStringLiteral("The image couldn't be read."));
    EXPECT_EQ(model->text(), QStringLiteral("4\u00D7100 @1:30"));
    EXPECT_FALSE(model->note().isEmpty());
    EXPECT_FALSE(model->running());
    // A new read clears the error when it starts.
    read();
    EXPECT_TRUE(model->errorText().isEmpty());
}

TEST_F(PhotoImportModel, TheNewestReadWinsAndKeepsTheSpinnerUntilItEnds)
{
    // Two reads are under way: index 0 is the older, index 1 the newest. Ending the newest one
    // also ends the running state, although the older has not reported yet.
    read();
    read();
    held.finish(1, QStringLiteral("newer"));
    EXPECT_EQ(model->text(), QStringLiteral("newer"));
    EXPECT_FALSE(model->running());
    // Edits the text before the older read ends, so that any late change by that read would be
    // visible.
    model->setText(QStringLiteral("newer, edited"));
    held.finish(0, QStringLiteral("older"));
    EXPECT_EQ(model->text(), QStringLiteral("newer, edited")) << "an older read finishing late changes nothing";

    // These two get the indexes 2 and 3, because the finished reads are still in the list.
    read();
    read();
    held.fail(2, QStringLiteral("old failure"));
    EXPECT_TRUE(model->running()) << "the newest read is still going";
    EXPECT_TRUE(model->errorText().isEmpty());
    held.finish(3, QStringLiteral("newest"));
    EXPECT_FALSE(model->running());
    EXPECT_EQ(model->text(), QStringLiteral("newest"));
}

TEST_F(PhotoImportModel, PastingAndChoosing)
{
    // Holds text only. Pasting it sets an error and starts no read, and the text already in the
    // model is kept.
    QMimeData text;
    text.setText(QStringLiteral("4 x 100"));
    model->setText(QStringLiteral("kept"));
    model->pasteImage(&text);
    EXPECT_EQ(model->errorText(), QStringLiteral("The clipboard has no image."));
    EXPECT_TRUE(held.reads.empty());
    EXPECT_EQ(model->text(), QStringLiteral("kept"));
    EXPECT_FALSE(model->running());

    // This image is held as a picture with no PNG or TIFF bytes beside it, so the bytes have to be
    // made by encoding it.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QMimeData image;
    image.setImageData(picture);
    EXPECT_FALSE(Model::clipboardImageBytes(&image).isEmpty()) << "any image the clipboard holds, as PNG";
    // Offers two formats, and the PNG data is preferred. It is passed on unchanged: these bytes
    // are no real picture, so any attempt to decode them first would fail.
    QMimeData png;
    png.setData(QStringLiteral("image/png"), QByteArray("png bytes"));
    png.setData(QStringLiteral("image/tiff"), QByteArray("tiff bytes"));
    EXPECT_EQ(Model::clipboardImageBytes(&png), QByteArray("png bytes"));
    // The error from the first paste is cleared as soon as the new read starts, not when it ends.
    model->pasteImage(&png);
    EXPECT_EQ(held.reads.size(), 1U);
    EXPECT_TRUE(model->errorText().isEmpty());

    // Only asks the presenter for files. A read starts when the panel's answer arrives through
    // completion, so the number of reads is still 1 at this point.
    model->chooseImages();
    EXPECT_EQ(presenter.extensions, (QStringList{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                                 QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("tif"),
                                                 QStringLiteral("tiff"), QStringLiteral("gif"), QStringLiteral("bmp"),
                                                 QStringLiteral("pdf")}));
    EXPECT_TRUE(presenter.multiple);
    ASSERT_TRUE(presenter.completion);
    presenter.completion({});
    EXPECT_EQ(held.reads.size(), 1U) << "a cancelled panel starts nothing";
    // Both files go into one read, which raises the count from 1 to 2 and not to 3.
    presenter.completion({QStringLiteral("/a.png"), QStringLiteral("/b.png")});
    EXPECT_EQ(held.reads.size(), 2U);
}

// A read on the thread pool that ends after the sheet is gone touches
// nothing of it.
TEST(PhotoImportModelThreads, ClosingMidReadIsClean)
{
    RecordingPresenter presenter;
    // Shared between the worker and this thread, hence atomic. The job refers to it, so it is
    // declared outside the block and lives longer than the job.
    std::atomic<bool> release{false};
    {
        // No job runner is set here, so the read uses the model's own way of running it, on the
        // thread pool.
        auto model = std::make_unique<Model>(presenter, &noRecognizer, nullptr);
        model->runImport([&release](const P::PhotoProgress&) {
            // Holds the worker until the model has been destroyed. Without it the read could end
            // first, and the case of closing in the middle would not be tested.
            while (!release.load())
                QThread::msleep(5);
            P::Result result;
            result.text = QStringLiteral("late");
            return result;
        });
        EXPECT_TRUE(model->running());
    }
    release = true;
    // Waits for the worker to finish, and then handles the events waiting for this thread. A
    // result still addressed to the destroyed model would do its harm in one of these two steps.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    // And one that finishes while the model lives applies its text.
    auto model = std::make_unique<Model>(presenter, &noRecognizer, nullptr);
    model->runImport([](const P::PhotoProgress&) {
        P::Result result;
        result.text = QStringLiteral("4 x 50");
        result.lineCount = 1;
        result.confidence = 1;
        return result;
    });
    // The pool being done does not mean that the text has arrived: the result still has to be
    // handled by this thread's event loop, which the next line keeps running for up to five
    // seconds.
    QThreadPool::globalInstance()->waitForDone();
    QTRY_VERIFY_WITH_TIMEOUT(!model->running(), 5000);
    EXPECT_EQ(model->text(), QStringLiteral("4\u00D750"));
}

// Each photo read is told to the page, from a worker thread, while the
// page's thread stays free; the count ends with the read.
TEST(PhotoImportModelThreads, ProgressPerPhotoFromAWorker)
{
    RecordingPresenter presenter;
    Model model(presenter, &noRecognizer, nullptr);
    // Lets the worker go one photo at a time: it reports photo n once this has reached n.
    std::atomic<int> step{0};
    std::atomic<bool> onMainThread{false};
    QThread* const main = QThread::currentThread();
    // The job refers to local variables of the test, so the test waits below for the end of the
    // read before it leaves.
    model.runImport([&](const P::PhotoProgress& progress) {
        onMainThread = QThread::currentThread() == main;
        for (int done = 1; done <= 3; ++done) {
            // Wait until the test has seen the previous photo.
            while (step.load() < done)
                QThread::msleep(2);
            progress(done, 3);
        }
        P::Result result;
        result.text = QStringLiteral("3x100");
        result.lineCount = 1;
        return result;
    });
    EXPECT_EQ(model.progressText(), QStringLiteral("Reading\u2026"));
    for (int done = 1; done <= 2; ++done) {
        step = done;
        // The report gives the photos done, the text the one being read. So progress(1, 3) appears
        // as "Reading photo 2 of 3".
        const QString expected = QStringLiteral("Reading photo ") + QString::number(done + 1) + " of 3\u2026";
        // The page's own event loop runs while the worker reads.
        EXPECT_TRUE(test::waitUntil([&] { return model.progressText() == expected; })) << expected.toStdString();
    }
    // Releases the third report. Its text is not checked, because the read ends right after it and
    // clears the progress.
    step = 3;
    ASSERT_TRUE(test::waitUntil([&] { return !model.running(); }));
    EXPECT_FALSE(onMainThread.load());
    EXPECT_TRUE(model.progressText().isEmpty());
    EXPECT_EQ(model.text(), QStringLiteral("3\u00D7100"));
}

TEST_F(PhotoImportModel, OnlyTheNewestReadShowsItsProgress)
{
    read();
    read();
    // Comes from the older of the two reads, so the text stays at the general one without numbers.
    held.reads.at(0).progress(1, 4);
    EXPECT_EQ(model->progressText(), QStringLiteral("Reading\u2026"));
    // The same report from the newest read is shown: one of four photos is done, so the second is
    // being read.
    held.reads.at(1).progress(1, 4);
    EXPECT_EQ(model->progressText(), QStringLiteral("Reading photo 2 of 4\u2026"));
    held.finish(1, QStringLiteral("x"));
    EXPECT_TRUE(model->progressText().isEmpty());
    // A late report of the finished read changes nothing.
    held.reads.at(1).progress(2, 4);
    EXPECT_TRUE(model->progressText().isEmpty());
}

TEST(PhotoImportSheetView, ReadAndErrorInBothSchemes)
{
    for (const auto& [name, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        // The palette applies to the whole application and is set before the sheet is built, so
        // the sheet starts out in the scheme under test.
        QApplication::setPalette(palette);
        RecordingPresenter presenter;
        QStringList used;
        PhotoImportSheet sheet(presenter, &noRecognizer, [&used](const QString& text) { used << text; });
        HeldReads held;
        // Replaced before the first read, so that the test decides when each read ends and the
        // pictures are taken in a known state.
        sheet.model().setJobRunner(held.runner());
        sheet.show();
        test::settle(50);
        EXPECT_FALSE(sheet.useButton()->isEnabled());

        sheet.model().runImport([](const P::PhotoProgress&) { return P::Result{}; });
        // Built by hand and not through finish(), as the picture should also show an uncertain
        // line and a lower confidence than the fixed values there.
        P::Result result;
        result.text = QStringLiteral("Warm up\n4 x 100 free @ 1:30\n8 x 50 kick @ l:00\n\nMain\n3 x 400 pull");
        result.lineCount = 6;
        result.uncertainLines = 1;
        result.confidence = 0.72;
        held.reads.at(0).done({result, {}});
        test::settle(50);
        // The editor shows the tidied text, since tidying is on when the sheet opens.
        EXPECT_EQ(sheet.editor()->toPlainText(), PracticePhotoImporter::tidy(result.text));
        EXPECT_TRUE(sheet.useButton()->isEnabled());
        test::checkScreenshot(sheet, QStringLiteral("photoimport/read-") + QString::fromLatin1(name), &palette);

        sheet.model().runImport([](const P::PhotoProgress&) { return P::Result{}; });
        held.fail(1, QStringLiteral("No writing was found in the photo. Try a straighter, better-lit photo with the "
                                    "page filling the frame."));
        test::settle(50);
        test::checkScreenshot(sheet, QStringLiteral("photoimport/error-") + QString::fromLatin1(name), &palette);

        // Typing reaches the model; Escape hands back nothing.
        sheet.editor()->setPlainText(QStringLiteral("2 x 200"));
        EXPECT_EQ(sheet.model().yardsText(), QStringLiteral("400 yd counted"));
        QTest::keyClick(&sheet, Qt::Key_Escape);
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_TRUE(used.isEmpty());
    }
    // The loop ends with the dark palette, which would otherwise stay in force for the tests that
    // run after this one.
    QApplication::setPalette(lightPalette());
}

// At zoom 1.5 (the sheet held within the screen) the texts and controls
// grow together; the spinner shows while the read runs.
TEST(PhotoImportSheetView, ReadingAtZoomOneAndAHalf)
{
    RecordingPresenter presenter;
    PhotoImportSheet sheet(presenter, &noRecognizer, nullptr);
    HeldReads held;
    sheet.model().setJobRunner(held.runner());
    // The zoom is set and announced before the sheet is shown, so the first layout already uses
    // it.
    ZoomEnvironment::setZoom(&sheet, 1.5);
    ZoomEnvironment::notifyChanged(&sheet);
    sheet.model().setText(QStringLiteral("4 x 100 free @ 1:30"));
    // The held read does not end by itself, so the spinner stays visible until finish() is called
    // below.
    sheet.model().runImport([](const P::PhotoProgress&) { return P::Result{}; });
    sheet.show();
    test::settle(50);
    const auto* spinner = sheet.findChild<QProgressBar*>();
    ASSERT_NE(spinner, nullptr);
    // A widget counts as visible only while its window is shown too, so this check has to come
    // after show().
    EXPECT_TRUE(spinner->isVisible());
    held.finish(0, QStringLiteral("4 x 100 free @ 1:30\n8 x 50 kick"));
    test::settle(50);
    EXPECT_FALSE(spinner->isVisible());
    const QPalette palette = lightPalette();
    test::checkScreenshot(sheet, QStringLiteral("photoimport/read-zoom-1.5"), &palette);
}

// Registered for the practice pages, the sheet opens over the page's sheet
// with the store's presenter and hands the accepted text back; without a
// presenter the request only ends.
TEST(PhotoImportSheetView, RegisteredForThePracticePages)
{
    // The makers are registered for the whole process. The one found here is put back at the end,
    // so other tests see the registration unchanged.
    const PracticeSheetMaker before = practiceSheetMaker(PracticeSheet::photoImport);
    PhotoImportSheet::install();
    const PracticeSheetMaker maker = practiceSheetMaker(PracticeSheet::photoImport);
    ASSERT_TRUE(maker);

    QWidget parent;
    parent.show();
    DatabaseStore store;
    int closed = 0;
    // The store has no presenter yet. The maker reports the end at once and creates no sheet, so
    // the caller is not left waiting.
    maker(&parent, store, PracticePhotoImportRequest{[](const QString&) {}}, [&closed] { ++closed; });
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(parent.findChild<PhotoImportSheet*>(), nullptr);

    RecordingPresenter presenter;
    store.setPresenter(&presenter);
    QStringList used;
    maker(&parent, store, PracticePhotoImportRequest{[&used](const QString& text) { used << text; }},
          [&closed] { ++closed; });
    // The sheet is created as a child of the parent widget, which is how it can be found here.
    auto* sheet = parent.findChild<PhotoImportSheet*>();
    ASSERT_NE(sheet, nullptr);
    sheet->model().setText(QStringLiteral("8 x 50 kick"));
    sheet->useButton()->click();
    test::settle(50);
    EXPECT_EQ(used, QStringList{QStringLiteral("8 x 50 kick")});
    // One for the request without a presenter and one for this sheet: using the text closes the
    // sheet, and the end is reported a single time.
    EXPECT_EQ(closed, 2);
    // The presenter is declared after the store and so is destroyed before it. Clearing the
    // pointer keeps the store from holding the address of an object that is gone.
    store.setPresenter(nullptr);
    setPracticeSheetMaker(PracticeSheet::photoImport, before);
}

} // namespace
} // namespace photo_import_sheet_test
} // namespace qvl
