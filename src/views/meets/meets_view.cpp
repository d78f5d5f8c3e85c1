/*
 * Builds the controls around the meets list and keeps them in step with the page model. A control
 * calls the model, the model signals `changed`, and the refresh that follows reads the whole state
 * back, so the controls hold no state that counts. The rows are redone singly when the model's
 * listing allows it. The width of the page's holder decides whether list and editor stand side by
 * side or the list folds, and the fold is kept here, apart from the model's own hidden-list
 * setting.
 */
#include "views/meets/meets_view.h"

#include "ui/page_navigation.h"
#include "model/localization.h"
#include "store/store_face.h"
#include "ui/data_window_showing_line.h"
#include "ui/data_window_store.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/search_field.h"
#include "ui/zoom_environment.h"
#include "ui/list_inspector_page.h"
#include "views/meets/events_file_reading_row.h"
#include "views/meets/meet_editor.h"
#include "views/meets/meet_form_controls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl {

MeetsView::MeetsView(StoreFace& store, PageNavigation& navigation, DataWindowStore& dataWindow,
                     UserDefaults& defaults, QWidget* parent)
    // The bar's buttons are close: at 6 points apart "Events from File…" was
    // cut at the list's width.
    : ListInspectorPage({QStringLiteral("meetsView"), QStringLiteral("meetsListColumn"), QStringLiteral("meetsList"),
                         QString(), 4},
                        parent),
      m_model(store, navigation, dataWindow, defaults)
{
    // The model picks its first selection before `changed` is connected, so no refresh can run
    // while the controls are still null. `rebuild` comes last for the same reason: it needs the
    // model ready.
    m_model.appeared();
    connect(&m_model, &MeetsPageModel::changed, this, &MeetsView::refresh);
    connect(&m_model, &MeetsPageModel::eventsRequestReady, this, &MeetsView::presentEventsSheet);
    connect(&store, &StoreFace::databaseChanged, this, &MeetsView::refresh);
    connect(&store, &StoreFace::databaseSwitched, this, &MeetsView::refresh);
    connect(&dataWindow, &DataWindowStore::windowChanged, this, [this] {
        // The model hides the earlier meets first, so the refresh after it already reads the new
        // state.
        m_model.dataWindowChanged();
        refresh();
    });
    connect(&dataWindow, &DataWindowStore::teamSeasonChanged, this, &MeetsView::refresh);
    rebuild();
}

void MeetsView::buildAboveList(QWidget* column, QVBoxLayout* layout, int margin)
{
    m_search = new SearchField(QStringLiteral("Meet name or pool"), column);
    m_search->setZoom(zoom());
    // Set before `textChanged` is connected, so putting the model's search back into a newly built
    // field does not count as typing.
    m_search->setText(m_model.search());
    auto* searchBox = new QWidget(column);
    auto* searchLayout = new QVBoxLayout(searchBox);
    searchLayout->setContentsMargins(margin, margin, margin, margin);
    searchLayout->addWidget(m_search);
    layout->addWidget(searchBox);
    connect(m_search, &SearchField::textChanged, this, [this](const QString& text) { m_model.setSearch(text); });

    m_showEarlier = new QCheckBox(localized(QStringLiteral("Show earlier meets")), column);
    m_showEarlier->setObjectName(QStringLiteral("showEarlierBox"));
    connect(m_showEarlier, &QCheckBox::toggled, this, [this](bool on) { m_model.setShowEarlier(on); });
    // The box is handed to the line and joins no layout here. Its tick and its visibility are
    // still set in `refreshPage`.
    m_line = new DataWindowShowingLine(&m_model.dataWindow(), m_model.detailText(), m_showEarlier, column);
    m_line->setZoom(zoom());
    connect(m_line, &DataWindowShowingLine::preferencesRequested, this,
            [this] { m_model.navigation().showPage(SidebarItem::preferences); });
    auto* lineBox = new QWidget(column);
    auto* lineLayout = new QVBoxLayout(lineBox);
    // No top margin: the search box above already leaves one below itself.
    lineLayout->setContentsMargins(margin, 0, margin, px(6));
    lineLayout->addWidget(m_line);
    layout->addWidget(lineBox);
}

