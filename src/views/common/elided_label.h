#pragma once
// A one-line label that gives up width: when its column is narrower than its
// text, it shows the start of the text followed by "…" and carries the full
// text as its tooltip. Its text is always plain (names and codes come from
// files and users). Main thread only.

#include <QLabel>

namespace qvl {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The whole text; what shows depends on the width.
    void setFullText(const QString& text);
    const QString& fullText() const { return m_full; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void elide();

    QString m_full;
};

} // namespace qvl
