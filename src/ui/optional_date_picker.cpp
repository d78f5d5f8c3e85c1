#include "ui/optional_date_picker.h"

#include "model/dates.h"
#include "model/localization.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QSignalBlocker>

namespace qvl {

OptionalDatePicker::OptionalDatePicker(const QString& label, QWidget* parent)
    : QWidget(parent), m_check(new QCheckBox(localized(label), this)), m_picker(new QDateEdit(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_check);
    layout->addWidget(m_picker);
    layout->addStretch(1);
    m_picker->setCalendarPopup(true);
    m_picker->setDisplayFormat(screenDateFormat());
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_date = QDateTime::currentDateTime();
        else
            m_date.reset();
        refresh();
        Q_EMIT dateEdited(m_date);
    });
    connect(m_picker, &QDateEdit::dateChanged, this, [this](QDate day) {
        // Only the day changes; the date keeps its time of day.
        const QDateTime current = m_date.value_or(QDateTime::currentDateTime());
        m_date = QDateTime(day, current.toLocalTime().time());
        Q_EMIT dateEdited(m_date);
    });
    refresh();
}

void OptionalDatePicker::setDate(const std::optional<QDateTime>& date)
{
    m_date = date;
    refresh();
}

void OptionalDatePicker::refresh()
{
    const QSignalBlocker checkBlocker(m_check);
    const QSignalBlocker pickerBlocker(m_picker);
    m_check->setChecked(m_date.has_value());
    m_picker->setVisible(m_date.has_value());
    m_picker->setDate(sharedGregorianCalendar().day(m_date.value_or(QDateTime::currentDateTime())));
}

} // namespace qvl
