#pragma once

// A course as course pickers offer it ("Yards", "SC Meters", "LC Meters"), so
// that every picker of a swim course names the courses alike.

#include "model/enums.h"

#include <QString>

namespace qvl {

struct CoursePickerOption {
    QString label; // translated
    Course course;
};

CoursePickerOption coursePickerOption(Course course);

} // namespace qvl
