#include "views/training/templates/set_templates_sheet.h"

#include "model/localization.h"
#include "model/practice.h"
#include "store/store_face.h"
#include "ui/coalesced_call.h"
#include "ui/empty_state.h"
#include "ui/field_text.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/list_commands.h"
#include "ui/select_all_fields.h"
#include "ui/zoom_environment.h"
#include "views/training/practice/practice_sheets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace set_templates_sheet {
namespace {

template <typename E>
QList<QPair<QCheckBox*, QString>> addToggleGrid(FormCard* card, double zoom,
                                                const std::function<void(const QString&, bool)>& write)
{
    auto* grid = new QGridLayout();
    grid->setVerticalSpacing(kit::zoomedPixels(2, zoom));
    QList<QPair<QCheckBox*, QString>> boxes;
    int i = 0;
    for (const auto& c : EnumTraits<E>::cases) {
        const QString raw = QString::fromUtf8(c.raw.data(), qsizetype(c.raw.size()));
        auto* box = new QCheckBox(localized(raw), card);
        QObject::connect(box, &QCheckBox::clicked, card, [write, raw](bool on) { write(raw, on); });
        grid->addWidget(box, i / 2, i % 2, Qt::AlignLeft);
        boxes.append({box, raw});
        ++i;
    }
    card->contentLayout()->addLayout(grid);
    return boxes;
}

} // namespace
} // namespace set_templates_sheet

// ----- editor ----------------------------------------------------------------------

