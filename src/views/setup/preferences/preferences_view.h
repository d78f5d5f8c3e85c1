#pragma once

// The Preferences page: a switch of ten tabs; the Favorite Filters tab shows
// that page under a divider, every other tab a scrolling column of cards.
// Controls write the moment they change and refresh without writing back;
// the field being typed in keeps its text. Everything shown comes from
// PreferencesPageModel; the widget lays it out and binds it. Main thread
// only.

#include "ui/coalesced_call.h"
#include "views/setup/preferences/preference_field_binder.h"
#include "views/setup/preferences/preferences_page_model.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QTabBar;
class QVBoxLayout;

namespace qvl {

class DataWindowStore;
class FavoriteFiltersView;
class FormCard;
struct PreferenceField;

class PreferencesView : public QWidget {
    Q_OBJECT
public:
    // `dataWindow`: the data window the General tab's card sets; none leaves
    // that card out.
    explicit PreferencesView(DatabaseStore& store, DataWindowStore* dataWindow = nullptr, QWidget* parent = nullptr);

    PreferencesPageModel& model() { return m_model; }

    // ----- parts, for tests -----
    QTabBar* tabBar() const { return m_tabs; }
    // The shown tab's content.
    QWidget* tabContent() const { return m_content; }
    FavoriteFiltersView* favoriteFilters() const;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void showTab();
    void refresh();
    // Each tab adds its cards to `cards`, made in `parent`.
    FormCard* addCard(QVBoxLayout* cards, const QString& title, const QString& subtitle, QWidget* parent);
    // A switch on a line of its own in `card`, showing and storing one flag.
    void addSwitch(FormCard* card, const QString& title, const QString& key,
                   std::function<bool(const PreferencesPageModel&)> read,
                   std::function<void(PreferencesPageModel&, bool)> write);
    // A labelled picker of text choices in `card`, showing what `shown`
    // answers and storing a choice with `store`; with `translate` the
    // choices' texts are shown in the user's language.
    void addTextPicker(FormCard* card, const QString& title, const QString& key,
                       QString (PreferencesPageModel::*shown)() const,
                       void (PreferencesPageModel::*store)(const QString&),
                       const QList<PreferencesPageModel::TextChoice>& choices, bool translate);
    void makeReportsTab(QWidget* parent, QVBoxLayout* cards);
    void makeConversionTab(QWidget* parent, QVBoxLayout* cards);
    void makeCustomFieldsTab(QWidget* parent, QVBoxLayout* cards);
    void makeTrainingTab(QWidget* parent, QVBoxLayout* cards);
    void makeAgeUpTab(QWidget* parent, QVBoxLayout* cards);
    void makeDefaultsTab(QWidget* parent, QVBoxLayout* cards);
    void makeMeetsAndDivingTab(QWidget* parent, QVBoxLayout* cards);
    void makeFoldersAndFeesTab(QWidget* parent, QVBoxLayout* cards);
    void makeGeneralTab(QWidget* parent, QVBoxLayout* cards);
    QWidget* makeBackupsCard(QWidget* parent);
    QWidget* makeBestTimesCard(QWidget* parent);

    PreferencesPageModel m_model;
    DataWindowStore* m_dataWindow = nullptr;
    double m_zoom = 1.0;
    bool m_refreshing = false;
    QWidget* m_body = nullptr;
    QTabBar* m_tabs = nullptr;
    QVBoxLayout* m_column = nullptr;
    QPointer<QWidget> m_content;
    int m_shownTab = -1;
    // The shown tab's controls, bound to their preferences.
    PreferenceFieldBinder m_fields{m_model, this};
    CoalescedCall m_rebuildLater{this, [this] { rebuild(); }};
};

} // namespace qvl
