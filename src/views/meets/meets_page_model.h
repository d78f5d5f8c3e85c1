#pragma once

// The Meets page without widgets: which meets the list shows (search, data
// window, "Show earlier meets", the selection), the line under the search
// field, the selection and how it follows the navigation, and the page's
// actions: add, duplicate, delete, open a meet's entries or results, and
// the meet-events import. The page keeps meet IDs only; every change of the
// database is a named edit of the store. Main thread only.

#include "model/meet.h"
#include "model/shared_list.h"
#include "model/swim_result.h"
#include "ui/data_window.h"
#include "ui/page_navigation.h"
#include "views/meets/meet_events_import.h"
#include "views/meets/meet_lookup.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qvl {

class DataWindowStore;
class StoreFace;
class PageNavigation;
class UserDefaults;

class MeetsPageModel : public QObject {
    Q_OBJECT
public:
    // Asks before a delete: the message and informative text; true to go on.
    using Confirm = std::function<bool(const QString& message, const QString& informativeText)>;

    // The clock is the data window's.
    MeetsPageModel(StoreFace& store, PageNavigation& navigation, DataWindowStore& dataWindow,
                   UserDefaults& defaults, QObject* parent = nullptr);

    static QString listHiddenKey();

    StoreFace& store() const { return m_store; }
    PageNavigation& navigation() const { return m_navigation; }
    DataWindowStore& dataWindow() const { return m_dataWindow; }
    UserDefaults& defaults() const { return m_defaults; }
    QDateTime now() const;

    // The delete question; the shared warning alert unless replaced.
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // ----- state -----
    const QSet<QUuid>& selection() const { return m_selection; }
    // Also makes a single selected meet the navigation's meet.
    void setSelection(const QSet<QUuid>& selection);
    const QString& search() const { return m_search; }
    void setSearch(const QString& search);
    bool showEarlier() const { return m_showEarlier; }
    void setShowEarlier(bool on);
    bool listHidden() const;
    void setListHidden(bool hidden);
    const std::optional<MeetEventsImportRequest>& eventsRequest() const { return m_eventsRequest; }

    // The page came on screen: an empty selection takes the navigation's
    // meet, else the newest listed meet.
    void appeared();
    // The data window changed: earlier meets are hidden again.
    void dataWindowChanged();

    // ----- derived -----
    // The listed meets, read in place: the addresses hold until the store's
    // database next changes.
    std::vector<const Meet*> visibleMeets() const;
    // Meets in the database that the list leaves out.
    qint64 hiddenCount() const;
    // "· 12 meets · 3 earlier".
    QString detailText() const;
    // The same for a list already computed, of `listed` meets.
    QString detailText(qint64 listed) const;
    // The "Show earlier meets" box is offered unless the window is all time.
    bool offersShowEarlier() const;
    std::optional<QUuid> singleSelectedID() const;
    // The meet the editor shows: the single selected one, when it exists.
    std::optional<QUuid> editedMeetID() const;
    // The list column is left out while the setting is on and the editor
    // shows one meet.
    bool listShown() const;
    QString placeholderTitle() const;
    QString placeholderMessage() const;
    // The row's second line: dates, course code, event counts, results.
    QString rowDetail(const Meet& meet) const;
    struct ListedMeet {
        const Meet* meet;
        QString detail;
    };
    // The listed meets with their rows' second lines. A line is built again
    // only for a meet whose record, result count or date style changed since
    // the last call: a key typed into one meet's name rebuilds that row alone.
    std::vector<ListedMeet> listedMeets() const { return listing().meets; }
    // The same list, kept between calls and brought up to date by what
    // changed since the last one. When the database's meets differ from
    // those of the last call by one record alone, and the search, the data
    // window, "Show earlier meets", the selection and the results are as
    // they were, only that record is looked at again: a key typed into a
    // meet's name costs its row, not a filter and a sort of every meet.
    // The reference holds until the next call.
    struct Listing {
        std::vector<ListedMeet> meets;
        // Goes up whenever the listed meets or a row's line may have
        // changed; the same when nothing did.
        quint64 version = 0;
        // When this version differs from the one before it in one row alone
        // (the same meets in the same order, one of them with a new record
        // and line): that row's index. None after any other change.
        std::optional<qsizetype> changedRow;
    };
    const Listing& listing() const;
    // The meet's results in the database.
    qint64 resultCount(const QUuid& meetID) const;

