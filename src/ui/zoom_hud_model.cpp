/*
 * Holds one optional percentage text for each zoom target and clears it through a scheduled task.
 * Showing a factor stores the text, drops the target's earlier task and, with auto-hide, schedules
 * a new one, so repeated calls keep pushing the hide back.
 */
#include "ui/zoom_hud_model.h"

#include <QPointer>

namespace qvl {

ZoomHUDModel::ZoomHUDModel(TaskScheduler& scheduler, QObject* parent)
    : QObject(parent), m_scheduler(scheduler)
{
}

ZoomHUDModel::~ZoomHUDModel() = default;

ZoomHUDModel& ZoomHUDModel::shared()
{
    static ZoomHUDModel* model = new ZoomHUDModel;
    return *model;
}

std::optional<QString> ZoomHUDModel::text(ZoomTarget target) const
{
    return target == ZoomTarget::content ? m_contentText : m_sidebarText;
}

void ZoomHUDModel::setText(const std::optional<QString>& text, ZoomTarget target)
{
    auto& slot = target == ZoomTarget::content ? m_contentText : m_sidebarText;
    if (slot == text)
        return;
    // Stored before the signal, so a slot that calls text() reads the new value.
    slot = text;
    Q_EMIT textChanged(target);
}

void ZoomHUDModel::show(ZoomTarget target, bool autoHide, double factor)
{
    setText(zoomPercentText(factor), target);
    m_hideTasks.erase(target); // cancels the running countdown
    if (!autoHide)
        return;
    // If the task runs after the model is gone, the guarded pointer is null and the callback does
    // nothing.
    QPointer<ZoomHUDModel> self(this);
    m_hideTasks[target] = m_scheduler.schedule(kHideDelay, [self, target] {
        if (!self)
            return;
        self->setText(std::nullopt, target);
        self->m_hideTasks.erase(target);
    });
}

bool ZoomHUDModel::hasPendingHide(ZoomTarget target) const
{
    return m_hideTasks.count(target) != 0;
}

} // namespace qvl
