#include "views/setup/custom_age_groups_view.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/kit_style.h"
#include "ui/select_all_fields.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl {

// ----- the editor -------------------------------------------------------------------------

CustomAgeGroupEditor::CustomAgeGroupEditor(CustomAgeGroupsPageModel& model, const QUuid& id, double zoom,
                                           QWidget* parent)
    : ListPageEditor(parent), m_model(model), m_id(id)
{
    setObjectName(QStringLiteral("customAgeGroupEditor"));
    auto px = [zoom](double points) { return kit::zoomedPixels(points, zoom); };
    const QFont font = kit::font(kit::bodySize, zoom);
    setFont(font);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(px(4));

    auto* ages = new QHBoxLayout();
    ages->setContentsMargins(px(16), px(16), px(16), px(8));
    ages->setSpacing(px(8));
    auto* lowLabel = new QLabel(localized(QStringLiteral("Low age")), this);
    m_low = new SelectAllIntField(QString(), this);
    m_low->setObjectName(QStringLiteral("lowAgeField"));
    m_low->setFixedWidth(px(50));
    lowLabel->setBuddy(m_low);
    auto* highLabel = new QLabel(localized(QStringLiteral("High age")), this);
    m_high = new SelectAllIntField(QString(), this);
    m_high->setObjectName(QStringLiteral("highAgeField"));
    m_high->setFixedWidth(px(50));
    highLabel->setBuddy(m_high);
    auto* hint = new QLabel(localized(QStringLiteral("(0 = & under, 109 = & over)")), this);
    hint->setTextFormat(Qt::PlainText);
    kit::setTextColor(hint, kit::secondaryText(palette()));
    ages->addWidget(lowLabel);
    ages->addWidget(m_low);
    ages->addWidget(highLabel);
    ages->addWidget(m_high);
    ages->addWidget(hint);
    ages->addStretch(1);
    stack->addLayout(ages);
    connect(m_low, &SelectAllIntField::valueEdited, this, [this](qint64 age) { m_model.setLowAge(m_id, age); });
    connect(m_high, &SelectAllIntField::valueEdited, this, [this](qint64 age) { m_model.setHighAge(m_id, age); });

    auto* note = new QLabel(localized(QStringLiteral("Events shown for this age group in Top Times and spreadsheets")),
                            this);
    note->setTextFormat(Qt::PlainText);
    note->setFont(kit::font(kit::captionSize, zoom));
    note->setContentsMargins(px(16), 0, px(16), 0);
    kit::setTextColor(note, kit::secondaryText(palette()));
    stack->addWidget(note);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget(scroll);
    auto* switches = new QVBoxLayout(list);
    switches->setContentsMargins(px(16), px(4), px(16), px(16));
    switches->setSpacing(px(4));
    for (const EventKey& event : CustomAgeGroupsPageModel::editorEvents()) {
        auto* box = new QCheckBox(localized(event.displayName()), list);
        box->setFont(font);
        connect(box, &QCheckBox::toggled, this,
                [this, event](bool on) { m_model.setEventShown(m_id, event, on); });
        switches->addWidget(box);
        m_switches.append(box);
    }
    switches->addStretch(1);
    scroll->setWidget(list);
    stack->addWidget(scroll, 1);
    refresh();
}

void CustomAgeGroupEditor::refresh()
{
    std::optional<CustomAgeGroup> shown;
    for (const CustomAgeGroup& group : m_model.store().db().customAgeGroups) {
        if (group.id == m_id)
            shown = group;
    }
    if (!shown)
        return;
    // A field being typed in keeps its text until it commits.
    if (!m_low->hasFocus())
        m_low->setValue(shown->lowAge);
    if (!m_high->hasFocus())
        m_high->setValue(shown->highAge);
    const std::vector<EventKey>& events = CustomAgeGroupsPageModel::editorEvents();
    for (qsizetype i = 0; i < m_switches.size(); ++i) {
        const bool on = std::find(shown->events.cbegin(), shown->events.cend(), events.at(size_t(i))) !=
                        shown->events.cend();
        const QSignalBlocker block(m_switches.at(i));
        m_switches.at(i)->setChecked(on);
    }
}

// ----- the page ---------------------------------------------------------------------------

CustomAgeGroupsView::CustomAgeGroupsView(StoreFace& store, QWidget* parent)
    : ListPageFrame({QStringLiteral("customAgeGroupsView"), QStringLiteral("customAgeGroupsListColumn"),
                     QStringLiteral("customAgeGroupsList"), QStringLiteral("customAgeGroupsBottomBar"), 6, 320},
                    {.symbol = QStringLiteral("person.2.crop.square.stack"),
                     .emptyTitle = &CustomAgeGroupsPageModel::emptyTitle,
                     .emptyMessage = &CustomAgeGroupsPageModel::emptyMessage,
                     .addName = QStringLiteral("addAgeGroupButton"),
                     .duplicateName = {},
                     .deleteName = QStringLiteral("deleteAgeGroupsButton"),
                     .symbolOnlyEdits = true,
                     .symbolOnlyAdd = true,
                     .deleteSymbol = QStringLiteral("minus"),
                     .duplicateButton = false},
                    m_model, parent),
      m_model(store)
{
    start();
}

void CustomAgeGroupsView::buildBarMore(QWidget* bar, QHBoxLayout* row)
{
    m_standard = new QPushButton(localized(CustomAgeGroupsPageModel::standardButtonTitle()), bar);
    m_standard->setObjectName(QStringLiteral("standardAgeGroupsButton"));
    m_standard->setFont(kit::font(kit::smallControlSize, zoom()));
    connect(m_standard, &QPushButton::clicked, this, [this] { m_model.addStandardGroups(); });
    row->addWidget(m_standard);
}

QList<ListInspectorPage::Row> CustomAgeGroupsView::rows() const
{
    QList<Row> rows;
    for (const CustomAgeGroup& group : m_model.listedGroups()) {
        Row row{group.id, CustomAgeGroupsPageModel::rowTitle(group), QString()};
        row.trailing = CustomAgeGroupsPageModel::rowCount(group);
        rows.append(row);
    }
    return rows;
}

ListPageEditor* CustomAgeGroupsView::makeEditor(const QUuid& id, QWidget* holder)
{
    return new CustomAgeGroupEditor(m_model, id, zoom(), holder);
}

} // namespace qvl
