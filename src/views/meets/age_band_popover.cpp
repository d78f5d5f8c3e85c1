/*
 * Lets the user pick an age range in a popup: no limit, one of the model's ready bands, or a
 * custom range built with two checkboxes and steppers. The model holds the custom bounds; each
 * control changes the model, and refresh() copies the result back into the widgets. Every pick
 * ends in m_onPick, which gets the chosen range. Build the popover first, then call showBelow() to
 * size, place and show it.
 */
#include "views/meets/age_band_popover.h"

#include "model/localization.h"
#include "ui/kit_style.h"
#include "views/meets/meet_form_controls.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qvl {

namespace age_band_popover {
namespace {

int px(double points, double zoom)
{
    return kit::zoomedPixels(points, zoom);
}

// A single & in a button's text marks a shortcut letter, so it is doubled: "Boys & Girls" is set
// as "Boys && Girls" and shown with one &.
QPushButton* linkButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("text-align: left; border: none; padding: 1px 0px;"));
    QPalette pal = button->palette();
    pal.setColor(QPalette::ButtonText, kit::accent(pal));
    button->setPalette(pal);
    return button;
}

} // namespace
} // namespace age_band_popover

// onPick has to hold a function, because the buttons call it without a check. They only pass on
// the range; their handlers do not close the popover.
AgeBandPopover::AgeBandPopover(
    AgeBandPopoverModel model, std::function<void(const AgeRange&)> onPick, double zoom, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_model(std::move(model)), m_onPick(std::move(onPick))
{
    setObjectName(QStringLiteral("ageBandPopover"));
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(age_band_popover::px(280, zoom));
    auto* column = new QVBoxLayout(this);
    const int pad = age_band_popover::px(12, zoom);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(age_band_popover::px(6, zoom));

    auto* name = new QLabel(m_model.system().name, this);
    name->setTextFormat(Qt::PlainText);
    name->setFont(kit::font(kit::headlineSize, zoom, QFont::Bold));
    column->addWidget(name);
    auto* open = age_band_popover::linkButton(localized(QStringLiteral("Open (no age limit)")), this);
    open->setObjectName(QStringLiteral("pickOpen"));
    connect(open, &QPushButton::clicked, this, [this] { m_onPick(AgeRange{}); });
    column->addWidget(open);

    auto* area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(area);
    auto* bands = new QVBoxLayout(list);
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(age_band_popover::px(4, zoom));
    for (const AgeRange& band : m_model.bands()) {
        auto* button = age_band_popover::linkButton(m_model.bandButtonTitle(band), list);
        button->setFont(kit::font(kit::smallControlSize, zoom));
        // The band is captured by value, since the loop's reference is gone by the time of a
        // click.
        connect(button, &QPushButton::clicked, this, [this, band] { m_onPick(band); });
        bands->addWidget(button);
    }
    bands->addStretch(1);
    area->setWidget(list);
    // The list may take its natural height plus 2 pixels, up to a zoomed cap of 220 points, and
    // scrolls beyond that: a list 100 pixels high gets at most 102.
    area->setMaximumHeight(std::min(age_band_popover::px(220, zoom), list->sizeHint().height() + 2));
    if (m_model.bands().empty())
        area->hide();
    column->addWidget(area);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    auto* custom = new QLabel(localized(QStringLiteral("Custom")), this);
    custom->setFont(kit::font(kit::smallControlSize, zoom, QFont::DemiBold));
    column->addWidget(custom);

    // Fills the two member pointers it is given by reference; the connections below must follow
    // the calls, because the pointers are set only then.
    const auto row = [&](QCheckBox*& box, StepperControl*& stepper, const QString& title) {
        auto* layout = new QHBoxLayout;
        box = new QCheckBox(localized(title), this);
        stepper = new StepperControl(this);
        layout->addWidget(box);
        layout->addStretch(1);
        layout->addWidget(stepper);
        column->addLayout(layout);
    };
    row(m_hasMin, m_lowest, QStringLiteral("Lowest"));
    row(m_hasMax, m_highest, QStringLiteral("Highest"));
    connect(m_hasMin, &QCheckBox::toggled, this, [this](bool on) {
        m_model.setHasMin(on);
        refresh();
    });
    connect(m_hasMax, &QCheckBox::toggled, this, [this](bool on) {
        m_model.setHasMax(on);
        refresh();
    });
    connect(m_lowest, &StepperControl::stepped, this, [this](bool up) {
        m_model.stepMin(up);
        refresh();
    });
    connect(m_highest, &StepperControl::stepped, this, [this](bool up) {
        m_model.stepMax(up);
        refresh();
    });

    auto* previewRow = new QHBoxLayout;
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("customPreview"));
    m_preview->setFont(kit::font(kit::calloutSize, zoom, QFont::Medium));
    previewRow->addWidget(m_preview);
    previewRow->addStretch(1);
    m_apply = new QPushButton(localized(QStringLiteral("Apply custom")), this);
    m_apply->setObjectName(QStringLiteral("applyCustom"));
    // The range is read at the click, so it includes the latest steps.
    connect(m_apply, &QPushButton::clicked, this, [this] { m_onPick(m_model.customRange()); });
    previewRow->addWidget(m_apply);
    column->addLayout(previewRow);
    // Runs once all controls exist and reaches nested ones too, such as the band buttons in the
    // scroll area; the labels keep the fonts set above.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QPushButton*>(w))
            w->setFont(kit::font(kit::smallControlSize, zoom));
    }
    refresh();
}

// setChecked() emits toggled only on a real change, so the handlers that call refresh() do not
// loop: ticking a box sets the model, and the refresh then finds the box already ticked. A bound
// that is off has its stepper disabled.
void AgeBandPopover::refresh()
{
    m_hasMin->setChecked(m_model.hasMin());
    m_hasMax->setChecked(m_model.hasMax());
    m_lowest->setState(QString::number(m_model.minAge()), m_model.minAge(), AgeBandPopoverModel::minRange);
    m_highest->setState(QString::number(m_model.maxAge()), m_model.maxAge(), AgeBandPopoverModel::maxRange);
    m_lowest->setEnabled(m_model.hasMin());
    m_highest->setEnabled(m_model.hasMax());
    m_preview->setText(m_model.preview());
}

void AgeBandPopover::showBelow(QWidget* anchor)
{
    adjustSize();
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // Moves the popover sideways to stay on the anchor's screen: with right() at 1919 and a
        // width of 280, x is at most 1639. The inner max keeps the upper limit from falling below
        // the lower one on a very narrow screen, which std::clamp does not allow.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
    }
    move(at);
    show();
}

} // namespace qvl
