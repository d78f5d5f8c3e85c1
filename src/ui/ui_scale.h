#pragma once

#include "ui/zoom_factor.h"

#include <QObject>
#include <QString>

#include <optional>

namespace qvl {

class UserDefaults;
class ZoomHUDModel;

// The colour scheme a window asks for; none means "follow the system".
enum class ColorScheme {
    light,
    dark,
};

// The user's interface scale and colour-scheme choice, kept in this
// computer's user defaults ("ui_scale_factor", "ui_scale_sidebar_factor",
// "ui_color_scheme", with the flag "ui_color_scheme_v2"; the older
// "ui.zoomLevel" is migrated and removed when the object is created).
//
// Two independent size factors (page content, sidebar; 1.0 is 100 %, kept
// within 0.5…1.5 by the operations that clamp), whether the sidebar is
// hosted in a magnifying container, and the preferred scheme ("system",
// "light" or "dark"). Every setter emits its change signal, even for the same
// value, and writes the user default at once. Main thread only.
class UIScale : public QObject {
    Q_OBJECT
public:
    // Reads (and migrates) the stored settings. `hud` receives the zoom
    // indicator updates of the zoom commands; none shows nothing.
    explicit UIScale(UserDefaults& defaults, ZoomHUDModel* hud, QObject* parent = nullptr);

    // The process's instance over the standard user defaults and the shared
    // zoom indicator, created on first use.
    static UIScale& shared();

    double contentFactor() const { return m_contentFactor; }
    double sidebarFactor() const { return m_sidebarFactor; }
    bool sidebarHosted() const { return m_sidebarHosted; }
    QString preferredColorScheme() const { return m_preferredColorScheme; }
    double factor(ZoomTarget target) const;

    // Publishes and stores the value as given (no clamping, no rounding).
    void setContentFactor(double value);
    // Publishes and stores the value; a value away from 1.0 also turns
    // `sidebarHosted` on.
    void setSidebarFactor(double value);
    // Only ever turns the flag on in practice (a sidebar pinch without a
    // magnifying container, a sidebar factor away from 1.0).
    void setSidebarHosted(bool hosted);
    // Publishes and stores the scheme, marks it as written by this version
    // and applies it to the application (`applyAppearance`).
    void setPreferredColorScheme(const QString& scheme);

    // Whether the sidebar's size and appearance panel is folded away to its
    // title ("ui_scale_panel_folded"), so the page list gets its room;
    // folded until it is first opened.
    bool panelFolded() const;
    void setPanelFolded(bool folded);

    // "dark" and "light" give their scheme; any other text follows the system.
    std::optional<ColorScheme> colorScheme() const;

    // Posts the application-wide appearance change for the current scheme
    // to the main event loop (the last of several quick changes wins).
    void applyAppearance();

    // Re-assigns both factors clamped to 0.5…1.5 (both are written even
    // when unchanged).
    void clampToLimits();

    // The View menu's Zoom In / Zoom Out: one 0.05 step of the content
    // factor, snapped to the 0.05 grid, then the content badge with
    // automatic hiding.
    void zoomIn();
    void zoomOut();

    // Clamps (no snapping) and assigns the target's factor only when the
    // result differs from the current one by more than 0.0001.
    void setFactor(double value, ZoomTarget target);

Q_SIGNALS:
    void contentFactorChanged(double value);
    void sidebarFactorChanged(double value);
    void sidebarHostedChanged(bool hosted);
    void preferredColorSchemeChanged(const QString& scheme);

private:
    void zoomContent(double step);

    UserDefaults& m_defaults;
    ZoomHUDModel* m_hud;
    double m_contentFactor = 1.0;
    double m_sidebarFactor = 1.0;
    bool m_sidebarHosted = false;
    QString m_preferredColorScheme;
};

} // namespace qvl