void MeetsView::buildBottomBar(QWidget* bar, QHBoxLayout* row)
{
    const QColor ink = palette().color(QPalette::ButtonText);
    m_add = new QPushButton(kit::symbol(QStringLiteral("calendar.badge.plus"), ink), localized(QStringLiteral("Add Meet")), bar);
    m_add->setObjectName(QStringLiteral("addMeetButton"));
    connect(m_add, &QPushButton::clicked, this, [this] { m_model.addMeet(); });
    m_duplicate = new QToolButton(bar);
    m_duplicate->setObjectName(QStringLiteral("duplicateButton"));
    m_duplicate->setIcon(kit::symbol(QStringLiteral("square.split.2x2"), ink));
    m_duplicate->setToolTip(localized(QStringLiteral("Duplicate the selected meets")));
    m_duplicate->setAccessibleName(localized(QStringLiteral("Duplicate")));
    // The selection is read at the click, not when the bar is built, so the connection stays right
    // however the selection changes.
    connect(m_duplicate, &QToolButton::clicked, this, [this] { m_model.duplicateMeets(m_model.selection()); });
    m_delete = new QToolButton(bar);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_delete->setIcon(kit::symbol(QStringLiteral("trash"), QColor(0xd7, 0x3a, 0x3a)));
    m_delete->setToolTip(localized(QStringLiteral("Delete the selected meets")));
    m_delete->setAccessibleName(localized(QStringLiteral("Delete")));
    connect(m_delete, &QToolButton::clicked, this, [this] { m_model.deleteMeets(m_model.selection()); });
    row->addWidget(m_add);
    row->addWidget(m_duplicate);
    row->addWidget(m_delete);
    row->addStretch(1);
    m_eventsFromFile = nullptr;
    // Asked while the bar is built, so the button does not come or go on a plain refresh.
    if (m_model.offersEventsFromFile()) {
        m_eventsFromFile = new QPushButton(kit::symbol(QStringLiteral("square.and.arrow.down"), ink),
                                           localized(QStringLiteral("Events from File…")), bar);
        m_eventsFromFile->setToolTip(localized(QStringLiteral(
            "Meet events from Zephane (.lxf / .lef) or a Hy-Tek events file (.ev3 / .hyv) — into a new meet or the "
            "selected one")));
        connect(m_eventsFromFile, &QPushButton::clicked, this, &MeetsView::runEventsFromFile);
        m_eventsReadingRow = new EventsFileReadingRow(m_model.eventsFileReading(), m_eventsFromFile, bar);
        row->addWidget(m_eventsReadingRow);
        row->addWidget(m_eventsFromFile);
    }
}

// In a narrow page the model's hidden-list setting is not read. The list folds only while one meet
// is edited: with none or several selected it stays, since a placeholder alone would leave nothing
// to choose a meet from.
bool MeetsView::listShownNow() const
{
    if (!m_narrow)
        return m_model.listShown();
    return m_narrowListShown || !m_model.editedMeetID();
}

void MeetsView::resizeEvent(QResizeEvent* event)
{
    ListInspectorPage::resizeEvent(event);
    fitToRoom();
}

bool MeetsView::eventFilter(QObject* watched, QEvent* event)
{
    // The holder can shrink while the page stays at its least width and gets no resize of its own,
    // so the holder's resizes are watched too. The event is passed on, not swallowed.
    if (watched == m_holder && event->type() == QEvent::Resize)
        fitToRoom();
    return ListInspectorPage::eventFilter(watched, event);
}

void MeetsView::fitToRoom()
{
    // The page can be moved to another parent, so the filter moves with it. The pointer is
    // guarded: a holder deleted meanwhile reads as null and is not touched.
    if (parentWidget() != m_holder) {
        if (m_holder)
            m_holder->removeEventFilter(this);
        m_holder = parentWidget();
        if (m_holder)
            m_holder->installEventFilter(this);
    }
    // The room is what holds the page: a window made narrower while the
    // list stood beside the editor left the page at its least width, wider
    // than the window, and it never folded.
    const int room = m_holder ? std::min(width(), m_holder->width()) : width();
    // Beside the list, the editor's tabs and its forms need about this much.
    const bool narrow = room < px(960);
    // Goes on only when the limit is crossed, otherwise each step of a window drag would refresh
    // the whole page. Say `px(960)` gives 960: a page held at 1000 inside a viewport of 900 has
    // room 900 and is narrow.
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    // Each crossing starts folded again, so a list opened by hand in a narrow page is not
    // remembered for the next time. Both flags must be set before the refresh, which reads them
    // through `listShownNow`.
    m_narrowListShown = false;
    refresh();
}

