#pragma once

// The "Eligibility & Fees" tab without widgets: the meet's entry limits and
// minimum ages, its qualifying-time and best-time rules, and its fees. Every
// change writes one field through the meet binding, without an undo step.
// Nothing is range-checked beyond the steppers: a combined limit below the
// individual one, a negative fee and a fudge factor above 100 are kept.

#include "model/meet.h"
#include "views/meets/stepper_range.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace qvl {

class MeetEditorModel;

// A fee amount as its field shows it: the locale's currency format with the
// dollar sign ("$12.50" in the United States, "12,50 $" in Germany).
QString formatFeeAmount(double amount, const QLocale& locale);
// Reads a fee field's text back: the dollar sign, "US$", "USD" and blanks
// are left out and the rest read as a number in `locale` (a leading or
// trailing minus, or parentheses, make it negative). None for text that
// gives no finite number.
std::optional<double> parseFeeAmount(const QString& text, const QLocale& locale);

class EligibilityFeesModel {
public:
    enum class Limit { maxIndividual, maxRelay, maxCombined, minAgeOpen, minAge10U };
    enum class Rule { enforceQualifyingTimes, enterAtMinimumQualifyingTime, allowNoTimes, restrictBestTimesToMeetType };
    enum class Fee {
        individualEvent,
        relayEvent,
        athleteSurcharge,
        teamSurcharge,
        facilitySurcharge,
        customIndividual,
        customRelay,
        customSurcharge
    };

    explicit EligibilityFeesModel(MeetEditorModel& editor) : m_editor(editor) {}

    Meet meet() const;

    // ----- entry limits and minimum ages -----
    static StepperRange range(Limit limit);
    qint64 value(Limit limit) const;
    // "Max individual: no limit", "Max relay: 3", ...
    QString label(Limit limit) const;
    void step(Limit limit, bool up);

    // ----- qualifying times and best times -----
    bool rule(Rule rule) const;
    void setRule(Rule rule, bool on);
    // "Restrict best times to this meet's type (" + the type or "set a meet
    // type" + ")".
    QString restrictLabel() const;
    // On keeps a stored date, else stores now; off clears it.
    void setUseTimesSince(bool on);
    // Another day for a date that is set, keeping its time of day.
    void setUseTimesSinceDay(const QDate& day);
    static QString fudgeFactorText(double percent, const QLocale& locale);
    // A finite value is stored; others are refused.
    void setFudgeFactor(double percent);
    // Text that reads as a finite number is stored; false otherwise.
    bool setFudgeFactorText(const QString& text, const QLocale& locale);

    // ----- fees -----
    static QString feeTitle(Fee fee);
    double fee(Fee fee) const;
    QString feeText(Fee fee, const QLocale& locale) const;
    void setFee(Fee fee, double amount);
    // Readable text is stored; false (the amount kept) otherwise.
    bool setFeeText(Fee fee, const QString& text, const QLocale& locale);
    bool usesCustomFees() const;
    void setUseCustomFees(bool on);

private:
    MeetEditorModel& m_editor;
};

} // namespace qvl
