#pragma once

// A checkbox that switches an optional date on and off, with a date picker
// beside it while the date is set. Switching on starts from the current
// moment (also after switching off and on again).

#include <QDateTime>
#include <QWidget>

#include <optional>

class QCheckBox;
class QDateEdit;

namespace qvl {

class OptionalDatePicker : public QWidget {
    Q_OBJECT
public:
    explicit OptionalDatePicker(const QString& label, QWidget* parent = nullptr);

    const std::optional<QDateTime>& date() const { return m_date; }
    void setDate(const std::optional<QDateTime>& date);

    // A picker of a day (a birth date) stores the day itself, at noon as
    // every date read from a file, never the time of day of the edit.
    void setDayOnly(bool dayOnly) { m_dayOnly = dayOnly; }

    QCheckBox* checkBox() const { return m_check; }
    QDateEdit* picker() const { return m_picker; }

Q_SIGNALS:
    // The user changed the date (none: switched off).
    void dateEdited(const std::optional<QDateTime>& date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    // The end of typing a date over the one shown: the text read as a date.
    void takeTypedDate(const QString& text);

    QCheckBox* m_check;
    QDateEdit* m_picker;
    std::optional<QDateTime> m_date;
    bool m_dayOnly = false;
    // A date is being typed over the one shown.
    bool m_typing = false;
};

} // namespace qvl
