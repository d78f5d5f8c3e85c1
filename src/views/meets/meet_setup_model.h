#pragma once

// The Setup tab without widgets: the choices of its pickers, which choice
// shows the stored value (none for a code the list does not hold, which
// stays stored), and the field edits, each written through the meet binding
// without an undo step. Values are stored as given: no trimming, no change
// of case.

#include "model/meet.h"
#include "views/meets/stepper_range.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

namespace qvl {

class MeetEditorModel;

class MeetSetupModel {
public:
    struct Choice {
        QString text;
        QString code;

        bool operator==(const Choice&) const = default;
    };

    explicit MeetSetupModel(MeetEditorModel& editor) : m_editor(editor) {}

    static constexpr StepperRange lanesRange{4, 12};
    static constexpr StepperRange altitudeRange{0, 12000, 100};

    // The twelve course modes with their labels.
    static std::vector<Choice> courseChoices();
    // "—" for no type, then the meet-type codes by code text, each shown as
    // the code, a blank and its description.
    std::vector<Choice> meetTypeChoices() const;
    // "—", then the LSC list in its order.
    static std::vector<Choice> lscChoices();
    // The position of `code` among the choices; none when absent.
    static std::optional<int> indexOf(const std::vector<Choice>& choices, const QString& code);

    // The database's word for a state ("State" unless changed).
    QString statePlaceholder() const;
    static QString lanesLabel(qint64 lanes);
    static QString altitudeLabel(qint64 altitude);
    // The pool factor as its field shows it in `locale`.
    static QString poolFactorText(double factor, const QLocale& locale);

    Meet meet() const;

    // One text field of the meet (name, location, city, remarks, ...). False,
    // and nothing written, for a blank name.
    bool setText(QString Meet::*field, const QString& text);
    void setMasters(bool on);
    // The day of the start or end, keeping the time of day.
    void setStartDay(const QDate& day);
    void setEndDay(const QDate& day);
    void setAgeUpDate(const std::optional<QDateTime>& date);
    void setEntryDeadline(const std::optional<QDateTime>& date);
    void setCourse(const QString& code);
    void setMeetType(const QString& code);
    void setHostLSC(const QString& code);
    void stepLanes(bool up);
    void stepAltitude(bool up);
    // Text that reads as a finite number in `locale` is stored; false (and
    // nothing written) otherwise.
    bool setPoolFactorText(const QString& text, const QLocale& locale);
    // A finite value is stored; others are refused.
    void setPoolFactor(double factor);

private:
    MeetEditorModel& m_editor;
};

// The moment `day` at the time of day `moment` has in local time.
QDateTime withDay(const QDateTime& moment, const QDate& day);

} // namespace qvl
