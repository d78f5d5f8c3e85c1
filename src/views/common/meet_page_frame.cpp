/*
 * Builds the header bar and the replaceable content area of a page that works on one meet, and
 * follows the shared state for it. A subclass adds the header parts in the order they should stand
 * and then calls `finishHeader`, which creates the content area and makes the connections;
 * `replaceContent` needs that area, so it cannot run earlier. The picker only writes the
 * navigation state, and the page reacts to that state's signal. A change of meet rebuilds
 * directly, while changes of the database or the data window go through `scheduleRebuild`.
 */
#include "views/common/meet_page_frame.h"

#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "ui/coalesced_call.h"
#include "ui/data_window_store.h"
#include "ui/empty_state.h"
#include "ui/field_commit.h"
#include "ui/folding_bar_row.h"
#include "ui/kit_style.h"
#include "ui/page_navigation.h"
#include "ui/resizable_split.h"
#include "ui/symbol_icon.h"
#include "ui/windowed_meet_picker.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_modifiers.h"
#include "views/common/page_bars.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvl {

MeetPageFrame::MeetPageFrame(const QString& name, StoreFace& store, PageNavigation& navigation,
                             DataWindowStore& dataWindow, UserDefaults* defaults, QWidget* parent)
    : QWidget(parent), m_name(name), m_store(store), m_navigation(navigation), m_dataWindow(dataWindow),
      m_defaults(defaults)
{
    setObjectName(name + QStringLiteral("View"));
    installKitSymbols();
    stackedPageLayout(this);

    m_header = new QWidget(this);
    m_header->setObjectName(name + QStringLiteral("Header"));
    m_headerLines = new FoldingBarRow(m_header, paddedBarRow(m_header));

    m_meetPicker = new WindowedMeetPicker(&dataWindow, QStringLiteral("Meet"), QStringLiteral("Choose a meet…"), true,
                                          m_header);
    ZoomedFlexibleFrame::apply(m_meetPicker, {std::nullopt, std::nullopt, 420, std::nullopt, std::nullopt, std::nullopt});
    // Long meet names shrink to fit the header rather than widen the page.
    m_meetPicker->comboBox()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With the policy above, the combo's size hint is worked out from this number of characters
    // and an icon, not from the longest name in the list, so one long meet name cannot set the
    // header's width.
    m_meetPicker->comboBox()->setMinimumContentsLength(10);
    m_meetPicker->setMeets(store.db().meets);
    m_meetPicker->setSelection(navigation.meetID());
    // Connected after the first selection is set, so filling the picker above cannot write to the
    // navigation state.
    connect(m_meetPicker, &WindowedMeetPicker::selectionChanged, this,
            [this](const std::optional<QUuid>& meet) { m_navigation.setMeetID(meet); });
    // No stretch of its own: it takes the width of the chosen name and the
    // row's stretch takes the rest (a share of the stretch cut the name
    // while the row stood half empty).
    m_headerLines->pickers()->addWidget(m_meetPicker);
}

// The flag is never reset: pickers have to be added before the first control, because later parts
// all go to the controls' row. Calling this again changes nothing.
void MeetPageFrame::beginHeaderControls()
{
    m_controlsBegun = true;
}

// Ask for the row again for each part. A pointer fetched before `beginHeaderControls` still leads
// to the pickers' part afterwards.
QHBoxLayout* MeetPageFrame::headerRow() const
{
    return m_controlsBegun ? m_headerLines->controls() : m_headerLines->pickers();
}

bool MeetPageFrame::headerWraps() const
{
    return m_headerLines->isFolded();
}

void MeetPageFrame::addModeSwitch(const QStringList& titles, double width, std::function<void(int)> chosen)
{
    beginHeaderControls();
    m_modeBox = new QWidget(m_header);
    auto* modeLayout = new QHBoxLayout(m_modeBox);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    modeLayout->setSpacing(0);
    m_modes = new QButtonGroup(this);
    // In an exclusive group a click on the chosen button cannot switch it off, so one mode stays
    // chosen.
    m_modes->setExclusive(true);
    for (int i = 0; i < int(titles.size()); ++i) {
        auto* button = new QPushButton(localized(titles.at(i)), m_modeBox);
        button->setCheckable(true);
        button->setChecked(i == 0);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The button's ID is its index in `titles`, and `chosen` and `modeSwitchButton` use the
        // same number: of two titles, the second is mode 1.
        m_modes->addButton(button, i);
        modeLayout->addWidget(button);
    }
    ZoomedFrame::apply(m_modeBox, width, std::nullopt);
    // `changeEvent` restyles only on a later palette or font change, so the new switch needs its
    // first sheet here.
    styleModeButtons();
    connect(m_modes, &QButtonGroup::idClicked, this, std::move(chosen));
    headerRow()->addWidget(m_modeBox);
}

void MeetPageFrame::addColumnLock()
{
    beginHeaderControls();
    m_lock = new ColumnLockButton(m_name, m_header);
    headerRow()->addWidget(m_lock);
}

