/*
 * Builds the controls that change the interface's content zoom, sidebar zoom and colour scheme, as
 * a compact foldable panel and as a settings pane. UIScale holds the values they share: controls
 * write to it, and its change signals make the widgets read it again, so both places follow one
 * state. Sliders work in whole positions, which scaleControlState and the two slider conversions
 * tie to zoom factors. Writing a factor back into a slider would look like a user's move, so
 * refreshes raise a flag that the slider handlers check. Colours and tinted pixmaps come from the
 * palette and are set again on each palette change.
 */
#include "app/scale_controls.h"

#include "model/localization.h"
#include "ui/brand_palette.h"
#include "ui/symbol_icon.h"
#include "ui/ui_scale.h"
#include "ui/zoom_factor.h"
#include "ui/zoom_hud_model.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qvl {

namespace scale_controls {
namespace {

constexpr int kCaptionSymbolSize = 12;
constexpr int kButtonSymbolSize = 13;

// Lays its items out left to right and starts a new line when the next
// one would not fit the width, so that choices side by side in a narrow
// column wrap instead of being cut off.
class WrappingRowLayout : public QLayout {
public:
    WrappingRowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
        : QLayout(parent), m_horizontal(horizontalSpacing), m_vertical(verticalSpacing)
    {
        // The size hints and arrange() leave contents margins out of their sums, so the margins
        // have to stay zero for the reported sizes to match the placement.
        setContentsMargins(0, 0, 0, 0);
    }
    ~WrappingRowLayout() override
    {
        // QLayout leaves its items to the subclass. Deleting an item frees only the layout's
        // wrapper; the widget in it belongs to its parent widget. The loop ends because takeAt(0)
        // answers null on an empty list.
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // QList::value() answers null for an index out of range, which is how Qt's own walks over a
    // layout find the end.
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the same placement code, so the height promised for a width is the height
    // setGeometry() will then use.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override
    {
        // The base class stores the rectangle that geometry() reports; arrange() only moves the
        // items.
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    QSize sizeHint() const override
    {
        // All on one line.
        int width = 0;
        int height = 0;
        for (QLayoutItem* item : m_items) {
            const QSize hint = item->sizeHint();
            // The spacing is added only once something is on the line: items 60 and 50 wide with a
            // spacing of 10 give 60 + (50 + 10) = 120.
            width += hint.width() + (width > 0 ? m_horizontal : 0);
            height = std::max(height, hint.height());
        }
        return {width, height};
    }
    QSize minimumSize() const override
    {
        // One item per line.
        QSize size;
        // The width of the widest item and the height of the tallest, so the column can shrink
        // until each line holds a single item. The extra lines this takes are reported by
        // heightForWidth().
        for (QLayoutItem* item : m_items)
            size = size.expandedTo(item->minimumSize());
        return size;
    }

private:
    // Places the items (when `apply`) and answers the height used.
    int arrange(const QRect& rect, bool apply) const
    {
        int x = rect.x();
        int y = rect.y();
        int lineHeight = 0;
        for (QLayoutItem* item : m_items) {
            const QSize hint = item->sizeHint();
            // The first test keeps an item wider than the whole row on its line instead of leaving
            // an empty line above it. QRect::right() is x + width - 1, hence the + 1. With a width
            // of 200, a spacing of 10 and three items 90 wide, the second ends at 100 + 90 = 190
            // and stays, while the third would end at 290 and wraps.
            if (x > rect.x() && x + hint.width() > rect.right() + 1) {
                x = rect.x();
                y += lineHeight + m_vertical;
                lineHeight = 0;
            }
            if (apply)
                item->setGeometry(QRect(QPoint(x, y), hint));
            // The spacing after the last item is never counted against the width, because the wrap
            // test looks at where the next item itself would end.
            x += hint.width() + m_horizontal;
            lineHeight = std::max(lineHeight, hint.height());
        }
        // The height of the last line is not yet in y, so it is added here; with no items the
        // answer is 0.
        return y + lineHeight - rect.y();
    }

    QList<QLayoutItem*> m_items;
    int m_horizontal;
    int m_vertical;
};

// With a weight given, both the weight field and the base font are set, so that the two describe
// the same font. Without one, the text style's own weight stands.
ZFont captionFont(std::optional<QFont::Weight> weight = std::nullopt)
{
    ZFont f = ZFont::textStyle(TextStyle::caption);
    if (weight) {
        f.weight = weight;
        f.base = systemFont(f.size, weight);
    }
    return f;
}

ZFont caption2Font(std::optional<QFont::Weight> weight = std::nullopt)
{
    ZFont f = ZFont::textStyle(TextStyle::caption2);
    if (weight) {
        f.weight = weight;
        f.base = systemFont(f.size, weight);
    }
    return f;
}

// Sets the colour on the label's own palette. From then on the label no longer inherits its text
// colour, so the owning widget has to call this again after a palette change. The change event
// this causes goes to the label and not to its parent, so calling it from the parent's
// changeEvent() does not loop.
void setTextColor(QLabel* label, const QColor& color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

QToolButton* symbolButton(const QString& help, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    // The button shows only a symbol, so the help text is also its name for screen readers.
    b->setToolTip(help);
    b->setAccessibleName(help);
    b->setIconSize(QSize(kButtonSymbolSize, kButtonSymbolSize));
    // Reachable with the Tab key, but a mouse click does not take the focus from where the user is
    // working.
    b->setFocusPolicy(Qt::TabFocus);
    ZoomedFont::apply(b, caption2Font());
    return b;
}

QSlider* factorSlider(QWidget* parent)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    // Setting the range can itself move the value and emit valueChanged, so callers connect their
    // handlers after the slider is made.
    s->setRange(sliderPositionForFactor(kMinZoomFactor), sliderPositionForFactor(kMaxZoomFactor));
    // Arrow keys and page steps both move by one position, which is one kZoomStep of the factor.
    s->setSingleStep(1);
    s->setPageStep(1);
    return s;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel* captionText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    ZoomedFont::apply(label, captionFont());
    setTextColor(label, secondaryTextColor(label->palette()));
    return label;
}

} // namespace
} // namespace scale_controls

ScaleControlState scaleControlState(double factor)
{
    ScaleControlState s;
    s.percentText = zoomPercentText(factor);
    // A comparison with a tolerance, since a factor reached by repeated steps may miss 1.0 by a
    // rounding error. The percentage is accented in just the cases where there is something to
    // reset.
    s.isAccented = std::abs(factor - 1.0) >= kZoomFactorTolerance;
    s.canReset = s.isAccented;
    // The bounds lie slightly inside 0.5 and 1.5 so that a rounding error does not leave a button
    // enabled at the end of the range: 0.50001 counts as the lower end, 0.55 does not.
    s.canZoomOut = factor > 0.5001;
    s.canZoomIn = factor < 1.4999;
    return s;
}

int sliderPositionForFactor(double factor)
{
    // Rounds to the nearest position and keeps it within 10 to 30. With a step of 0.05, the 5% of
    // the button help texts, 1.0 gives 20, 1.02 gives 20.4 and so 20, and 0.3 gives 6, raised to
    // 10. Several factors share a position, so converting back does not always return the factor
    // one started from.
    return std::clamp(int(std::lround(factor / kZoomStep)), 10, 30);
}

double factorForSliderPosition(int position)
{
    // Does no clamping; the slider's range keeps the position within bounds. With a step of 0.05,
    // position 21 gives 1.05.
    return position * kZoomStep;
}

std::vector<ColorSchemeOption> colorSchemeOptions(const QString& lightText, const QString& darkText)
{
    // The order matters: ColorSchemePicker uses an option's index here as its radio button's id.
    // The last field is the value stored as the preferred colour scheme, so it is not translated.
    return {
        {lightText, QStringLiteral("sun.max"), QStringLiteral("light")},
        {darkText, QStringLiteral("moon"), QStringLiteral("dark")},
    };
}

// ---------------------------------------------------------------------------

UIScaleControl::UIScaleControl(const QString& title, const QString& resetLabel,
                               const QString& systemImage, FactorBinding factor,
                               std::function<void()> onReset, QWidget* parent)
    : QWidget(parent), m_systemImage(systemImage), m_factor(std::move(factor)),
      m_onReset(std::move(onReset))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);