SetTemplateEditor::SetTemplateEditor(StoreFace& store, const QUuid& id, double zoom, QWidget* parent)
    : QWidget(parent), m_model(store, id), m_zoom(zoom),
      m_refreshLater(std::make_unique<CoalescedCall>(this, [this] { refresh(); }))
{
    setObjectName(QStringLiteral("setTemplateEditor"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    const int pad = kit::zoomedPixels(12, zoom);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(kit::zoomedPixels(10, zoom));

    auto* set = new FormCard(QStringLiteral("Set"), QString(), content);
    set->setZoom(zoom);
    auto* row1 = new QHBoxLayout();
    m_name = new QLineEdit(set);
    m_name->setPlaceholderText(localized(QStringLiteral("Name")));
    m_name->setAccessibleName(localized(QStringLiteral("Name")));
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.setName(t); });
    m_rounds = new QSpinBox(set);
    m_rounds->setRange(1, 20);
    m_rounds->setPrefix(localized(QStringLiteral("Rounds: ")));
    m_rounds->setFixedWidth(kit::zoomedPixels(130, zoom));
    connect(m_rounds, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_model.currentTemplate().rounds != v)
            m_model.setRounds(v);
    });
    row1->addWidget(m_name, 1);
    row1->addWidget(m_rounds);
    set->contentLayout()->addLayout(row1);
    auto* row2 = new QHBoxLayout();
    m_min = new SelectAllIntField(QString(), set);
    m_max = new SelectAllIntField(QString(), set);
    for (SelectAllIntField* f : {m_min, m_max})
        f->setFixedWidth(kit::zoomedPixels(70, zoom));
    connect(m_min, &SelectAllIntField::valueEdited, this, [this](qint64 v) { m_model.setMinYards(v); });
    connect(m_max, &SelectAllIntField::valueEdited, this, [this](qint64 v) { m_model.setMaxYards(v); });
    m_asWritten = new QLabel(set);
    kit::setTextColor(m_asWritten, kit::secondaryText(palette()));
    row2->addWidget(new QLabel(localized(QStringLiteral("Scales between")), set));
    row2->addWidget(m_min);
    row2->addWidget(new QLabel(localized(QStringLiteral("and")), set));
    row2->addWidget(m_max);
    row2->addWidget(new QLabel(localized(QStringLiteral("yd")), set));
    row2->addStretch(1);
    row2->addWidget(m_asWritten);
    set->contentLayout()->addLayout(row2);
    column->addWidget(set);

    auto* lines = new FormCard(QStringLiteral("Lines"), QStringLiteral("One round. Interval like 1:30, :50 or R:10."),
                               content);
    lines->setZoom(zoom);
    m_lines = new QGridLayout();
    m_lines->setHorizontalSpacing(kit::zoomedPixels(6, zoom));
    m_lines->setVerticalSpacing(kit::zoomedPixels(4, zoom));
    lines->contentLayout()->addLayout(m_lines);
    auto* add = new QToolButton(lines);
    add->setText(localized(QStringLiteral("Add line")));
    add->setIcon(kit::symbol(QStringLiteral("plus"), palette().color(QPalette::ButtonText), kit::zoomedPixels(13, zoom)));
    add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(add, &QToolButton::clicked, this, [this] { m_model.addLine(); });
    lines->contentLayout()->addWidget(add, 0, Qt::AlignLeft);
    column->addWidget(lines);

    auto* extras = new FormCard(QStringLiteral("Extras & notes"), QString(), content);
    extras->setZoom(zoom);
    auto* extrasLabel = new QLabel(localized(QStringLiteral("Extras (one per line, printed after the lines)")), extras);
    extrasLabel->setFont(kit::font(kit::captionSize, zoom));
    kit::setTextColor(extrasLabel, kit::secondaryText(palette()));
    m_extras = new QPlainTextEdit(extras);
    m_extras->setFixedHeight(kit::zoomedPixels(50, zoom));
    // The area keeps what is being typed (blank lines included); the stored
    // list holds only the lines that are not blank.
    connect(m_extras, &QPlainTextEdit::textChanged, this, [this] { m_model.setExtrasText(m_extras->toPlainText()); });
    m_notes = new QLineEdit(extras);
    m_notes->setPlaceholderText(localized(QStringLiteral("Notes")));
    m_notes->setAccessibleName(localized(QStringLiteral("Notes")));
    connect(m_notes, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.setNotes(t); });
    extras->contentLayout()->addWidget(extrasLabel);
    extras->contentLayout()->addWidget(m_extras);
    extras->contentLayout()->addWidget(m_notes);
    column->addWidget(extras);

    auto* focus = new FormCard(QStringLiteral("Focus"),
                               QStringLiteral("\"Random / Auto\" means the set can be picked for any focus."), content);
    focus->setZoom(zoom);
    m_focusBoxes = set_templates_sheet::addToggleGrid<PracticeFocus>(
        focus, zoom, [this](const QString& raw, bool on) { m_model.setFocus(raw, on); });
    column->addWidget(focus);
    auto* zones = new FormCard(QStringLiteral("Energy zones"), QStringLiteral("None checked = fits any zone."), content);
    zones->setZoom(zoom);
    m_zoneBoxes = set_templates_sheet::addToggleGrid<EnergyZone>(
        zones, zoom, [this](const QString& raw, bool on) { m_model.setZone(raw, on); });
    column->addWidget(zones);
    auto* equipment = new FormCard(QStringLiteral("Equipment needed"), QString(), content);
    equipment->setZoom(zoom);
    m_equipmentBoxes = set_templates_sheet::addToggleGrid<EquipmentItem>(
        equipment, zoom, [this](const QString& raw, bool on) { m_model.setEquipment(raw, on); });
    column->addWidget(equipment);

    auto* preview = new FormCard(QStringLiteral("Preview"), QString(), content);
    preview->setZoom(zoom);
    m_preview = new QLabel(preview);
    m_preview->setObjectName(QStringLiteral("setTemplatePreview"));
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_preview->setWordWrap(true);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(std::max(1, kit::zoomedPixels(kit::calloutSize, zoom)));
    m_preview->setFont(mono);
    preview->contentLayout()->addWidget(m_preview);
    column->addWidget(preview);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    connect(&store, &StoreFace::databaseChanged, this, [this] { m_refreshLater->schedule(); });
    refresh();
}

SetTemplateEditor::~SetTemplateEditor() = default;

