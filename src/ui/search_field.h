#pragma once

// A compact search box: a magnifier, a plain text field and, while there is
// text, a clear button. It filters nothing itself; the page reads `text()`
// or listens to `textChanged`. At most 260 points wide.

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace qvl {

class SearchField : public QWidget {
    Q_OBJECT
public:
    explicit SearchField(const QString& placeholder, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return m_edit; }
    void setZoom(double zoom);

    // The property that marks the text field of a search box; clicking into
    // such a field only places the caret.
    static const char* markerProperty();

Q_SIGNALS:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_glass;
    QLineEdit* m_edit;
    QToolButton* m_clear;
    double m_zoom = 1.0;
};

} // namespace qvl
