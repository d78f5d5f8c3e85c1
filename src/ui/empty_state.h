#pragma once

// What a list shows when it has nothing to show: a large symbol, a title and
// (when not empty) a message wrapped within 420 points, centred in the area
// it is given.

#include <QWidget>

class QLabel;

namespace qvl {

class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString& icon, const QString& title, const QString& message, QWidget* parent = nullptr);
    void setZoom(double zoom);

private:
    QString m_iconName;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_message = nullptr;
};

} // namespace qvl
