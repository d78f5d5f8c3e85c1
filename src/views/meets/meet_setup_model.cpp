/*
 * Supplies the setup form with picker choices and label texts, and writes each edit of a field
 * back through the editor's `editMeet`. No copy of the meet is kept here: reads ask the editor or
 * its store each time. Changes of the start, the end or the course also hand the meet as it was
 * and as it now is to `followAgeUpRule`, inside the same edit.
 */
#include "views/meets/meet_setup_model.h"

#include "analysis/meet_setup_edits.h"

#include "model/enums.h"
#include "model/reference_lists.h"
#include "store/store_face.h"
#include "ui/number_field_format.h"
#include "views/meets/meet_editor_model.h"

#include <cmath>

namespace qvl {

namespace {

const QString kNone = QStringLiteral("\u2014");

} // namespace

// The moment is turned to local time before the day is replaced, so that the clock time the user
// sees is the one kept. At UTC+2, 23:30 UTC on 4 May is 01:30 on 5 May; moved to 10 May it becomes
// 01:30 on 10 May, local time.
QDateTime withDay(const QDateTime& moment, const QDate& day)
{
    QDateTime local = moment.toLocalTime();
    local.setDate(day);
    return local;
}

std::vector<MeetSetupModel::Choice> MeetSetupModel::courseChoices()
{
    std::vector<Choice> out;
    for (const QString& code : MeetCourseMode::allCodes())
        out.push_back({courseOptionLabel(code), code});
    return out;
}

std::vector<MeetSetupModel::Choice> MeetSetupModel::meetTypeChoices() const
{
    std::vector<Choice> out{{kNone, QString()}};
    for (const Code& code : m_editor.store().codes(CodeType::meetType))
        out.push_back({code.code + QLatin1Char(' ') + code.description, code.code});
    return out;
}

std::vector<MeetSetupModel::Choice> MeetSetupModel::lscChoices()
{
    std::vector<Choice> out{{kNone, QString()}};
    for (const ReferenceEntry& entry : lscReferenceList())
        out.push_back({entry.code, entry.code});
    return out;
}

// The first match wins when a code stands in the list twice.
std::optional<int> MeetSetupModel::indexOf(const std::vector<Choice>& choices, const QString& code)
{
    for (size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].code == code)
            return int(i);
    }
    return std::nullopt;
}

QString MeetSetupModel::statePlaceholder() const
{
    return m_editor.store().db().preferences.stateLabel;
}

QString MeetSetupModel::lanesLabel(qint64 lanes)
{
    return QStringLiteral("Lanes: ") + QString::number(lanes);
}

QString MeetSetupModel::altitudeLabel(qint64 altitude)
{
    return QStringLiteral("Altitude (ft): ") + QString::number(altitude);
}

QString MeetSetupModel::poolFactorText(double factor, const QLocale& locale)
{
    return formatDecimalField(factor, std::nullopt, locale);
}

Meet MeetSetupModel::meet() const
{
    return m_editor.meet();
}

// Only the name can be refused. The trimmed text serves for the test alone: " Relays " is stored
// with its blanks, while a name of three blanks is turned down.
bool MeetSetupModel::setText(QString Meet::*field, const QString& text)
{
    // The name tells meets apart in every list and picker: never stored blank.
    if (field == &Meet::name && text.trimmed().isEmpty())
        return false;
    m_editor.editMeet([&](Meet& meet) { meet.*field = text; });
    return true;
}

void MeetSetupModel::setMasters(bool on)
{
    m_editor.editMeet([&](Meet& meet) { meet.isMasters = on; });
}

void MeetSetupModel::setStartDay(const QDate& day)
{
    m_editor.editMeet([&](Meet& meet) {
        // The copy has to be taken before the new day is set, or the rule would be given two equal
        // meets and could not see what changed.
        const Meet before = meet;
        meet.startDate = withDay(meet.startDate, day);
        followAgeUpRule(before, meet);
    });
}

void MeetSetupModel::setEndDay(const QDate& day)
{
    m_editor.editMeet([&](Meet& meet) {
        const Meet before = meet;
        meet.endDate = withDay(meet.endDate, day);
        followAgeUpRule(before, meet);
    });
}

void MeetSetupModel::setAgeUpDate(const std::optional<QDateTime>& date)
{
    m_editor.editMeet([&](Meet& meet) { meet.ageUpDate = date; });
}

void MeetSetupModel::setEntryDeadline(const std::optional<QDateTime>& date)
{
    m_editor.editMeet([&](Meet& meet) { meet.entryDeadline = date; });
}

void MeetSetupModel::setCourse(const QString& code)
{
    m_editor.editMeet([&](Meet& meet) {
        const Meet before = meet;
        meet.courseMode.raw = code;
        // The course counts here as the two dates do: it is one of the values an age-up date is
        // worked out from.
        followAgeUpRule(before, meet);
    });
}

void MeetSetupModel::setMeetType(const QString& code)
{
    m_editor.editMeet([&](Meet& meet) { meet.meetTypeCode = code; });
}

void MeetSetupModel::setHostLSC(const QString& code)
{
    m_editor.editMeet([&](Meet& meet) { meet.hostLSC = code; });
}

void MeetSetupModel::stepLanes(bool up)
{
    // The step starts from the lanes in the record being edited, not from the number on the label,
    // so quick repeated steps add up.
    m_editor.editMeet([&](Meet& meet) { meet.lanes = lanesRange.stepped(meet.lanes, up); });
}

void MeetSetupModel::stepAltitude(bool up)
{
    m_editor.editMeet([&](Meet& meet) { meet.altitude = altitudeRange.stepped(meet.altitude, up); });
}

bool MeetSetupModel::setPoolFactorText(const QString& text, const QLocale& locale)
{
    const std::optional<double> value = parseDecimalField(text, locale);
    if (!value)
        return false;
    setPoolFactor(*value);
    return true;
}

void MeetSetupModel::setPoolFactor(double factor)
{
    // NaN and the infinities leave the stored factor as it was.
    if (!std::isfinite(factor))
        return;
    m_editor.editMeet([&](Meet& meet) { meet.nonConformingFactor = factor; });
}

} // namespace qvl
