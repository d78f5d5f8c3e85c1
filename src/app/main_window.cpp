#include "app/main_window.h"

#include <QLabel>

namespace qvl {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Quorvel"));
    auto* placeholder = new QLabel(tr("Quorvel"), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
    resize(1100, 720);
}

} // namespace qvl
