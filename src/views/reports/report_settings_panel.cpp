/*
 * Stacks one group box per section of the chosen report and fills it with the widget from the
 * maker registered for the section's kind. The makers sit in one map shared by the whole process
 * and are looked up during showReport(), so they must be installed before it runs. A change of the
 * data window does not rebuild the boxes: refreshHints() asks the model for the sections again and
 * rewrites the hint and footer labels, matching them to sections by position.
 */
#include "views/reports/report_settings_panel.h"

#include "model/localization.h"
#include "ui/data_window_store.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>
#include <map>

namespace qvl {

namespace {

// A local static is built on first use, so a maker can be installed at any point of start-up
// without depending on the order in which globals are initialised.
std::map<ReportSettingsSectionKind, ReportSettingsSectionMaker>& sectionMakers()
{
    static std::map<ReportSettingsSectionKind, ReportSettingsSectionMaker> makers;
    return makers;
}

// A dimmed label of 10 points times the zoom, so 15 points at zoom 1.5. Plain text format makes
// characters such as < appear as typed instead of being read as markup.
QLabel* captionLabel(const QString& text, double zoom, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(10 * zoom);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

void setReportSettingsSectionMaker(ReportSettingsSectionKind kind, ReportSettingsSectionMaker maker)
{
    if (maker)
        sectionMakers()[kind] = std::move(maker);
    else
        sectionMakers().erase(kind);
}

ReportSettingsPanel::ReportSettingsPanel(ReportsPageModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    m_layout = new QVBoxLayout(this);
    // Connected before any report is shown, which is why refreshHints() has to cope with an unset
    // m_spec.
    connect(&m_model.dataWindow(), &DataWindowStore::windowChanged, this, &ReportSettingsPanel::refreshHints);
}

void ReportSettingsPanel::clear()
{
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // The old labels go away with their boxes once the event loop runs, so the pointers are
    // dropped now and refreshHints() cannot reach a deleted label.
    m_hints.clear();
    m_footers.clear();
}

void ReportSettingsPanel::showReport(const ReportSpec& spec, double zoom)
{
    clear();
    // A copy is kept because refreshHints() needs the spec long after this call has returned.
    m_spec = spec;
    const ReportOptionGroups groups = ReportsPageModel::optionGroups(spec);
    m_sections = m_model.sections(spec, groups);
    const int margin = int(std::lround(16 * zoom));
    m_layout->setContentsMargins(margin, margin, margin, margin);
    m_layout->setSpacing(int(std::lround(12 * zoom)));

    for (const ReportSettingsSection& section : m_sections) {
        auto* box = new QGroupBox(this);
        box->setObjectName(QStringLiteral("reportSection"));
        auto* column = new QVBoxLayout(box);

        // The header row: title, space, hint. The Include section has none.
        QLabel* hint = nullptr;
        if (!section.title.isEmpty()) {
            auto* header = new QHBoxLayout;
            auto* title = new QLabel(localized(section.title), box);
            title->setTextFormat(Qt::PlainText);
            QFont bold = title->font();
            bold.setBold(true);
            title->setFont(bold);
            header->addWidget(title);
            header->addStretch(1);
            hint = captionLabel(section.hint, zoom, box);
            header->addWidget(hint);
            column->addLayout(header);
        }
        // Pushed even when null, so that m_hints[i] belongs to section i. With a titled section
        // followed by an untitled one the list is {label, null}; skipping the null would shift
        // every later hint by one section.
        m_hints.push_back(hint);

        if (const auto maker = sectionMakers().find(section.kind); maker != sectionMakers().end()) {
            // A maker may return null, and the box then has only its header and footer. Setting
            // the parent gives the box ownership of the widget, so clear() removes it together
            // with the box.
            if (QWidget* content = maker->second(m_model, spec, groups, zoom)) {
                content->setParent(box);
                column->addWidget(content);
            }
        }
        // Kept even when empty: the dates footer comes and goes with the
        // data window.
        QLabel* footer = captionLabel(localized(section.footer), zoom, box);
        footer->setObjectName(QStringLiteral("sectionFooter"));
        footer->setWordWrap(true);
        footer->setVisible(!section.footer.isEmpty());
        column->addWidget(footer);
        m_footers.push_back(footer);
        m_layout->addWidget(box);
    }
    m_layout->addStretch(1);
}

void ReportSettingsPanel::refreshHints()
{
    if (!m_spec)
        return;
    const std::vector<ReportSettingsSection> now = m_model.sections(*m_spec, ReportsPageModel::optionGroups(*m_spec));
    // Stops at the shorter list, so a differing number of sections cannot run past the labels.
    // Hints are shown as the model gives them, while footers go through localized().
    for (size_t i = 0; i < now.size() && i < m_hints.size(); ++i)
        if (m_hints[i])
            m_hints[i]->setText(now[i].hint);
    // Each section has a footer label, so no null check is needed here; an empty text hides the
    // label.
    for (size_t i = 0; i < now.size() && i < m_footers.size(); ++i) {
        m_footers[i]->setText(localized(now[i].footer));
        m_footers[i]->setVisible(!now[i].footer.isEmpty());
    }
}

} // namespace qvl
