/*
 * Fills a combo box with entries that the model computes from the meets, the store's window and
 * time, and the selection. A change of window, season, meets or selection ends in refresh(), which
 * rebuilds the whole list. A user's pick goes through chosen() to the model, which accepts it or
 * gives the earlier choice back. Only an accepted pick is emitted; setSelection() stays silent.
 */
#include "ui/windowed_meet_picker.h"

#include "ui/data_window_store.h"
#include "ui/fitting_combo_box.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace qvl {

WindowedMeetPicker::WindowedMeetPicker(DataWindowStore* store, const QString& label, const QString& placeholder,
                                       bool showDates, QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_placeholder(placeholder),
      m_showDates(showDates),
      m_label(new QLabel(label, this)),
      m_combo(new FittingComboBox(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_label);
    row->addWidget(m_combo, 1);
    m_label->setVisible(!label.isEmpty());
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // `activated` comes only from the user, so setCurrentIndex in refresh() does not end up in
    // chosen(). Picking the same entry again does emit once more.
    connect(m_combo, &QComboBox::activated, this, &WindowedMeetPicker::chosen);
    connect(m_store, &DataWindowStore::windowChanged, this, [this] {
        m_model.windowChanged();
        refresh();
    });
    connect(m_store, &DataWindowStore::teamSeasonChanged, this, &WindowedMeetPicker::refresh);
    refresh();
}

void WindowedMeetPicker::showEvent(QShowEvent* event)
{
    // The model hears of the first showing only; later ones just rebuild the list for the present
    // time.
    if (!m_appeared) {
        m_appeared = true;
        m_model.appeared(m_selection);
    }
    refresh();
    QWidget::showEvent(event);
}

void WindowedMeetPicker::setMeets(SharedList<Meet> meets)
{
    m_meets = std::move(meets);
    refresh();
}

void WindowedMeetPicker::setSelection(const std::optional<QUuid>& selection)
{
    m_selection = selection;
    m_model.selectionChanged(selection);
    refresh();
}

void WindowedMeetPicker::refresh()
{
    // Clearing and refilling moves the current index, which listeners on the combo box would
    // otherwise take for a change.
    const QSignalBlocker blocker(m_combo);
    m_combo->clear();
    const auto entries = m_model.entries(m_meets, m_store->currentInterval(), m_selection, m_store->now(),
                                         m_placeholder, m_showDates);
    int current = -1;
    for (const auto& entry : entries) {
        if (entry.kind == WindowedMeetPickerModel::Entry::Kind::divider) {
            m_combo->insertSeparator(m_combo->count());
            continue;
        }
        m_combo->addItem(entry.text, entry.tag ? QVariant::fromValue(*entry.tag) : QVariant());
        // With no selection both sides are empty, which marks the placeholder; the divider's empty
        // tag was skipped above.
        if (entry.tag == m_selection && entry.kind != WindowedMeetPickerModel::Entry::Kind::expansion)
            current = m_combo->count() - 1;
    }
    // A selection that matches no meet leaves no entry marked.
    m_combo->setCurrentIndex(current);
}

void WindowedMeetPicker::chosen(int index)
{
    const QVariant data = m_combo->itemData(index);
    const std::optional<QUuid> value = data.isValid() ? std::optional<QUuid>(data.value<QUuid>()) : std::nullopt;
    // The outer optional says whether to put a choice back; the inner one may itself be empty,
    // meaning the placeholder.
    if (const auto putBack = m_model.selectionChanged(value)) {
        // The list widened; the earlier choice is shown again.
        m_selection = *putBack;
        refresh();
        return;
    }
    m_selection = value;
    // An earlier choice outside the window was listed only while selected, so it may now drop out.
    refresh();
    Q_EMIT selectionChanged(value);
}

} // namespace qvl
