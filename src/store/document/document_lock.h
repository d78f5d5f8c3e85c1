#pragma once

// The lock a program holds on the document it has open.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace qvl {

// Who holds a document, as its lock file says.
struct DocumentLockHolder {
    QString user;
    QString host;
    qint64 processID = 0;
    QDateTime since;

    // "coach on laptop-2 (since 2026-01-05 09:30)"; "another program" when
    // the lock file says nothing readable.
    QString description() const;
};

// The lock a program holds on a document it has open, so that two programs,
// accounts or computers never both write it: a lock file beside the
// document (hidden; it names the holder), made only where there is none and
// held with an advisory lock while the document is open. Every path to the
// document (a link to it or to its folder) finds the one lock file beside
// the file itself, and the note of a holder that still runs is honoured even
// where the advisory lock is granted (a view of the folder whose locks are
// its own). A network folder whose server does not pass the
// advisory lock on still shows the file, naming a holder on another
// computer. A folder that takes no lock at all still gets the note, which is
// then the only guard. Released (and the lock file removed) when destroyed.
class DocumentLock {
public:
    ~DocumentLock();
    DocumentLock(const DocumentLock&) = delete;
    DocumentLock& operator=(const DocumentLock&) = delete;

    // The outcome of trying to take a document's lock.
    struct Attempt {
        std::unique_ptr<DocumentLock> lock; // taken
        std::optional<DocumentLockHolder> heldBy; // someone else holds it
        // Only the lock file says so, naming another computer: a program
        // there may also have ended without removing it.
        bool heldByNoteOnly = false;
        // Neither: the folder takes no lock file (read-only, say); the
        // document can then not be saved there either.
        // Taken, in a folder that takes no lock (its lock call fails with
        // anything but "held"): the lock file's note is the only guard, and
        // another computer opening the file at the same time is not seen.
        bool folderTakesNoLock = false;
    };
    // `overNote`: taken even where only the lock file of another computer's
    // program stands in the way (the user says that program has ended).
    static Attempt take(const QString& documentPath, bool overNote = false);
    // Tests of two programs on one file in a folder that passes no lock on
    // (a network share) turn the locks off; every take then finds the
    // folder taking none.
    static void setLockingForTests(bool enabled);
    // Stands in for the system's lock call (`flock`) in tests of folders
    // whose locks fail; none gives the system's back.
    using LockFunction = int (*)(int descriptor, int operation);
    static void setLockCallForTests(LockFunction call);
    // The lock file's note is all that guards the document (see
    // `Attempt::folderTakesNoLock`).
    bool isNoteOnly() const { return m_noteOnly; }
    // The lock file of a document.
    static QString lockFilePath(const QString& documentPath);
    const QString& documentPath() const { return m_documentPath; }

private:
    DocumentLock(QString documentPath, QString lockPath, int descriptor, QByteArray note, bool noteOnly);
    QString m_documentPath;
    QString m_lockPath;
    int m_descriptor = -1;
    QByteArray m_note;
    bool m_noteOnly = false;
};

} // namespace qvl
