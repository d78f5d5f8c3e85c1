#pragma once

// Reading what the user typed into the cut, record and score fields of the
// set editors. A typo must not wipe a stored value: only an emptied field means "no value" (0), and text
// that cannot be read leaves the stored value as it is (none here).

#include <QLocale>
#include <QString>

#include <optional>

namespace qvl {

// A time text: empty → 0; readable time text → its seconds rounded to
// hundredths; anything else (also text without a digit, such as "abc") →
// none.
std::optional<double> readTypedTime(const QString& text);

// A dive score in the locale's number form ("245.50", "245,50" under
// de_DE): empty → 0; a finite number → its value; "nan", "inf" and anything
// unreadable → none.
std::optional<double> readTypedScore(const QString& text, const QLocale& locale = QLocale());

// A score with exactly two decimals in the locale's form.
QString scoreText(double points, const QLocale& locale = QLocale());

// Why a typed time or score was not taken, naming what was typed and the
// value that stays: "Not a time: “2x.5q”. The cut stays 27.50; type it as
// 1:02.34." `kept` is the value as shown (empty: none); `what` names it
// ("cut", "record").
QString notATimeText(const QString& typed, const QString& what, const QString& kept);
QString notAScoreText(const QString& typed, const QString& what, const QString& kept,
                      const QLocale& locale = QLocale());

} // namespace qvl
