/*
 * Builds the copy-relays dialog and keeps its preview and Copy button in step with the model. The
 * picker and the check box write their values to the model, and update() reads the model back into
 * the widgets. It runs once at the end of construction, then after a new choice of meet and after
 * a database change. Copy hands over to the model and closes the sheet.
 */
#include "views/entries/copy_relays_sheet.h"

#include "store/store_face.h"
#include "ui/kit_style.h"
#include "ui/windowed_meet_picker.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvl {

namespace copy_relays_sheet {
namespace {

// The platform's default padding around a sheet's content.
constexpr double kDefaultPadding = 16;

// Converts the model's vector to the list type passed to the picker; the meets are copied.
QList<Meet> toList(const std::vector<Meet>& meets)
{
    return QList<Meet>(meets.cbegin(), meets.cend());
}

} // namespace
} // namespace copy_relays_sheet

// The zoom is applied once, here, so a sheet that is already open keeps the sizes it was built
// with.
CopyRelaysSheet::CopyRelaysSheet(StoreFace& store, DataWindowStore& dataWindow, const QUuid& targetMeetID,
                                 const std::optional<QUuid>& teamID, double zoom, QWidget* parent)
    : QDialog(parent), m_model(store, targetMeetID, teamID)
{
    setObjectName(QStringLiteral("copyRelaysSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Copy relays from another meet"));
    setFixedWidth(kit::zoomedPixels(460, zoom));
    auto* column = new QVBoxLayout(this);
    const int pad = kit::zoomedPixels(copy_relays_sheet::kDefaultPadding, zoom);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(kit::zoomedPixels(12, zoom));

    auto* title = new QLabel(QStringLiteral("Copy relays from another meet"), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(kit::font(kit::headlineSize, zoom, QFont::Bold));
    column->addWidget(title);

    m_picker = new WindowedMeetPicker(&dataWindow, QStringLiteral("From meet"), QStringLiteral("Choose\u2026"), true,
                                      this);
    m_picker->setMeets(copy_relays_sheet::toList(m_model.sourceMeets()));
    column->addWidget(m_picker);

    m_keepSeeds = new QCheckBox(QStringLiteral("Keep the relays' seed times"), this);
    m_keepSeeds->setChecked(m_model.keepSeeds());
    column->addWidget(m_keepSeeds);

    // Makes the two small grey texts, the preview and the note. They wrap because the sheet has a
    // fixed width and can't grow sideways for a long sentence.
    const auto caption = [this, zoom] {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFont(kit::font(10, zoom));
        kit::setTextColor(label, kit::secondaryText(palette()));
        return label;
    };
    m_preview = caption();
    m_preview->setObjectName(QStringLiteral("copyRelaysPreview"));
    column->addWidget(m_preview);
    QLabel* note = caption();
    note->setText(CopyRelaysModel::note());
    column->addWidget(note);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // In a dialog, a push button with auto-default takes over the Enter key while it has focus.
    // With that off here, Enter stays with Copy, the default button.
    m_cancel->setAutoDefault(false);
    m_copy = new QPushButton(QStringLiteral("Copy"), this);
    m_copy->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_copy);
    column->addLayout(buttons);

    // The model has to take the new ID before update() runs, since both the button state and the
    // preview are read from the model.
    connect(m_picker, &WindowedMeetPicker::selectionChanged, this, [this](const std::optional<QUuid>& id) {
        m_model.setSourceID(id);
        update();
    });
    // No update() is needed: the preview counts relays, and the seed switch doesn't change that
    // count.
    connect(m_keepSeeds, &QCheckBox::toggled, this, [this](bool on) { m_model.setKeepSeeds(on); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_copy, &QPushButton::clicked, this, &CopyRelaysSheet::copy);
    // An edit elsewhere can add, remove or rename meets, so the picker is filled again. The new
    // revision also makes update() count the preview afresh.
    connect(&store, &StoreFace::databaseChanged, this, [this] {
        m_picker->setMeets(copy_relays_sheet::toList(m_model.sourceMeets()));
        update();
    });
    // Sets the starting state: no meet is chosen yet, so Copy is disabled and the preview hidden.
    update();
}

// Hides QWidget::update() within this class. A call to update() here refreshes the sheet's
// contents from the model and is not a request to repaint.
void CopyRelaysSheet::update()
{
    m_copy->setEnabled(m_model.canCopy());
    // The preview is worked out again only for a new meet or a new revision.
    m_preview->setText(m_model.previewText());
    // Without a chosen meet the text is empty; hiding the label also takes its row and spacing out
    // of the layout.
    m_preview->setVisible(m_model.canCopy());
}

void CopyRelaysSheet::copy()
{
    if (!m_model.canCopy())
        return;
    // The count returned isn't needed here, as the model posts its own message.
    m_model.copy();
    accept();
}

// Returns as soon as the sheet is shown, without waiting for an answer. The sheet deletes itself
// when it closes, so the pointer must not be used after that.
CopyRelaysSheet* openCopyRelaysSheet(StoreFace& store, DataWindowStore& dataWindow, const QUuid& targetMeetID,
                                     const std::optional<QUuid>& teamID, double zoom, QWidget* parent)
{
    auto* sheet = new CopyRelaysSheet(store, dataWindow, targetMeetID, teamID, zoom, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

} // namespace qvl
