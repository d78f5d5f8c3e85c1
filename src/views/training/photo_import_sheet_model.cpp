#include "views/training/photo_import_sheet_model.h"

#include "analysis/practice/practice_text.h"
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

PhotoImportSheetModel::Outcome runJob(const PhotoImportSheetModel::ReadJob& job)
{
    PhotoImportSheetModel::Outcome outcome;
    try {
        outcome.result = job();
    } catch (const Error& error) {
        outcome.error = error.detail();
    } catch (const std::exception&) {
        outcome.error = PracticePhotoImporter::RecognitionError::description(
            PracticePhotoImporter::RecognitionError::Kind::noImage);
    }
    return outcome;
}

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
    return [](ReadJob job, QObject* context, std::function<void(Outcome)> done) {
        // The watcher belongs to the model: when the model goes, so does the
        // watcher, and the finished job's outcome is dropped.
        auto* watcher = new QFutureWatcher<Outcome>(context);
        QObject::connect(watcher, &QFutureWatcher<Outcome>::finished, context, [watcher, done = std::move(done)] {
            const Outcome outcome = watcher->result();
            watcher->deleteLater();
            done(outcome);
        });
        watcher->setFuture(QtConcurrent::run([job = std::move(job)] { return photo_import_sheet_model::runJob(job); }));
    };
}

QString PhotoImportSheetModel::yardsText() const
{
    return QString::number(practiceTextYards(m_text)) + QStringLiteral(" yd counted");
}

bool PhotoImportSheetModel::canUseText() const
{
    return !m_text.trimmed().isEmpty();
}

void PhotoImportSheetModel::setText(const QString& text)
{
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
    runImport([paths, factory = m_recognizers] {
        const std::unique_ptr<TextRecognizer> recognizer = factory();
        return PracticePhotoImporter::recognizeFiles(paths, *recognizer);
    });
}

QByteArray PhotoImportSheetModel::clipboardImageBytes(const QMimeData* clipboard)
{
    if (!clipboard)
        return {};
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
    if (bytes.isEmpty()) {
        m_errorText = QStringLiteral("The clipboard has no image.");
        Q_EMIT changed();
        return;
    }
    runImport([bytes, factory = m_recognizers] {
        const std::unique_ptr<TextRecognizer> recognizer = factory();
        return PracticePhotoImporter::recognizeImageData(bytes, *recognizer);
    });
}

void PhotoImportSheetModel::runImport(ReadJob job)
{
    const quint64 read = ++m_latestRead;
    m_running = true;
    m_errorText.clear();
    Q_EMIT changed();
    QPointer<PhotoImportSheetModel> self(this);
    m_runner(std::move(job), this, [self, read](const Outcome& outcome) {
        if (self)
            self->finishRead(read, outcome);
    });
}

void PhotoImportSheetModel::finishRead(quint64 read, const Outcome& outcome)
{
    // An older read that ends after a newer one started changes nothing.
    if (read != m_latestRead)
        return;
    if (outcome.result) {
        m_rawText = outcome.result->text;
        m_note = PracticePhotoImporter::summaryNote(outcome.result->lineCount, outcome.result->uncertainLines,
                                                    outcome.result->confidence);
        applyTidy();
    } else {
        m_errorText = outcome.error;
    }
    m_running = false;
    Q_EMIT changed();
}

void PhotoImportSheetModel::applyTidy()
{
    if (m_rawText.isEmpty())
        return;
    m_text = m_tidy ? PracticePhotoImporter::tidy(m_rawText) : m_rawText;
    Q_EMIT changed();
}

void PhotoImportSheetModel::useText()
{
    if (m_onUse)
        m_onUse(m_text);
    Q_EMIT closeRequested();
}

} // namespace qvl
