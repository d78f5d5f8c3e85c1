#pragma once

#include "platform/task_scheduler.h"
#include "ui/zoom_factor.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace qvl {

// The zoom indicator: one percentage text per target (page area, sidebar),
// shown while a zoom changes and hidden 0.9 s after the last change. Every
// zooming operation talks to `shared()`; the badges (ZoomHUDBadge) draw it.
// Main thread only.
class ZoomHUDModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kHideDelay{900};

    explicit ZoomHUDModel(TaskScheduler& scheduler = TaskScheduler::mainThread(),
                          QObject* parent = nullptr);
    ~ZoomHUDModel() override;

    // The one model of the process, created on first use.
    static ZoomHUDModel& shared();

    std::optional<QString> contentText() const { return m_contentText; }
    std::optional<QString> sidebarText() const { return m_sidebarText; }
    std::optional<QString> text(ZoomTarget target) const;

    // Stores the text of one badge; emits `textChanged` only when it differs
    // from the stored one (none and none, or equal texts, change nothing).
    void setText(const std::optional<QString>& text, ZoomTarget target);

    // Shows the factor's percentage on the target's badge. Any pending hide
    // of that target is cancelled; with `autoHide` a new 0.9 s countdown
    // starts, without it the badge stays until a later call.
    void show(ZoomTarget target, bool autoHide, double factor);

    // Whether the target's hide countdown is running.
    bool hasPendingHide(ZoomTarget target) const;

Q_SIGNALS:
    void textChanged(qvl::ZoomTarget target);

private:
    TaskScheduler& m_scheduler;
    std::optional<QString> m_contentText;
    std::optional<QString> m_sidebarText;
    std::map<ZoomTarget, std::unique_ptr<ScheduledTask>> m_hideTasks;
};

} // namespace qvl
