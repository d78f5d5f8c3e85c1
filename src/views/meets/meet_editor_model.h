#pragma once

// The editor of one meet, without widgets: reading the meet by its ID and
// writing it back (the meet binding), the same for one of its sessions, the
// seven tabs with the remembered selection and their badges, the header's
// texts and its jumps to the Entries and Results pages.
//
// Field edits written through the binding are the undoable "Edit Meet", a
// run of typing in one field one step. Main thread only.

#include "model/meet.h"
#include "views/meets/meet_lookup.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class StoreFace;
class PageNavigation;
class UserDefaults;

class MeetEditorModel {
public:
    struct Tab {
        int tag;
        QString title;
        QString icon;
    };

    // "Setup", "Events", "Sessions", "Eligibility & Fees", "Age Groups",
    // "Scoring", "Lanes & Bonus", tags 0 to 6.
    static const std::vector<Tab>& tabs();
    // The user-defaults key of the selected tab, shared by all meets.
    static QString tabKey();

    MeetEditorModel(StoreFace& store, PageNavigation& navigation, UserDefaults& defaults, const QUuid& meetID,
                    std::function<QDateTime()> clock = {});

    StoreFace& store() const { return m_store; }
    UserDefaults& defaults() const { return m_defaults; }
    const QUuid& meetID() const { return m_meetID; }
    QDateTime now() const;

    // ----- the meet binding -----
    // The stored meet with the ID (the first one), else a new default meet.
    Meet meet() const;
    bool meetExists() const;
    // Replaces the stored meet with the ID, as the undoable "Edit Meet".
    // Nothing is written when no meet has the ID (there is nothing to change,
    // and an empty edit would still throw away the redo history) or when the
    // value equals the stored one.
    void writeMeet(const Meet& meet);
    void editMeet(const std::function<void(Meet&)>& change);

    // ----- the session binding -----
    // The first session of the meet with the ID, else a default session.
    Session session(const QUuid& sessionID) const;
    // Replaces the first session with the value's ID; the meet is written
    // back unchanged when it has none.
    void writeSession(const Session& session);
    void editSession(const QUuid& sessionID, const std::function<void(Session&)>& change);

    // ----- tabs -----
    // The stored tag (0 when nothing is stored), whatever its value.
    qint64 storedTab() const;
    void selectTab(int tag);
    // The tab row drawn as selected: the stored tag when it names a tab.
    std::optional<int> highlightedTab() const;
    // The tab whose content is shown: an unknown stored value shows
    // "Eligibility & Fees".
    int contentTab() const;
    // "12E/0R" on Events, the session count on Sessions; empty otherwise.
    QString badge(int tag) const;

    // ----- header -----
    QString title() const;
    // The dates, " · " and the course mode's label.
    QString subtitle() const;
    void openEntries() const;
    void openResults() const;

private:
    const Meet* findMeet() const;

    StoreFace& m_store;
    PageNavigation& m_navigation;
    UserDefaults& m_defaults;
    QUuid m_meetID;
    std::function<QDateTime()> m_clock;
    MeetLookup m_lookup;
};

} // namespace qvl
