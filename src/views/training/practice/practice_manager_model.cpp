/*
 * Turns the store's practice entries into the lists and texts of a calendar page, and the page's
 * commands into store edits, sheet requests and reports. Lists start at scopedEntries(), which
 * filters by team scope and data window; dayEntries() narrows that to the selected day, and
 * deleting, duplicating and the enabled commands all work on the narrowed list. Sheets go through
 * present(), which marks them open until sheetClosed() is called. Deleting and duplicating go
 * through the store's mutate(), and the selection changes only after it reports success. The
 * clock, alert, clipboard and sheet presentation are replaceable functions, so the logic runs
 * without widgets.
 */
#include "views/training/practice/practice_manager_model.h"

#include "analysis/practice/practice_text.h"
#include "model/dates.h"
#include "model/localization.h"
#include "model/pluralized_count.h"
#include "model/saturating_arithmetic.h"
#include "reports/builders/training_reports.h"
#include "store/store_face.h"
#include "store/edits/training_edits.h"
#include "ui/alerts.h"
#include "ui/data_window_store.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace qvl {

namespace practice_manager_model {
namespace {

// The translation is looked up with the placeholder still in the key, and the number goes in
// afterwards. So the key must match the catalogue text exactly: "Delete %lld" with 3 reads "Delete
// 3" in English.
QString countKey(const char* key, qint64 count)
{
    return localized(QString::fromUtf8(key)).replace(QStringLiteral("%lld"), QString::number(count));
}

// How many of `ids` name an entry of `day`.
qsizetype shownCount(const QSet<QUuid>& ids, const QList<PracticeCalendarEntry>& day)
{
    qsizetype count = 0;
    for (const PracticeCalendarEntry& entry : day) {
        if (ids.contains(entry.id))
            ++count;
    }
    return count;
}

} // namespace
} // namespace practice_manager_model

QString practiceSourceSymbolName(PracticeCalendarEntry::Source source)
{
    // With no default label, compilers can warn here when a new source is added without a symbol.
    switch (source) {
    case PracticeCalendarEntry::Source::manual:
        return QStringLiteral("pencil");
    case PracticeCalendarEntry::Source::generated:
        return QStringLiteral("wand.and.stars");
    case PracticeCalendarEntry::Source::season:
        return QStringLiteral("calendar");
    case PracticeCalendarEntry::Source::imported:
        return QStringLiteral("square.and.arrow.down");
    }
    // Reached only by a value outside the four enumerators; it falls back to the symbol of a
    // manual entry.
    return QStringLiteral("pencil");
}

PracticeEntryRowTexts practiceEntryRowTexts(const PracticeCalendarEntry& entry, const QString& groupName)
{
    PracticeEntryRowTexts row;
    row.symbol = practiceSourceSymbolName(entry.source);
    row.title = entry.title.isEmpty() ? localized(QStringLiteral("Untitled practice")) : entry.title;
    // The source's raw value doubles as the localization key, so renaming a raw value also loses
    // its translation.
    row.badge = localized(rawValue(entry.source));
    row.group = groupName;
    // A single session matches neither branch and leaves the text empty, which tells the row to
    // show no session item.
    if (entry.session == DaySession::am)
        row.session = localized(QStringLiteral("AM"));
    else if (entry.session == DaySession::pm)
        row.session = localized(QStringLiteral("PM"));
    row.team = entry.teamNameSnapshot;
    if (const qint64 yards = displayYards(entry); yards >= 1)
        row.yards = practiceYardsText(yards);
    return row;
}

PracticeManagerModel::PracticeManagerModel(StoreFace& store, DataWindowStore& dataWindow, ReportOpener opener,
                                           std::function<QDateTime()> clock)
    : m_store(store), m_dataWindow(dataWindow), m_opener(std::move(opener)), m_clock(std::move(clock))
{
    // These defaults reach the real application; the setters replace them, which lets the model
    // run without an alert or a system clipboard.
    m_confirm = [](const QString& message, const QString& detail, const QString& button) {
        return runConfirmAlert(message, detail, button);
    };
    m_clipboard = [](const QString& text) {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    };
    // The maker is looked up at each call and not once here, so a sheet registered after the model
    // was built is still offered.
    m_offered = [](PracticeSheet sheet) { return static_cast<bool>(practiceSheetMaker(sheet)); };
    // One reading of the clock serves both the month and the day. Two readings around midnight at
    // a month's end could open the page on one month with a day of the next.
    const QDateTime today = now();
    m_month = practiceMonthStart(today);
    m_selectedDay = sharedGregorianCalendar().startOfDay(today);
}