void MeetsView::refreshPage()
{
    setListShown(listShownNow());
    showChecked(m_showEarlier, m_model.showEarlier());
    m_showEarlier->setVisible(m_model.offersShowEarlier());
    // This reference dies at the next `listing()` call, so nothing below may ask for the listing
    // again while `meets` is in use.
    const MeetsPageModel::Listing& listing = m_model.listing();
    const std::vector<MeetsPageModel::ListedMeet>& meets = listing.meets;
    m_line->setDetail(m_model.detailText(qint64(meets.size())));
    // After typing, field and model already agree and the field is left alone. The text is written
    // only when the model's search changed some other way, and the blocker keeps that from coming
    // back as a new search.
    if (m_search->text() != m_model.search()) {
        const QSignalBlocker block(m_search);
        m_search->setText(m_model.search());
    }
    const auto rowOf = [](const MeetsPageModel::ListedMeet& listed) {
        return Row{listed.meet->id, listed.meet->name, listed.detail};
    };
    // A key typed into one meet's name changes that meet's row alone, when
    // the list shows the listing just before: the row is shown again, not
    // the list.
    const bool oneRow = listing.changedRow && listing.version == m_shownListing + 1
        && showRow(*listing.changedRow, rowOf(meets.at(size_t(*listing.changedRow))), m_model.selection());
    // `changedRow` describes one step between versions. With version 6 shown, version 7 can redo
    // its one row; with 5 shown a change was missed and all rows are set. An unchanged version
    // lands here too, so a new selection still reaches the rows.
    if (!oneRow) {
        QList<Row> rows;
        rows.reserve(qsizetype(meets.size()));
        for (const MeetsPageModel::ListedMeet& listed : meets)
            rows.append(rowOf(listed));
        showRows(rows, m_model.selection());
    }
    m_shownListing = listing.version;
    const bool any = !m_model.selection().isEmpty();
    m_duplicate->setEnabled(any);
    m_delete->setEnabled(any);
    refreshDetail();
}

void MeetsView::refreshDetail()
{
    if (const std::optional<QUuid> edited = m_model.editedMeetID()) {
        // The key holds the meet's ID, so edits of one meet keep the same key and another meet
        // gives a new one. The ID is captured by value because the builder must not depend on this
        // call's local variable.
        showDetail(QStringLiteral("editor ") + edited->toString(), [this, edited](QWidget* holder) {
            auto model = std::make_unique<MeetEditorModel>(m_model.store(), m_model.navigation(), m_model.defaults(),
                                                           *edited, [this] { return m_model.now(); });
            // The editor's list button has two meanings, chosen at each call so that it stays
            // right after a resize. In a wide page it changes the model's setting. In a narrow one
            // it flips the page's own flag, which sends no signal and so needs the refresh here.
            ListHiddenBinding binding{[this] { return m_narrow ? !m_narrowListShown : m_model.listHidden(); },
                                      [this](bool hidden) {
                                          if (!m_narrow) {
                                              m_model.setListHidden(hidden);
                                              return;
                                          }
                                          m_narrowListShown = !hidden;
                                          refresh();
                                      }};
            // The member is a guarded pointer, so `editor()` turns null by itself once this widget
            // is deleted.
            m_editor = new MeetEditor(std::move(model), binding, zoom(), holder);
            return m_editor.data();
        });
        return;
    }
    showDetail(QStringLiteral("placeholder ") + m_model.placeholderTitle(), [this](QWidget* holder) {
        auto* placeholder = new EmptyState(QStringLiteral("calendar"), m_model.placeholderTitle(),
                                           m_model.placeholderMessage(), holder);
        placeholder->setZoom(zoom());
        return placeholder;
    });
}

// The actions work on the IDs the menu was opened for, which need not be the selection. They are
// copied into each action because it runs after this call. Edit, Entries and Results need exactly
// one meet; Duplicate takes several.
void MeetsView::fillContextMenu(QMenu& menu, const QSet<QUuid>& ids)
{
    const bool one = ids.size() == 1;
    menu.addAction(localized(QStringLiteral("Edit")), this, [this, ids] { m_model.selectOnly(ids); })->setEnabled(one);
    menu.addAction(localized(QStringLiteral("Duplicate")), this, [this, ids] { m_model.duplicateMeets(ids); });
    menu.addSeparator();
    menu.addAction(localized(QStringLiteral("Entries")), this,
                   [this, ids] { m_model.openMeet(ids, SidebarItem::entries); })
        ->setEnabled(one);
    menu.addAction(localized(QStringLiteral("Results")), this,
                   [this, ids] { m_model.openMeet(ids, SidebarItem::results); })
        ->setEnabled(one);
}

void MeetsView::runEventsFromFile()
{
    // The sheet opens once the file is read (`presentEventsSheet`).
    m_model.importEventsFromFile();
}

void MeetsView::presentEventsSheet()
{
    // The request is dereferenced below, so a signal that finds none pending must stop here.
    if (!m_model.eventsRequest())
        return;
    // The sheet's callbacks run later, possibly after the page is gone. The guarded pointer is
    // then null and they do nothing.
    QPointer<MeetsView> self(this);
    meetEventsImportHooks().presentSheet(
        this, *m_model.eventsRequest(),
        [self] {
            if (self)
                self->m_model.eventsImportDone();
        },
        [self] {
            if (self)
                self->m_model.eventsSheetDismissed();
        });
}

} // namespace qvl
