#include "views/meets/meet_events_import.h"

#include <QStringList>

namespace qvl {

namespace {

MeetEventsImportHooks& hooksStorage()
{
    static MeetEventsImportHooks hooks;
    return hooks;
}

} // namespace

const MeetEventsImportHooks& meetEventsImportHooks()
{
    return hooksStorage();
}

void setMeetEventsImportHooks(MeetEventsImportHooks hooks)
{
    hooksStorage() = std::move(hooks);
}

const QStringList& meetEventsFileExtensions()
{
    static const QStringList extensions{
        QStringLiteral("lxf"),  QStringLiteral("lef"),  QStringLiteral("ev3"),  QStringLiteral("hyv"),
        QStringLiteral("xml"),  QStringLiteral("zip"),  QStringLiteral("dsv8"), QStringLiteral("dsv7"),
        QStringLiteral("dsv6"), QStringLiteral("dsv"),  QStringLiteral("dsv8z"),
    };
    return extensions;
}

} // namespace qvl