QDateTime PracticeManagerModel::now() const
{
    return m_clock ? m_clock() : nowWholeSeconds();
}

// ----- state -----------------------------------------------------------------------

void PracticeManagerModel::selectDay(const QDateTime& day)
{
    // A date that has no valid start of day is ignored and the previous day stays selected, so
    // m_selectedDay is not overwritten with an invalid value.
    const QDateTime start = sharedGregorianCalendar().startOfDay(day);
    if (start.isValid())
        m_selectedDay = start;
}

bool PracticeManagerModel::isSheetOpen(PracticeSheet sheet) const
{
    return m_openSheets.count(sheet) > 0;
}

void PracticeManagerModel::sheetClosed(PracticeSheet sheet)
{
    // Erasing a sheet that is not in the set does nothing, so a second closing report for the same
    // sheet does no harm.
    m_openSheets.erase(sheet);
    if (sheet == PracticeSheet::editor)
        m_editingEntry.reset();
}

// ----- derived ---------------------------------------------------------------------

QList<PracticeCalendarEntry> PracticeManagerModel::scopedEntries() const
{
    // With "Show all" on, or when the data window has no interval, this is empty and the date test
    // below is skipped, leaving the team scope as the only filter.
    const std::optional<DateInterval> window =
        m_showAll ? std::nullopt : m_dataWindow.currentInterval();
    QList<PracticeCalendarEntry> out;
    out.reserve(m_store.db().practiceEntries.size());
    for (const PracticeCalendarEntry& entry : m_store.db().practiceEntries) {
        if (!m_scope.matches(entry))
            continue;
        if (window && !window->contains(entry.date))
            continue;
        out.append(entry);
    }
    return out;
}

QList<PracticeCalendarEntry> PracticeManagerModel::dayEntries(const QList<PracticeCalendarEntry>& scoped,
                                                              const QDateTime& day)
{
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    // Entries are matched by calendar day and not by instant, so one stored with a time of day
    // still belongs to its day.
    const QDate wanted = calendar.day(day);
    QList<PracticeCalendarEntry> out;
    // Two invalid QDates compare equal. Without this early return, an invalid day would match
    // every entry whose own date is invalid.
    if (!wanted.isValid())
        return out;
    for (const PracticeCalendarEntry& entry : scoped) {
        if (calendar.day(entry.date) == wanted)
            out.append(entry);
    }
    // Entries created at the same moment, such as copies made together, keep their stored order.
    // An unstable sort could make rows change places between redraws.
    std::stable_sort(out.begin(), out.end(), [](const PracticeCalendarEntry& a, const PracticeCalendarEntry& b) {
        return a.createdAt < b.createdAt;
    });
    return out;
}

QList<PracticeCalendarEntry> PracticeManagerModel::dayEntries() const
{
    return dayEntries(scopedEntries(), m_selectedDay);
}

std::optional<PracticeCalendarEntry> PracticeManagerModel::selectedEntry() const
{
    return targetEntry(m_selection);
}

std::optional<PracticeCalendarEntry> PracticeManagerModel::targetEntry(const QSet<QUuid>& ids) const
{
    // Tested before dayEntries() is called, so an empty or multiple selection does not cost a
    // filter and sort of the calendar.
    if (ids.size() != 1)
        return std::nullopt;
    return targetEntry(ids, dayEntries());
}

std::optional<PracticeCalendarEntry> PracticeManagerModel::targetEntry(const QSet<QUuid>& ids,
                                                                       const QList<PracticeCalendarEntry>& day)
{
    // Repeated here because callers can pass their own day list directly; it also makes the
    // dereference of cbegin() below valid.
    if (ids.size() != 1)
        return std::nullopt;
    const QUuid id = *ids.cbegin();
    for (const PracticeCalendarEntry& entry : day) {
        if (entry.id == id)
            return entry;
    }
    return std::nullopt;
}

