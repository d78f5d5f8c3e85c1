#pragma once
// Small helpers the entries export sheets share.

#include <QString>

class QComboBox;
class QLabel;
class QWidget;

namespace qvl {

namespace sheet_parts {

// The platform's default inset around a sheet's content.
inline constexpr double defaultPadding = 16;

// A label showing `text` as plain text.
QLabel* plainLabel(const QString& text, QWidget* parent);
// A caption: 10 points, secondary colour, wrapping.
QLabel* caption(const QString& text, double zoom, QWidget* parent);
// Adds an option; "&" in its text stays a plain "&".
void addOption(QComboBox* box, const QString& text, const QVariant& data);
// A section heading in a picker that cannot be chosen.
void addSectionHeading(QComboBox* box, const QString& text);
// Chooses the option with the data, or none.
void selectData(QComboBox* box, const QVariant& data);

} // namespace sheet_parts

} // namespace qvl
