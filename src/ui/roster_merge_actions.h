#pragma once

#include <QObject>

#include <functional>
#include <optional>

class QWidget;

namespace qvl {

// The roster merge commands a page offers while it is shown in the main
// window: the Athletes page always offers `findDuplicates` and offers
// `mergeAthletes` while at least two athletes are selected; the Teams page
// offers `mergeTeams` while at least two teams are selected. An empty
// closure is a command not offered now.
struct RosterMergeActions {
    std::function<void()> mergeAthletes;
    std::function<void()> findDuplicates;
    std::function<void()> mergeTeams;
};

// The window-wide "focused value" of the roster merge actions. A page
// publishes its actions on one of its widgets (again whenever its selection
// changes) and they are current for as long as that widget is part of the
// page on show; destroying the widget withdraws them. The Edit menu reads
// them from the page on show. Main thread only.
class RosterMergeActionsKey : public QObject {
    Q_OBJECT
public:
    static RosterMergeActionsKey& shared();

    // Publishes (or, with none, withdraws) the actions of `owner`.
    static void publish(QWidget* owner, std::optional<RosterMergeActions> actions);
    // The actions published inside `scope` (the widget or any widget under
    // it); none when nothing there publishes any.
    static std::optional<RosterMergeActions> value(const QWidget* scope);

Q_SIGNALS:
    // Some widget published or withdrew its actions.
    void changed();

private:
    RosterMergeActionsKey() = default;
};

} // namespace qvl