PracticeDayStats PracticeManagerModel::dayStats() const
{
    return practiceDayStats(scopedEntries());
}

QString PracticeManagerModel::scopeLabel() const
{
    // The all-teams case breaks out to the shared return below, which also covers a value outside
    // the enumerators.
    switch (m_scope.kind) {
    case PracticeTeamScope::Kind::team:
        return practiceTeamName(m_store.db(), m_scope.teamID);
    case PracticeTeamScope::Kind::unassigned:
        return localized(QStringLiteral("Unassigned"));
    case PracticeTeamScope::Kind::all:
        break;
    }
    return localized(QStringLiteral("All teams"));
}

std::vector<PracticeScopeChoice> PracticeManagerModel::scopeChoices() const
{
    // Sorting works in place, so it is done on a copy; the store's own team order stays as it is.
    std::vector<Team> teams(m_store.db().teams.begin(), m_store.db().teams.end());
    sortTeamsByCode(teams);
    std::vector<PracticeScopeChoice> choices;
    choices.push_back({localized(QStringLiteral("All teams")), PracticeTeamScope::all()});
    choices.push_back({localized(QStringLiteral("Unassigned")), PracticeTeamScope::unassigned()});
    for (const Team& team : teams)
        choices.push_back({team.code.isEmpty() ? team.name : team.code, PracticeTeamScope::team(team.id)});
    return choices;
}

// ----- header ----------------------------------------------------------------------

QString PracticeManagerModel::countLine(qsizetype count, bool inWindow)
{
    // The number stands before a key with its own leading space, and the plural is a plain "s" for
    // any count but 1: 0 gives "· 0 practices", 1 gives "· 1 practice", 42 gives "· 42 practices".
    QString line = QStringLiteral("· ") + QString::number(count) + localized(QStringLiteral(" practice"));
    if (count != 1)
        line += QLatin1Char('s');
    if (inWindow)
        line += localized(QStringLiteral(" (in window)"));
    return line;
}

QString PracticeManagerModel::countLine() const
{
    // "(in window)" appears only while the window really narrows the list: its kind is not all
    // time and "Show all" is off.
    return countLine(scopedEntries().size(), offersShowAll() && !m_showAll);
}

bool PracticeManagerModel::offersShowAll() const
{
    return m_dataWindow.window().kind != DataWindowKind::all;
}

QString PracticeManagerModel::monthTitle() const
{
    return monthTitleText(m_month);
}

void PracticeManagerModel::shiftMonth(int months)
{
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    const QDate first = calendar.day(m_month);
    if (!first.isValid())
        return;
    // The month number may leave 1 to 12, and the calendar is relied on to carry it into the
    // neighbouring year: December plus 1 asks for month 13, January minus 1 for month 0. Widening
    // to 64 bits before the addition keeps a large step from overflowing. If no date results,
    // month and day both stay unchanged.
    const std::optional<QDateTime> moved = calendar.date(first.year(), qint64(first.month()) + months, 1);
    if (!moved)
        return;
    m_month = practiceMonthStart(*moved);
    // The selected day follows to the first of the new month, so the day panel does not go on
    // listing a day from the month just left.
    m_selectedDay = m_month;
}

void PracticeManagerModel::goToToday()
{
    // Read once for the same reason as in the constructor: month and day must come from the same
    // moment.
    const QDateTime today = now();
    m_month = practiceMonthStart(today);
    m_selectedDay = sharedGregorianCalendar().startOfDay(today);
}

// ----- day panel -------------------------------------------------------------------

QString PracticeManagerModel::dayTitle() const
{
    return fullDateText(m_selectedDay);
}

QString PracticeManagerModel::daySummary(const QList<PracticeCalendarEntry>& day)
{
    qint64 yards = 0;
    // The sum stops at the limit of the integer type where a plain addition would overflow, so
    // extreme stored yardages cannot wrap to a negative total.
    for (const PracticeCalendarEntry& entry : day)
        yards = saturatingAdd(yards, displayYards(entry));
    QString summary = pluralizedCount(day.size(), localized(QStringLiteral("practice")));
    // A day with no yardage shows the count alone, without the separator.
    if (yards > 0)
        summary += QStringLiteral(" · ") + practiceYardsText(yards);
    return summary;
}

