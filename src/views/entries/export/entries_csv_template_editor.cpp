#include "views/entries/export/entries_csv_template_editor.h"

#include "model/localization.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/symbol_icon.h"
#include "views/entries/export/sheet_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace entries_csv_template_editor {
namespace {

constexpr int idRole = Qt::UserRole + 1;

QString menuText(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

QPushButton* symbolButton(const QString& title, const QString& symbol, QWidget* parent)
{
    auto* button = new QPushButton(menuText(title), parent);
    button->setIcon(symbolIcon(symbol, parent->palette()));
    button->setAutoDefault(false);
    return button;
}

} // namespace
} // namespace entries_csv_template_editor

EntriesCSVTemplateEditor::EntriesCSVTemplateEditor(UserDefaults& defaults, double zoom, QWidget* parent,
                                                   EntriesCSVTemplateEditorModel::Confirm confirm)
    : QDialog(parent), m_model(defaults, std::move(confirm)), m_zoom(zoom)
{
    setObjectName(QStringLiteral("entriesCSVTemplateEditor"));
    setWindowTitle(localized(EntriesCSVTemplateEditorModel::title()));
    setWindowModality(Qt::WindowModal);
    resize(kit::zoomedPixels(980, zoom), kit::zoomedPixels(640, zoom));
    m_model.appear();
    build();
    refresh();
}

QComboBox* EntriesCSVTemplateEditor::picker(const QString& name) const
{
    return findChild<QComboBox*>(name);
}

void EntriesCSVTemplateEditor::build()
{
    using namespace sheet_parts;
    const double z = m_zoom;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    const int pad = kit::zoomedPixels(defaultPadding, z);
    header->setContentsMargins(pad, pad, pad, pad);
    QLabel* title = plainLabel(localized(EntriesCSVTemplateEditorModel::title()), this);
    title->setFont(kit::font(kit::title3Size, z, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch(1);
    auto* done = new QPushButton(localized(QStringLiteral("Done")), this);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(done);
    column->addLayout(header);
    column->addWidget(kit::divider(Qt::Horizontal, this));
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->addWidget(buildListPane());
    split->addWidget(buildDetailPane());
    split->setStretchFactor(1, 1);
    // The list starts at its narrowest, so that the form's widest row fits.
    split->setSizes({kit::zoomedPixels(220, m_zoom), kit::zoomedPixels(760, m_zoom)});
    column->addWidget(split, 1);
}

QWidget* EntriesCSVTemplateEditor::buildListPane()
{
    using namespace entries_csv_template_editor;
    const double z = m_zoom;
    auto* pane = new QWidget(this);
    pane->setMinimumWidth(kit::zoomedPixels(220, z));
    pane->setMaximumWidth(kit::zoomedPixels(320, z));
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_list = new QListWidget(pane);
    m_list->setObjectName(QStringLiteral("templateList"));
    m_list->setFrameShape(QFrame::NoFrame);
    column->addWidget(m_list, 1);
    column->addWidget(kit::divider(Qt::Horizontal, pane));
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    m_duplicate = symbolButton(localized(QStringLiteral("Duplicate")), QStringLiteral("plus.square.on.square"), pane);
    m_new = symbolButton(localized(QStringLiteral("New")), QStringLiteral("plus"), pane);
    m_delete = new QPushButton(pane);
    m_delete->setObjectName(QStringLiteral("deleteTemplate"));
    m_delete->setIcon(symbolIcon(QStringLiteral("trash"), pane->palette()));
    m_delete->setToolTip(localized(QStringLiteral("Delete")));
    m_delete->setAutoDefault(false);
    bar->addWidget(m_duplicate);
    bar->addWidget(m_new);
    bar->addStretch(1);
    bar->addWidget(m_delete);
    column->addLayout(bar);

    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        m_model.select(item ? std::optional<QString>(item->data(idRole).toString()) : std::nullopt);
        refresh();
    });
    connect(m_duplicate, &QPushButton::clicked, this, [this] {
        m_model.duplicateDraft();
        refresh();
    });
    connect(m_new, &QPushButton::clicked, this, [this] {
        m_model.newTemplate();
        refresh();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (m_model.deleteDraft())
            refresh();
    });
    return pane;
}