    auto* caption = new QHBoxLayout;
    caption->setSpacing(6);
    m_symbol = new QLabel(this);
    m_title = new QLabel(title, this);
    ZoomedFont::apply(m_title, scale_controls::captionFont(QFont::Medium));
    m_percent = new QLabel(this);
    ZoomedFont::apply(m_percent, scale_controls::caption2Font(QFont::DemiBold));
    m_reset = scale_controls::symbolButton(resetLabel, this);
    caption->addWidget(m_symbol);
    caption->addWidget(m_title);
    caption->addStretch(1);
    caption->addWidget(m_percent);
    caption->addWidget(m_reset);
    column->addLayout(caption);

    auto* adjust = new QHBoxLayout;
    adjust->setSpacing(8);
    m_zoomOut = scale_controls::symbolButton(localized(QStringLiteral("Zoom out 5%")), this);
    m_slider = scale_controls::factorSlider(this);
    m_zoomIn = scale_controls::symbolButton(localized(QStringLiteral("Zoom in 5%")), this);
    adjust->addWidget(m_zoomOut);
    adjust->addWidget(m_slider, 1);
    adjust->addWidget(m_zoomIn);
    column->addLayout(adjust);

    // The reset action comes from the owner and may be empty. The factor is reached through a
    // plain getter and setter that announce nothing, so each handler here refreshes the control
    // itself.
    connect(m_reset, &QToolButton::clicked, this, [this] {
        if (m_onReset)
            m_onReset();
        refresh();
    });
    connect(m_zoomOut, &QToolButton::clicked, this, [this] { step(-kZoomStep); });
    connect(m_zoomIn, &QToolButton::clicked, this, [this] { step(+kZoomStep); });
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        // Moves made by refresh() are not the user's and must not be stored.
        if (m_refreshing)
            return;
        m_factor.set(factorForSliderPosition(position));
        refresh();
    });

    // Neither the icons nor the values are set while the widgets are being built, so both are
    // filled in before the control is first shown.
    updateIcons();
    refresh();
}