QString PracticeManagerModel::daySummary() const
{
    return daySummary(dayEntries());
}

bool PracticeManagerModel::offersSheet(PracticeSheet sheet) const
{
    // An empty function means that no sheet is offered; calling it would throw.
    return m_offered && m_offered(sheet);
}

void PracticeManagerModel::present(PracticeSheet sheet, const PracticeSheetRequest& request)
{
    if (!offersSheet(sheet))
        return;
    // Marked open before the presenter runs, because the presenter may report the sheet closed at
    // once, as the page does when it finds no maker. Marked afterwards, such a sheet would count
    // as open with nothing on screen to close it.
    m_openSheets.insert(sheet);
    if (m_presenter)
        m_presenter(request);
}

PracticeCalendarEntry PracticeManagerModel::draft(PracticeCalendarEntry::Source source) const
{
    // A draft exists only in memory; nothing here writes to the store. It takes the selected day
    // and, when the scope is one team, that team with its current name.
    PracticeCalendarEntry entry;
    entry.id = QUuid::createUuid();
    entry.date = sharedGregorianCalendar().startOfDay(m_selectedDay);
    entry.teamID = scopeTeamID();
    entry.teamNameSnapshot = practiceTeamName(m_store.db(), entry.teamID);
    entry.source = source;
    entry.createdAt = now();
    // Copied from createdAt and not read from the clock again, so a new entry has two equal time
    // stamps.
    entry.updatedAt = entry.createdAt;
    entry.session = DaySession::single;
    return entry;
}

void PracticeManagerModel::newPractice()
{
    // Tested before the draft is made, although present() tests again. Otherwise a refused request
    // would leave an editing entry behind that no editor ever clears.
    if (!offersSheet(PracticeSheet::editor))
        return;
    m_editingIsNew = true;
    m_editingEntry = draft(PracticeCalendarEntry::Source::manual);
    present(PracticeSheet::editor, PracticeEditorRequest{*m_editingEntry, true});
}

void PracticeManagerModel::useImportedText(const QString& text)
{
    if (!offersSheet(PracticeSheet::editor))
        return;
    m_editingIsNew = true;
    // Starts from the same draft as a manual practice, so day and team come from the page as it
    // stands when the text is accepted, not when the import was opened.
    PracticeCalendarEntry entry = draft(PracticeCalendarEntry::Source::imported);
    entry.title = localized(QStringLiteral("Imported practice"));
    entry.body = text;
    m_editingEntry = entry;
    present(PracticeSheet::editor, PracticeEditorRequest{entry, true});
}

void PracticeManagerModel::edit(const PracticeCalendarEntry& entry)
{
    // The entry becomes the sole selection even when no editor is offered, so the row acted on is
    // highlighted either way.
    m_selection = {entry.id};
    if (!offersSheet(PracticeSheet::editor))
        return;
    m_editingIsNew = false;
    m_editingEntry = entry;
    present(PracticeSheet::editor, PracticeEditorRequest{entry, false});
}

void PracticeManagerModel::openGenerate()
{
    present(PracticeSheet::generate, PracticeGenerateRequest{m_selectedDay, scopeTeamID()});
}

void PracticeManagerModel::openPhotoImport()
{
    // The accepted text goes to the page's draft; by then the import sheet
    // has closed, so the editor can open over the page.
    present(PracticeSheet::photoImport, PracticePhotoImportRequest{[this](const QString& text) {
                // The mark is removed here so that the import no longer counts as open when the
                // editor is requested. The callback holds this model by pointer, so the model must
                // outlive the sheet that keeps it.
                m_openSheets.erase(PracticeSheet::photoImport);
                useImportedText(text);
            }});
}

void PracticeManagerModel::openMultiDay()
{
    // The selected entry is passed along only when exactly one ID is selected and it belongs to
    // the shown day; otherwise the request carries none.
    present(PracticeSheet::multiDay, PracticeMultiDayRequest{m_selectedDay, scopeTeamID(), selectedEntry()});
}

void PracticeManagerModel::openClearRange()
{
    // This request starts from the shown month and not the selected day, and carries the whole
    // scope, so "Unassigned" stays distinct from "All teams"; a team ID alone could not express
    // that.
    present(PracticeSheet::clearRange, PracticeClearRangeRequest{practiceMonthStart(m_month), m_scope});
}

