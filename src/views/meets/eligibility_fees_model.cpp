/*
 * Reads and writes one meet's entry limits, rules and fees for a form. Three small functions turn
 * an enum value into a pointer to the matching field, so one getter and one setter serve a whole
 * group of fields. Reads ask the editor for the meet on each call, and writes go through its
 * editMeet() with a lambda that changes one field. Typed text is parsed first, and text that can't
 * be read never reaches the meet.
 */
#include "views/meets/eligibility_fees_model.h"

#include "ui/number_field_format.h"
#include "views/meets/meet_editor_model.h"
#include "views/meets/meet_setup_model.h"

#include <cmath>

namespace qvl {

namespace {

const QString kDollar = QStringLiteral("$");

// Returns a pointer to member, which callers apply to a meet's eligibility with .* for both
// reading and writing. A new Limit needs a case here, in range() and in label().
qint64 EligibilityRules::*limitField(EligibilityFeesModel::Limit limit)
{
    using L = EligibilityFeesModel::Limit;
    switch (limit) {
    case L::maxIndividual: return &EligibilityRules::maxIndividualEntries;
    case L::maxRelay: return &EligibilityRules::maxRelayEntries;
    case L::maxCombined: return &EligibilityRules::maxCombinedEntries;
    case L::minAgeOpen: return &EligibilityRules::minAgeOpen;
    case L::minAge10U: return &EligibilityRules::minAge10U;
    }
    // Reached only for a value outside the enumerators. The switch has no default label, so
    // compilers can warn when a new enumerator lacks a case; without that case its control would
    // read and write the maximum of individual entries.
    return &EligibilityRules::maxIndividualEntries;
}

// Works like limitField(), for the on/off rules; an unhandled value falls back to allowNoTimes.
bool EligibilityRules::*ruleField(EligibilityFeesModel::Rule rule)
{
    using R = EligibilityFeesModel::Rule;
    switch (rule) {
    case R::enforceQualifyingTimes: return &EligibilityRules::enforceQualifyingTimes;
    case R::enterAtMinimumQualifyingTime: return &EligibilityRules::enterAtMinimumQualifyingTime;
    case R::allowNoTimes: return &EligibilityRules::allowNoTimes;
    case R::restrictBestTimesToMeetType: return &EligibilityRules::restrictBestTimesToMeetType;
    }
    return &EligibilityRules::allowNoTimes;
}

// Works like limitField(), for the amounts in MeetFees. The useCustomFees flag is a bool and has
// its own getter and setter.
double MeetFees::*feeField(EligibilityFeesModel::Fee fee)
{
    using F = EligibilityFeesModel::Fee;
    switch (fee) {
    case F::individualEvent: return &MeetFees::individualEvent;
    case F::relayEvent: return &MeetFees::relayEvent;
    case F::athleteSurcharge: return &MeetFees::athleteSurcharge;
    case F::teamSurcharge: return &MeetFees::teamSurcharge;
    case F::facilitySurcharge: return &MeetFees::facilitySurcharge;
    case F::customIndividual: return &MeetFees::customIndividual;
    case F::customRelay: return &MeetFees::customRelay;
    case F::customSurcharge: return &MeetFees::customSurcharge;
    }
    return &MeetFees::individualEvent;
}

// The three named characters are the no-break, narrow no-break and thin space, which some locales
// put between digit groups or before a currency sign.
bool isBlank(QChar c)
{
    return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009);
}

} // namespace

QString formatFeeAmount(double amount, const QLocale& locale)
{
    // The dollar sign is passed in because the locale would otherwise put its own currency's
    // symbol. Only the text is cut to two decimals: a stored 12.345 keeps its full value.
    return locale.toCurrencyString(amount, kDollar, 2);
}

std::optional<double> parseFeeAmount(const QString& text, const QLocale& locale)
{
    QString rest = text;
    // "US$" has to go before the bare dollar sign: taking "$" out of "US$5" first would leave
    // "US5", which is no number.
    rest.remove(QStringLiteral("US$"), Qt::CaseInsensitive);
    rest.remove(QStringLiteral("USD"), Qt::CaseInsensitive);
    rest.remove(kDollar);
    QString compact;
    for (const QChar c : rest) {
        if (!isBlank(c))
            compact.append(c);
    }
    bool negative = false;
    // "(12.50)" has seven characters; the middle five, "12.50", are kept and the result becomes
    // -12.5. "()" leaves nothing and gives none at the empty check below.
    if (compact.size() >= 2 && compact.startsWith(QLatin1Char('(')) && compact.endsWith(QLatin1Char(')'))) {
        negative = true;
        compact = compact.mid(1, compact.size() - 2);
    }
    // Some locales write the minus after the amount ("12,50-").
    const QString minus = locale.negativeSign();
    // In a German locale "12,50-" loses its last character, reads as 12.5 and is returned as
    // -12.5. A lone minus sign is left in place for the parser to judge, and so is a leading
    // minus.
    if (!negative && !minus.isEmpty() && compact.endsWith(minus) && compact.size() > minus.size()) {
        negative = true;
        compact.chop(minus.size());
    }
    if (compact.isEmpty())
        return std::nullopt;
    std::optional<double> value = parseDecimalField(compact, locale);
    if (!value)
        return std::nullopt;
    return negative ? -*value : *value;
}

// Returns a copy, so changing the result does not change the meet; changes have to go through
// editMeet().
Meet EligibilityFeesModel::meet() const
{
    return m_editor.meet();
}

