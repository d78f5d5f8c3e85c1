/*
 * Builds the dialog's widgets once and then keeps the list in step with a small model that holds
 * the group, the search text and the chosen code. A click on a segment or typing in the field goes
 * into the model first; rebuildList() then draws the rows, the empty text and the state of the
 * "Use Dive" button from it. The chosen code lives in the model and not in the list, so it
 * outlasts rows that a new group or search takes away.
 */
#include "views/diving/dive_table_picker.h"

#include "ui/kit_style.h"
#include "ui/search_field.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qvl {

namespace dive_table_picker {
namespace {

// The visible texts sit in a row widget and the item itself has none, so the dive code is kept
// under this role to be read back on a click.
constexpr int kCodeRole = Qt::UserRole;

// Plain text is forced because a QLabel otherwise guesses the format and shows a text that looks
// like markup as rich text.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace
} // namespace dive_table_picker

DiveTablePicker::DiveTablePicker(DDColumn column, double zoom, QWidget* parent)
    : QDialog(parent), m_model(column), m_zoom(zoom)
{
    setObjectName(QStringLiteral("diveTablePicker"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(kit::zoomedPixels(620, zoom), kit::zoomedPixels(520, zoom));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(kit::zoomedPixels(8, zoom));

    m_title = dive_table_picker::plainLabel(m_model.title(), this);
    m_title->setFont(kit::font(13, zoom, QFont::Bold));
    layout->addWidget(m_title);

    auto* filter = new QHBoxLayout;
    auto* segments = new QWidget(this);
    segments->setFixedWidth(kit::zoomedPixels(360, zoom));
    auto* segmentLayout = new QHBoxLayout(segments);
    segmentLayout->setContentsMargins(0, 0, 0, 0);
    segmentLayout->setSpacing(0);
    m_groups = new QButtonGroup(this);
    m_groups->setExclusive(true);
    for (const DiveGroup& group : DiveGroup::all()) {
        auto* button = new QPushButton(group.shortName, segments);
        button->setCheckable(true);
        button->setChecked(group.number == m_model.group());
        // A click on a segment leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        // The group number doubles as the button id, so idClicked hands chooseGroup() the number
        // itself.
        m_groups->addButton(button, group.number);
        segmentLayout->addWidget(button);
    }
    m_search = new SearchField(QStringLiteral("Number or name"), this);
    m_search->setZoom(zoom);
    filter->addWidget(segments);
    filter->addStretch(1);
    filter->addWidget(m_search);
    layout->addLayout(filter);

    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->installEventFilter(this);
    layout->addWidget(m_list, 1);

    m_empty = dive_table_picker::plainLabel(QString(), this);
    m_empty->setFont(kit::font(10, zoom));
    kit::setTextColor(m_empty, kit::secondaryText(palette()));
    layout->addWidget(m_empty);

    auto* actions = new QHBoxLayout;
    auto* hint
        = dive_table_picker::plainLabel(QStringLiteral("Double-click a dive, or select it and press Use Dive."), this);
    hint->setFont(kit::font(10, zoom));
    kit::setTextColor(hint, kit::secondaryText(palette()));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Push buttons in a dialog are auto-default: without this, Return with the focus on Cancel
    // would press Cancel instead of the default button.
    m_cancel->setAutoDefault(false);
    m_use = new QPushButton(QStringLiteral("Use Dive"), this);
    m_use->setDefault(true);
    actions->addWidget(hint);
    actions->addStretch(1);
    actions->addWidget(m_cancel);
    actions->addWidget(m_use);
    layout->addLayout(actions);

    connect(m_groups, &QButtonGroup::idClicked, this, &DiveTablePicker::chooseGroup);
    connect(m_search, &SearchField::textChanged, this, &DiveTablePicker::setSearchText);
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = m_list->selectedItems();
        // Only a click on a row changes the selection; a list rebuilt under it
        // keeps the code chosen before.
        if (!selected.isEmpty())
            m_model.setSelection(selected.first()->data(dive_table_picker::kCodeRole).toString());
        m_use->setEnabled(m_model.pickSelection().has_value());
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { Q_EMIT picked(item->data(dive_table_picker::kCodeRole).toString()); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Q_EMIT cancelled(); });
    connect(m_use, &QPushButton::clicked, this, &DiveTablePicker::pickSelection);
    // Has to come last, since it writes to m_empty and m_use as well as to the list.
    rebuildList();
}

// setChecked() does not emit idClicked, so a call from code moves the segment without coming back
// in here. A number that has no segment still goes into the model and leaves the checked segment
// as it is.
void DiveTablePicker::chooseGroup(int group)
{
    m_model.setGroup(group);
    if (QAbstractButton* button = m_groups->button(group))
        button->setChecked(true);
    rebuildList();
}

void DiveTablePicker::setSearchText(const QString& text)
{
    m_model.setSearch(text);
    // While the user types, the field already holds this text and is left alone. Only a call from
    // code writes to it, blocked so that the field's own signal does not start a second rebuild.
    if (m_search->text() != text) {
        const QSignalBlocker block(m_search);
        m_search->setText(text);
    }
    rebuildList();
}

void DiveTablePicker::rebuildList()
{
    // Clearing the list and marking a row would otherwise run the selection handler in the middle
    // of the rebuild. That handler also sets the "Use Dive" button, which is why the last line
    // here has to do it.
    const QSignalBlocker block(m_list);
    m_list->clear();
    const QFont mono = [this] {
        QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setPixelSize(kit::zoomedPixels(13, m_zoom));
        return f;
    }();
    for (const DiveInfo& dive : m_model.dives()) {
        auto* item = new QListWidgetItem(m_list);
        item->setData(dive_table_picker::kCodeRole, dive.number);
        auto* row = new QWidget(m_list);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(4, 2, 8, 2);
        rowLayout->setSpacing(kit::zoomedPixels(10, m_zoom));
        auto* code = dive_table_picker::plainLabel(dive.number, row);
        code->setFont(mono);
        code->setFixedWidth(kit::zoomedPixels(62, m_zoom));
        auto* name = dive_table_picker::plainLabel(dive.name, row);
        auto* dd = dive_table_picker::plainLabel(m_model.ddText(dive), row);
        kit::setTextColor(dd, kit::secondaryText(palette()));
        for (QLabel* label : {code, name, dd})
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        rowLayout->addWidget(code);
        rowLayout->addWidget(name);
        rowLayout->addStretch(1);
        rowLayout->addWidget(dd);
        // A list item does not take its size from the widget laid over it, so the row's height is
        // passed on by hand.
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
        // If no listed row matches, nothing is marked, yet the model still holds the code and "Use
        // Dive" stays enabled.
        if (m_model.selection() == dive.number)
            item->setSelected(true);
    }
    m_empty->setText(m_model.emptyText());
    m_empty->setVisible(!m_model.emptyText().isEmpty());
    m_use->setEnabled(m_model.pickSelection().has_value());
}

void DiveTablePicker::pickSelection()
{
    if (const auto code = m_model.pickSelection())
        Q_EMIT picked(*code);
}

void DiveTablePicker::reject()
{
    // Escape asks the owner to close the sheet; the sheet stays until it does.
    Q_EMIT cancelled();
}

bool DiveTablePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Without a selection the key is not ours and picks nothing.
            if (!m_model.pickSelection())
                return false;
            pickSelection();
            // The key ends here. Passed on, it could also reach the dialog, where Return presses
            // the default button and would pick the dive again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qvl