QWidget* EntriesCSVTemplateEditor::buildDetailPane()
{
    using namespace sheet_parts;
    using namespace entries_csv_template_editor;
    const double z = m_zoom;
    auto* pane = new QWidget(this);
    pane->setMinimumWidth(560);
    auto* column = new QVBoxLayout(pane);
    const int pad = kit::zoomedPixels(defaultPadding, z);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(10);

    m_banner = new QWidget(pane);
    m_banner->setObjectName(QStringLiteral("builtInBanner"));
    auto* banner = new QHBoxLayout(m_banner);
    banner->setContentsMargins(0, 0, 0, 0);
    auto* lock = new QLabel(m_banner);
    lock->setPixmap(symbolPixmap(QStringLiteral("lock"), QSize(14, 14), kit::secondaryText(palette())));
    banner->addWidget(lock);
    banner->addWidget(caption(localized(EntriesCSVTemplateEditorModel::builtInBanner()), z, m_banner), 1);
    auto* customize = new QPushButton(localized(QStringLiteral("Duplicate to Customize")), m_banner);
    customize->setAutoDefault(false);
    connect(customize, &QPushButton::clicked, this, [this] {
        m_model.duplicateDraft();
        refresh();
    });
    banner->addWidget(customize);
    column->addWidget(m_banner);

    auto* scroll = new QScrollArea(pane);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_form = new QWidget(scroll);
    m_form->setObjectName(QStringLiteral("templateForm"));
    auto* cards = new QVBoxLayout(m_form);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(10);

    auto* nameCard = new FormCard(localized(QStringLiteral("Name")), QString(), m_form);
    nameCard->setZoom(z);
    m_name = new QLineEdit(nameCard);
    m_name->setObjectName(QStringLiteral("templateName"));
    m_name->setPlaceholderText(localized(QStringLiteral("Template name")));
    m_notes = new QPlainTextEdit(nameCard);
    m_notes->setObjectName(QStringLiteral("templateNotes"));
    m_notes->setPlaceholderText(localized(QStringLiteral("Notes (who uses it and how)")));
    const int line = QFontMetrics(m_notes->font()).lineSpacing();
    m_notes->setMinimumHeight(line * 2 + 12);
    m_notes->setMaximumHeight(line * 4 + 12);
    nameCard->contentLayout()->addWidget(m_name);
    nameCard->contentLayout()->addWidget(m_notes);
    cards->addWidget(nameCard);
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.edit([&](EntriesCSVTemplate& t) { t.name = text; });
        refresh(false);
    });
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_notes->toPlainText();
        if (text != m_model.draft().notes)
            m_model.edit([&](EntriesCSVTemplate& t) { t.notes = text; });
    });

    m_columnsCard = new FormCard(QString(), localized(EntriesCSVTemplateEditorModel::columnsSubtitle()), m_form);
    m_columnsCard->setZoom(z);
    m_columns = new QListWidget(m_columnsCard);
    m_columns->setObjectName(QStringLiteral("columnList"));
    m_columns->setFixedHeight(kit::zoomedPixels(240, z));
    m_columns->setDragDropMode(QAbstractItemView::InternalMove);
    m_columns->setDefaultDropAction(Qt::MoveAction);
    m_columnsCard->contentLayout()->addWidget(m_columns);
    auto* bar = new QHBoxLayout;
    m_addColumn = new QToolButton(m_columnsCard);
    m_addColumn->setObjectName(QStringLiteral("addColumn"));
    m_addColumn->setText(localized(QStringLiteral("Add Column")));
    m_addColumn->setIcon(symbolIcon(QStringLiteral("plus.circle"), palette()));
    m_addColumn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_addColumn->setPopupMode(QToolButton::InstantPopup);
    m_addColumn->setFixedWidth(kit::zoomedPixels(150, z));
    auto* menu = new QMenu(m_addColumn);
    for (const EntriesCSVFieldGroup g : allEntriesCSVFieldGroups()) {
        menu->addSection(menuText(localized(title(g))));
        for (const EntriesCSVField field : allEntriesCSVFields()) {
            if (group(field) != g)
                continue;
            QAction* action = menu->addAction(menuText(localized(label(field))));
            connect(action, &QAction::triggered, this, [this, field] {
                m_model.addColumn(field);
                refresh();
            });
        }
    }
    m_addColumn->setMenu(menu);
    m_up = new QPushButton(m_columnsCard);
    m_up->setIcon(symbolIcon(QStringLiteral("arrow.up"), palette()));
    m_up->setToolTip(localized(QStringLiteral("Move up")));
    m_down = new QPushButton(m_columnsCard);
    m_down->setIcon(symbolIcon(QStringLiteral("arrow.down"), palette()));
    m_down->setToolTip(localized(QStringLiteral("Move down")));
    m_removeColumn = symbolButton(localized(QStringLiteral("Remove")), QStringLiteral("minus.circle"), m_columnsCard);
    for (QPushButton* b : {m_up, m_down})
        b->setAutoDefault(false);
    bar->addWidget(m_addColumn);
    bar->addWidget(m_up);
    bar->addWidget(m_down);
    bar->addWidget(m_removeColumn);
    bar->addStretch(1);
    m_columnsCard->contentLayout()->addLayout(bar);
    cards->addWidget(m_columnsCard);
    connect(m_up, &QPushButton::clicked, this, [this] {
        m_model.moveSelectedColumn(-1);
        refresh();
    });
    connect(m_down, &QPushButton::clicked, this, [this] {
        m_model.moveSelectedColumn(1);
        refresh();
    });
    connect(m_removeColumn, &QPushButton::clicked, this, [this] {
        m_model.removeSelectedColumn();
        refresh();
    });
    connect(m_columns, &QListWidget::currentRowChanged, this, [this](int row) {
        m_model.setSelectedColumnID(row >= 0 && size_t(row) < m_shownColumnIDs.size()
                                        ? std::optional<QUuid>(m_shownColumnIDs[size_t(row)])
                                        : std::nullopt);
        refresh(false);
    });
    connect(m_columns->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int end, const QModelIndex&, int destination) {
                std::vector<int> rows;
                for (int r = start; r <= end; ++r)
                    rows.push_back(r);
                m_model.moveColumns(rows, destination);
                // The dropped rows lost their widgets; they are made again
                // once the drop is over.
                QTimer::singleShot(0, this, [self = QPointer(this)] {
                    if (self)
                        self->refresh();
                });
            });

    cards->addWidget(buildLayoutCard(m_form));
    cards->addWidget(buildFormatsCard(m_form));
    cards->addStretch(1);
    scroll->setWidget(m_form);
    column->addWidget(scroll, 1);
    column->addWidget(caption(localized(EntriesCSVTemplateEditorModel::autosaveNote()), z, pane));
    return pane;
}

