#pragma once

// What the photo import sheet shows and does, without widgets: the text as
// last read and as edited, the tidy switch, the reader's note, the error of
// the last failed read, whether a read is running, the yards counted, and
// the actions (choose images, paste an image, use the text).
//
// Reads run off the main thread, one job per read that makes its own
// recogniser and reads the photos one after another. Reads are numbered:
// only the newest read applies its text or error, and `running` stays on
// until the newest has ended, so an older read finishing late cannot
// overwrite newer text or the coach's edits. A read ending after the model
// is gone changes nothing.

#include "analysis/practice/practice_photo_importer.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QMimeData;

namespace qvl {

class StorePresenter;

class PhotoImportSheetModel : public QObject {
    Q_OBJECT
public:
    // The outcome of one read: the result, or the text of its error.
    struct Outcome {
        std::optional<PracticePhotoImporter::Result> result;
        QString error;
    };
    // The work of one read, run on a worker thread; it reports each photo
    // read through the progress it is given.
    using ReadJob = std::function<PracticePhotoImporter::Result(const PracticePhotoImporter::PhotoProgress&)>;
    // Runs a job off the main thread and hands its progress to `progress`
    // and its outcome to `done` on the main thread, unless the model is gone
    // by then. Tests run jobs when they choose.
    using JobRunner = std::function<void(ReadJob job, QObject* context, PracticePhotoImporter::PhotoProgress progress,
                                         std::function<void(Outcome)> done)>;

    PhotoImportSheetModel(StorePresenter& presenter, TextRecognizerFactory recognizers,
                          std::function<void(const QString& text)> onUse, QObject* parent = nullptr);

    // Runs the job on the shared thread pool.
    static JobRunner threadPoolRunner();
    void setJobRunner(JobRunner runner) { m_runner = std::move(runner); }

    const QString& rawText() const { return m_rawText; }
    const QString& text() const { return m_text; }
    bool tidy() const { return m_tidy; }
    const QString& note() const { return m_note; }
    bool running() const { return m_running; }
    const QString& errorText() const { return m_errorText; }

    // "400 yd counted".
    QString yardsText() const;
    // "Reading…", then "Reading photo 2 of 6…" once the first photo of
    // several is done; empty while no read runs.
    QString progressText() const;
    // The text holds more than white space.
    bool canUseText() const;

    void setText(const QString& text);
    void setTidy(bool on);

    // The file types offered: png jpg jpeg heic heif tif tiff gif bmp pdf.
    static QStringList imageExtensions();
    // "Choose images…": the open panel, several files allowed.
    void chooseImages();
    // The open panel's answer; nothing for an empty list.
    void importChosenFiles(const QStringList& paths);
    // "Paste image" from the given clipboard contents.
    void pasteImage(const QMimeData* clipboard);
    // The image bytes a clipboard offers: PNG, then TIFF, then any other
    // image it holds re-encoded as PNG; empty when it holds none.
    static QByteArray clipboardImageBytes(const QMimeData* clipboard);
    // Starts one read.
    void runImport(ReadJob job);
    // `text` from `rawText` (tidied when the switch is on); nothing before a
    // read.
    void applyTidy();
    // Hands the text back as it stands and asks to close.
    void useText();

Q_SIGNALS:
    void changed();
    void closeRequested();

private:
    void finishRead(quint64 read, const Outcome& outcome);
    void showProgress(quint64 read, qsizetype done, qsizetype total);

    StorePresenter& m_presenter;
    TextRecognizerFactory m_recognizers;
    std::function<void(const QString&)> m_onUse;
    JobRunner m_runner;

    QString m_rawText;
    QString m_text;
    bool m_tidy = true;
    QString m_note;
    bool m_running = false;
    qsizetype m_photosDone = 0;
    qsizetype m_photos = 0;
    QString m_errorText;
    quint64 m_latestRead = 0;
};

} // namespace qvl
