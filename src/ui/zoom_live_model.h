#pragma once

#include <QObject>

namespace qvl {

// The live preview of a page-area pinch: the ratio by which the page roots
// scale the rendered page while the fingers move. 1.0 whenever no content
// pinch is running. Main thread only.
class ZoomLiveModel : public QObject {
    Q_OBJECT
public:
    explicit ZoomLiveModel(QObject* parent = nullptr);

    static ZoomLiveModel& shared();

    double contentRatio() const { return m_contentRatio; }

    // Publishes the ratio only when it changes: exactly 1.0 whenever the
    // current value is not exactly 1.0; any other ratio when it differs from
    // the current one by more than 0.0005.
    void setContentRatio(double ratio);

Q_SIGNALS:
    void contentRatioChanged(double ratio);

private:
    double m_contentRatio = 1.0;
};

} // namespace qvl
