#pragma once

#include <QScrollArea>

namespace qvl {

// The vertical scroll view of a page's column: scrolls up and down only, and
// is never narrower than its content can be, so that the page area keeps the
// page at that width (and scrolls it sideways) rather than cutting the
// column off. Follows every change of the content's size constraints.
class PageScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit PageScrollArea(QWidget* parent = nullptr);

    // Puts `content` in place of the earlier content, which is deleted.
    void setContent(QWidget* content);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int chromeWidth() const;
};

} // namespace qvl