void UIScaleControl::step(double delta)
{
    // Steps from the stored factor and not from the slider's position, which may be rounded.
    m_factor.set(steppedZoomFactor(m_factor.get(), delta));
    refresh();
}

void UIScaleControl::refresh()
{
    const double factor = m_factor.get();
    const ScaleControlState state = scaleControlState(factor);
    m_percent->setText(state.percentText);
    scale_controls::setTextColor(m_percent, state.isAccented ? brandAccent().resolved(palette())
                                             : secondaryTextColor(palette()));
    m_reset->setEnabled(state.canReset);
    m_zoomOut->setEnabled(state.canZoomOut);
    m_zoomIn->setEnabled(state.canZoomIn);
    // setValue() emits valueChanged before it returns. Unguarded, a factor of 1.02 would move the
    // slider to 20, and the handler would store 20 steps, 1.00, over it.
    m_refreshing = true;
    m_slider->setValue(sliderPositionForFactor(factor));
    m_refreshing = false;
}

void UIScaleControl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        updateIcons();
        // The percentage's colour depends on the palette too, and only refresh() sets it.
        refresh();
    }
    QWidget::changeEvent(event);
}

void UIScaleControl::updateIcons()
{
    const QPalette pal = palette();
    const QColor secondary = secondaryTextColor(pal);
    // The pixmap has its colour drawn in and is made for the screen's pixel ratio, so it cannot
    // follow a palette change by itself.
    m_symbol->setPixmap(symbolPixmap(m_systemImage,
                                     QSize(scale_controls::kCaptionSymbolSize, scale_controls::kCaptionSymbolSize),
                                     secondary, devicePixelRatioF()));
    scale_controls::setTextColor(m_title, secondary);
    m_reset->setIcon(symbolIcon(QStringLiteral("arrow.counterclockwise"), pal, QPalette::ButtonText));
    m_zoomOut->setIcon(symbolIcon(QStringLiteral("minus.magnifyingglass"), pal, QPalette::ButtonText));
    m_zoomIn->setIcon(symbolIcon(QStringLiteral("plus.magnifyingglass"), pal, QPalette::ButtonText));
}

// ---------------------------------------------------------------------------

ColorSchemePicker::ColorSchemePicker(UIScale& scale, const QString& lightText,
                                     const QString& darkText, Qt::Orientation orientation,
                                     QWidget* parent)
    : QWidget(parent), m_scale(scale), m_options(colorSchemeOptions(lightText, darkText)),
      m_group(new QButtonGroup(this))
{
    // Side by side, the options wrap onto a second line where the column is
    // too narrow for all three.
    QLayout* layout = orientation == Qt::Horizontal
        ? static_cast<QLayout*>(new scale_controls::WrappingRowLayout(this, 10, 4))
        : static_cast<QLayout*>(new QVBoxLayout(this));
    layout->setContentsMargins(0, 0, 0, 0);
    // The wrapping layout was given its two spacings when it was made; only the plain column still
    // needs one.
    if (orientation == Qt::Vertical)
        layout->setSpacing(4);
    int id = 0;
    for (const auto& option : m_options) {
        auto* radio = new QRadioButton(option.text, this);
        radio->setIconSize(QSize(14, 14));
        // The button's id is its option's index in m_options. Clicks, checkedTag(), choose() and
        // refresh() all rely on this.
        m_group->addButton(radio, id++);
        layout->addWidget(radio);
    }
    // idClicked comes from clicks and not from setChecked(), so refresh() can set the buttons
    // without storing the scheme again.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int index) {
        if (index >= 0 && size_t(index) < m_options.size())
            m_scale.setPreferredColorScheme(m_options[size_t(index)].tag);
    });
    connect(&m_scale, &UIScale::preferredColorSchemeChanged, this, &ColorSchemePicker::refresh);
    updateIcons();
    refresh();
}