template <typename E>
QComboBox* EntriesCSVTemplateEditor::enumPicker(const QString& label, double width, E EntriesCSVTemplate::*field,
                                                QWidget* parent, QLayout* row)
{
    row->addWidget(sheet_parts::plainLabel(localized(label), parent));
    auto* box = new QComboBox(parent);
    box->setObjectName(label);
    // At its width when there is room; a little narrower rather than push
    // the form wider than the sheet.
    box->setMaximumWidth(kit::zoomedPixels(width, m_zoom));
    box->setMinimumWidth(kit::zoomedPixels(width * 0.7, m_zoom));
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setMinimumContentsLength(4);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    const std::vector<E>& cases = allCases<E>();
    for (size_t i = 0; i < cases.size(); ++i)
        box->addItem(localized(optionLabel(cases[i])), int(i));
    if (auto* boxRow = qobject_cast<QBoxLayout*>(row))
        boxRow->addWidget(box, 100);
    else
        row->addWidget(box);
    connect(box, &QComboBox::activated, this, [this, field, box](int index) {
        const std::vector<E>& all = allCases<E>();
        const int i = box->itemData(index).toInt();
        if (i >= 0 && size_t(i) < all.size())
            m_model.edit([&](EntriesCSVTemplate& t) { t.*field = all[size_t(i)]; });
        refresh(false);
    });
    m_showSettings.push_back([this, box, field] {
        const QSignalBlocker block(box);
        const std::vector<E>& all = allCases<E>();
        const auto at = std::find(all.cbegin(), all.cend(), m_model.draft().*field);
        box->setCurrentIndex(int(at - all.cbegin()));
    });
    return box;
}

QCheckBox* EntriesCSVTemplateEditor::toggle(const QString& label, bool EntriesCSVTemplate::*field, QWidget* parent)
{
    auto* box = new QCheckBox(localized(label), parent);
    box->setObjectName(label);
    connect(box, &QCheckBox::clicked, this, [this, field](bool on) {
        m_model.edit([&](EntriesCSVTemplate& t) { t.*field = on; });
        refresh(false);
    });
    m_showSettings.push_back([this, box, field] {
        const QSignalBlocker block(box);
        box->setChecked(m_model.draft().*field);
    });
    return box;
}

