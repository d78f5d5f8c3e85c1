/*
 * Gives a course its translated label, looked up at each call; a value outside the three cases
 * gets an empty label and keeps its course.
 */
#include "ui/course_picker_option.h"

#include "model/localization.h"

namespace qvl {

CoursePickerOption coursePickerOption(Course course)
{
    switch (course) {
    case Course::scy: return {localized(QStringLiteral("Yards")), course};
    case Course::scm: return {localized(QStringLiteral("SC Meters")), course};
    case Course::lcm: return {localized(QStringLiteral("LC Meters")), course};
    }
    return {QString(), course};
}

} // namespace qvl