void SetTemplateEditor::rebuildLines()
{
    while (QLayoutItem* item = m_lines->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    const double z = m_zoom;
    const QStringList headers = {QStringLiteral("Reps"), QStringLiteral("Dist"), QStringLiteral("Stroke"),
                                 QStringLiteral("Interval"), QStringLiteral("Description")};
    auto* parent = m_lines->parentWidget();
    for (int c = 0; c < headers.size(); ++c) {
        auto* h = new QLabel(localized(headers[c]), parent);
        h->setFont(kit::font(kit::captionSize, z));
        kit::setTextColor(h, kit::secondaryText(palette()));
        m_lines->addWidget(h, 0, c);
    }
    const SetTemplateRecord record = m_model.currentTemplate();
    m_lineCount = qsizetype(record.lines.size());
    for (qsizetype i = 0; i < m_lineCount; ++i) {
        const int row = int(i) + 1;
        auto* reps = new SelectAllIntField(QString(), parent);
        reps->setObjectName(QStringLiteral("lineReps"));
        reps->setFixedWidth(kit::zoomedPixels(44, z));
        auto* distance = new SelectAllIntField(QString(), parent);
        distance->setObjectName(QStringLiteral("lineDistance"));
        distance->setFixedWidth(kit::zoomedPixels(56, z));
        auto* stroke = new QComboBox(parent);
        stroke->setObjectName(QStringLiteral("lineStroke"));
        stroke->setFixedWidth(kit::zoomedPixels(90, z));
        stroke->setAccessibleName(localized(QStringLiteral("Stroke")));
        auto* interval = new QLineEdit(parent);
        interval->setObjectName(QStringLiteral("lineInterval"));
        interval->setPlaceholderText(QStringLiteral("1:30"));
        interval->setFixedWidth(kit::zoomedPixels(60, z));
        auto* descriptor = new QLineEdit(parent);
        descriptor->setObjectName(QStringLiteral("lineDescriptor"));
        descriptor->setPlaceholderText(localized(QStringLiteral("descend 1-4…")));
        auto* remove = new QToolButton(parent);
        remove->setAutoRaise(true);
        remove->setIcon(kit::symbol(QStringLiteral("minus.circle"), palette().color(QPalette::ButtonText),
                                    kit::zoomedPixels(13, z)));
        remove->setToolTip(localized(QStringLiteral("Remove line")));
        remove->setAccessibleName(localized(QStringLiteral("Remove line")));
        const auto edit = [this, i](const std::function<void(SetLineRecord&)>& change) {
            SetLineRecord line = m_model.line(i);
            change(line);
            m_model.setLine(i, line);
        };
        connect(reps, &SelectAllIntField::valueEdited, this, [edit](qint64 v) { edit([v](SetLineRecord& l) { l.reps = v; }); });
        connect(distance, &SelectAllIntField::valueEdited, this,
                [edit](qint64 v) { edit([v](SetLineRecord& l) { l.distance = v; }); });
        connect(stroke, &QComboBox::activated, this, [edit, stroke](int) {
            const QString text = stroke->currentText();
            edit([text](SetLineRecord& l) { l.stroke = text; });
        });
        connect(interval, &QLineEdit::textEdited, this,
                [edit](const QString& t) { edit([t](SetLineRecord& l) { l.interval = t; }); });
        connect(descriptor, &QLineEdit::textEdited, this,
                [edit](const QString& t) { edit([t](SetLineRecord& l) { l.descriptor = t; }); });
        connect(remove, &QToolButton::clicked, this, [this, i] { m_model.removeLine(i); });
        m_lines->addWidget(reps, row, 0);
        m_lines->addWidget(distance, row, 1);
        m_lines->addWidget(stroke, row, 2);
        m_lines->addWidget(interval, row, 3);
        m_lines->addWidget(descriptor, row, 4);
        m_lines->addWidget(remove, row, 5);
    }
    m_lines->setColumnStretch(4, 1);
}

void SetTemplateEditor::refresh()
{
    const SetTemplateRecord record = m_model.currentTemplate();
    showStoredText(m_name, record.name);
    {
        const QSignalBlocker block(m_rounds);
        m_rounds->setValue(int(std::clamp<qint64>(record.rounds, 1, 20)));
    }
    if (m_min->value() != record.minYards && !m_min->hasFocus())
        m_min->setValue(record.minYards);
    if (m_max->value() != record.maxYards && !m_max->hasFocus())
        m_max->setValue(record.maxYards);
    m_asWritten->setText(m_model.asWrittenText());
    if (qsizetype(record.lines.size()) != m_lineCount)
        rebuildLines();
    for (qsizetype i = 0; i < m_lineCount; ++i) {
        const SetLineRecord& line = record.lines[size_t(i)];
        const int row = int(i) + 1;
        auto* reps = qobject_cast<SelectAllIntField*>(m_lines->itemAtPosition(row, 0)->widget());
        auto* distance = qobject_cast<SelectAllIntField*>(m_lines->itemAtPosition(row, 1)->widget());
        auto* stroke = qobject_cast<QComboBox*>(m_lines->itemAtPosition(row, 2)->widget());
        auto* interval = qobject_cast<QLineEdit*>(m_lines->itemAtPosition(row, 3)->widget());
        auto* descriptor = qobject_cast<QLineEdit*>(m_lines->itemAtPosition(row, 4)->widget());
        if (reps->value() != line.reps && !reps->hasFocus())
            reps->setValue(line.reps);
        if (distance->value() != line.distance && !distance->hasFocus())
            distance->setValue(line.distance);
        const QStringList choices = SetTemplateEditorModel::strokeChoices(line.stroke);
        const QSignalBlocker block(stroke);
        if (stroke->count() != choices.size() || stroke->itemText(choices.size() - 1) != choices.last()) {
            stroke->clear();
            stroke->addItems(choices);
        }
        stroke->setCurrentIndex(int(choices.indexOf(line.stroke)));
        showStoredText(interval, line.interval);
        showStoredText(descriptor, line.descriptor);
    }
    // The area shows the stored list unless the coach is typing in it.
    if (!m_extras->hasFocus() && m_extras->toPlainText() != m_model.extrasText()) {
        const QSignalBlocker block(m_extras);
        m_extras->setPlainText(m_model.extrasText());
    }
    showStoredText(m_notes, record.notes);
    for (const auto& [box, raw] : m_focusBoxes)
        box->setChecked(record.focuses.contains(raw));
    for (const auto& [box, raw] : m_zoneBoxes)
        box->setChecked(record.zones && record.zones->contains(raw));
    for (const auto& [box, raw] : m_equipmentBoxes)
        box->setChecked(record.requiresEquipment.contains(raw));
    m_preview->setText(m_model.previewText());
}

// ----- sheet -----------------------------------------------------------------------

SetTemplatesSheet::SetTemplatesSheet(StoreFace& store, double zoom, QWidget* parent)
    : QDialog(parent), m_model(store), m_zoom(zoom),
      m_refreshLater(std::make_unique<CoalescedCall>(this, [this] { refresh(); }))
{
    setObjectName(QStringLiteral("setTemplatesSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(localized(QStringLiteral("My Set Templates")));
    setFixedSize(kit::zoomedPixels(1000, zoom), kit::zoomedPixels(700, zoom));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout();
    const int pad = kit::zoomedPixels(12, zoom);
    header->setContentsMargins(pad, pad, pad, pad);
    auto* titles = new QVBoxLayout();
    auto* title = new QLabel(localized(QStringLiteral("My Set Templates")), this);
    title->setFont(kit::font(kit::title3Size, zoom, QFont::DemiBold));
    auto* help = new QLabel(localized(QStringLiteral("Main sets the generator can pick alongside the built-in library.")), this);
    help->setFont(kit::font(kit::captionSize, zoom));
    kit::setTextColor(help, kit::secondaryText(palette()));
    titles->addWidget(title);
    titles->addWidget(help);
    auto* done = new QPushButton(localized(QStringLiteral("Done")), this);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    header->addLayout(titles, 1);
    header->addWidget(done);
    layout->addLayout(header);
    layout->addWidget(kit::divider(Qt::Horizontal, this));

    auto* main = new QHBoxLayout();
    main->setSpacing(0);
    auto* listPane = new QWidget(this);
    listPane->setFixedWidth(kit::zoomedPixels(290, zoom));
    auto* listColumn = new QVBoxLayout(listPane);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    m_list = new QListWidget(listPane);
    m_list->setObjectName(QStringLiteral("setTemplateList"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &SetTemplatesSheet::listSelectionChanged);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_model.editFirst({item->data(Qt::UserRole).toUuid()});
        // The list is rebuilt once the click that asked has been handled.
        m_refreshLater->schedule();
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        QSet<QUuid> ids;
        if (QListWidgetItem* item = m_list->itemAt(point)) {
            if (item->isSelected()) {
                for (QListWidgetItem* selected : m_list->selectedItems())
                    ids.insert(selected->data(Qt::UserRole).toUuid());
            } else {
                ids.insert(item->data(Qt::UserRole).toUuid());
            }
        }
        QMenu menu(this);
        fillContextMenu(menu, ids);
        menu.exec(m_list->viewport()->mapToGlobal(point));
    });
    ListKeyCommands::install(m_list, [this] {
        m_model.deleteTemplates(m_model.selection());
        refresh();
    });
    listColumn->addWidget(m_list, 1);
    listColumn->addWidget(kit::divider(Qt::Horizontal, listPane));
    auto* bar = new QHBoxLayout();
    const int barPad = kit::zoomedPixels(8, zoom);
    bar->setContentsMargins(barPad, barPad, barPad, barPad);
    bar->setSpacing(kit::zoomedPixels(6, zoom));
    const QColor ink = palette().color(QPalette::ButtonText);
    auto* add = new QToolButton(listPane);
    add->setIcon(kit::symbol(QStringLiteral("plus"), ink, kit::zoomedPixels(13, zoom)));
    add->setToolTip(localized(QStringLiteral("New template")));
    add->setAccessibleName(localized(QStringLiteral("New template")));
    connect(add, &QToolButton::clicked, this, [this] {
        m_model.addBlankTemplate();
        refresh();
    });
    auto* library = new QToolButton(listPane);
    library->setText(localized(QStringLiteral("From library")));
    library->setPopupMode(QToolButton::InstantPopup);
    library->setMinimumWidth(kit::zoomedPixels(110, zoom));
    auto* libraryMenu = new QMenu(library);
    for (const auto& [group, sets] : SetTemplatesSheetModel::libraryGroups()) {
        QMenu* sub = libraryMenu->addMenu(localized(group));
        for (const MainSetTemplate& set : sets) {
            QString text = SetTemplatesSheetModel::libraryItemTitle(set);
            sub->addAction(text.replace(QLatin1Char('&'), QStringLiteral("&&")), this, [this, set] {
                m_model.addLibraryTemplate(set);
                refresh();
            });
        }
    }
    library->setMenu(libraryMenu);
    m_duplicate = new QToolButton(listPane);
    m_duplicate->setIcon(kit::symbol(QStringLiteral("plus.square.on.square"), ink, kit::zoomedPixels(13, zoom)));
    m_duplicate->setToolTip(localized(QStringLiteral("Duplicate")));
    m_duplicate->setAccessibleName(localized(QStringLiteral("Duplicate")));
    connect(m_duplicate, &QToolButton::clicked, this, [this] {
        m_model.duplicateTemplates(m_model.selection());
        refresh();
    });
    m_delete = new QToolButton(listPane);
    m_delete->setObjectName(QStringLiteral("destructive"));
    m_delete->setIcon(kit::symbol(QStringLiteral("trash"), QColor(0xd0, 0x31, 0x2d), kit::zoomedPixels(13, zoom)));
    m_delete->setAccessibleName(localized(QStringLiteral("Delete")));
    connect(m_delete, &QToolButton::clicked, this, [this] {
        m_model.deleteTemplates(m_model.selection());
        refresh();
    });
    for (QToolButton* b : {add, library, m_duplicate, m_delete})
        b->setFont(kit::font(kit::smallControlSize, zoom));
    bar->addWidget(add);
    bar->addWidget(library);
    bar->addWidget(m_duplicate);
    bar->addWidget(m_delete);
    bar->addStretch(1);
    listColumn->addLayout(bar);
    main->addWidget(listPane);
    main->addWidget(kit::divider(Qt::Vertical, this));
    m_detail = new QStackedWidget(this);
    main->addWidget(m_detail, 1);
    layout->addLayout(main, 1);

    connect(&store, &StoreFace::databaseChanged, this, [this] { m_refreshLater->schedule(); });
    refresh();
}

SetTemplatesSheet::~SetTemplatesSheet() = default;

void SetTemplatesSheet::fillContextMenu(QMenu& menu, const QSet<QUuid>& ids)
{
    menu.addAction(localized(QStringLiteral("Edit")), this, [this, ids] {
            m_model.editFirst(ids);
            refresh();
        })->setEnabled(ids.size() == 1);
    menu.addAction(localized(QStringLiteral("Duplicate")), this, [this, ids] {
            m_model.duplicateTemplates(ids);
            refresh();
        })->setEnabled(!ids.isEmpty());
    menu.addSeparator();
    QAction* remove = menu.addAction(localized(QStringLiteral("Delete…")), this, [this, ids] {
        m_model.deleteTemplates(ids);
        refresh();
    });
    remove->setEnabled(!ids.isEmpty());
    // The row actions of the kit: Delete asks about the row under the
    // pointer, Edit opens it.
    if (ids.size() == 1) {
        const QUuid id = *ids.cbegin();
        menu.addSeparator();
        addRowSwipeActions(
            &menu,
            [this, id] {
                m_model.deleteTemplates({id});
                refresh();
            },
            [this, id] {
                m_model.select(id);
                refresh();
            });
    }
}

void SetTemplatesSheet::listSelectionChanged()
{
    if (m_applying)
        return;
    QSet<QUuid> ids;
    for (QListWidgetItem* item : m_list->selectedItems())
        ids.insert(item->data(Qt::UserRole).toUuid());
    if (ids == m_model.selection())
        return;
    m_model.setSelection(ids);
    // Not while the list is still handling the click that changed it.
    m_refreshLater->schedule();
}

void SetTemplatesSheet::refresh()
{
    m_applying = true;
    const QList<SetTemplateRecord> templates = m_model.sortedTemplates();
    m_list->clear();
    for (const SetTemplateRecord& record : templates) {
        auto* item = new QListWidgetItem(SetTemplatesSheetModel::rowTitle(record) + QLatin1Char('\n')
                                             + SetTemplatesSheetModel::rowDetail(record),
                                         m_list);
        item->setData(Qt::UserRole, record.id);
        item->setSelected(m_model.selection().contains(record.id));
    }
    m_applying = false;
    const bool any = !m_model.selection().isEmpty();
    m_duplicate->setEnabled(any);
    m_delete->setEnabled(any);

    const std::optional<QUuid> edited = m_model.editedTemplate();
    if (edited && m_editor && m_editor->model().id() == *edited) {
        m_detail->setCurrentWidget(m_editor);
        return;
    }
    while (m_detail->count() > 0) {
        QWidget* old = m_detail->widget(0);
        m_detail->removeWidget(old);
        old->deleteLater();
    }
    m_editor = nullptr;
    m_placeholder = nullptr;
    if (edited) {
        m_editor = new SetTemplateEditor(m_model.store(), *edited, m_zoom, m_detail);
        m_detail->addWidget(m_editor);
        m_detail->setCurrentWidget(m_editor);
    } else {
        const auto [title, message] = m_model.placeholder();
        m_placeholder = new EmptyState(QStringLiteral("square.stack.3d.up"), title, message, m_detail);
        m_placeholder->setZoom(m_zoom);
        m_detail->addWidget(m_placeholder);
    }
}

void SetTemplatesSheet::install()
{
    setPracticeSheetMaker(PracticeSheet::setTemplates, [](QWidget* parent, StoreFace& store,
                                                           const PracticeSheetRequest&, std::function<void()> closed) {
        auto* sheet = new SetTemplatesSheet(store, ZoomEnvironment::zoom(parent), parent);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(sheet, &QDialog::finished, sheet, [closed] { closed(); });
        sheet->open();
    });
}

} // namespace qvl
