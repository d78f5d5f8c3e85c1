#pragma once

#include "update/update_checker.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace qvl {

// What the update sheet shows and does, as plain values: every line and
// button follows from the offered update and the checker's state, and every
// action is one call into the checker. The sheet's widget only lays this out.
class UpdateSheetModel : public QObject {
    Q_OBJECT
public:
    enum class State { downloading, preparedInPlace, preparedElsewhere, available };
    enum class PreparedSection { none, inPlace, elsewhere };

    UpdateSheetModel(UpdateChecker& checker, UpdateChecker::AvailableUpdate update, QObject* parent = nullptr);

    const UpdateChecker::AvailableUpdate& update() const { return m_update; }
    UpdateChecker& checker() const { return m_checker; }

    // The first of Downloading, Prepared in place, Prepared elsewhere and
    // Available that holds; it decides the primary control only.
    State state() const;

    QString title() const;
    QString versionLine() const;
    // The "What's new" card: present when the notes are present and not
    // empty; shown verbatim.
    bool showsNotes() const;
    QString notes() const;
    QString kindSymbol() const;
    QString kindText() const;

    // The prepared section follows `prepared` alone.
    PreparedSection preparedSection() const;
    QString verifiedText() const;
    QString relaunchText() const;
    QString bannerText() const;
    QString downloadsText() const;

    // The primary control: in Downloading a spinner with `progressText`,
    // otherwise a button.
    QString progressText() const;
    QString primaryTitle() const;
    QString primarySymbol() const;
    // Return presses it (Available and Prepared in place only).
    bool primaryIsDefault() const;

    // ----- actions -----
    // Remind Me Later and Escape: ends the presentation (the anchor clears
    // the offer).
    void remindMeLater();
    void openInBrowser();
    void primaryAction();
    // Return: the default action where there is one; true when it acted.
    bool returnKey();
    void startDownload();
    // The sheet went away for any reason.
    void handleDisappear();

Q_SIGNALS:
    void changed();
    void dismissRequested();

private:
    UpdateChecker& m_checker;
    UpdateChecker::AvailableUpdate m_update;
};

// What the software-update box shows and does.
class SoftwareUpdateBoxModel : public QObject {
    Q_OBJECT
public:
    explicit SoftwareUpdateBoxModel(AppUpdateController& updater, QObject* parent = nullptr);

    QString title() const { return QStringLiteral("Software Update"); }
    QString versionLine() const;
    // "Last checked" and the date and time in the user's locale, or "Not
    // checked yet".
    QString lastCheckedLine() const;
    QString switchText() const;
    // The switch can be turned on only where updates are set up.
    bool switchEnabled() const;
    bool autoEnabled() const;
    void setAutoEnabled(bool enabled);
    bool isChecking() const;
    QString buttonText() const;
    void checkNow();
    QString explanation() const;

Q_SIGNALS:
    void changed();

private:
    AppUpdateController& m_updater;
};

} // namespace qvl
