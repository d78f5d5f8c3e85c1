#include "ui/optional_date_picker.h"

#include "model/dates.h"
#include "model/localization.h"
#include "ui/field_problem.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QEvent>
#include <QSignalBlocker>
#include <QKeyEvent>
#include <QLineEdit>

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
        if (on && m_dayOnly)
            m_date = sharedGregorianCalendar().date(QDate::currentDate().year(), QDate::currentDate().month(),
                                                   QDate::currentDate().day());
        else if (on)
            m_date = QDateTime::currentDateTime();
        else
            m_date.reset();
        refresh();
        Q_EMIT dateEdited(m_date);
    });
    // A date typed over the one shown replaces it whole, wherever the cursor
    // was (see the filter), and is read once the typing is over rather than
    // at every digit.
    m_picker->setKeyboardTracking(false);
    m_picker->installEventFilter(this);
    connect(m_picker, &QDateEdit::dateChanged, this, [this](QDate day) {
        if (m_dayOnly) {
            m_date = sharedGregorianCalendar().date(day.year(), day.month(), day.day());
        } else {
            // Only the day changes; the date keeps its time of day.
            const QDateTime current = m_date.value_or(QDateTime::currentDateTime());
            m_date = QDateTime(day, current.toLocalTime().time());
        }
        Q_EMIT dateEdited(m_date);
    });
    refresh();
}

bool OptionalDatePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_picker)
        return QWidget::eventFilter(watched, event);
    auto* line = m_picker->findChild<QLineEdit*>();
    if (!line)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        m_typing = false;
        break;
    case QEvent::FocusOut:
        takeTypedDate(line->text());
        break;
    case QEvent::KeyPress: {
        // Typed over, the date is a new text from its first character on,
        // wherever the cursor was: the field's own editing puts each key
        // into the part at the cursor and keeps the other parts (the month
        // of the old date with a new day and year). The text is read when
        // the typing ends (Return, leaving the field), as the field would
        // read it, or as a date of a file is.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool printable = !key->text().isEmpty() && key->text().at(0).isPrint()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        QString text = m_typing ? line->text() : QString();
        if (printable) {
            text += key->text();
        } else if (m_typing && key->key() == Qt::Key_Backspace) {
            text.chop(1);
        } else {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                takeTypedDate(line->text());
            else if (key->key() == Qt::Key_Escape)
                m_typing = false;
            break;
        }
        m_typing = true;
        // The field does not see this text until it is read: it would
        // put each part right as it goes.
        const QSignalBlocker blocker(line);
        line->setText(text);
        line->setCursorPosition(int(text.size()));
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void OptionalDatePicker::takeTypedDate(const QString& text)
{
    if (!m_typing)
        return;
    m_typing = false;
    QDate day = QDate::fromString(text.trimmed(), m_picker->displayFormat());
    if (!day.isValid()) {
        if (const std::optional<QDateTime> read = parseLenientDate(text))
            day = sharedGregorianCalendar().day(*read);
    }
    if (!day.isValid()) {
        // Text that is no date leaves the date as it was, shown again, and
        // is told as every typo not taken is.
        refresh();
        const QString kept = m_picker->text();
        const QString why = localized(QStringLiteral("Not a date: \u201c%1\u201d. The date stays %2."))
                                .arg(text.trimmed(), kept);
        showFieldProblem(m_picker, why);
        announceFieldProblem(why);
        return;
    }
    showFieldProblem(m_picker, QString());
    if (day != m_picker->date())
        m_picker->setDate(day);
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
