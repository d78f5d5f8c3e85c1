#include "views/entries/export/entries_csv_export_sheet.h"

#include "model/json_coding.h"
#include "model/localization.h"
#include "model/meet.h"
#include "store/store_face.h"
#include "ui/export_sheet_frame.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "views/entries/export/entries_csv_template_editor.h"
#include "views/entries/export/sheet_parts.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qvl {

namespace entries_csv_export_sheet {
namespace {

QString teamData(const std::optional<QUuid>& id)
{
    return id ? uuidText(*id) : QString();
}

std::optional<QUuid> teamFromData(const QVariant& data)
{
    const QString text = data.toString();
    if (text.isEmpty())
        return std::nullopt;
    return QUuid::fromString(text);
}

} // namespace
} // namespace entries_csv_export_sheet

EntriesCSVExportSheet::EntriesCSVExportSheet(StoreFace& store, UserDefaults& defaults, const QUuid& meetID,
                                             const std::optional<QUuid>& teamID, double zoom, QWidget* parent)
    : ExportSheetFrame(EntriesCSVExportSheetModel::title(), 760, 560, zoom, parent), m_store(store),
      m_defaults(defaults), m_model(store, defaults, meetID, teamID), m_zoom(zoom)
{
    setObjectName(QStringLiteral("entriesCSVExportSheet"));
    m_model.appear();
    build();
    connect(&store, &StoreFace::databaseChanged, this, &EntriesCSVExportSheet::refresh);
    refresh();
}

