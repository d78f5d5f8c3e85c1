#include "app/dialog_presenter.h"
#include "app/main_window.h"
#include "app/navigation_state.h"
#include "app/ui_scale.h"
#include "store/database_store.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setOrganizationDomain(QStringLiteral("quorvel.app"));
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));

    // The one store, navigation state and interface scale of the process;
    // they outlive the window.
    qvl::DatabaseStore store;
    qvl::NavigationState navigation;
    qvl::UIScale& scale = qvl::UIScale::shared();

    qvl::DialogPresenter presenter;
    store.setPresenter(&presenter);

    int result = 0;
    {
        qvl::MainWindow window(store, navigation, scale);
        presenter.setWindow(&window);
        window.show();
        result = QApplication::exec();
    }
    store.setPresenter(nullptr);
    return result;
}
