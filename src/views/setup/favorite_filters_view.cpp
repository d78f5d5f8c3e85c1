/*
 * Builds the form that edits one favorite filter and the page that lists the filters beside it.
 * Controls and database are joined in two directions: a user's change goes through write() to the
 * model's updateFilter, and refresh() reads the stored filter back into the controls with their
 * signals blocked, so showing a value does not store it. The pickers' choices are read once, when
 * an editor is built, while the rows and the shown values are read anew at each call. The page
 * supplies its rows, editor and extra menu items through overrides.
 */
#include "views/setup/favorite_filters_view.h"

#include "model/localization.h"
#include "ui/brand_palette.h"
#include "ui/kit_style.h"
#include "ui/optional_date_picker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qvl {

namespace favorite_filters_view {
namespace {

// Finds the entry by its data rather than its text, so translated captions have no influence on
// what is selected.
void selectData(QComboBox* picker, const QVariant& value)
{
    const QSignalBlocker block(picker);
    // A stored value none of the choices holds leaves the picker blank; the
    // value itself stays as stored.
    picker->setCurrentIndex(picker->findData(value));
}

} // namespace
} // namespace favorite_filters_view

// ----- the editor -------------------------------------------------------------------------

FavoriteFilterEditor::FavoriteFilterEditor(FavoriteFiltersPageModel& model, const QUuid& id, double zoom,
                                           QWidget* parent)
    : ListPageEditor(parent), m_model(model), m_id(id)
{
    setObjectName(QStringLiteral("favoriteFilterEditor"));
    auto* form = new QFormLayout(this);
    const int padding = kit::zoomedPixels(20, zoom);
    form->setContentsMargins(padding, padding, padding, padding);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const QFont font = kit::font(kit::bodySize, zoom);
    setFont(font);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("filterNameField"));
    form->addRow(localized(QStringLiteral("Name")), m_name);
    connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString& text) { write([&](FavoriteFilter& f) { f.name = text; }); });

    // The "Any" entry carries an invalid QVariant. refresh() looks up the same when teamID is not
    // set, and the handler turns it back into nullopt. activated comes only from the user's
    // choice, so selecting an entry in code does not write.
    m_team = new QComboBox(this);
    for (const auto& [text, teamID] : m_model.teamChoices())
        m_team->addItem(text == QLatin1String("Any") ? localized(text) : text,
                        teamID ? QVariant(*teamID) : QVariant());
    form->addRow(localized(QStringLiteral("Team")), m_team);
    connect(m_team, &QComboBox::activated, this, [this] {
        const QVariant data = m_team->currentData();
        write([&](FavoriteFilter& f) {
            f.teamID = data.isValid() ? std::optional<QUuid>(data.toUuid()) : std::nullopt;
        });
    });

    // Builds one row for a code table and ties it to a string member of the filter. Inside this
    // constructor the name hides the method codePicker(CodeType). The handler copies picker and
    // field because it runs after this lambda is gone. "Any" has the empty string as its value,
    // which is how its caption is picked out for translation while the codes are shown as stored.
    const auto codePicker = [this, form](const QString& label, CodeType type,
                                         QString FavoriteFilter::*field) -> QComboBox* {
        auto* picker = new QComboBox(this);
        for (const FavoriteFiltersPageModel::CodeChoice& choice : m_model.codeChoices(type))
            picker->addItem(choice.value.isEmpty() ? localized(choice.text) : choice.text, choice.value);
        form->addRow(localized(label), picker);
        connect(picker, &QComboBox::activated, this, [this, picker, field] {
            const QString value = picker->currentData().toString();
            write([&](FavoriteFilter& f) { f.*field = value; });
        });
        return picker;
    };
    m_group = codePicker(QStringLiteral("Group"), CodeType::group, &FavoriteFilter::group);
    m_subgroup = codePicker(QStringLiteral("Subgroup"), CodeType::subgroup, &FavoriteFilter::subgroup);
    m_schoolYear = codePicker(QStringLiteral("School year"), CodeType::schoolYear, &FavoriteFilter::schoolYear);
    m_teamDivision =
        codePicker(QStringLiteral("Team division"), CodeType::teamDivision, &FavoriteFilter::teamDivision);

    // The course travels in the item data as an int: picking SCM gives int(Course::scm), which the
    // handler casts back to Course::scm, and the entry without data gives nullopt.
    m_course = new QComboBox(this);
    m_course->addItem(localized(QStringLiteral("Any")), QVariant());
    m_course->addItem(QStringLiteral("SCY"), int(Course::scy));
    m_course->addItem(QStringLiteral("SCM"), int(Course::scm));
    m_course->addItem(QStringLiteral("LCM"), int(Course::lcm));
    form->addRow(localized(QStringLiteral("Course")), m_course);
    connect(m_course, &QComboBox::activated, this, [this] {
        const QVariant data = m_course->currentData();
        write([&](FavoriteFilter& f) {
            f.course = data.isValid() ? std::optional<Course>(Course(data.toInt())) : std::nullopt;
        });
    });

    m_since = new OptionalDatePicker(QString(), this);
    form->addRow(localized(QStringLiteral("Use times since")), m_since);
    connect(m_since, &OptionalDatePicker::dateEdited, this,
            [this](const std::optional<QDateTime>& date) { write([&](FavoriteFilter& f) { f.sinceDate = date; }); });
    m_until = new OptionalDatePicker(QString(), this);
    form->addRow(localized(QStringLiteral("Use times until")), m_until);
    connect(m_until, &OptionalDatePicker::dateEdited, this,
            [this](const std::optional<QDateTime>& date) { write([&](FavoriteFilter& f) { f.untilDate = date; }); });

    m_default = new QCheckBox(localized(QStringLiteral("Default filter (applied when browsers open)")), this);
    m_default->setObjectName(QStringLiteral("defaultFilterSwitch"));
    form->addRow(QString(), m_default);
    // toggled also fires when code changes the box, unlike activated above, so refresh() has to
    // block it. Switching it on makes updateFilter clear the mark of the other filters; switching
    // it off changes this filter alone.
    connect(m_default, &QCheckBox::toggled, this,
            [this](bool on) { write([&](FavoriteFilter& f) { f.isDefault = on; }); });
    // Has to stay last, because it uses every control made above; until here they show their own
    // initial states instead of the filter.
    refresh();
}

