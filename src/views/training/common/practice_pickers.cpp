/*
 * Each control builds its widgets once, then copies the bound value into them through `refresh`.
 * User input goes the other way: a Qt signal that fires on user action calls the binding's `set`.
 * Pop-ups translate an entry's index into a value through a list of tags in the same order as the
 * entries, while toggles match boxes and buttons to rows by position. Signals are blocked while
 * widgets are filled, so drawing a value never writes it back. Controls that hold a store keep a
 * reference, so the store must outlive them.
 */
#include "views/training/common/practice_pickers.h"

#include "store/store_face.h"
#include "ui/kit_style.h"
#include "views/training/common/practice_picker_rows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QResizeEvent>
#include <QSignalBlocker>

#include <algorithm>

namespace qvl {

namespace practice_pickers {
namespace {

// The picker's title beside its pop-up, as a form row.
QComboBox* addTitledCombo(QWidget* owner, const QString& title)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(title, owner);
    // A `QLabel` would otherwise guess the format and could render a caller's text as rich text.
    label->setTextFormat(Qt::PlainText);
    auto* combo = new QComboBox(owner);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Lets a mnemonic in the title move the focus to the pop-up.
    label->setBuddy(combo);
    layout->addWidget(label);
    layout->addWidget(combo, 1);
    return combo;
}

// Fills the pop-up with the rows and selects the bound value, or nothing
// when no row stands for it. Pop-up items are plain text, so names show as
// stored.
template <typename T>
void fillCombo(QComboBox* combo, const std::vector<PickerRow<T>>& rows, std::vector<T>& tags, const T& bound)
{
    // Clearing, adding and selecting all change the current index; listeners of the combo's own
    // signals hear none of it.
    const QSignalBlocker block(combo);
    combo->clear();
    tags.clear();
    int selected = -1;
    for (const PickerRow<T>& row : rows) {
        // The first match wins. The index is taken before the tag is pushed, so it equals the
        // position the entry is about to get.
        if (selected < 0 && row.tag == bound)
            selected = int(tags.size());
        // Entry and tag are added together; the handlers depend on entry i standing for `tags[i]`.
        combo->addItem(row.text);
        tags.push_back(row.tag);
    }
    // Set explicitly even for -1, because a combo box selects its first item by itself when items
    // are added to an empty one.
    combo->setCurrentIndex(selected);
}

} // namespace
} // namespace practice_pickers

PracticeTeamPicker::PracticeTeamPicker(StoreFace& store, const QString& label,
                                       ValueBinding<std::optional<QUuid>> teamID, const QString& noneLabel,
                                       QWidget* parent)
    : QWidget(parent), m_store(store), m_binding(std::move(teamID)), m_noneLabel(noneLabel),
      m_combo(practice_pickers::addTitledCombo(this, label))
{
    m_combo->setObjectName(QStringLiteral("practiceTeamPicker"));
    // `activated` comes from a user's choice and not from `setCurrentIndex`, so a refresh cannot
    // change the bound value. It also fires when the current entry is chosen again.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && size_t(index) < m_tags.size())
            m_binding.set(m_tags[size_t(index)]);
    });
    // Either signal can change the teams or their order, so entries and tags are rebuilt together.
    connect(&m_store, &StoreFace::databaseChanged, this, &PracticeTeamPicker::refresh);
    connect(&m_store, &StoreFace::databaseSwitched, this, &PracticeTeamPicker::refresh);
    refresh();
}

void PracticeTeamPicker::refresh()
{
    practice_pickers::fillCombo(m_combo, practiceTeamPickerRows(m_store.db(), m_noneLabel), m_tags, m_binding.get());
}

PracticeGroupPicker::PracticeGroupPicker(StoreFace& store, const QString& label,
                                         ValueBinding<std::optional<QUuid>> groupID,
                                         const std::optional<QUuid>& teamID, QWidget* parent)
    : QWidget(parent), m_store(store), m_binding(std::move(groupID)), m_teamID(teamID),
      m_combo(practice_pickers::addTitledCombo(this, label))
{
    m_combo->setObjectName(QStringLiteral("practiceGroupPicker"));
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && size_t(index) < m_tags.size())
            m_binding.set(m_tags[size_t(index)]);
    });
    connect(&m_store, &StoreFace::databaseChanged, this, &PracticeGroupPicker::refresh);
    connect(&m_store, &StoreFace::databaseSwitched, this, &PracticeGroupPicker::refresh);
    refresh();
}

void PracticeGroupPicker::setTeamID(const std::optional<QUuid>& teamID)
{
    // Stored before the refresh, which reads it to decide which groups to offer.
    m_teamID = teamID;
    refresh();
}

void PracticeGroupPicker::refresh()
{
    practice_pickers::fillCombo(m_combo, practiceGroupPickerRows(m_store.db(), m_teamID), m_tags, m_binding.get());
}

