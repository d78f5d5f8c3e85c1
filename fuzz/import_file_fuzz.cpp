// The Import page's reading of a file (plain or zipped) into named texts, and
// the meet-events loading, take any bytes: neither throws or crashes, no text
// handed on is empty, an archive hands on only members of the asked kinds,
// and a loaded program always has events.

#include "fuzz/fuzz_target.h"
#include "io/import/import_file_reading.h"
#include "io/import/meet_events_file.h"
#include "platform/error.h"

QVL_FUZZ_TARGET(import_file)
{
    const QByteArray bytes = qvl::fuzz::bytesOf(data, size);
    for (const char* name : {"input.zip", "input.hy3"}) {
        const QString fileName = QString::fromLatin1(name);
        const bool archive = fileName.endsWith(QLatin1String(".zip")) || bytes.startsWith("PK");
        for (const qvl::ImportTextFile& text : qvl::readImportTexts(bytes, fileName, qvl::meetFileMemberExtensions())) {
            QVL_FUZZ_CHECK(!text.text.isEmpty());
            QVL_FUZZ_CHECK(!archive || qvl::meetFileMemberExtensions().contains(qvl::lowerFileExtension(text.name)));
        }
    }
    for (const char* name : {"input.zip", "input.ev3", "input.dat"}) {
        QString laterKind;
        std::optional<qvl::MeetEventsFile> file;
        try {
            file = qvl::MeetEventsFile::load(bytes, QString::fromLatin1(name), &laterKind);
        } catch (const qvl::Error&) {
            continue; // a program too large to read: refused with a message
        }
        QVL_FUZZ_CHECK(laterKind.isEmpty() || laterKind == QLatin1String("DSV"));
        if (!laterKind.isEmpty())
            QVL_FUZZ_CHECK(!file);
        if (file) {
            QVL_FUZZ_CHECK(!file->events.empty());
            QVL_FUZZ_CHECK(file->source == QLatin1String("Hy-Tek EV3/HYV") || file->source == QLatin1String("Lenex")
                           || file->source == QLatin1String("Zephane (Lenex)"));
        }
    }
    return 0;
}