// Each range starts at 0 because that is the stored value for "no limit". The ranges bound the
// stepper only: value() returns a stored number outside them as it is.
StepperRange EligibilityFeesModel::range(Limit limit)
{
    switch (limit) {
    case Limit::maxIndividual: return {0, 20};
    case Limit::maxRelay: return {0, 20};
    case Limit::maxCombined: return {0, 30};
    case Limit::minAgeOpen: return {0, 25};
    case Limit::minAge10U: return {0, 12};
    }
    return {0, 0};
}

qint64 EligibilityFeesModel::value(Limit limit) const
{
    return meet().eligibility.*limitField(limit);
}

QString EligibilityFeesModel::label(Limit limit) const
{
    QString prefix;
    switch (limit) {
    case Limit::maxIndividual: prefix = QStringLiteral("Max individual: "); break;
    case Limit::maxRelay: prefix = QStringLiteral("Max relay: "); break;
    case Limit::maxCombined: prefix = QStringLiteral("Max combined: "); break;
    case Limit::minAgeOpen: prefix = QStringLiteral("Min age (Open events): "); break;
    case Limit::minAge10U: prefix = QStringLiteral("Min age (10&U events): "); break;
    }
    const qint64 stored = value(limit);
    return prefix + (stored == 0 ? QStringLiteral("no limit") : QString::number(stored));
}

void EligibilityFeesModel::step(Limit limit, bool up)
{
    m_editor.editMeet([&](Meet& meet) {
        // The field is read inside the edit, so the step starts from the meet's own value and not
        // from what a control last showed.
        qint64& field = meet.eligibility.*limitField(limit);
        field = range(limit).stepped(field, up);
    });
}

bool EligibilityFeesModel::rule(Rule which) const
{
    return meet().eligibility.*ruleField(which);
}

void EligibilityFeesModel::setRule(Rule which, bool on)
{
    m_editor.editMeet([&](Meet& meet) { meet.eligibility.*ruleField(which) = on; });
}

QString EligibilityFeesModel::restrictLabel() const
{
    const QString type = meet().meetTypeCode;
    // The type code is inserted as stored, so a widget that gives "&" a special meaning has to
    // escape it.
    return QStringLiteral("Restrict best times to this meet's type (")
        + (type.isEmpty() ? QStringLiteral("set a meet type") : type) + QStringLiteral(")");
}

void EligibilityFeesModel::setUseTimesSince(bool on)
{
    const QDateTime now = m_editor.now();
    // Turning on a date that is already set matches neither branch, so the earlier date survives.
    m_editor.editMeet([&](Meet& meet) {
        if (!on)
            meet.eligibility.useTimesSince.reset();
        else if (!meet.eligibility.useTimesSince)
            meet.eligibility.useTimesSince = now;
    });
}

void EligibilityFeesModel::setUseTimesSinceDay(const QDate& day)
{
    // A day that arrives while no date is set is dropped: setUseTimesSince(true) has to come
    // first.
    m_editor.editMeet([&](Meet& meet) {
        if (meet.eligibility.useTimesSince)
            meet.eligibility.useTimesSince = withDay(*meet.eligibility.useTimesSince, day);
    });
}

QString EligibilityFeesModel::fudgeFactorText(double percent, const QLocale& locale)
{
    return formatDecimalField(percent, std::nullopt, locale);
}

bool EligibilityFeesModel::setFudgeFactorText(const QString& text, const QLocale& locale)
{
    const std::optional<double> value = parseDecimalField(text, locale);
    if (!value)
        return false;
    setFudgeFactor(*value);
    return true;
}

void EligibilityFeesModel::setFudgeFactor(double percent)
{
    // Tested before editMeet(), so a refused value starts no edit at all.
    if (!std::isfinite(percent))
        return;
    m_editor.editMeet([&](Meet& meet) { meet.eligibility.fudgeFactorPercent = percent; });
}

// Returns the English text; the tab passes it through localized() for both the visible label and
// the accessible name.
QString EligibilityFeesModel::feeTitle(Fee fee)
{
    switch (fee) {
    case Fee::individualEvent: return QStringLiteral("Individual event");
    case Fee::relayEvent: return QStringLiteral("Relay event");
    case Fee::athleteSurcharge: return QStringLiteral("Athlete surcharge");
    case Fee::teamSurcharge: return QStringLiteral("Team surcharge");
    case Fee::facilitySurcharge: return QStringLiteral("Facility surcharge");
    case Fee::customIndividual: return QStringLiteral("Custom individual");
    case Fee::customRelay: return QStringLiteral("Custom relay");
    case Fee::customSurcharge: return QStringLiteral("Custom surcharge");
    }
    return {};
}

double EligibilityFeesModel::fee(Fee which) const
{
    return meet().fees.*feeField(which);
}

QString EligibilityFeesModel::feeText(Fee which, const QLocale& locale) const
{
    return formatFeeAmount(fee(which), locale);
}

bool EligibilityFeesModel::setFeeText(Fee which, const QString& text, const QLocale& locale)
{
    // The locale must be the one the text was written in: "12,50" is twelve and a half in German,
    // while in US English the comma separates groups of digits.
    const std::optional<double> amount = parseFeeAmount(text, locale);
    if (!amount)
        return false;
    setFee(which, *amount);
    return true;
}

void EligibilityFeesModel::setFee(Fee which, double amount)
{
    if (!std::isfinite(amount))
        return;
    m_editor.editMeet([&](Meet& meet) { meet.fees.*feeField(which) = amount; });
}

bool EligibilityFeesModel::usesCustomFees() const
{
    return meet().fees.useCustomFees;
}

void EligibilityFeesModel::setUseCustomFees(bool on)
{
    // Only the flag changes. Both sets of amounts stay stored, so switching back brings the
    // earlier ones into view again.
    m_editor.editMeet([&](Meet& meet) { meet.fees.useCustomFees = on; });
}

} // namespace qvl
