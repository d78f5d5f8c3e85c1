/*
 * Builds a page of tabs whose controls show and write the values of a PreferencesPageModel. A tab
 * click goes to the model, and the model's changed signal leads to showTab, which throws away the
 * old tab's widgets and fills a new column through the matching make function. Controls are
 * registered with m_fields, so later database signals only re-read values into the existing
 * widgets. A change of zoom or palette instead schedules rebuild, which remakes the tab switch and
 * content from nothing and returns to the model's tab.
 */
#include "views/setup/preferences/preferences_view.h"

#include "views/setup/preferences/preferences_view_labels.h"

#include "model/course_conversion.h"
#include "model/dates.h"
#include "model/localization.h"
#include "model/ncaa_division.h"
#include "model/team_type_names.h"
#include "store/database_store.h"
#include "ui/course_picker_option.h"
#include "ui/data_window_settings_card.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/optional_date_picker.h"
#include "ui/symbol_icon.h"
#include "ui/page_scroll_area.h"
#include "ui/select_all_fields.h"
#include "ui/zoom_environment.h"
#include "views/setup/favorite_filters_view.h"
#include "views/setup/preferences/preference_field.h"
#include "views/setup/preferences/preference_field_binder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QPushButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl {

namespace preferences_view {

// The words pass through localized here, so callers hand over the untranslated text. Plain text
// format makes characters such as "<" show literally. The colour is taken from the parent's
// palette once, so a later palette change needs a new label.
QLabel* caption(const QString& text, double zoom, QWidget* parent)
{
    auto* label = new QLabel(localized(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(kit::font(kit::captionSize, zoom));
    kit::setTextColor(label, kit::secondaryText(parent->palette()));
    return label;
}

QLabel* text(const QString& words, double zoom, QWidget* parent)
{
    return preferenceBodyLabel(words, zoom, parent);
}

namespace {

// The tabs with less room beside each title: ten titles at the style's
// spacing are wider than the page at the smallest window, and a tab bar
// that scrolls hides its last tabs behind arrows.
class CompactTabStyle : public QProxyStyle {
public:
    explicit CompactTabStyle(int space) : m_space(space) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // The metric is only ever lowered: with m_space at 8, a base value of 24 becomes 8, while
        // 6 stays 6.
        if (metric == PM_TabBarTabHSpace)
            return std::min(m_space, QProxyStyle::pixelMetric(metric, option, widget));
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    int m_space;
};

} // namespace
} // namespace preferences_view

// rebuild runs last and directly, not scheduled: it needs the outer layout to exist, and it sets
// m_tabs and m_column, which showTab uses unchecked when a signal arrives. m_fields is initialized
// with m_model, so m_model must stay declared before it.
PreferencesView::PreferencesView(DatabaseStore& store, DataWindowStore* dataWindow, QWidget* parent)
    : QWidget(parent), m_model(store), m_dataWindow(dataWindow)
{
    setObjectName(QStringLiteral("preferencesView"));
    m_model.setFolderPanelParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_model, &PreferencesPageModel::changed, this, &PreferencesView::showTab);
    connect(&store, &StoreFace::databaseChanged, this, &PreferencesView::refresh);
    connect(&store, &StoreFace::databaseSwitched, this, &PreferencesView::refresh);
    rebuild();
}

bool PreferencesView::event(QEvent* event)
{
    // A zoom event that leaves the zoom as built is ignored. The rebuild is scheduled because it
    // deletes the child widgets, which must not happen while an event is still being delivered.
    if (event->type() == ZoomEnvironment::changeEventType() && ZoomEnvironment::zoom(this) != m_zoom)
        m_rebuildLater.schedule();
    return QWidget::event(event);
}

void PreferencesView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Colours such as the caption's were read from the palette when the widgets were made, so they
    // are made again.
    if (event->type() == QEvent::PaletteChange)
        m_rebuildLater.schedule();
}

// Null while another tab is shown, as m_content is then a scroll area and the cast fails.
FavoriteFiltersView* PreferencesView::favoriteFilters() const
{
    return qobject_cast<FavoriteFiltersView*>(m_content.data());
}

void PreferencesView::rebuild()
{
    // Read once per rebuild; everything made until the next one uses this value, and event
    // compares against it.
    m_zoom = ZoomEnvironment::zoom(this);
    m_fields.setZoom(m_zoom);
    delete m_body;
    m_content = nullptr;
    // No tab has the number -1, so showTab cannot take its early return and must fill the new
    // body.
    m_shownTab = -1;
    m_fields.clear();
    m_body = new QWidget(this);
    m_column = new QVBoxLayout(m_body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    auto* tabRow = new QHBoxLayout();
    const int padding = kit::zoomedPixels(8, m_zoom);
    tabRow->setContentsMargins(padding, padding, padding, padding);
    m_tabs = new QTabBar(m_body);
    m_tabs->setObjectName(QStringLiteral("preferencesTabs"));
    m_tabs->setFont(kit::font(kit::bodySize, m_zoom));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(false);
    auto* compact = new preferences_view::CompactTabStyle(kit::zoomedPixels(8, m_zoom));
    // setStyle does not take ownership, so the tab bar is made the parent and the style goes with
    // it.
    compact->setParent(m_tabs);
    m_tabs->setStyle(compact);
    for (const QString& title : PreferencesPageModel::tabTitles())
        m_tabs->addTab(localized(title));
    tabRow->addWidget(m_tabs);
    tabRow->addStretch(1);
    m_column->addLayout(tabRow);
    // Connected only after the titles are added: the first addTab makes tab 0 current and emits
    // currentChanged, which would overwrite the model's tab with 0.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (!m_refreshing)
            m_model.setTab(tab);
    });
    layout()->addWidget(m_body);
    showTab();
}

