#pragma once

#include "ui/sidebar_item.h"

#include <QObject>
#include <QUuid>

#include <optional>

namespace qvl {

// What a page asks of the window it is shown in: the meet and the team the
// pages share (read, chosen, and told when another is chosen), and another
// page shown in its place. The shell implements it; pages see only this, so
// they neither know nor link the window. The IDs name records of whichever
// database is open; a page treats an ID that names no record as none chosen.
// Main thread only.
class PageNavigation : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PageNavigation() override;

    virtual std::optional<QUuid> meetID() const = 0;
    virtual std::optional<QUuid> teamID() const = 0;
    // Each emits its signal when the value changes.
    virtual void setMeetID(std::optional<QUuid> id) = 0;
    virtual void setTeamID(std::optional<QUuid> id) = 0;
    // The window shows `page` instead of the page that asks; its meet and
    // team stay as they are.
    virtual void showPage(SidebarItem page) = 0;

Q_SIGNALS:
    void meetIDChanged();
    void teamIDChanged();
};

} // namespace qvl
