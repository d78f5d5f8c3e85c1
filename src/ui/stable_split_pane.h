#pragma once

#include <QWidget>

class QVBoxLayout;

namespace qvl {

// One pane of a split view: takes whatever size the split gives it (no
// minimum, no preferred size) and keeps its content at the top-left corner
// instead of centring it.
class StableSplitPane : public QWidget {
    Q_OBJECT
public:
    explicit StableSplitPane(QWidget* content = nullptr, QWidget* parent = nullptr);
    void setContent(QWidget* content);
    QSize sizeHint() const override { return {0, 0}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

private:
    QVBoxLayout* m_layout;
};

} // namespace qvl
