/*
 * Runs photo reads on a worker thread and keeps the text, note, error and progress that the sheet
 * shows. Choosing files or pasting an image builds a job, and runImport() numbers it and gives it
 * to the runner. Progress and outcome come back on the main thread through showProgress() and
 * finishRead(), which drop anything from a read that is not the newest. The text as read is kept
 * apart from the shown text, so the tidy switch can rebuild one from the other. State changes are
 * announced through changed.
 */
#include "views/training/photo_import_sheet_model.h"

#include "analysis/practice/practice_text.h"
#include "model/localization.h"
#include "store/store_presenter.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>


namespace qvl {

namespace photo_import_sheet_model {
namespace {

// Runs on the worker thread. Errors become text here, so the main thread receives a plain value
// either way. An Error keeps its own detail; other standard exceptions are all reported with the
// no-image description.
PhotoImportSheetModel::Outcome runJob(const PhotoImportSheetModel::ReadJob& job,
                                      const PracticePhotoImporter::PhotoProgress& progress)
{
    PhotoImportSheetModel::Outcome outcome;
    try {
        outcome.result = job(progress);
    } catch (const Error& error) {
        outcome.error = error.detail();
    } catch (const std::exception&) {
        outcome.error = PracticePhotoImporter::RecognitionError::description(
            PracticePhotoImporter::RecognitionError::Kind::noImage);
    }
    return outcome;
}

// One step of a read on the thread pool: a photo done, or the outcome.
struct Step {
    // The counts have meaning only while outcome is empty; the final step leaves both at 0.
    qsizetype done = 0;
    qsizetype total = 0;
    std::optional<PhotoImportSheetModel::Outcome> outcome;
};

} // namespace
} // namespace photo_import_sheet_model

PhotoImportSheetModel::PhotoImportSheetModel(StorePresenter& presenter, TextRecognizerFactory recognizers,
                                             std::function<void(const QString&)> onUse, QObject* parent)
    : QObject(parent)
    , m_presenter(presenter)
    , m_recognizers(std::move(recognizers))
    , m_onUse(std::move(onUse))
    , m_runner(threadPoolRunner())
{
}

PhotoImportSheetModel::JobRunner PhotoImportSheetModel::threadPoolRunner()
{
    return [](ReadJob job, QObject* context, PracticePhotoImporter::PhotoProgress progress,
              std::function<void(Outcome)> done) {
        using photo_import_sheet_model::Step;
        // The watcher belongs to the model: when the model goes, so does the
        // watcher, and the job's later steps are dropped. Each photo read is
        // a result of the future, handed on in the main thread in order and
        // never merged away, the outcome the last one.
        auto* watcher = new QFutureWatcher<Step>(context);
        // Connected before setFuture() below, so a job that ends quickly cannot deliver results
        // before anyone listens. The range excludes end: begin 0 and end 2 hand on results 0 and
        // 1.
        QObject::connect(watcher, &QFutureWatcher<Step>::resultsReadyAt, context,
                         [watcher, progress = std::move(progress)](int begin, int end) {
                             for (int i = begin; i < end; ++i) {
                                 const Step step = watcher->resultAt(i);
                                 if (!step.outcome && progress)
                                     progress(step.done, step.total);
                             }
                         });
        QObject::connect(watcher, &QFutureWatcher<Step>::finished, context, [watcher, done = std::move(done)] {
            // The future is copied first, so the results stay reachable whatever happens to the
            // watcher. deleteLater is used because the watcher is still emitting this very signal.
            // If a job reports three photos, there are four results and index 3 holds the outcome;
            // a future with no results calls nothing.
            const QFuture<Step> future = watcher->future();
            watcher->deleteLater();
            const int count = future.resultCount();
            if (count >= 1 && future.resultAt(count - 1).outcome)
                done(*future.resultAt(count - 1).outcome);
        });
        watcher->setFuture(QtConcurrent::run([job = std::move(job)](QPromise<Step>& promise) {
            // Holds the promise by reference, which is valid because the job runs to its end
            // inside this function. A job must not keep the progress function for later.
            const PracticePhotoImporter::PhotoProgress report = [&promise](qsizetype photosDone, qsizetype total) {
                promise.addResult(Step{photosDone, total, std::nullopt});
            };
            // runJob() returns before addResult is called, so the outcome lands behind the
            // progress steps, where the finished handler looks for it.
            promise.addResult(Step{0, 0, photo_import_sheet_model::runJob(job, report)});
        }));
    };
}

QString PhotoImportSheetModel::yardsText() const
{
    // Counted from the shown text, edits included, at each call.
    return QString::number(practiceTextYards(m_text)) + QStringLiteral(" yd counted");
}

QString PhotoImportSheetModel::progressText() const
{
    if (!m_running)
        return {};
    // With 6 photos and 1 done this falls through to "Reading photo 2 of 6…". With all 6 done
    // there is no seventh to name, so the plain text returns until the outcome arrives. A single
    // photo or a pasted image stays on the plain text.
    if (m_photos < 2 || m_photosDone < 1 || m_photosDone >= m_photos)
        return localized(QStringLiteral("Reading\u2026"));
    return localized(QStringLiteral("Reading photo ")) + QString::number(m_photosDone + 1)
           + localized(QStringLiteral(" of ")) + QString::number(m_photos) + QStringLiteral("\u2026");
}

void PhotoImportSheetModel::showProgress(quint64 read, qsizetype done, qsizetype total)
{
    if (read != m_latestRead || !m_running)
        return;
    m_photosDone = done;
    m_photos = total;
    Q_EMIT changed();
}

bool PhotoImportSheetModel::canUseText() const
{
    return !m_text.trimmed().isEmpty();
}

void PhotoImportSheetModel::setText(const QString& text)
{
    // Ends the round trip with the editor: text that is already held emits nothing.
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT changed();
}

void PhotoImportSheetModel::setTidy(bool on)
{
    if (on == m_tidy)
        return;
    m_tidy = on;
    // Rebuilds the text from the last read, so edits typed since then are replaced. Before a read
    // there is nothing to rebuild and only the switch changes.
    applyTidy();
    Q_EMIT changed();
}

QStringList PhotoImportSheetModel::imageExtensions()
{
    return {QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("heic"),
            QStringLiteral("heif"), QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("gif"),
            QStringLiteral("bmp"),  QStringLiteral("pdf")};
}

void PhotoImportSheetModel::chooseImages()
{
    // The panel may answer after the sheet has closed; the guarded pointer is null by then and the
    // answer is dropped.
    QPointer<PhotoImportSheetModel> self(this);
    m_presenter.presentOpenPanel(imageExtensions(), true, [self](const QStringList& paths) {
        if (self)
            self->importChosenFiles(paths);
    });
}

void PhotoImportSheetModel::importChosenFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    // The job captures copies of the paths and the factory, not the model, so the worker thread
    // never touches the model's state. The recogniser is created, used and destroyed within the
    // job.
    runImport([paths, factory = m_recognizers](const PracticePhotoImporter::PhotoProgress& progress) {
        const std::unique_ptr<TextRecognizer> recognizer = factory();
        return PracticePhotoImporter::recognizeFiles(paths, *recognizer, progress);
    });
}

