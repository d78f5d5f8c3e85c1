/*
 * Builds the dialog's widgets once, then refills them from the model whenever the store reports a
 * change or the user picks a team or a time format. A pick goes into the model first and the
 * refill reads it back, so the model, not the widgets, holds the choices. The refill looks the
 * meet up again each time and stops early when it is gone. Saving and printing are handed straight
 * to the model and leave the dialog open.
 */
#include "views/entries/export/japan_entry_sheet_export.h"

#include "model/json_coding.h"
#include "model/localization.h"
#include "model/meet.h"
#include "store/store_face.h"
#include "ui/export_sheet_frame.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/symbol_icon.h"
#include "views/entries/export/sheet_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qvl {

namespace japan_entry_sheet_export {
namespace {

// An empty string stands for "no team" in the picker's item data. The pick handler in build()
// turns it back into an empty optional, so both sides must keep to the same convention.
QString teamData(const std::optional<QUuid>& id)
{
    return id ? uuidText(*id) : QString();
}

} // namespace
} // namespace japan_entry_sheet_export

JapanEntrySheetExport::JapanEntrySheetExport(StoreFace& store, UserDefaults& defaults, const QUuid& meetID,
                                             const std::optional<QUuid>& teamID, double zoom, QWidget* parent)
    : ExportSheetFrame(JapanEntrySheetExportModel::title(), 760, 580, zoom, parent), m_store(store),
      m_model(store, defaults, meetID, teamID), m_zoom(zoom)
{
    setObjectName(QStringLiteral("japanEntrySheetExport"));
    // refresh() uses the widgets without null checks, so they must exist before the store's signal
    // is connected and before the first fill.
    build();
    connect(&store, &StoreFace::databaseChanged, this, &JapanEntrySheetExport::refresh);
    refresh();
}

void JapanEntrySheetExport::build()
{
    using namespace sheet_parts;
    const double z = m_zoom;
    QVBoxLayout* column = buildFrame();

    // Everything inside the frame hangs on this one widget, so that refresh() can hand the sheet's
    // content to showMeetFound() as a unit.
    m_content = new QWidget(this);
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(10);
    m_card = new FormCard(QString(), JapanEntrySheetExportModel::description(), m_content);
    m_card->setZoom(z);
    auto* controls = new QHBoxLayout;
    controls->addWidget(plainLabel(localized(QStringLiteral("Team")), m_card));
    m_team = new QComboBox(m_card);
    m_team->setObjectName(QStringLiteral("japanTeamPicker"));
    m_team->setFixedWidth(kit::zoomedPixels(170, z));
    controls->addWidget(m_team);
    controls->addWidget(plainLabel(QStringLiteral("エントリータイム"), m_card));
    m_time = new QComboBox(m_card);
    m_time->setObjectName(QStringLiteral("japanTimePicker"));
    m_time->setFixedWidth(kit::zoomedPixels(320, z));
    // The raw value travels as item data and only the text is localized. The order matters too:
    // refresh() chooses by position, 0 for padded and 1 for manual.
    for (const auto& [raw, text] : JapanEntrySheetExportModel::timeFormatOptions())
        m_time->addItem(localized(text), raw);
    controls->addWidget(m_time);
    m_shiftJIS = new QCheckBox(QStringLiteral("Shift_JIS"), m_card);
    m_shiftJIS->setToolTip(localized(QStringLiteral("For older Japanese Excel")));
    controls->addWidget(m_shiftJIS);
    controls->addStretch(1);
    m_card->contentLayout()->addLayout(controls);
    m_warning = new QWidget(m_card);
    m_warning->setObjectName(QStringLiteral("japanWarning"));
    auto* warning = new QHBoxLayout(m_warning);
    warning->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(m_warning);
    icon->setPixmap(symbolPixmap(QStringLiteral("exclamationmark.triangle"), QSize(12, 12), kit::warning(palette())));
    QLabel* text = plainLabel(localized(JapanEntrySheetExportModel::missingNumberWarning()), m_warning);
    text->setFont(kit::font(kit::captionSize, z));
    kit::setTextColor(text, kit::warning(palette()));
    warning->addWidget(icon);
    warning->addWidget(text, 1);
    m_card->contentLayout()->addWidget(m_warning);
    content->addWidget(m_card);
    m_preview = new QListWidget(m_content);
    m_preview->setObjectName(QStringLiteral("japanPreview"));
    m_preview->setSelectionMode(QAbstractItemView::NoSelection);
    content->addWidget(m_preview, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(localized(QStringLiteral("Cancel")), m_content);
    // Push buttons in a dialog are auto-default and would take the Enter key when focused. Turning
    // that off for Cancel and Print leaves Enter with Save, the default button.
    cancel->setAutoDefault(false);
    m_print = new QPushButton(localized(QStringLiteral("Print Sheet")), m_content);
    m_print->setIcon(symbolIcon(QStringLiteral("printer"), palette()));
    m_print->setAutoDefault(false);
    m_save = new QPushButton(localized(QStringLiteral("Save CSV\u2026")), m_content);
    m_save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_print);
    buttons->addWidget(m_save);
    content->addLayout(buttons);
    column->addWidget(m_content, 1);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_print, &QPushButton::clicked, this, [this] { m_model.printSheet(); });
    connect(m_save, &QPushButton::clicked, this, [this] { m_model.saveCSV(); });
    // activated comes only from a choice by the user, not from setCurrentIndex(), so the refill
    // that follows cannot set off this handler again.
    connect(m_team, &QComboBox::activated, this, [this](int index) {
        const QString id = m_team->itemData(index).toString();
        m_model.setTeamID(id.isEmpty() ? std::nullopt : std::optional<QUuid>(QUuid::fromString(id)));
        refresh();
    });
    connect(m_time, &QComboBox::activated, this, [this](int index) {
        m_model.setTimeFormatRaw(m_time->itemData(index).toString());
        refresh();
    });
    // clicked, unlike toggled, is not sent by setChecked(). No refill is needed, because the
    // encoding changes the bytes of the saved file and not the preview.
    connect(m_shiftJIS, &QCheckBox::clicked, this, [this](bool on) { m_model.setUseShiftJIS(on); });
}