// A code table without a picker in this form gives null, which the caller must expect.
QComboBox* FavoriteFilterEditor::codePicker(CodeType type) const
{
    switch (type) {
    case CodeType::group: return m_group;
    case CodeType::subgroup: return m_subgroup;
    case CodeType::schoolYear: return m_schoolYear;
    case CodeType::teamDivision: return m_teamDivision;
    default: return nullptr;
    }
}

void FavoriteFilterEditor::write(const std::function<void(FavoriteFilter&)>& change)
{
    // The handlers pass lambdas that capture their locals by reference. That holds only because
    // change is run before this call returns and is not kept for later.
    m_model.updateFilter(m_id, change);
}

void FavoriteFilterEditor::refresh()
{
    using favorite_filters_view::selectData;
    std::optional<FavoriteFilter> shown;
    for (const FavoriteFilter& filter : m_model.filters()) {
        if (filter.id == m_id)
            shown = filter;
    }
    // With the filter gone the controls keep their last values, and a change made then is dropped
    // by updateFilter.
    if (!shown)
        return;
    // setText moves the cursor to the end, so a field that already shows the name is left alone
    // too.
    if (!m_name->hasFocus() && m_name->text() != shown->name) {
        const QSignalBlocker block(m_name);
        m_name->setText(shown->name);
    }
    selectData(m_team, shown->teamID ? QVariant(*shown->teamID) : QVariant());
    selectData(m_group, shown->group);
    selectData(m_subgroup, shown->subgroup);
    selectData(m_schoolYear, shown->schoolYear);
    selectData(m_teamDivision, shown->teamDivision);
    selectData(m_course, shown->course ? QVariant(int(*shown->course)) : QVariant());
    {
        // The blockers last until the closing brace, so all three setters run silently. Without
        // the one on the checkbox, setChecked would emit toggled and land in write().
        const QSignalBlocker since(m_since);
        m_since->setDate(shown->sinceDate);
        const QSignalBlocker until(m_until);
        m_until->setDate(shown->untilDate);
        const QSignalBlocker check(m_default);
        m_default->setChecked(shown->isDefault);
    }
}

// ----- the page ---------------------------------------------------------------------------

FavoriteFiltersView::FavoriteFiltersView(StoreFace& store, QWidget* parent)
    : ListPageFrame({QStringLiteral("favoriteFiltersView"), QStringLiteral("favoriteFiltersListColumn"),
                     QStringLiteral("favoriteFiltersList"), QStringLiteral("favoriteFiltersBottomBar"), 6, 240},
                    {.symbol = QStringLiteral("line.3.horizontal.decrease.circle"),
                     .emptyTitle = &FavoriteFiltersPageModel::emptyTitle,
                     .emptyMessage = &FavoriteFiltersPageModel::emptyMessage,
                     .addName = QStringLiteral("addFilterButton"),
                     .duplicateName = QStringLiteral("duplicateFiltersButton"),
                     .deleteName = QStringLiteral("deleteFiltersButton"),
                     .symbolOnlyEdits = true,
                     .symbolOnlyAdd = true,
                     .deleteSymbol = QStringLiteral("minus")},
                    m_model, parent),
      m_model(store)
{
    // By now m_model is constructed and virtual calls on this object reach the overrides below.
    // Neither is true while the base constructor runs, which gets a reference to a model not yet
    // built.
    start();
}

QList<ListInspectorPage::Row> FavoriteFiltersView::rows() const
{
    QList<Row> rows;
    const QColor coral = brandCoral().resolved(this);
    for (const FavoriteFilter& filter : m_model.filters()) {
        Row row{filter.id, FavoriteFiltersPageModel::rowTitle(filter), QString()};
        if (filter.isDefault) {
            row.trailingSymbol = QStringLiteral("star.fill");
            row.trailingTint = coral;
        }
        rows.append(row);
    }
    return rows;
}

ListPageEditor* FavoriteFiltersView::makeEditor(const QUuid& id, QWidget* holder)
{
    // The editor sizes its margins and font from the zoom passed here and does not read it again.
    return new FavoriteFilterEditor(m_model, id, zoom(), holder);
}

void FavoriteFiltersView::fillMoreMenu(QMenu& menu, const QSet<QUuid>& ids)
{
    // Captured by value, since the actions fire after this method has returned. With two filters
    // clicked, this is the null ID, Make Default shows disabled and Not Default is left out; with
    // the default filter alone clicked, both are there and enabled.
    const QUuid only = ids.size() == 1 ? *ids.cbegin() : QUuid();
    menu.addAction(localized(QStringLiteral("Make Default")), this, [this, only] { m_model.makeDefault(only); })
        ->setEnabled(ids.size() == 1);
    // The one default filter clicked can also lose its mark.
    bool clickedDefault = false;
    for (const FavoriteFilter& filter : m_model.filters())
        clickedDefault = clickedDefault || (filter.id == only && filter.isDefault);
    if (ids.size() == 1 && clickedDefault)
        menu.addAction(localized(QStringLiteral("Not Default")), this, [this, only] { m_model.toggleDefault(only); });
}

} // namespace qvl