QString ColorSchemePicker::checkedTag() const
{
    const int id = m_group->checkedId();
    // checkedId() is -1 when no button is checked, and the answer is then a null string.
    return id >= 0 ? m_options[size_t(id)].tag : QString();
}

void ColorSchemePicker::choose(const QString& tag)
{
    for (size_t i = 0; i < m_options.size(); ++i) {
        // Clicking the button takes the same path as the user's click and so stores the choice. A
        // tag that matches no option does nothing.
        if (m_options[i].tag == tag)
            m_group->button(int(i))->click();
    }
}

void ColorSchemePicker::refresh()
{
    const QString current = m_scale.preferredColorScheme();
    // An exclusive group does not let its checked button be unchecked. Lifting the rule for the
    // loop allows a stored value that matches no option to leave all the buttons unchecked.
    m_group->setExclusive(false);
    for (size_t i = 0; i < m_options.size(); ++i)
        m_group->button(int(i))->setChecked(m_options[i].tag == current);
    m_group->setExclusive(true);
}

void ColorSchemePicker::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        updateIcons();
    QWidget::changeEvent(event);
}

void ColorSchemePicker::updateIcons()
{
    for (size_t i = 0; i < m_options.size(); ++i)
        m_group->button(int(i))->setIcon(symbolIcon(m_options[i].symbol, palette()));
}

// ---------------------------------------------------------------------------

UIScalePanel::UIScalePanel(UIScale& scale, ZoomHUDModel& hud, QWidget* parent)
    : QWidget(parent), m_scale(scale)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 4, 12, 4);
    outer->setSpacing(4);
    m_fold = new QToolButton(this);
    m_fold->setObjectName(QStringLiteral("scalePanelFold"));
    // The doubled ampersand shows as a single one; alone it would mark a keyboard shortcut.
    m_fold->setText(localized(QStringLiteral("Size && Appearance")));
    m_fold->setAutoRaise(true);
    m_fold->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_fold->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ZoomedFont::apply(m_fold, scale_controls::captionFont(QFont::Medium));
    outer->addWidget(m_fold);
    m_body = new QWidget(this);
    outer->addWidget(m_body);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(10);

    // The lambdas below keep these plain pointers, so the scale and the zoom indicator must
    // outlive the panel.
    UIScale* s = &scale;
    ZoomHUDModel* h = &hud;
    m_content = new UIScaleControl(
        localized(QStringLiteral("Content Size")), localized(QStringLiteral("Reset content size to 100%")),
        QStringLiteral("textformat.size"),
        {[s] { return s->contentFactor(); }, [s](double v) { s->setContentFactor(v); }},
        [s, h] {
            // The factor is set first and read back for the indicator, which so shows the value
            // actually stored. The sidebar's reset below shows no indicator.
            s->setContentFactor(1.0);
            h->show(ZoomTarget::content, true, s->contentFactor());
        },
        m_body);
    m_sidebar = new UIScaleControl(
        localized(QStringLiteral("Sidebar Size")), localized(QStringLiteral("Reset sidebar size to 100%")),
        QStringLiteral("sidebar.left"), {[s] { return s->sidebarFactor(); }, [s](double v) { s->setSidebarFactor(v); }},
        [s] { s->setSidebarFactor(1.0); }, m_body);
    column->addWidget(m_content);
    column->addWidget(m_sidebar);

    // The divider, padded 2 points above and below.
    auto* ruleBox = new QWidget(m_body);
    auto* ruleLayout = new QVBoxLayout(ruleBox);
    ruleLayout->setContentsMargins(0, 2, 0, 2);
    ruleLayout->addWidget(scale_controls::divider(ruleBox));
    column->addWidget(ruleBox);

    auto* appearance = new QVBoxLayout;
    appearance->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    m_appearanceSymbol = new QLabel(m_body);
    m_appearanceTitle = new QLabel(localized(QStringLiteral("Appearance")), m_body);
    ZoomedFont::apply(m_appearanceTitle, scale_controls::captionFont(QFont::Medium));
    line->addWidget(m_appearanceSymbol);
    line->addWidget(m_appearanceTitle);
    line->addStretch(1);
    appearance->addLayout(line);
    m_picker = new ColorSchemePicker(scale, localized(QStringLiteral("Light")), localized(QStringLiteral("Dark")),
                                     Qt::Horizontal, m_body);
    appearance->addWidget(m_picker);
    column->addLayout(appearance);

    // Brings in changes made elsewhere, such as in the settings pane; the control's own handlers
    // already refresh it.
    connect(&scale, &UIScale::contentFactorChanged, m_content, &UIScaleControl::refresh);
    connect(&scale, &UIScale::sidebarFactorChanged, m_sidebar, &UIScaleControl::refresh);
    connect(m_fold, &QToolButton::clicked, this, [this] { setFolded(!isFolded()); });
    // Takes up the remembered state. Since it equals the stored one, setFolded() writes nothing
    // back here.
    setFolded(scale.panelFolded());
    updateColors();
}

