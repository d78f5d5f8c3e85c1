#pragma once

// The practice manager page apart from its widgets: whose practices it shows
// (team scope and data window), the shown month and selected day, the
// selected entries, the lists derived from them, the header's and the day
// panel's texts, month navigation, the prints, the day panel's drafts and
// delete question, and the entry actions (edit, duplicate, copy text).
//
// Only the scope, the month, the day, the selection and which sheet is open
// are kept; every list is derived afresh from the store's current database
// on each call, so saves, undo, imports and synchronized changes show at
// once. The page's own edits are "Delete Practice(s)" and "Duplicate
// Practice(s)"; everything else is written by the sheets it opens. Main
// thread only.

#include "model/practice_calendar.h"
#include "views/training/practice/practice_month_grid.h"
#include "views/training/practice/practice_sheets.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace qvl {

class DataWindowStore;
class StoreFace;
class HTMLReport;
struct TeamDatabase;

// What one row of the day list shows.
struct PracticeEntryRowTexts {
    QString symbol;  // the source's symbol
    QString title;   // "Untitled practice" for an empty title
    QString badge;   // the source's label
    QString group;   // "" : no group item
    QString session; // "AM", "PM"; "" for a single session
    QString team;    // the name stored with the entry; "" : no team item
    QString yards;   // "4200 yd"; "" below 1 yard
    bool operator==(const PracticeEntryRowTexts&) const = default;
};

// The symbol of an entry's source: "pencil", "wand.and.stars", "calendar",
// "square.and.arrow.down".
QString practiceSourceSymbolName(PracticeCalendarEntry::Source source);
PracticeEntryRowTexts practiceEntryRowTexts(const PracticeCalendarEntry& entry, const QString& groupName);

// One entry of the scope picker.
struct PracticeScopeChoice {
    QString text;
    PracticeTeamScope scope;
};

// The enabled state of a list command set.
struct PracticeEntryCommands {
    bool edit = false;
    bool duplicate = false;
    bool copyText = false;
    bool remove = false;
};

class PracticeManagerModel {
public:
    using Confirm =
        std::function<bool(const QString& message, const QString& informativeText, const QString& confirmTitle)>;
    using ReportOpener = std::function<void(const HTMLReport& report, const TeamDatabase& db)>;
    using ClipboardWriter = std::function<void(const QString& text)>;
    using SheetPresenter = std::function<void(const PracticeSheetRequest& request)>;
    using SheetOffered = std::function<bool(PracticeSheet sheet)>;

    // The page opens on all teams, the current month and today. Without an
    // opener the prints are not offered.
    PracticeManagerModel(StoreFace& store, DataWindowStore& dataWindow, ReportOpener opener = {},
                         std::function<QDateTime()> clock = {});

    StoreFace& store() const { return m_store; }
    DataWindowStore& dataWindow() const { return m_dataWindow; }
    QDateTime now() const;

    // Defaults: the application's alert, the system clipboard, nothing
    // presented, and a sheet is offered when its maker is registered.
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    void setClipboard(ClipboardWriter writer) { m_clipboard = std::move(writer); }
    void setSheetPresenter(SheetPresenter presenter) { m_presenter = std::move(presenter); }
    void setSheetOffered(SheetOffered offered) { m_offered = std::move(offered); }

    // ----- state -----
    const PracticeTeamScope& scope() const { return m_scope; }
    void setScope(const PracticeTeamScope& scope) { m_scope = scope; }
    bool showAll() const { return m_showAll; }
    void setShowAll(bool on) { m_showAll = on; }
    const QDateTime& month() const { return m_month; }
    const QDateTime& selectedDay() const { return m_selectedDay; }
    // Picking a day in the calendar: the day alone changes.
    void selectDay(const QDateTime& day);
    const QSet<QUuid>& selectedEntries() const { return m_selection; }
    void setSelectedEntries(const QSet<QUuid>& ids) { m_selection = ids; }
    const std::optional<PracticeCalendarEntry>& editingEntry() const { return m_editingEntry; }
    bool editingIsNew() const { return m_editingIsNew; }
    bool isSheetOpen(PracticeSheet sheet) const;
    // The sheet closed itself (saved or not).
    void sheetClosed(PracticeSheet sheet);

