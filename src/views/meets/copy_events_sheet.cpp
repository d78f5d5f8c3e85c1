/*
 * Builds the dialog's controls and passes what the user picks to the sheet model, which holds the
 * choices and does the copying. The picker, the kind list and the check box each write their value
 * into the model when they change. The Copy button is enabled from the model's state, and the
 * dialog is accepted only when the model reports that the copy went through. Store changes refill
 * the picker while the sheet is open.
 */
#include "views/meets/copy_events_sheet.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/kit_style.h"
#include "ui/windowed_meet_picker.h"
#include "views/meets/event_choices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvl {

namespace copy_events_sheet {
namespace {

// The zoom is used only while the constructor runs and is not stored, so an open sheet keeps the
// sizes it was built with.
int px(double points, double zoom)
{
    return kit::zoomedPixels(points, zoom);
}

// The platform's default padding around a sheet's content.
constexpr double kDefaultPadding = 16;

} // namespace
} // namespace copy_events_sheet

CopyEventsSheet::CopyEventsSheet(StoreFace& store, DataWindowStore& dataWindow, const QUuid& targetMeetID,
                                 EventKind kind, double zoom, QWidget* parent)
    : QDialog(parent), m_model(store, targetMeetID, kind)
{
    using Texts = CopyEventsSheetModel::Texts;
    setObjectName(QStringLiteral("copyEventsSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(localized(Texts::title()));
    setFixedWidth(copy_events_sheet::px(440, zoom));
    auto* column = new QVBoxLayout(this);
    const int pad = copy_events_sheet::px(copy_events_sheet::kDefaultPadding, zoom);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(copy_events_sheet::px(12, zoom));

    m_title = new QLabel(localized(Texts::title()), this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(kit::font(kit::headlineSize, zoom, QFont::Bold));
    column->addWidget(m_title);

    m_picker = new WindowedMeetPicker(&dataWindow, localized(Texts::fromMeet()), localized(Texts::placeholder()),
                                      true, this);
    m_picker->setObjectName(QStringLiteral("copySourcePicker"));
    m_picker->setMeets(m_model.offeredMeets());
    column->addWidget(m_picker);
    // The source goes into the model first, because update() reads it back through canCopy().
    connect(m_picker, &WindowedMeetPicker::selectionChanged, this, [this](const std::optional<QUuid>& id) {
        m_model.setSourceID(id);
        update();
    });

    auto* kindRow = new QHBoxLayout;
    auto* kindLabel = new QLabel(localized(Texts::copyPicker()), this);
    kindRow->addWidget(kindLabel);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("copySourceKind"));
    // The enum value travels as an int in the item data and is cast back in the handler below, so
    // a choice's position in the list carries no meaning.
    for (const auto& choice : eventKindChoices())
        m_kind->addItem(localized(choice.label), int(choice.value));
    kindLabel->setBuddy(m_kind);
    kindRow->addWidget(m_kind);
    kindRow->addStretch(1);
    column->addLayout(kindRow);
    // Connected after the list is filled, so the index change caused by adding the first item does
    // not reach the model. Until the user picks another kind the model keeps its own starting
    // value, EventKind::entry, which the first choice has to match.
    connect(m_kind, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_model.setSourceKind(EventKind(m_kind->itemData(index).toInt())); });

    m_cuts = new QCheckBox(localized(Texts::includeCuts()), this);
    m_cuts->setObjectName(QStringLiteral("copyIncludeCuts"));
    m_cuts->setChecked(m_model.includeCuts());
    column->addWidget(m_cuts);
    connect(m_cuts, &QCheckBox::toggled, this, [this](bool on) { m_model.setIncludeCuts(on); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(localized(Texts::cancel()), this);
    m_cancel->setObjectName(QStringLiteral("copyCancelButton"));
    // Push buttons in a QDialog are auto-default, so with the focus on Cancel the Return key would
    // otherwise press it instead of Copy.
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    m_copy = new QPushButton(localized(Texts::copy()), this);
    m_copy->setObjectName(QStringLiteral("copyButton"));
    m_copy->setDefault(true);
    buttons->addWidget(m_copy);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_copy, &QPushButton::clicked, this, &CopyEventsSheet::copy);

    // The picker lists by the store's meets; follow them while open.
    connect(&store, &StoreFace::databaseChanged, this, [this] { m_picker->setMeets(m_model.offeredMeets()); });
    // No source is set at this point, so this call leaves Copy disabled.
    update();
}

// Hides QWidget::update(): a plain update() inside this class sets the button state and schedules
// no repaint.
void CopyEventsSheet::update()
{
    m_copy->setEnabled(m_model.canCopy());
}

void CopyEventsSheet::copy()
{
    // canCopy() tests only that an ID is set, so a source deleted since it was chosen can still
    // get here; the model looks it up again and returns false.
    if (m_model.copy())
        accept();
}

CopyEventsSheet* openCopyEventsSheet(StoreFace& store, DataWindowStore& dataWindow, const QUuid& targetMeetID,
                                     EventKind kind, double zoom, QWidget* parent)
{
    auto* sheet = new CopyEventsSheet(store, dataWindow, targetMeetID, kind, zoom, parent);
    // Accepting or rejecting also closes the dialog and so deletes it: the returned pointer is
    // good only until then.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

} // namespace qvl