bool UIScalePanel::isFolded() const
{
    // Asks whether the body itself was hidden. isVisible() would also be false while the window is
    // not on screen, and an unfolded panel would then pass for a folded one.
    return m_body->isHidden();
}

void UIScalePanel::setFolded(bool folded)
{
    m_body->setVisible(!folded);
    m_fold->setArrowType(folded ? Qt::RightArrow : Qt::DownArrow);
    m_fold->setToolTip(folded ? localized(QStringLiteral("Show the size and appearance controls"))
                              : localized(QStringLiteral("Fold away the size and appearance controls")));
    // Stores only a real change, so that applying the stored state does not write it again.
    if (m_scale.panelFolded() != folded)
        m_scale.setPanelFolded(folded);
}

void UIScalePanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        updateColors();
    QWidget::changeEvent(event);
}

void UIScalePanel::updateColors()
{
    const QColor secondary = secondaryTextColor(palette());
    m_appearanceSymbol->setPixmap(symbolPixmap(
        QStringLiteral("paintpalette"), QSize(scale_controls::kCaptionSymbolSize, scale_controls::kCaptionSymbolSize),
        secondary, devicePixelRatioF()));
    scale_controls::setTextColor(m_appearanceTitle, secondary);
}

// ---------------------------------------------------------------------------