PracticeSessionPicker::PracticeSessionPicker(ValueBinding<DaySession> session, QWidget* parent)
    : QWidget(parent), m_binding(std::move(session)), m_combo(practice_pickers::addTitledCombo(this, practiceSessionPickerTitle()))
{
    m_combo->setObjectName(QStringLiteral("practiceSessionPicker"));
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        // The session rows are a fixed list, so rebuilding them here gives the same order the
        // pop-up was filled with and no tags need keeping.
        const auto rows = practiceSessionPickerRows();
        if (index >= 0 && size_t(index) < rows.size())
            m_binding.set(rows[size_t(index)].tag);
    });
    refresh();
}

void PracticeSessionPicker::refresh()
{
    // Needed only as an argument to `fillCombo`; dropped afterwards.
    std::vector<DaySession> tags;
    practice_pickers::fillCombo(m_combo, practiceSessionPickerRows(), tags, m_binding.get());
}

PracticeEquipmentToggles::PracticeEquipmentToggles(ValueBinding<std::set<EquipmentItem>> items, QWidget* parent)
    : QWidget(parent), m_binding(std::move(items)), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setVerticalSpacing(2);
    for (const PickerRow<EquipmentItem>& row : practiceEquipmentRows()) {
        auto* box = new QCheckBox(row.text, this);
        // Copied for the lambda, since `row` refers to a temporary list that is gone after the
        // loop.
        const EquipmentItem item = row.tag;
        // The set is read from the binding at the click, so members changed elsewhere since the
        // last refresh are kept. `setChecked` does not emit `clicked`.
        connect(box, &QCheckBox::clicked, this,
                [this, item](bool on) { m_binding.set(toggledMember(m_binding.get(), item, on)); });
        m_boxes.append(box);
    }
    relayout();
    refresh();
}

void PracticeEquipmentToggles::setZoom(double zoom)
{
    m_zoom = zoom;
    relayout();
}

void PracticeEquipmentToggles::refresh()
{
    const std::set<EquipmentItem> on = m_binding.get();
    const auto rows = practiceEquipmentRows();
    for (qsizetype i = 0; i < m_boxes.size(); ++i) {
        const QSignalBlocker block(m_boxes[i]);
        // Box i was made from row i of the same fixed list, so the position finds its item.
        m_boxes[i]->setChecked(on.count(rows[size_t(i)].tag) > 0);
    }
}

void PracticeEquipmentToggles::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width may hold a different number of columns.
    relayout();
}

void PracticeEquipmentToggles::relayout()
{
    const int minimum = std::max(1, kit::zoomedPixels(140, m_zoom));
    // A style without one uniform spacing can report a negative value, which would spoil the
    // division below.
    const int spacing = std::max(0, m_grid->horizontalSpacing());
    // n columns need n minimums and n - 1 spacings, hence the spacing added to the width. With a
    // minimum of 140 and a spacing of 6, a width of 450 gives 456 / 146 = 3 columns, and 430 gives
    // 436 / 146 = 2. A width too small for one still gives one.
    const int columns = std::max(1, (width() + spacing) / (minimum + spacing));
    // Skips the rebuild while the count holds; `m_columns` starts at 0, so the first call always
    // places the boxes.
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Takes the box out of the layout only; it stays a child of this widget.
    for (QCheckBox* box : m_boxes)
        m_grid->removeWidget(box);
    // A grid layout does not drop columns it once had, so a stretch left from a wider layout would
    // keep claiming space.
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setColumnStretch(c, 0);
    // With 3 columns, box 4 lands in row 1, column 1.
    for (qsizetype i = 0; i < m_boxes.size(); ++i)
        m_grid->addWidget(m_boxes[i], int(i) / columns, int(i) % columns, Qt::AlignLeading);
    for (int c = 0; c < columns; ++c)
        m_grid->setColumnStretch(c, 1);
}

PracticeWeekdayToggles::PracticeWeekdayToggles(ValueBinding<std::set<DayOfWeek>> days, QWidget* parent)
    : QWidget(parent), m_binding(std::move(days))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    for (const PickerRow<DayOfWeek>& day : practiceWeekdayRows()) {
        auto* button = new QToolButton(this);
        button->setText(day.text);
        button->setCheckable(true);
        // Copied for the same reason as the equipment item: the lambda outlives the loop's row.
        const DayOfWeek member = day.tag;
        connect(button, &QToolButton::clicked, this,
                [this, member](bool on) { m_binding.set(toggledMember(m_binding.get(), member, on)); });
        row->addWidget(button);
        m_buttons.append(button);
    }
    row->addStretch(1);
    refresh();
}

void PracticeWeekdayToggles::refresh()
{
    const std::set<DayOfWeek> on = m_binding.get();
    const auto rows = practiceWeekdayRows();
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        const QSignalBlocker block(m_buttons[i]);
        m_buttons[i]->setChecked(on.count(rows[size_t(i)].tag) > 0);
    }
}

} // namespace qvl
