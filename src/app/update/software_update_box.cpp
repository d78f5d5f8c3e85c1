/*
 * Builds a card that shows the update state, switches automatic checks and starts a check by hand.
 * Clicks and toggles go to the model, whose changed signal calls refresh, and refresh copies the
 * model's texts and flags into the widgets. Zoom and palette changes go through updateColors,
 * which renews colours and icons and ends in refresh. The constructor finishes the same way, so
 * labels created empty are filled before it returns.
 */
#include "app/update/software_update_box.h"

#include "ui/brand_palette.h"
#include "ui/page_buttons.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_modifiers.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace qvl {

SoftwareUpdateBox::SoftwareUpdateBox(AppUpdateController& updater, QWidget* parent)
    : FormCard(QStringLiteral("Software Update"), QString(), parent), m_model(new SoftwareUpdateBoxModel(updater, this))
{
    setObjectName(QStringLiteral("softwareUpdateBox"));
    setZoom(ZoomEnvironment::zoom(this));
    QVBoxLayout* content = contentLayout();

    auto* versionRow = new QHBoxLayout;
    versionRow->setSpacing(6);
    m_versionIcon = new QLabel(this);
    m_version = pageLabel(QString(), pageFont(TextStyle::callout, 12), this);
    // Plain text keeps the label from interpreting anything in the line as markup.
    m_version->setTextFormat(Qt::PlainText);
    versionRow->addWidget(m_versionIcon, 0, Qt::AlignVCenter);
    versionRow->addWidget(m_version, 1, Qt::AlignVCenter);
    content->addLayout(versionRow);

    m_lastChecked = pageLabel(QString(), pageFont(TextStyle::caption, 10), this);
    m_lastChecked->setTextFormat(Qt::PlainText);
    content->addWidget(m_lastChecked);

    m_switch = new QCheckBox(m_model->switchText(), this);
    ZoomedFont::apply(m_switch, pageFont(TextStyle::callout, 12));
    content->addWidget(m_switch);

    auto* buttonRow = new QHBoxLayout;
    m_check = new QPushButton(this);
    // Inside a dialog, an auto-default button could be pressed by the Return key.
    m_check->setAutoDefault(false);
    ZoomedFont::apply(m_check, pageFont(TextStyle::callout, 12));
    // The layout holds the spinner at the button's left edge, 8 pixels in, while the button goes
    // on painting its own text.
    auto* buttonContent = new QHBoxLayout(m_check);
    buttonContent->setContentsMargins(8, 0, 8, 0);
    buttonContent->setSpacing(6);
    m_spinner = new QProgressBar(m_check);
    // A range of 0 to 0 turns the bar into a busy indicator with no percentage.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedWidth(32);
    ZoomedControlSize::apply(m_spinner, ControlSize::small);
    buttonContent->addWidget(m_spinner, 0, Qt::AlignVCenter);
    buttonContent->addStretch(1);
    buttonRow->addWidget(m_check, 0, Qt::AlignVCenter);
    buttonRow->addStretch(1);
    content->addLayout(buttonRow);

    m_explanation = pageLabel(m_model->explanation(), pageFont(TextStyle::caption, 10), this);
    m_explanation->setTextFormat(Qt::PlainText);
    m_explanation->setWordWrap(true);
    content->addWidget(m_explanation);

    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) {
        // Only a real difference is passed on, so a toggle that matches the model does not set the
        // same value again.
        if (on != m_model->autoEnabled())
            m_model->setAutoEnabled(on);
    });
    connect(m_check, &QPushButton::clicked, this, [this] { m_model->checkNow(); });
    connect(m_model, &SoftwareUpdateBoxModel::changed, this, &SoftwareUpdateBox::refresh);
    updateColors();
}

void SoftwareUpdateBox::refresh()
{
    m_version->setText(m_model->versionLine());
    m_lastChecked->setText(m_model->lastCheckedLine());
    {
        // setChecked would otherwise emit toggled and send a mere display update into the handler
        // that writes to the model.
        const QSignalBlocker block(m_switch);
        m_switch->setChecked(m_model->autoEnabled());
        m_switch->setEnabled(m_model->switchEnabled());
    }
    const bool checking = m_model->isChecking();
    // While checking, the spinner stands before the text inside the button.
    m_spinner->setVisible(checking);
    // The leading spaces move the text to the right of the spinner, which the layout lays over the
    // button. The text is rebuilt on each call, so the spaces do not pile up.
    m_check->setText(checking ? QStringLiteral("         ") + m_model->buttonText() : m_model->buttonText());
    // The icon gives way to the spinner during a check and is made anew from the current palette
    // afterwards.
    m_check->setIcon(checking ? QIcon() : symbolIcon(QStringLiteral("arrow.clockwise"), palette(), QPalette::ButtonText));
    m_check->setEnabled(!checking);
}

void SoftwareUpdateBox::updateColors()
{
    const QColor secondary = secondaryTextColor(palette());
    // Each label keeps the rest of its own palette. Changing a child's palette sends no
    // PaletteChange to this widget, so updateColors is not entered again.
    for (QLabel* label : {m_lastChecked, m_explanation}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, secondary);
        label->setPalette(p);
    }
    // At zoom 1.5 the 14-pixel icons become 21 pixels.
    const int icon = qRound(14 * ZoomEnvironment::zoom(this));
    m_check->setIconSize(QSize(icon, icon));
    // A pixmap has its size and colour fixed when drawn, so it has to be replaced after a zoom or
    // palette change.
    m_versionIcon->setPixmap(symbolPixmap(QStringLiteral("arrow.down.circle"), QSize(icon, icon),
                                          palette().color(QPalette::WindowText), devicePixelRatioF()));
    // The check button's icon takes its colour in refresh, so a palette change has to pass through
    // there too.
    refresh();
}

bool SoftwareUpdateBox::event(QEvent* event)
{
    // Testing m_version skips events that come before the constructor has begun making the labels
    // updateColors works on.
    if (event->type() == ZoomEnvironment::changeEventType() && m_version) {
        setZoom(ZoomEnvironment::zoom(this));
        updateColors();
    }
    // The base class gets the event in either case; handling the zoom here does not consume it.
    return FormCard::event(event);
}

void SoftwareUpdateBox::changeEvent(QEvent* event)
{
    FormCard::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_version)
        updateColors();
}

} // namespace qvl