void MeetPageFrame::addCounts(int stretch, QWidget* above)
{
    beginHeaderControls();
    m_counts = captionLabel(m_header);
    m_counts->setObjectName(m_name + QStringLiteral("Counts"));
    if (above) {
        auto* lines = new QWidget(m_header);
        auto* column = new QVBoxLayout(lines);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // `above` becomes a child of `lines`, whatever its parent was, and is deleted with it.
        above->setParent(lines);
        column->addWidget(above, 0, Qt::AlignLeft);
        column->addWidget(m_counts, 0, Qt::AlignLeft);
        headerRow()->addWidget(lines);
        // Here the stretch follows the lines, which stay beside the controls before them. Without
        // `above` it comes first and pushes the counts towards the end of the row.
        headerRow()->addStretch(stretch);
        return;
    }
    // Alone in the row, the counts break onto a second line in a narrow
    // window rather than push the page past the window's edge.
    m_counts->setWordWrap(true);
    headerRow()->addStretch(stretch);
    headerRow()->addWidget(m_counts);
}

void MeetPageFrame::finishHeader()
{
    // The cast relies on the constructor having installed a QVBoxLayout through
    // `stackedPageLayout`.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(m_header);
    layout->addWidget(kit::divider(Qt::Horizontal, this));

    auto* area = new QWidget(this);
    m_contentLayout = new QVBoxLayout(area);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area, 1);

    // Connected once the content area exists, so a signal cannot lead to `replaceContent` while
    // `m_contentLayout` is null. Call `finishHeader` once: a second call would add another area
    // and connect each signal twice.
    connect(&m_navigation, &PageNavigation::meetIDChanged, this, &MeetPageFrame::meetChanged);
    connect(&m_store, &StoreFace::databaseChanged, this, &MeetPageFrame::scheduleRebuild);
    connect(&m_store, &StoreFace::databaseSwitched, this, &MeetPageFrame::scheduleRebuild);
    connect(&m_dataWindow, &DataWindowStore::windowChanged, this, &MeetPageFrame::scheduleRebuild);
}

QWidget* MeetPageFrame::lockButton() const
{
    return m_lock;
}

QAbstractButton* MeetPageFrame::modeSwitchButton(int mode) const
{
    // Null before `addModeSwitch`, and also for a number that no button has.
    return m_modes ? m_modes->button(mode) : nullptr;
}

void MeetPageFrame::showModeChosen(int mode)
{
    // The exclusive group unchecks the previous button. `setChecked` does not emit `idClicked`, so
    // `chosen` is not called from here.
    if (QAbstractButton* button = modeSwitchButton(mode); button && !button->isChecked())
        button->setChecked(true);
}

void MeetPageFrame::refreshMeetPicker()
{
    // The list goes in before the selection, so the chosen meet is set against the current meets,
    // even one that was just added.
    m_meetPicker->setMeets(m_store.db().meets);
    m_meetPicker->setSelection(m_navigation.meetID());
}

void MeetPageFrame::replaceContent(const std::function<QWidget*(QWidget* area)>& make)
{
    // A field of the content being edited hands in its value while the
    // content is whole, not from its destructor.
    commitFieldBeingEditedIn(m_contentWidget);
    // The old content is deleted at once, before the new one is built, so this must not run inside
    // a signal sent by a widget of that content.
    delete m_contentWidget;
    // Cleared before `make` runs, so that an event or a call of `contentWidget` during the build
    // finds null and not a deleted widget.
    m_contentWidget = nullptr;
    // `make` must return a widget, never null, since it is added and shown below.
    m_contentWidget = make(m_contentLayout->parentWidget());
    if (auto* empty = qobject_cast<EmptyState*>(m_contentWidget))
        empty->setZoom(ZoomEnvironment::zoom(this));
    m_contentLayout->addWidget(m_contentWidget);
    // A child added to an area already on screen starts hidden; this shows it at once.
    m_contentWidget->show();
}

// The signal is connected to a virtual method, so a subclass's override is what a change of meet
// calls.
void MeetPageFrame::meetChanged()
{
    rebuild();
}

void MeetPageFrame::scheduleRebuild()
{
    m_rebuildLater.schedule();
}

void MeetPageFrame::styleModeButtons()
{
    // Palette and font changes can arrive before the switch is added, or on a page that has none.
    if (!m_modeBox)
        return;
    // The chosen segment in the selection colours, so that it stands out in
    // both schemes (Fusion's checked button barely differs in the dark one).
    const QPalette& pal = palette();
    // A style sheet fixes its widgets' font when it is applied: the sheet
    // names the page's text size, so the segments follow the zoom.
    const int textPixels = QFontInfo(font()).pixelSize();
    // The two colours fill %1 and %2 in one call, and the number then fills the marker left, %3: a
    // text size of 13 pixels gives "font-size: 13px".
    const QString sheet = QStringLiteral("QPushButton { font-size: %3px; } "
                                         "QPushButton:checked { background-color: %1; color: %2; border: 1px solid %1; "
                                         "border-radius: 3px; padding: 3px 6px; }")
                              .arg(pal.color(QPalette::Highlight).name(), pal.color(QPalette::HighlightedText).name())
                              .arg(textPixels);
    m_modeBox->setStyleSheet(sheet);
}

void MeetPageFrame::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The sheet holds fixed colours and a fixed pixel size, so it is written again when either
    // source changes.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        styleModeButtons();
}

bool MeetPageFrame::event(QEvent* event)
{
    // Before the first content `m_contentWidget` is null; the cast then gives null too, and the
    // event simply goes on to the base class.
    if (event->type() == ZoomEnvironment::changeEventType()) {
        if (auto* empty = qobject_cast<EmptyState*>(m_contentWidget))
            empty->setZoom(ZoomEnvironment::zoom(this));
    }
    return QWidget::event(event);
}

} // namespace qvl
