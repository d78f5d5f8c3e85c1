#pragma once

#include "model/json_coding.h"

#include <QStringList>

namespace qvl {

// Which pages the main window's sidebar leaves out and which of its sections
// are shown collapsed; travels in the database's preferences. Both keys are
// required on reading.
struct SidebarLayout {
    // Raw values of the hidden sidebar pages, each at most once, in the order
    // they were hidden. Empty hides nothing.
    QStringList hidden;
    QStringList collapsedSections;

    bool operator==(const SidebarLayout&) const = default;

    static SidebarLayout fromJson(const QJsonValue& v); // throws JsonReadError
    QJsonValue toJson() const;
};

} // namespace qvl