void EntriesCSVExportSheet::build()
{
    using namespace sheet_parts;
    const double z = m_zoom;
    QVBoxLayout* column = buildFrame();

    // A subtitle line from the start; it names the meet's dates and course.
    auto* card = new FormCard(QString(), QStringLiteral(" "), this);
    card->setZoom(z);
    m_card = card;
    QVBoxLayout* content = card->contentLayout();
    auto* pickers = new QHBoxLayout;
    pickers->addWidget(plainLabel(localized(QStringLiteral("Template")), card));
    m_template = new QComboBox(card);
    m_template->setObjectName(QStringLiteral("exportTemplatePicker"));
    m_template->setFixedWidth(kit::zoomedPixels(360, z));
    pickers->addWidget(m_template);
    pickers->addSpacing(12);
    pickers->addWidget(plainLabel(localized(QStringLiteral("Team")), card));
    m_team = new QComboBox(card);
    m_team->setObjectName(QStringLiteral("exportTeamPicker"));
    m_team->setFixedWidth(kit::zoomedPixels(170, z));
    pickers->addWidget(m_team);
    pickers->addStretch(1);
    content->addLayout(pickers);
    m_notes = caption(QString(), z, card);
    m_notes->setObjectName(QStringLiteral("exportNotes"));
    content->addWidget(m_notes);
    m_nationRow = new QWidget(card);
    auto* nation = new QHBoxLayout(m_nationRow);
    nation->setContentsMargins(0, 0, 0, 0);
    nation->addWidget(plainLabel(localized(QStringLiteral("Nation code")), m_nationRow));
    m_nation = new QLineEdit(m_nationRow);
    m_nation->setObjectName(QStringLiteral("exportNation"));
    m_nation->setPlaceholderText(QStringLiteral("THA, GUM, JPN, USA"));
    m_nation->setFixedWidth(kit::zoomedPixels(120, z));
    m_nation->setText(m_model.nation());
    nation->addWidget(m_nation);
    nation->addWidget(caption(localized(QStringLiteral("Blank uses each team's country.")), z, m_nationRow));
    nation->addStretch(1);
    content->addWidget(m_nationRow);
    m_summary = caption(QString(), z, card);
    m_summary->setObjectName(QStringLiteral("exportSummary"));
    content->addWidget(m_summary);
    column->addWidget(card);

    m_previewBlock = new QWidget(this);
    auto* preview = new QVBoxLayout(m_previewBlock);
    preview->setContentsMargins(0, 0, 0, 0);
    preview->setSpacing(4);
    QLabel* heading = plainLabel(localized(QStringLiteral("Preview")), m_previewBlock);
    heading->setFont(kit::font(kit::headlineSize, z, QFont::Bold));
    preview->addWidget(heading);
    m_preview = new QPlainTextEdit(m_previewBlock);
    m_preview->setObjectName(QStringLiteral("exportPreview"));
    m_preview->setReadOnly(true);
    m_preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(kit::zoomedPixels(11, z));
    m_preview->setFont(mono);
    preview->addWidget(m_preview, 1);
    column->addWidget(m_previewBlock, 1);

    auto* buttons = new QHBoxLayout;
    m_templates = new QPushButton(localized(QStringLiteral("Templates\u2026")), this);
    m_templates->setAutoDefault(false);
    buttons->addWidget(m_templates);
    buttons->addStretch(1);
    m_cancel = new QPushButton(localized(QStringLiteral("Cancel")), this);
    m_cancel->setAutoDefault(false);
    m_export = new QPushButton(this);
    m_export->setObjectName(QStringLiteral("exportButton"));
    m_export->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_export);
    column->addLayout(buttons);

    connect(m_template, &QComboBox::activated, this, [this](int index) {
        const QString id = m_template->itemData(index).toString();
        if (!id.isEmpty())
            m_model.setTemplateID(id);
        refresh();
    });
    connect(m_team, &QComboBox::activated, this, [this](int index) {
        m_model.setTeamID(entries_csv_export_sheet::teamFromData(m_team->itemData(index)));
        refresh();
    });
    connect(m_nation, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.setNation(text);
        refresh();
    });
    connect(m_templates, &QPushButton::clicked, this, [this] { openTemplateEditor(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_export, &QPushButton::clicked, this, [this] { m_model.exportFile([this] { accept(); }); });
}

QDialog* EntriesCSVExportSheet::openTemplateEditor()
{
    auto* editor = new EntriesCSVTemplateEditor(m_defaults, m_zoom, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    connect(editor, &QDialog::finished, this, [this] {
        m_model.reloadTemplates();
        refresh();
    });
    editor->open();
    return editor;
}

void EntriesCSVExportSheet::refresh()
{
    using namespace sheet_parts;
    const Meet* meet = m_model.meet();
    showMeetFound(meet, {m_card, m_previewBlock, m_templates, m_cancel, m_export});
    if (!meet)
        return;
    auto* card = static_cast<FormCard*>(m_card);
    card->setRecordTitle(meet->name);
    card->setRecordSubtitle(m_model.meetSubtitle());
    {
        const QSignalBlocker blockTemplate(m_template);
        m_template->clear();
        addSectionHeading(m_template, localized(QStringLiteral("Built in")));
        for (const EntriesCSVTemplate* t : m_model.builtInTemplates())
            addOption(m_template, t->name, t->id);
        const auto own = m_model.userTemplates();
        if (!own.empty()) {
            addSectionHeading(m_template, localized(QStringLiteral("My templates")));
            for (const EntriesCSVTemplate* t : own)
                addOption(m_template, t->name, t->id);
        }
        selectData(m_template, m_model.templateID());
    }
    {
        const QSignalBlocker blockTeam(m_team);
        m_team->clear();
        for (const TeamOption& option : m_model.teamOptions())
            addOption(m_team, localized(option.title), entries_csv_export_sheet::teamData(option.id));
        selectData(m_team, entries_csv_export_sheet::teamData(m_model.teamID()));
    }
    const EntriesCSVTemplate& t = m_model.selectedTemplate();
    m_notes->setText(t.notes);
    m_notes->setVisible(!t.notes.isEmpty());
    m_nationRow->setVisible(m_model.showsNationRow());
    m_summary->setText(m_model.summaryLine());
    m_preview->setPlainText(m_model.previewText());
    QString exportTitle = m_model.exportButtonTitle();
    m_export->setText(exportTitle.replace(u'&', QStringLiteral("&&")));
    m_export->setEnabled(m_model.canExport());
}

} // namespace qvl
