#pragma once

#include <QToolButton>

namespace qvl {

class CloudSyncSource;

// The last button of the main window's toolbar group: the sync page's name
// ("Folder Sync" or "iCloud Sync", as the page names itself) with the
// engine's status symbol, amber while sync needs attention and in the
// toolbar's text colour otherwise; its tooltip is the name, the status text
// and, when there is one, " — " and the detail. The toolbar shows the sync
// page on a click. It follows every change of the source, which outlives it.
class CloudSyncToolbarButton : public QToolButton {
    Q_OBJECT
public:
    explicit CloudSyncToolbarButton(CloudSyncSource& source, QWidget* parent = nullptr);

    // What the button shows now.
    bool showsAttention() const { return m_attention; }
    QString symbolName() const { return m_symbol; }
    // The colour the symbol is drawn in.
    QColor symbolColor() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void updateLook();

    CloudSyncSource& m_source;
    bool m_attention = false;
    bool m_updating = false;
    QString m_symbol;
};

} // namespace qvl