void PracticeManagerModel::openSetTemplates()
{
    present(PracticeSheet::setTemplates, PracticeSetTemplatesRequest{});
}

std::pair<QString, QString> PracticeManagerModel::deleteQuestion(const QList<PracticeCalendarEntry>& targets) const
{
    // A single target is named by title and by its own date; several are counted and placed on the
    // selected day, which holds because requestDelete() takes them from that day's list.
    const bool one = targets.size() == 1;
    const QString message = one ? localized(QStringLiteral("Delete practice?"))
                                : localized(QStringLiteral("Delete practices?"));
    QString detail;
    if (one) {
        const QString title =
            targets.first().title.isEmpty() ? localized(QStringLiteral("Practice")) : targets.first().title;
        detail = QLatin1Char('"') + title + QStringLiteral("\" on ")
            + screenDateText(targets.first().date) + localized(QStringLiteral(" will be removed."));
    } else {
        detail = pluralizedCount(targets.size(), localized(QStringLiteral("practice"))) + QStringLiteral(" on ")
            + screenDateText(m_selectedDay) + localized(QStringLiteral(" will be removed."));
    }
    return {message, detail};
}

void PracticeManagerModel::requestDelete(const QSet<QUuid>& requested)
{
    // The caller often passes the selection itself, which this clears below:
    // a copy, so the removal never walks the set it removes from.
    const QSet<QUuid> ids = requested;
    QList<PracticeCalendarEntry> targets;
    for (const PracticeCalendarEntry& entry : dayEntries()) {
        if (ids.contains(entry.id))
            targets.append(entry);
    }
    if (targets.isEmpty())
        return;
    const auto [message, detail] = deleteQuestion(targets);
    // A missing confirm function counts as a refusal, so nothing is deleted without a yes.
    if (!m_confirm || !m_confirm(message, detail, QStringLiteral("Delete")))
        return;
    // Built from the entries found on the day and not from the requested IDs. An ID of another
    // day, or of an entry hidden by scope or window, therefore cannot be deleted without appearing
    // in the question.
    QSet<QUuid> removed;
    for (const PracticeCalendarEntry& entry : targets)
        removed.insert(entry.id);
    const QString action = targets.size() == 1 ? QStringLiteral("Delete Practice") : QStringLiteral("Delete Practices");
    // When the store refuses the edit, the selection stays, so the user can try again on the same
    // rows.
    if (!m_store.mutate(action, [&removed](TeamDatabase& db) { removePracticeEntries(db, removed); }))
        return;
    for (const QUuid& id : ids)
        m_selection.remove(id);
}

// ----- entry actions ---------------------------------------------------------------

void PracticeManagerModel::duplicateEntries(const QSet<QUuid>& ids)
{
    QList<PracticeCalendarEntry> copies;
    for (const PracticeCalendarEntry& entry : dayEntries()) {
        if (!ids.contains(entry.id))
            continue;
        // Everything not set below carries over from the original, including date, team, source
        // and text. The new ID keeps the two apart, and the new creation time places the copy
        // after its original in the day list.
        PracticeCalendarEntry copy = entry;
        copy.id = QUuid::createUuid();
        copy.createdAt = now();
        // "Sprints" becomes "Sprints (copy)"; an untitled entry becomes just "Copy".
        copy.title = entry.title.isEmpty() ? localized(QStringLiteral("Copy"))
                                           : entry.title + localized(QStringLiteral(" (copy)"));
        copies.append(copy);
    }
    if (copies.isEmpty())
        return;
    const QString action =
        copies.size() == 1 ? QStringLiteral("Duplicate Practice") : QStringLiteral("Duplicate Practices");
    if (!m_store.mutate(action, [&copies](TeamDatabase& db) { duplicatePractices(db, copies); }))
        return;
    QSet<QUuid> selection;
    for (const PracticeCalendarEntry& copy : copies)
        selection.insert(copy.id);
    m_selection = selection;
}

void PracticeManagerModel::copyEntryText(const PracticeCalendarEntry& entry)
{
    if (m_clipboard)
        m_clipboard(practiceCalendarEntryFullText(entry));
    // The store translates the toast's texts.
    m_store.postMessage(QStringLiteral("Copied"), QStringLiteral("The practice text is on the clipboard."));
}

