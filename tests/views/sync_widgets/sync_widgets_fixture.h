#pragma once

// The sync widgets over a scripted source and a store whose presenter keeps
// the window-modal alerts it is asked to show, so a test answers them,
// presses Escape on them or sees them closed.

#include "common/gui_test_support.h"
#include "scripted_presenter.h"
#include "scripted_sync_source.h"
#include "store/database_store.h"
#include "ui/appearance.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qvl::test {

class AlertScript : public ScriptedPresenter {
public:
    struct Alert {
        QString title;
        QString detail;
        QList<AlertButton> buttons;
        std::function<void(int)> answered;
        bool open = true;
        QObject* over = nullptr;
        AlertTone tone = AlertTone::warning;
    };

    AlertCloser presentAlert(const QString& title, const QString& detail, const QList<AlertButton>& buttons,
                             std::function<void(int chosen)> answered, QObject* over, AlertTone tone) override
    {
        alerts.push_back(std::make_shared<Alert>(Alert{title, detail, buttons, std::move(answered), true, over, tone}));
        std::weak_ptr<Alert> shown = alerts.back();
        return [shown] {
            if (auto alert = shown.lock())
                alert->open = false;
        };
    }

    // The alerts still up.
    QList<std::shared_ptr<Alert>> openAlerts() const
    {
        QList<std::shared_ptr<Alert>> out;
        for (const auto& alert : alerts) {
            if (alert->open)
                out.append(alert);
        }
        return out;
    }
    std::shared_ptr<Alert> top() const
    {
        const auto open = openAlerts();
        return open.isEmpty() ? nullptr : open.last();
    }
    // A button pressed (by its text), or Escape (the cancel button).
    static void press(const std::shared_ptr<Alert>& alert, const QString& text)
    {
        ASSERT_TRUE(alert);
        ASSERT_TRUE(alert->open);
        for (qsizetype i = 0; i < alert->buttons.size(); ++i) {
            if (alert->buttons[i].text == text) {
                alert->open = false;
                alert->answered(int(i));
                return;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    }
    static void escape(const std::shared_ptr<Alert>& alert)
    {
        ASSERT_TRUE(alert);
        for (qsizetype i = 0; i < alert->buttons.size(); ++i) {
            if (alert->buttons[i].role == AlertButtonRole::cancel) {
                alert->open = false;
                alert->answered(int(i));
                return;
            }
        }
        ADD_FAILURE() << "no cancel button";
    }

    QList<std::shared_ptr<Alert>> alerts;
};

class SyncWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QApplication::setPalette(lightPalette());
        store.setPresenter(&presenter);
    }
    void TearDown() override
    {
        store.setPresenter(nullptr);
        QApplication::setPalette(lightPalette());
    }

    // Lets the source's and the widgets' queued work run.
    static void turn() { settle(30); }

    QTemporaryDir dir;
    AlertScript presenter;
    DatabaseStore store;
    ScriptedSyncSource source;
};

} // namespace qvl::test
