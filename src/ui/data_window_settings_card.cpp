/*
 * Builds the controls for choosing the data window and keeps them in step with the window store. A
 * choice by the user goes through change(), which edits a copy of the store's window and hands it
 * back. The stores' signals lead to refresh(), which writes the stored values into the controls
 * with their signals blocked, so that showing a value is not taken for a new choice. The card
 * holds no window of its own.
 */
#include "ui/data_window_settings_card.h"

#include "model/dates.h"
#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "ui/data_window_store.h"
#include "ui/data_window_texts.h"
#include "ui/kit_style.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl {

// Both stores are used before the constructor ends, by the connections and the first refresh, so
// neither may be null. The date pickers take `m_customRow` as their parent, so the class must
// declare that member before them: members are initialized in order of declaration.
DataWindowSettingsCard::DataWindowSettingsCard(DataWindowStore* windowStore, StoreFace* store, QWidget* parent)
    : FormCard(QStringLiteral("Show data from"),
               QStringLiteral("A viewing preference for this computer: which meets, swims, practices and attendance "
                              "days the lists show. Imports, exports, backups, sync, records and time standards "
                              "are never limited."),
               parent),
      m_windowStore(windowStore),
      m_store(store),
      m_kind(new QComboBox(this)),
      m_customRow(new QWidget(this)),
      m_from(new QDateEdit(m_customRow)),
      m_to(new QDateEdit(m_customRow)),
      m_month(new QComboBox(this)),
      m_day(new QComboBox(this)),
      m_seasonLabel(new QLabel(localized(QStringLiteral("Season starts")), this)),
      m_seasonNote(new QLabel(this)),
      m_summary(new QLabel(this)),
      m_explanation(new QLabel(dataWindowCardExplanation(), this))
{
    QVBoxLayout* content = contentLayout();

    auto* kindRow = new QHBoxLayout;
    auto* showLabel = new QLabel(localized(QStringLiteral("Show")), this);
    m_rowLabels << showLabel;
    kindRow->addWidget(showLabel);
    // The raw value travels with the item as its data, and both the handler and refresh() go by
    // it, so the order of the cases can change without breaking the choice.
    for (const auto& entry : EnumTraits<DataWindowKind>::cases)
        m_kind->addItem(dataWindowKindMenuText(entry.value), rawValue(entry.value));
    kindRow->addWidget(m_kind);
    kindRow->addStretch(1);
    content->addLayout(kindRow);

    // The pickers and their labels sit in one widget so that refresh() can hide or show them
    // together.
    auto* customLayout = new QHBoxLayout(m_customRow);
    customLayout->setContentsMargins(0, 0, 0, 0);
    for (auto [text, picker] : {std::pair{QStringLiteral("From"), m_from}, std::pair{QStringLiteral("To"), m_to}}) {
        auto* label = new QLabel(localized(text), m_customRow);
        m_rowLabels << label;
        customLayout->addWidget(label);
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(screenDateFormat());
        customLayout->addWidget(picker);
    }
    customLayout->addStretch(1);
    content->addWidget(m_customRow);

    auto* seasonRow = new QHBoxLayout;
    seasonRow->addWidget(m_seasonLabel, 0, Qt::AlignVCenter);
    m_rowLabels << m_seasonLabel;
    // The list of names counts from 0 and the stored months from 1: the first name carries the
    // value 1.
    for (int month = 1; month <= 12; ++month)
        m_month->addItem(monthNames().at(month - 1), month);
    // Offers 31 days whatever the month; seasonStart() deals with a day past the month's end.
    for (int day = 1; day <= 31; ++day)
        m_day->addItem(QString::number(day), day);
    seasonRow->addWidget(m_month, 0, Qt::AlignVCenter);
    seasonRow->addWidget(m_day, 0, Qt::AlignVCenter);
    m_seasonNote->setWordWrap(true);
    seasonRow->addWidget(m_seasonNote, 1);
    content->addLayout(seasonRow);

    m_explanation->setWordWrap(true);
    content->addWidget(m_summary);
    content->addWidget(m_explanation);
    for (QLabel* note : {m_seasonNote, m_summary, m_explanation})
        kit::setTextColor(note, kit::secondaryText(palette()));

    // `activated` is sent for the user's choices, not when refresh() sets the index.
    connect(m_kind, &QComboBox::activated, this, [this](int index) {
        const auto kind = enumFromRaw<DataWindowKind>(m_kind->itemData(index).toString());
        if (kind)
            change([&](DataWindow& w) { w.kind = *kind; });
    });
    // Noon is used because a clock change can skip midnight, which would leave the moment invalid;
    // the calendar then finds that day's real start.
    auto pickDay = [this](QDate day, bool isStart) {
        const QDateTime start = sharedGregorianCalendar().startOfDay(QDateTime(day, QTime(12, 0)));
        change([&](DataWindow& w) { (isStart ? w.customStart : w.customEnd) = start; });
    };
    // Unlike `activated`, `dateChanged` is also sent when code sets the date, which is why
    // refresh() has to block it.
    connect(m_from, &QDateEdit::dateChanged, this, [pickDay](QDate day) { pickDay(day, true); });
    connect(m_to, &QDateEdit::dateChanged, this, [pickDay](QDate day) { pickDay(day, false); });
    connect(m_month, &QComboBox::activated, this, [this](int index) {
        const qint64 month = std::clamp<qint64>(m_month->itemData(index).toLongLong(), 1, 12);
        change([&](DataWindow& w) { w.seasonStartMonth = month; });
    });
    connect(m_day, &QComboBox::activated, this, [this](int index) {
        const qint64 day = std::clamp<qint64>(m_day->itemData(index).toLongLong(), 1, 31);
        change([&](DataWindow& w) { w.seasonStartDay = day; });
    });

    // The summary depends on the window, the team season and the database's meets, so a change in
    // one of them refreshes the card.
    connect(m_windowStore, &DataWindowStore::windowChanged, this, &DataWindowSettingsCard::refresh);
    connect(m_windowStore, &DataWindowStore::teamSeasonChanged, this, &DataWindowSettingsCard::refresh);
    connect(m_store, &StoreFace::databaseChanged, this, &DataWindowSettingsCard::refresh);
    connect(m_store, &StoreFace::databaseSwitched, this, &DataWindowSettingsCard::refresh);
    // Gives the controls their sizes and, through the refresh at its end, their first values, so
    // it must follow the creation of the widgets and their items.
    setZoom(1.0);
}