void PracticeManagerModel::openEntry(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    // A set has no order; the smallest ID makes the choice repeatable.
    const QUuid first = *std::min_element(ids.cbegin(), ids.cend());
    for (const PracticeCalendarEntry& entry : dayEntries()) {
        if (entry.id == first) {
            edit(entry);
            return;
        }
    }
}

void PracticeManagerModel::editSelectedEntry()
{
    if (const std::optional<PracticeCalendarEntry> entry = selectedEntry())
        edit(*entry);
}

PracticeEntryCommands PracticeManagerModel::contextCommands(const QSet<QUuid>& ids) const
{
    return contextCommands(ids, dayEntries());
}

PracticeEntryCommands PracticeManagerModel::contextCommands(const QSet<QUuid>& ids,
                                                            const QList<PracticeCalendarEntry>& day) const
{
    // Edit and copy need exactly one entry, while duplicate and delete need at least one. With two
    // of the day's rows selected, the first pair is off and the second on.
    const bool target = targetEntry(ids, day).has_value();
    // Duplicate and Delete act on the shown day's entries only, so a
    // selection left on another day, or none at all, enables neither.
    const bool anyShown = practice_manager_model::shownCount(ids, day) >= 1;
    PracticeEntryCommands commands;
    commands.edit = target && offersSheet(PracticeSheet::editor);
    commands.duplicate = anyShown;
    commands.copyText = target;
    commands.remove = anyShown;
    return commands;
}

PracticeEntryCommands PracticeManagerModel::barCommands() const
{
    return contextCommands(m_selection);
}

QString PracticeManagerModel::deleteButtonLabel() const
{
    if (m_selection.size() < 2)
        return localized(QStringLiteral("Delete"));
    return practice_manager_model::countKey("Delete %lld", m_selection.size());
}

PracticeEntryRowTexts PracticeManagerModel::rowTexts(const PracticeCalendarEntry& entry) const
{
    // The group name is looked up in the current database, so a renamed group shows at once; the
    // team name comes from the text saved with the entry.
    return practiceEntryRowTexts(entry, practiceGroupName(entry.groupID, m_store.db()));
}

// ----- prints ----------------------------------------------------------------------

bool PracticeManagerModel::canPrintDay() const
{
    // Only the day print depends on having entries; the week and month prints are offered whenever
    // there is an opener.
    return offersPrint() && !dayEntries().isEmpty();
}

void PracticeManagerModel::printDay()
{
    if (!m_opener)
        return;
    const QString title = localized(QStringLiteral("Practice — ")) + fullDateText(m_selectedDay);
    m_opener(practiceListReport(title, scopeLabel(), dayEntries(), m_store.db()), m_store.db());
}

void PracticeManagerModel::printWeek()
{
    if (!m_opener)
        return;
    // The entries are not narrowed to a week here. The report receives everything in scope
    // together with the selected day.
    m_opener(practiceWeekReport(m_selectedDay, scopedEntries(), m_store.db(), scopeLabel()), m_store.db());
}

void PracticeManagerModel::printMonth()
{
    if (!m_opener)
        return;
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    const QDate first = calendar.day(m_month);
    QDate last = first;
    // For December this asks for month 13, day 0, which the calendar resolves to 31 December; for
    // February 2024, month 3, day 0 gives the 29th.
    if (first.isValid()) {
        // Day 0 of the next month is this month's last day.
        if (const auto end = calendar.date(first.year(), qint64(first.month()) + 1, 0))
            last = calendar.day(*end);
    }
    // Taken from scopedEntries(), so the printed month follows the team scope and the data window
    // just as the page does; entries outside the window are missing unless "Show all" is on.
    QList<PracticeCalendarEntry> month;
    for (const PracticeCalendarEntry& entry : scopedEntries()) {
        const QDate day = calendar.day(entry.date);
        if (day.isValid() && day >= first && day <= last)
            month.append(entry);
    }
    const QString title = localized(QStringLiteral("Practice Calendar — ")) + monthTitleText(m_month);
    m_opener(practiceListReport(title, scopeLabel(), month, m_store.db()), m_store.db());
}

} // namespace qvl