void PreferencesView::showTab()
{
    const PreferencesPageModel::Tab tab = PreferencesPageModel::shownTab(m_model.tab());
    // The flag keeps this move of the switch from being written to the model. For a stored tag of
    // 12, Training (8) is shown and the tag stays 12.
    m_refreshing = true;
    if (m_tabs->currentIndex() != int(tab))
        m_tabs->setCurrentIndex(int(tab));
    m_refreshing = false;
    // The same tab again keeps its widgets, along with their focus and scroll position.
    if (m_content && m_shownTab == int(tab))
        return;
    // A field still being edited ends its editing before it goes, so
    // anything that writes only then is not lost with the widget.
    if (QWidget* focused = QApplication::focusWidget(); focused && m_content && m_content->isAncestorOf(focused))
        focused->clearFocus();
    // Only the tab's own widgets go; the switch stays.
    while (m_column->count() > 1) {
        // Item 0 is the tab row. Taking item 1 shifts the rest down, so the same index serves for
        // the divider and the content after it.
        QLayoutItem* item = m_column->takeAt(1);
        delete item->widget();
        delete item;
    }
    m_fields.clear();
    m_shownTab = int(tab);
    // This view is the content itself, without a scroll area, and binds nothing to m_fields, so no
    // refresh is needed.
    if (tab == PreferencesPageModel::favoriteFilters) {
        m_column->addWidget(kit::divider(Qt::Horizontal, m_body));
        m_content = new FavoriteFiltersView(m_model.store(), m_body);
        m_column->addWidget(m_content, 1);
        return;
    }
    auto* scroll = new PageScrollArea(m_body);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* column = new QWidget(scroll);
    auto* stack = new QVBoxLayout(column);
    const int padding = kit::zoomedPixels(16, m_zoom);
    stack->setContentsMargins(padding, 0, padding, padding);
    stack->setSpacing(kit::zoomedPixels(14, m_zoom));
    // These nine cases and the branch above cover the ten tabs; a new tab without a case would
    // show an empty column.
    switch (tab) {
    case PreferencesPageModel::reports: makeReportsTab(column, stack); break;
    case PreferencesPageModel::conversion: makeConversionTab(column, stack); break;
    case PreferencesPageModel::customFields: makeCustomFieldsTab(column, stack); break;
    case PreferencesPageModel::training: makeTrainingTab(column, stack); break;
    case PreferencesPageModel::ageUp: makeAgeUpTab(column, stack); break;
    case PreferencesPageModel::defaults: makeDefaultsTab(column, stack); break;
    case PreferencesPageModel::meetsAndDiving: makeMeetsAndDivingTab(column, stack); break;
    case PreferencesPageModel::foldersAndFees: makeFoldersAndFeesTab(column, stack); break;
    case PreferencesPageModel::general: makeGeneralTab(column, stack); break;
    default: break;
    }
    stack->addStretch(1);
    scroll->setContent(column);
    m_content = scroll;
    m_column->addWidget(scroll, 1);
    // Values are read in one pass, after the tab's controls have all been registered.
    refresh();
}

void PreferencesView::refresh()
{
    m_fields.refresh();
}

// The flag travels as a QVariant between the binder and the typed functions. Both receive the
// model as an argument, so callers need not capture it.
void PreferencesView::addSwitch(FormCard* card, const QString& title, const QString& key,
                                std::function<bool(const PreferencesPageModel&)> read,
                                std::function<void(PreferencesPageModel&, bool)> write)
{
    card->contentLayout()->addWidget(m_fields.control(
        {PreferenceField::Kind::toggle, title, key,
         [read = std::move(read)](const PreferencesPageModel& m) { return QVariant(read(m)); },
         [write = std::move(write)](PreferencesPageModel& m, const QVariant& v) { write(m, v.toBool()); }},
        card));
}

void PreferencesView::addTextPicker(FormCard* card, const QString& title, const QString& key,
                                    QString (PreferencesPageModel::*shown)() const,
                                    void (PreferencesPageModel::*store)(const QString&),
                                    const QList<PreferencesPageModel::TextChoice>& choices, bool translate)
{
    QList<std::pair<QString, QVariant>> options;
    // Only the shown text is translated. The value is stored as given, so a choice such as "comma"
    // reads back the same in any language.
    for (const PreferencesPageModel::TextChoice& choice : choices)
        options.append({translate ? localized(choice.text) : choice.text, choice.value});
    card->contentLayout()->addLayout(m_fields.labelledRow(
        {PreferenceField::Kind::picker, title, key,
         [shown](const PreferencesPageModel& m) { return QVariant((m.*shown)()); },
         [store](PreferencesPageModel& m, const QVariant& v) { (m.*store)(v.toString()); }, std::move(options)},
        card, 1));
}

FormCard* PreferencesView::addCard(QVBoxLayout* cards, const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* card = new FormCard(title, subtitle, parent);
    card->setZoom(m_zoom);
    cards->addWidget(card);
    return card;
}

} // namespace qvl