void DataWindowSettingsCard::setZoom(double zoom)
{
    FormCard::setZoom(zoom);
    m_kind->setMaximumWidth(kit::zoomedPixels(320, zoom));
    m_month->setFixedWidth(kit::zoomedPixels(130, zoom));
    m_day->setFixedWidth(kit::zoomedPixels(70, zoom));
    const QFont caption = kit::font(kit::captionSize, zoom);
    for (QLabel* note : {m_seasonNote, m_summary, m_explanation})
        note->setFont(caption);
    refresh();
}

// Starting from the stored window keeps the fields the edit does not touch: switching to another
// kind leaves the custom dates as they were. The edit runs before this returns, so callers may
// capture locals by reference.
void DataWindowSettingsCard::change(const std::function<void(DataWindow&)>& edit)
{
    DataWindow window = m_windowStore->window();
    edit(window);
    m_windowStore->setWindow(window);
}

void DataWindowSettingsCard::refresh()
{
    const DataWindow& window = m_windowStore->window();
    {
        // Without the blockers, setting a date would run pickDay and write the value back to the
        // store as if the user had picked it. They end with this block, before the texts are
        // updated.
        const QSignalBlocker kindBlocker(m_kind);
        const QSignalBlocker fromBlocker(m_from);
        const QSignalBlocker toBlocker(m_to);
        const QSignalBlocker monthBlocker(m_month);
        const QSignalBlocker dayBlocker(m_day);
        m_kind->setCurrentIndex(m_kind->findData(rawValue(window.kind)));
        m_from->setDate(sharedGregorianCalendar().day(window.customStart));
        m_to->setDate(sharedGregorianCalendar().day(window.customEnd));
        // The items hold int, hence the conversion. A stored month outside 1 to 12 is not found,
        // and index -1 leaves the box without a choice.
        m_month->setCurrentIndex(m_month->findData(int(window.seasonStartMonth)));
        m_day->setCurrentIndex(m_day->findData(int(window.seasonStartDay)));
    }
    // The dates above are set even while this row is hidden, so it already shows the stored ones
    // when it appears.
    m_customRow->setVisible(window.kind == DataWindowKind::custom);
    m_seasonNote->setText(dataWindowSeasonExplanation(m_windowStore->teamSeason()));
    m_summary->setText(dataWindowSummaryLine(window, m_windowStore->currentLabel(), m_windowStore->currentInterval(),
                                             m_store->db().meets, m_windowStore->now()));
}

} // namespace qvl
