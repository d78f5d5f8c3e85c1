/*
 * Stores the live pinch ratio and signals it when it changes noticeably.
 */
#include "ui/zoom_live_model.h"

#include <cmath>

namespace qvl {

ZoomLiveModel::ZoomLiveModel(QObject* parent)
    : QObject(parent)
{
}

ZoomLiveModel& ZoomLiveModel::shared()
{
    static ZoomLiveModel* model = new ZoomLiveModel;
    return *model;
}

void ZoomLiveModel::setContentRatio(double ratio)
{
    // A return to 1.0 skips the tolerance: coming from 1.0003 it is still published, so listeners
    // see the exact end value.
    const bool changed = ratio == 1.0 ? m_contentRatio != 1.0
                                      : std::abs(ratio - m_contentRatio) > 0.0005;
    if (!changed)
        return;
    m_contentRatio = ratio;
    Q_EMIT contentRatioChanged(ratio);
}

} // namespace qvl
