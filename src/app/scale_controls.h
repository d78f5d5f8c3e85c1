#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QButtonGroup;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace qvl {

class UIScale;
class ZoomHUDModel;

// What a scale control shows for a factor.
struct ScaleControlState {
    QString percentText;   // "105%"
    bool isAccented = false; // the factor differs from 1.0 by 0.0001 or more
    bool canReset = false;   // same condition as the accent
    bool canZoomOut = false; // factor > 0.5001
    bool canZoomIn = false;  // factor < 1.4999
};
ScaleControlState scaleControlState(double factor);

// The slider's position for a factor (steps of 0.05 from 0 to 1.5) and back.
int sliderPositionForFactor(double factor);
double factorForSliderPosition(int position);

// One colour-scheme choice: its text, symbol and stored value.
struct ColorSchemeOption {
    QString text;
    QString symbol;
    QString tag;
};
// The light and dark options, with the texts given.
std::vector<ColorSchemeOption> colorSchemeOptions(const QString& lightText, const QString& darkText);

// A two-way binding to a size factor.
struct FactorBinding {
    std::function<double()> get;
    std::function<void(double)> set;
};

// A compact control for one size factor: a caption line (symbol, title,
// percentage, reset button) over an adjust line (zoom out, slider, zoom in).
// The zoom buttons step the factor by ±0.05 on the 0.05 grid within
// 0.5…1.5; they show no zoom indicator. Call `refresh` when the factor
// changed elsewhere.
class UIScaleControl : public QWidget {
    Q_OBJECT
public:
    UIScaleControl(const QString& title, const QString& resetLabel, const QString& systemImage,
                   FactorBinding factor, std::function<void()> onReset, QWidget* parent = nullptr);

    void refresh();

    QLabel* percentLabel() const { return m_percent; }
    QToolButton* resetButton() const { return m_reset; }
    QToolButton* zoomOutButton() const { return m_zoomOut; }
    QToolButton* zoomInButton() const { return m_zoomIn; }
    QSlider* slider() const { return m_slider; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void step(double delta);
    void updateIcons();

    QString m_systemImage;
    FactorBinding m_factor;
    std::function<void()> m_onReset;
    QLabel* m_symbol;
    QLabel* m_title;
    QLabel* m_percent;
    QToolButton* m_reset;
    QToolButton* m_zoomOut;
    QToolButton* m_zoomIn;
    QSlider* m_slider;
    bool m_refreshing = false;
};

// The colour-scheme choice as a radio group bound to the scale's preferred
// scheme; a stored value that is none of the options checks no option. The
// options stand one under another, or side by side, wrapping onto a further
// line where the width does not hold both.
class ColorSchemePicker : public QWidget {
    Q_OBJECT
public:
    ColorSchemePicker(UIScale& scale, const QString& lightText, const QString& darkText,
                      Qt::Orientation orientation, QWidget* parent = nullptr);

    // The tag of the checked option, empty when none is checked.
    QString checkedTag() const;
    // Checks the option with `tag` as the user would.
    void choose(const QString& tag);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void updateIcons();

    UIScale& m_scale;
    std::vector<ColorSchemeOption> m_options;
    QButtonGroup* m_group;
};

// The panel under the sidebar's page list: content size, sidebar size and
// the colour scheme, under a title that folds them away (remembered), so a
// short window keeps its room for the page list.
class UIScalePanel : public QWidget {
    Q_OBJECT
public:
    UIScalePanel(UIScale& scale, ZoomHUDModel& hud, QWidget* parent = nullptr);

    QToolButton* foldButton() const { return m_fold; }
    bool isFolded() const;
    void setFolded(bool folded);
    UIScaleControl* contentControl() const { return m_content; }
    UIScaleControl* sidebarControl() const { return m_sidebar; }
    ColorSchemePicker* schemePicker() const { return m_picker; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateColors();

    UIScale& m_scale;
    QToolButton* m_fold;
    QWidget* m_body;
    UIScaleControl* m_content;
    UIScaleControl* m_sidebar;
    ColorSchemePicker* m_picker;
    QLabel* m_appearanceSymbol;
    QLabel* m_appearanceTitle;
};

// The Appearance tab of the settings window: the colour scheme, and the two
// size factors with sliders and a reset of both.
class AppearanceSettingsPane : public QWidget {
    Q_OBJECT
public:
    AppearanceSettingsPane(UIScale& scale, ZoomHUDModel& hud, QWidget* parent = nullptr);

    ColorSchemePicker* schemePicker() const { return m_picker; }
    QLabel* contentPercentLabel() const { return m_contentPercent; }
    QLabel* sidebarPercentLabel() const { return m_sidebarPercent; }
    QSlider* contentSlider() const { return m_contentSlider; }
    QSlider* sidebarSlider() const { return m_sidebarSlider; }
    QPushButton* resetBothButton() const { return m_resetBoth; }

    // The explanation under the zoom controls, with this platform's shortcut
    // texts.
    static QString zoomHelpText();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void updateColors();

    UIScale& m_scale;
    ColorSchemePicker* m_picker;
    QLabel* m_contentPercent;
    QLabel* m_sidebarPercent;
    QSlider* m_contentSlider;
    QSlider* m_sidebarSlider;
    QPushButton* m_resetBoth;
    QList<QLabel*> m_secondaryLabels;
    bool m_refreshing = false;
};

} // namespace qvl