AppearanceSettingsPane::AppearanceSettingsPane(UIScale& scale, ZoomHUDModel& hud, QWidget* parent)
    : QWidget(parent), m_scale(scale)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto* appearance = new QGroupBox(localized(QStringLiteral("Appearance")), this);
    auto* appearanceForm = new QVBoxLayout(appearance);
    appearanceForm->setSpacing(8);
    auto* schemeRow = new QHBoxLayout;
    auto* schemeLabel = new QLabel(localized(QStringLiteral("Color Scheme")), appearance);
    schemeRow->addWidget(schemeLabel, 0, Qt::AlignTop);
    schemeRow->addSpacing(12);
    m_picker = new ColorSchemePicker(scale, localized(QStringLiteral("Light Mode")),
                                     localized(QStringLiteral("Dark Mode")), Qt::Vertical, appearance);
    schemeRow->addWidget(m_picker, 1);
    appearanceForm->addLayout(schemeRow);
    // Labels in this list get the secondary colour again from updateColors() after a palette
    // change, so each label in that colour has to be added to it.
    m_secondaryLabels.append(scale_controls::captionText(
        localized(QStringLiteral("Light mode displays dark text on white backgrounds. Dark mode displays light text "
                                 "on dark backgrounds, which can reduce eye strain in low-light environments.")),
        appearance));
    appearanceForm->addWidget(m_secondaryLabels.back());
    column->addWidget(appearance);

    auto* display = new QGroupBox(localized(QStringLiteral("Display Size")), this);
    auto* displayForm = new QVBoxLayout(display);
    displayForm->setSpacing(8);

    // Adds a row with a title on the left and a percentage on the right. The percentage label is
    // handed back through the reference, which fills the member that refresh() writes to.
    auto percentRow = [this, display, displayForm](const QString& title, QLabel*& percent) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(title, display));
        row->addStretch(1);
        percent = new QLabel(display);
        m_secondaryLabels.append(percent);
        row->addWidget(percent);
        displayForm->addLayout(row);
    };
    percentRow(localized(QStringLiteral("Content Zoom")), m_contentPercent);
    m_contentSlider = scale_controls::factorSlider(display);
    displayForm->addWidget(m_contentSlider);
    percentRow(localized(QStringLiteral("Sidebar Zoom")), m_sidebarPercent);
    m_sidebarSlider = scale_controls::factorSlider(display);
    displayForm->addWidget(m_sidebarSlider);

    auto* resetRow = new QHBoxLayout;
    resetRow->addStretch(1);
    m_resetBoth = new QPushButton(localized(QStringLiteral("Reset Both to 100%")), display);
    resetRow->addWidget(m_resetBoth);
    displayForm->addLayout(resetRow);
    m_secondaryLabels.append(scale_controls::captionText(
        localized(QStringLiteral("Adjust the size of text and controls throughout the app. These settings are also "
                                 "available in the panel under the sidebar.")),
        display));
    displayForm->addWidget(m_secondaryLabels.back());
    m_secondaryLabels.append(scale_controls::captionText(zoomHelpText(), display));
    displayForm->addWidget(m_secondaryLabels.back());
    column->addWidget(display);
    column->addStretch(1);

    // Unlike UIScaleControl, the pane does not refresh after storing a factor; the percentages and
    // the reset button follow through the change signals connected below.
    connect(m_contentSlider, &QSlider::valueChanged, this, [this](int position) {
        if (!m_refreshing)
            m_scale.setContentFactor(factorForSliderPosition(position));
    });
    connect(m_sidebarSlider, &QSlider::valueChanged, this, [this](int position) {
        if (!m_refreshing)
            m_scale.setSidebarFactor(factorForSliderPosition(position));
    });
    ZoomHUDModel* h = &hud;
    connect(m_resetBoth, &QPushButton::clicked, this, [this, h] {
        // The indicator is shown for the content size only, after that factor has been stored.
        m_scale.setContentFactor(1.0);
        h->show(ZoomTarget::content, true, m_scale.contentFactor());
        m_scale.setSidebarFactor(1.0);
    });
    connect(&scale, &UIScale::contentFactorChanged, this, &AppearanceSettingsPane::refresh);
    connect(&scale, &UIScale::sidebarFactorChanged, this, &AppearanceSettingsPane::refresh);
    updateColors();
    // Runs after the sliders are connected, so the flag in refresh() is what keeps this first fill
    // from storing rounded factors.
    refresh();
}

void AppearanceSettingsPane::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        updateColors();
    QWidget::changeEvent(event);
}

void AppearanceSettingsPane::updateColors()
{
    const QColor secondary = secondaryTextColor(palette());
    for (QLabel* label : m_secondaryLabels)
        scale_controls::setTextColor(label, secondary);
}

QString AppearanceSettingsPane::zoomHelpText()
{
    // The three values are filled in by a single arg() call, so a percent sign in a shortcut's
    // name is not taken for a placeholder. Translations have to keep %1, %2 and %3.
    return localized(QStringLiteral("You can also pinch with two fingers on the touchpad, or hold %1 and turn the "
                                    "mouse wheel, over a page or the sidebar, or use View \u25B8 Zoom In and Zoom Out "
                                    "(%2 and %3)."))
        .arg(QKeySequence(Qt::CTRL).toString(QKeySequence::NativeText).remove(QLatin1Char('+')),
             QKeySequence(QKeySequence::ZoomIn).toString(QKeySequence::NativeText),
             QKeySequence(QKeySequence::ZoomOut).toString(QKeySequence::NativeText));
}

void AppearanceSettingsPane::refresh()
{
    // The flag covers both sliders, as each setValue() may emit valueChanged and store a rounded
    // factor.
    m_refreshing = true;
    m_contentPercent->setText(zoomPercentText(m_scale.contentFactor()));
    m_sidebarPercent->setText(zoomPercentText(m_scale.sidebarFactor()));
    m_contentSlider->setValue(sliderPositionForFactor(m_scale.contentFactor()));
    m_sidebarSlider->setValue(sliderPositionForFactor(m_scale.sidebarFactor()));
    // Enabled as soon as either factor is off 100%: content at 1.0 with the sidebar at 1.1 is
    // enough.
    m_resetBoth->setEnabled(std::abs(m_scale.contentFactor() - 1.0) >= kZoomFactorTolerance
                            || std::abs(m_scale.sidebarFactor() - 1.0) >= kZoomFactorTolerance);
    m_refreshing = false;
}

} // namespace qvl