FormCard* EntriesCSVTemplateEditor::buildLayoutCard(QWidget* parent)
{
    auto* card = new FormCard(localized(QStringLiteral("Layout")), QString(), parent);
    card->setZoom(m_zoom);
    auto* first = new QHBoxLayout;
    enumPicker(QStringLiteral("Rows"), 300, &EntriesCSVTemplate::rowMode, card, first);
    enumPicker(QStringLiteral("Separator"), 220, &EntriesCSVTemplate::delimiter, card, first);
    first->addStretch(1);
    auto* second = new QHBoxLayout;
    enumPicker(QStringLiteral("First line"), 420, &EntriesCSVTemplate::preamble, card, second);
    second->addWidget(toggle(QStringLiteral("Header row"), &EntriesCSVTemplate::includeHeader, card));
    second->addStretch(1);
    auto* third = new QHBoxLayout;
    third->addWidget(toggle(QStringLiteral("Include relays"), &EntriesCSVTemplate::includeRelays, card));
    third->addWidget(toggle(QStringLiteral("Include diving"), &EntriesCSVTemplate::includeDiving, card));
    third->addWidget(toggle(QStringLiteral("Windows line endings (CRLF)"), &EntriesCSVTemplate::useCRLF, card));
    third->addStretch(1);
    for (QLayout* row : {first, second, third})
        card->contentLayout()->addLayout(row);
    return card;
}

FormCard* EntriesCSVTemplateEditor::buildFormatsCard(QWidget* parent)
{
    auto* card = new FormCard(localized(QStringLiteral("Formats")), QString(), parent);
    card->setZoom(m_zoom);
    auto* first = new QHBoxLayout;
    enumPicker(QStringLiteral("Entry time"), 260, &EntriesCSVTemplate::timeStyle, card, first);
    first->addWidget(sheet_parts::plainLabel(localized(QStringLiteral("No time written as")), card));
    m_noTime = new QLineEdit(card);
    m_noTime->setObjectName(QStringLiteral("noTimeText"));
    m_noTime->setPlaceholderText(QStringLiteral("NT"));
    m_noTime->setFixedWidth(kit::zoomedPixels(60, m_zoom));
    first->addWidget(m_noTime);
    first->addStretch(1);
    connect(m_noTime, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.edit([&](EntriesCSVTemplate& t) { t.noTimeText = text; });
        refresh(false);
    });
    m_showSettings.push_back([this] {
        if (m_noTime->text() != m_model.draft().noTimeText) {
            const QSignalBlocker block(m_noTime);
            m_noTime->setText(m_model.draft().noTimeText);
        }
    });
    auto* second = new QHBoxLayout;
    enumPicker(QStringLiteral("Date"), 200, &EntriesCSVTemplate::dateStyle, card, second);
    enumPicker(QStringLiteral("Year"), 260, &EntriesCSVTemplate::yearStyle, card, second);
    second->addStretch(1);
    auto* third = new QHBoxLayout;
    enumPicker(QStringLiteral("Full name"), 200, &EntriesCSVTemplate::nameOrder, card, third);
    enumPicker(QStringLiteral("Gender"), 220, &EntriesCSVTemplate::genderStyle, card, third);
    third->addStretch(1);
    auto* fourth = new QHBoxLayout;
    enumPicker(QStringLiteral("Stroke"), 300, &EntriesCSVTemplate::strokeStyle, card, fourth);
    enumPicker(QStringLiteral("Encoding"), 280, &EntriesCSVTemplate::encoding, card, fourth);
    fourth->addStretch(1);
    for (QLayout* row : {first, second, third, fourth})
        card->contentLayout()->addLayout(row);
    return card;
}

