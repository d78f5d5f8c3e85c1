#pragma once

#include <QLabel>

namespace qvl {

// The small amber capsule "Inactive" that marks an inactive athlete. It
// keeps its natural size: in a narrow row the name gives way, not the tag.
class InactiveTag : public QLabel {
    Q_OBJECT
public:
    explicit InactiveTag(QWidget* parent = nullptr);
    void setZoom(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qvl
