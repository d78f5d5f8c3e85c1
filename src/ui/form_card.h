#pragma once

// A titled card framing a group of form controls: an accent bar and the
// title (headline), the subtitle below it (caption, secondary; left out when
// empty), then the content; 12 points of padding, a rounded card face with a
// thin border, as wide as it is offered. Title and subtitle are interface
// keys.

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace qvl {

class FormCard : public QFrame {
    Q_OBJECT
public:
    FormCard(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    // Where the card's content goes.
    QVBoxLayout* contentLayout() const { return m_content; }
    void setZoom(double zoom);
    // A title or subtitle that names a record (a swimmer, a team): shown as
    // plain text, not translated.
    void setRecordTitle(const QString& title);
    void setRecordSubtitle(const QString& subtitle);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_bar;
    QLabel* m_title;
    QLabel* m_subtitle = nullptr;
    QVBoxLayout* m_outer;
    QVBoxLayout* m_content;
};

} // namespace qvl
