#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace qvl {

class CloudSyncSource;
class RowButton;

// Home's sync line, under the database's file line on the navy header:
// while sync is on, a plain button of the status symbol and a short status
// text, 4 points apart, in the 10-point caption font at the page's zoom,
// amber while sync needs attention and faded white otherwise; "Open " and
// the sync page's name as its tooltip; `open` runs on a click. While sync is
// off the line is hidden. It follows every change of the source, which
// outlives it.
class CloudSyncHomeLine : public QWidget {
    Q_OBJECT
public:
    CloudSyncHomeLine(CloudSyncSource& source, std::function<void()> open, QWidget* parent = nullptr);

    RowButton* button() const { return m_button; }
    QLabel* textLabel() const { return m_text; }
    bool showsAttention() const { return m_attention; }
    QColor textColor() const;

private:
    void refresh();

    CloudSyncSource& m_source;
    std::function<void()> m_open;
    RowButton* m_button;
    QLabel* m_icon;
    QLabel* m_text;
    bool m_attention = false;
    QString m_symbol;
};

} // namespace qvl
