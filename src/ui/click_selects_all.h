#pragma once

// Application-wide: when a mouse click puts the caret into an editable line
// edit of any window (search fields excepted), the field's whole text is
// selected once the click is over, unless the click itself selected
// something (a drag across the text keeps its selection). Typing then
// replaces the old value.
//
// One application event filter does this for every window: it notes a line
// edit that takes the focus by a mouse click and acts on the next mouse
// release. Installed once at launch; installing again does nothing. Main
// thread only.

#include <QObject>
#include <QPointer>

class QLineEdit;

namespace qvl {

class ClickSelectsAll : public QObject {
    Q_OBJECT
public:
    static void install();
    static bool isInstalled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ClickSelectsAll() = default;
    static void selectAllIfCaret(QLineEdit* field);

    QPointer<QLineEdit> m_clicked;
};

} // namespace qvl
