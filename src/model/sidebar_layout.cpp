/*
 * Reads and writes the sidebar preferences as a JSON object of two string lists; both functions
 * must use the same two keys to round-trip.
 */
#include "model/sidebar_layout.h"

namespace qvl {

SidebarLayout SidebarLayout::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "SidebarLayout");
    SidebarLayout l;
    l.hidden = r.required<QStringList>("hidden");
    l.collapsedSections = r.required<QStringList>("collapsedSections");
    return l;
}

QJsonValue SidebarLayout::toJson() const
{
    JsonObjectWriter w("SidebarLayout");
    w.write("hidden", hidden);
    w.write("collapsedSections", collapsedSections);
    return w;
}

} // namespace qvl
