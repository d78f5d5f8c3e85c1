#pragma once

// What the Database and Export pages share: a page that scrolls vertically
// with a zoomed margin, and is built again (keeping its scroll position)
// after a change of the database, the zoom or the colours. Subclasses fill
// `column()` in `build`.

#include <QWidget>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qvl {

class DatabasePageFrame : public QWidget {
    Q_OBJECT
public:
    explicit DatabasePageFrame(QWidget* parent = nullptr);

    double zoom() const { return m_zoom; }
    // Builds again at the next turn of the event loop (once however often
    // it is asked), so a control is never deleted inside its own signal.
    void scheduleRebuild();
    // Builds at once.
    void rebuild();
    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    virtual void build(QVBoxLayout* column) = 0;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QScrollArea* m_scroll;
    double m_zoom = 1.0;
    bool m_rebuildPending = false;
};

// A push button with the kit's symbol before its title; "&" in titles is
// shown as written.
QPushButton* titledSymbolButton(const QString& title, const QString& symbol, QWidget* parent);

} // namespace qvl