    // ----- derived -----
    // The entries of the scope and, unless "Show all" is on, of the data
    // window (both ends included), in stored order.
    QList<PracticeCalendarEntry> scopedEntries() const;
    // The selected day's scoped entries by `createdAt` (stable).
    QList<PracticeCalendarEntry> dayEntries() const;
    static QList<PracticeCalendarEntry> dayEntries(const QList<PracticeCalendarEntry>& scoped, const QDateTime& day);
    // The one selected entry when it is among the day's.
    std::optional<PracticeCalendarEntry> selectedEntry() const;
    PracticeDayStats dayStats() const;
    // The scope's team name, "Unassigned" or "All teams".
    QString scopeLabel() const;
    // "All teams", "Unassigned", then the teams by code (code, or name).
    std::vector<PracticeScopeChoice> scopeChoices() const;

    // ----- header -----
    // "· 42 practices (in window)": the whole scope, not the shown month.
    QString countLine() const;
    static QString countLine(qsizetype count, bool inWindow);
    // "Show all" is offered unless the data window is all time.
    bool offersShowAll() const;
    QString monthTitle() const;
    void shiftMonth(int months);
    void goToToday();

    // ----- day panel -----
    QString dayTitle() const;
    // "3 practice(s) · 4200 yd".
    QString daySummary() const;
    static QString daySummary(const QList<PracticeCalendarEntry>& day);
    bool offersSheet(PracticeSheet sheet) const;
    void newPractice();
    void useImportedText(const QString& text);
    void edit(const PracticeCalendarEntry& entry);
    void openGenerate();
    void openPhotoImport();
    void openMultiDay();
    void openClearRange();
    void openSetTemplates();

    // Asks, then deletes the day's entries among `ids` as one edit; the
    // other IDs are ignored. Every ID of the set then leaves the selection.
    void requestDelete(const QSet<QUuid>& ids);
    // The texts of the question for these targets: message, detail.
    std::pair<QString, QString> deleteQuestion(const QList<PracticeCalendarEntry>& targets) const;

    // ----- entry actions -----
    // One edit that copies the day's entries among `ids`; the copies become
    // the selection.
    void duplicateEntries(const QSet<QUuid>& ids);
    void copyEntryText(const PracticeCalendarEntry& entry);
    // Double-click: the entry of the set's first ID, when it is the day's.
    void openEntry(const QSet<QUuid>& ids);
    // Return: the selected entry, when there is one.
    void editSelectedEntry();
    // The day entry a command on `ids` works on: the one entry of a set of
    // exactly one ID.
    std::optional<PracticeCalendarEntry> targetEntry(const QSet<QUuid>& ids) const;
    static std::optional<PracticeCalendarEntry> targetEntry(const QSet<QUuid>& ids,
                                                            const QList<PracticeCalendarEntry>& day);
    // The context menu's items for the rows it was opened on.
    PracticeEntryCommands contextCommands(const QSet<QUuid>& ids) const;
    PracticeEntryCommands contextCommands(const QSet<QUuid>& ids, const QList<PracticeCalendarEntry>& day) const;
    // The action bar's buttons for the selection.
    PracticeEntryCommands barCommands() const;
    // "Delete", or "Delete 3" with two or more selected IDs.
    QString deleteButtonLabel() const;
    PracticeEntryRowTexts rowTexts(const PracticeCalendarEntry& entry) const;

    // ----- prints -----
    bool offersPrint() const { return static_cast<bool>(m_opener); }
    bool canPrintDay() const;
    void printDay();
    void printWeek();
    void printMonth();

private:
    void present(PracticeSheet sheet, const PracticeSheetRequest& request);
    std::optional<QUuid> scopeTeamID() const { return m_scope.teamIDIfTeam(); }
    PracticeCalendarEntry draft(PracticeCalendarEntry::Source source) const;

    StoreFace& m_store;
    DataWindowStore& m_dataWindow;
    ReportOpener m_opener;
    std::function<QDateTime()> m_clock;
    Confirm m_confirm;
    ClipboardWriter m_clipboard;
    SheetPresenter m_presenter;
    SheetOffered m_offered;

    PracticeTeamScope m_scope;
    bool m_showAll = false;
    QDateTime m_month;
    QDateTime m_selectedDay;
    QSet<QUuid> m_selection;
    std::optional<PracticeCalendarEntry> m_editingEntry;
    bool m_editingIsNew = false;
    std::set<PracticeSheet> m_openSheets;
};

} // namespace qvl