void JapanEntrySheetExport::refresh()
{
    using namespace sheet_parts;
    // Read afresh on every call, since the change being reported may have edited or deleted the
    // meet. Without a meet the old contents stay in the widgets and nothing below runs.
    const Meet* meet = m_model.meet();
    showMeetFound(meet, {m_content});
    if (!meet)
        return;
    m_card->setRecordTitle(meet->name);
    {
        // Clearing and refilling the box moves its current index, which would send change signals
        // for a choice nobody made. The blocker ends with this scope, so the user's next pick is
        // heard again.
        const QSignalBlocker block(m_team);
        m_team->clear();
        for (const TeamOption& option : m_model.teamOptions())
            addOption(m_team, localized(option.title), japan_entry_sheet_export::teamData(option.id));
        // The choice is restored by team id and not by position, since teams may have been added
        // or removed. An id missing from the new options leaves the picker with nothing chosen.
        selectData(m_team, japan_entry_sheet_export::teamData(m_model.teamID()));
    }
    {
        const QSignalBlocker block(m_time);
        // Chosen from the decoded format and not the stored text, so an unknown setting shows as
        // the first option, padded.
        m_time->setCurrentIndex(m_model.timeFormat() == JapanEntrySheet::TimeFormat::manual ? 1 : 0);
    }
    {
        const QSignalBlocker block(m_shiftJIS);
        m_shiftJIS->setChecked(m_model.useShiftJIS());
    }
    m_warning->setVisible(m_model.showsWarning());

    m_preview->clear();
    const double z = m_zoom;
    QFont sectionFont = kit::font(kit::headlineSize, z, QFont::DemiBold);
    QFont headerFont = kit::font(kit::calloutSize, z, QFont::DemiBold);
    // This font comes from the system and not from the kit, so it has to be given its zoomed size
    // by hand.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(kit::zoomedPixels(kit::captionSize, z));
    const auto add = [this](const QString& text, const QFont& font, const QColor& color = QColor()) {
        // Creating the item with the list as parent also appends it and gives it to the list,
        // which deletes it on clear().
        auto* item = new QListWidgetItem(text, m_preview);
        item->setFont(font);
        // The default argument is an invalid colour, which leaves the line in the list's normal
        // text colour.
        if (color.isValid())
            item->setForeground(color);
    };
    // Shown even when there are no rows, with a count of 0, while the relay heading below is left
    // out when empty.
    add(m_model.individualSectionTitle(), sectionFont);
    for (const JapanPreviewRow& row : m_model.individualPreview()) {
        // Only a swimmer's first row carries a header, so a swimmer with three entries takes four
        // lines: one header and three details.
        if (!row.header.isEmpty())
            add(row.header, headerFont);
        add(row.detail, mono);
    }
    const QString relays = m_model.relaySectionTitle();
    if (!relays.isEmpty()) {
        add(relays, sectionFont);
        for (const JapanRelayPreviewRow& row : m_model.relayPreview()) {
            add(row.title, kit::font(kit::bodySize, z));
            add(row.detail, mono, kit::secondaryText(palette()));
        }
    }
    // The buttons depend on the records and not on the preview's lines, because the heading alone
    // already makes the list non-empty.
    const bool any = m_model.canExport();
    m_print->setEnabled(any);
    m_save->setEnabled(any);
}

} // namespace qvl
