#pragma once

// Installs the controls of every settings section into the settings panel
// of the Reports page. Done once at start-up; installing again replaces the
// makers with the same ones.

namespace qvl {

class UserDefaults;

void installReportSettingsSections();

// The settings file that keeps the report logo, apart from the other
// Reports page settings: the logo is large and rarely changes, while the
// last-used filters are written on every change.
UserDefaults& reportLogoDefaults();

} // namespace qvl