void EntriesCSVTemplateEditor::rebuildColumnRows()
{
    using namespace sheet_parts;
    const QSignalBlocker block(m_columns);
    m_columns->clear();
    m_shownColumnIDs.clear();
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(kit::zoomedPixels(12, m_zoom));
    for (const EntriesCSVColumn& column : m_model.draft().columns) {
        m_shownColumnIDs.push_back(column.id);
        auto* item = new QListWidgetItem(m_columns);
        auto* row = new QWidget(m_columns);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 2, 4, 2);
        line->setSpacing(8);
        auto* header = new QLineEdit(column.header, row);
        header->setPlaceholderText(localized(QStringLiteral("Header")));
        header->setFixedWidth(kit::zoomedPixels(170, m_zoom));
        header->setFont(mono);
        const QUuid id = column.id;
        connect(header, &QLineEdit::textEdited, this, [this, id](const QString& text) {
            m_model.setColumnHeader(id, text);
            refresh(false);
        });
        line->addWidget(header);
        QLabel* fieldLabel = caption(EntriesCSVTemplateEditorModel::columnLabel(column), m_zoom, row);
        fieldLabel->setWordWrap(false);
        line->addWidget(fieldLabel);
        line->addStretch(1);
        if (isLegField(column.field)) {
            auto* leg = new QSpinBox(row);
            leg->setRange(1, 4);
            leg->setPrefix(localized(QStringLiteral("Swimmer ")));
            leg->setValue(int(column.leg));
            connect(leg, &QSpinBox::valueChanged, this, [this, id, fieldLabel](int value) {
                m_model.setColumnLeg(id, value);
                for (const EntriesCSVColumn& c : m_model.draft().columns) {
                    if (c.id == id)
                        fieldLabel->setText(EntriesCSVTemplateEditorModel::columnLabel(c));
                }
            });
            line->addWidget(leg);
        }
        if (column.field == EntriesCSVField::fixedText) {
            auto* text = new QLineEdit(column.text, row);
            text->setPlaceholderText(localized(QStringLiteral("Text on every row")));
            text->setFixedWidth(kit::zoomedPixels(150, m_zoom));
            connect(text, &QLineEdit::textEdited, this,
                    [this, id](const QString& value) { m_model.setColumnText(id, value); });
            line->addWidget(text);
        }
        item->setSizeHint(row->sizeHint());
        m_columns->setItemWidget(item, row);
    }
}

void EntriesCSVTemplateEditor::refresh(bool columns)
{
    using namespace entries_csv_template_editor;
    const EntriesCSVTemplate& draft = m_model.draft();
    {
        const QSignalBlocker block(m_list);
        m_list->clear();
        const auto section = [this](const QString& text) {
            auto* item = new QListWidgetItem(localized(text), m_list);
            item->setFlags(Qt::NoItemFlags);
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        };
        const auto add = [this](const EntriesCSVTemplate* t) {
            auto* item = new QListWidgetItem(t->name, m_list);
            item->setData(idRole, t->id);
            if (m_model.selectedID() && *m_model.selectedID() == t->id)
                m_list->setCurrentItem(item);
        };
        section(QStringLiteral("Built in"));
        for (const EntriesCSVTemplate* t : m_model.builtInTemplates())
            add(t);
        section(QStringLiteral("My templates"));
        for (const EntriesCSVTemplate* t : m_model.userTemplates())
            add(t);
    }
    m_delete->setEnabled(m_model.canDelete());
    m_banner->setVisible(draft.isBuiltIn);
    m_form->setEnabled(!draft.isBuiltIn);
    if (m_name->text() != draft.name) {
        const QSignalBlocker block(m_name);
        m_name->setText(draft.name);
    }
    if (m_notes->toPlainText() != draft.notes) {
        const QSignalBlocker block(m_notes);
        m_notes->setPlainText(draft.notes);
    }
    m_columnsCard->setRecordTitle(m_model.columnsTitle());
    std::vector<QUuid> ids;
    for (const EntriesCSVColumn& c : draft.columns)
        ids.push_back(c.id);
    if (columns || ids != m_shownColumnIDs)
        rebuildColumnRows();
    {
        const QSignalBlocker block(m_columns);
        const auto selected = m_model.selectedColumnID();
        const auto at = selected ? std::find(m_shownColumnIDs.cbegin(), m_shownColumnIDs.cend(), *selected)
                                 : m_shownColumnIDs.cend();
        m_columns->setCurrentRow(at == m_shownColumnIDs.cend() ? -1 : int(at - m_shownColumnIDs.cbegin()));
    }
    const bool hasSelection = m_model.selectedColumnID().has_value();
    m_up->setEnabled(hasSelection);
    m_down->setEnabled(hasSelection);
    m_removeColumn->setEnabled(hasSelection);
    for (const auto& show : m_showSettings)
        show();
}

} // namespace qvl