QByteArray PhotoImportSheetModel::clipboardImageBytes(const QMimeData* clipboard)
{
    if (!clipboard)
        return {};
    // The first type with any bytes wins, and those bytes are passed on as they are, without
    // decoding.
    for (const char* type : {"image/png", "image/tiff"}) {
        const QByteArray bytes = clipboard->data(QString::fromLatin1(type));
        if (!bytes.isEmpty())
            return bytes;
    }
    // Many programs here offer only other image types; Qt decodes those.
    if (clipboard->hasImage()) {
        const QImage image = qvariant_cast<QImage>(clipboard->imageData());
        if (!image.isNull()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (image.save(&buffer, "PNG"))
                return png;
        }
    }
    return {};
}

void PhotoImportSheetModel::pasteImage(const QMimeData* clipboard)
{
    const QByteArray bytes = clipboardImageBytes(clipboard);
    // Only the message changes: no read is started, and one already running goes on.
    if (bytes.isEmpty()) {
        m_errorText = QStringLiteral("The clipboard has no image.");
        Q_EMIT changed();
        return;
    }
    runImport([bytes, factory = m_recognizers](const PracticePhotoImporter::PhotoProgress&) {
        const std::unique_ptr<TextRecognizer> recognizer = factory();
        return PracticePhotoImporter::recognizeImageData(bytes, *recognizer);
    });
}

void PhotoImportSheetModel::runImport(ReadJob job)
{
    // Taking a new number is what retires an earlier read. That job is not stopped; its later
    // progress and outcome just no longer match.
    const quint64 read = ++m_latestRead;
    m_running = true;
    m_photosDone = 0;
    m_photos = 0;
    m_errorText.clear();
    // Sent before the runner starts, so the sheet shows the busy row and clears the old error
    // first.
    Q_EMIT changed();
    QPointer<PhotoImportSheetModel> self(this);
    m_runner(
        std::move(job), this,
        [self, read](qsizetype done, qsizetype total) {
            if (self)
                self->showProgress(read, done, total);
        },
        [self, read](const Outcome& outcome) {
            if (self)
                self->finishRead(read, outcome);
        });
}

void PhotoImportSheetModel::finishRead(quint64 read, const Outcome& outcome)
{
    // An older read that ends after a newer one started changes nothing.
    if (read != m_latestRead)
        return;
    // A failed read sets only the error; the text and note from an earlier read remain.
    if (outcome.result) {
        m_rawText = outcome.result->text;
        m_note = PracticePhotoImporter::summaryNote(outcome.result->lineCount, outcome.result->uncertainLines,
                                                    outcome.result->confidence);
        applyTidy();
    } else {
        m_errorText = outcome.error;
    }
    // applyTidy() may already have emitted changed while this was still true, so the signal below
    // is what takes the busy row away.
    m_running = false;
    Q_EMIT changed();
}

void PhotoImportSheetModel::applyTidy()
{
    // Also true when a read found no text at all; the shown text then stays as it was.
    if (m_rawText.isEmpty())
        return;
    m_text = m_tidy ? PracticePhotoImporter::tidy(m_rawText) : m_rawText;
    Q_EMIT changed();
}

void PhotoImportSheetModel::useText()
{
    // The text goes out before the close request, so the receiver has it by the time the sheet
    // finishes.
    if (m_onUse)
        m_onUse(m_text);
    Q_EMIT closeRequested();
}

} // namespace qvl
