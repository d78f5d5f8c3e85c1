#pragma once

// A dark tile showing one statistic: an icon in a tinted box, the value
// (large, coral when it stands out, else white) and its title. The tile keeps
// its dark look in both appearances.

#include <QWidget>

class QLabel;

namespace qvl {

enum class StatTone { brand, highlight, success, warning, danger };

class StatTile : public QWidget {
    Q_OBJECT
public:
    StatTile(const QString& title, const QString& value, const QString& icon, StatTone tone, bool standout,
             QWidget* parent = nullptr);

    // Coral when standing out; else aqua, coral, green, amber or red by tone.
    static QColor tileColor(StatTone tone, bool standout);

    void setValue(const QString& value);
    // An interface key, translated here, as the constructor's title is.
    void setTitle(const QString& title);
    void setZoom(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconName;
    StatTone m_tone;
    bool m_standout;
    QLabel* m_icon;
    QLabel* m_value;
    QLabel* m_title;
    double m_zoom = 1.0;
};

} // namespace qvl