    // ----- actions -----
    void addMeet();
    void duplicateMeets(const QSet<QUuid>& ids);
    void deleteMeets(const QSet<QUuid>& ids);
    void openMeet(const QSet<QUuid>& ids, SidebarItem page);
    void selectOnly(const QSet<QUuid>& ids);

    // "Events from File…": offered only while the import hooks are there.
    bool offersEventsFromFile() const;
    // Asks for a file and starts reading it on a worker into a request for
    // the single selected meet (several or none: a new meet); true when the
    // reading started. The request waits for its sheet once
    // `eventsRequestReady` is emitted.
    bool importEventsFromFile();
    // The reading of the chosen file, to show and cancel while it runs.
    MeetEventsFileReading& eventsFileReading() const { return *m_eventsReading; }
    // The sheet finished its import: the navigation's meet becomes the
    // selection.
    void eventsImportDone();
    // The sheet went away.
    void eventsSheetDismissed();

    // The database's meets with IDs in the set, in stored order.
    QList<Meet> meetsWithIDs(const QSet<QUuid>& ids) const;

Q_SIGNALS:
    // Selection, search, "Show earlier meets", the hidden list, the reading
    // of an events file or the pending import changed.
    void changed();
    // An events file was read: `eventsRequest()` waits for its sheet.
    void eventsRequestReady();

private:
    const QHash<QUuid, qint64>& resultCounts() const;

    // What the listing depends on besides the meets and the results.
    struct ListingKey {
        QString query;
        bool showEarlier = false;
        std::optional<DateInterval> interval;
        // The window's today (it decides which running meets show), only
        // while there is a window.
        QDateTime today;
        QSet<QUuid> selection;
        QString dateStyle;
        bool operator==(const ListingKey&) const = default;
    };
    ListingKey listingKey() const;
    bool lists(const Meet& meet, const ListingKey& key, const QDateTime& at) const;
    // The listed meets with their stored indices, newest first (equal
    // starts in stored order).
    std::vector<std::pair<const Meet*, qsizetype>> listedInOrder(const ListingKey& key) const;
    // Takes the record stored at `index`, the only one that changed since
    // the last listing, into the listing; false when that takes more than
    // its own row (it comes or goes, or its start date moves it).
    bool relistOne(qsizetype index) const;
    void rebuildListing(const ListingKey& key) const;

    StoreFace& m_store;
    PageNavigation& m_navigation;
    DataWindowStore& m_dataWindow;
    UserDefaults& m_defaults;
    Confirm m_confirm;
    QSet<QUuid> m_selection;
    QString m_search;
    bool m_showEarlier = false;
    std::optional<MeetEventsImportRequest> m_eventsRequest;
    MeetEventsFileReading* m_eventsReading;

    // The results counted per meet, kept while the database's results are
    // the same shared list (a field edit of a meet leaves them alone).
    mutable SharedList<SwimResult> m_countedResults;
    mutable QHash<QUuid, qint64> m_resultCounts;
    mutable bool m_countsValid = false;

    // The rows' lines of the last `listedMeets`, by the address of the meet's
    // record. The records are held in `m_rowMeets`, so none of them can be
    // written in place (a write copies a shared record) nor freed and its
    // address reused: a record at a cached address is the one the line was
    // built from.
    struct CachedRow {
        qint64 results = 0;
        QString detail;
    };
    mutable SharedList<Meet> m_rowMeets;
    mutable QHash<const Meet*, CachedRow> m_rows;
    mutable QString m_rowDateStyle;

    // The last listing, the stored index of each of its meets, and what it
    // was made from (the meets are `m_rowMeets`).
    mutable Listing m_listing;
    mutable std::vector<qsizetype> m_listedIndices;
    mutable std::optional<ListingKey> m_listingKey;
    mutable SharedList<SwimResult> m_listedResults;
    // The edited meet, asked for at every refresh.
    MeetLookup m_editedLookup;
};

} // namespace qvl
