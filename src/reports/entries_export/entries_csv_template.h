#pragma once

// One complete layout of the entries spreadsheet: its columns and the styles
// its cells, lines and bytes are written in. Built-in layouts ship with the
// program; the user's own are stored as JSON in the user defaults, so the
// reader is lenient: whatever it cannot read takes its default.

#include "model/enums.h"
#include "reports/entries_export/entries_csv_field.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace qvl {

enum class EntriesCSVRowMode { perEntry, perAthlete };
enum class EntriesCSVDelimiter { comma, semicolon, tab };
enum class EntriesCSVPreamble { none, splashMeetLine };
enum class EntriesCSVDateStyle { dayMonthYearSlash, monthDayYearSlash, dayMonthYearDot, iso, yearMonthDaySlash };
enum class EntriesCSVYearStyle { gregorian, buddhist };
enum class EntriesCSVTimeStyle { minutesWhenNeeded, alwaysMinutes, paddedMinutes, seconds };
enum class EntriesCSVNameOrder { firstLast, lastCommaFirst, lastFirst };
enum class EntriesCSVGenderStyle { letter, word, upperWord, menWomen, boysGirls, japanese };
enum class EntriesCSVStrokeStyle { english, short_, splash, sdifNumber, japanese };
enum class EntriesCSVEncoding { utf8, utf8BOM, shiftJIS };

// The cases of a style in picker order, their raw values (the case names,
// as stored) and the editor's labels.
template <typename E>
const std::vector<E>& allCases();
template <typename E>
QString rawValue(E value);
template <typename E>
std::optional<E> fromRawValue(const QString& raw)
{
    for (const E value : allCases<E>()) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}
template <typename E>
QString optionLabel(E value);

QString delimiterText(EntriesCSVDelimiter delimiter);
// The pattern of `QDate::toString`: "dd/MM/yyyy" and so on.
QString datePattern(EntriesCSVDateStyle style);

// Times at or above this many seconds, and times that are not finite, are
// no times: their hundredths would not fit the texts' integers.
inline constexpr double entriesCSVMaxTime = 10'000'000.0;

// The time in the style; none for a time that is negative, not finite or
// 10,000,000 s or more (the caller writes its no-time text).
std::optional<QString> formatTime(EntriesCSVTimeStyle style, double seconds);

// Compares texts by code point (not by UTF-16 unit, not by locale).
bool codePointLess(const QString& a, const QString& b);

// A spreadsheet must not take a person's or team's text for a formula: one
// that begins with "=", "+", "-", "@", a tab or a carriage return gets a
// leading apostrophe.
QString guardFormula(const QString& text);

// Both parts trimmed; an empty part gives the other alone.
QString joinName(EntriesCSVNameOrder order, const QString& first, const QString& last);

QString genderText(EntriesCSVGenderStyle style, Gender gender);
// The editor's label: the male word, " / ", the female word.
QString sample(EntriesCSVGenderStyle style);
QString strokeText(EntriesCSVStrokeStyle style, Stroke stroke, bool relay);

// The bytes of a finished CSV text. Never fails.
QByteArray encode(EntriesCSVEncoding encoding, const QString& text);

// Shift_JIS (the Windows code page 932 repertoire). Characters it cannot
// hold become "?"; a few that Japanese software writes through their
// full-width or code page 932 twins are folded to those first.
QByteArray encodeShiftJIS(const QString& text);

struct EntriesCSVTemplate {
    QString id = uuidText(QUuid::createUuid());
    QString name = QStringLiteral("Template");
    QString notes;
    bool isBuiltIn = false;
    std::vector<EntriesCSVColumn> columns;
    EntriesCSVRowMode rowMode = EntriesCSVRowMode::perEntry;
    EntriesCSVDelimiter delimiter = EntriesCSVDelimiter::comma;
    bool includeHeader = true;
    EntriesCSVPreamble preamble = EntriesCSVPreamble::none;
    EntriesCSVDateStyle dateStyle = EntriesCSVDateStyle::monthDayYearSlash;
    EntriesCSVYearStyle yearStyle = EntriesCSVYearStyle::gregorian;
    EntriesCSVTimeStyle timeStyle = EntriesCSVTimeStyle::minutesWhenNeeded;
    QString noTimeText = QStringLiteral("NT");
    EntriesCSVNameOrder nameOrder = EntriesCSVNameOrder::lastCommaFirst;
    EntriesCSVGenderStyle genderStyle = EntriesCSVGenderStyle::letter;
    EntriesCSVStrokeStyle strokeStyle = EntriesCSVStrokeStyle::english;
    bool includeRelays = true;
    bool includeDiving = false;
    EntriesCSVEncoding encoding = EntriesCSVEncoding::utf8BOM;
    bool useCRLF = true;
    QString fileExtension = QStringLiteral("csv");

    bool operator==(const EntriesCSVTemplate&) const = default;

    // All 21 keys.
    QJsonObject toJson() const;
    // Lenient: a missing, null or mistyped key keeps its default; a column
    // that is not an object is dropped and the others kept; "isBuiltIn" is
    // never read. None only when the value is not an object.
    static std::optional<EntriesCSVTemplate> fromJson(const QJsonValue& value);

    // A user's copy: a new id, the name given, not built in, every column
    // with a new id; everything else as it is.
    EntriesCSVTemplate duplicated(const QString& newName) const;

    // The five shipped layouts, each made once per run.
    static const std::vector<EntriesCSVTemplate>& builtIns();
    static const EntriesCSVTemplate& general();
    static const EntriesCSVTemplate& splash();
    static const EntriesCSVTemplate& thailand();
    static const EntriesCSVTemplate& guam();
    static const EntriesCSVTemplate& hytekRoster();

    // The built-in layouts whose files another program imports; their cells
    // are written exactly, without the spreadsheet formula guard.
    bool writesImporterFile() const;
};

size_t qHash(const EntriesCSVTemplate& t, size_t seed = 0) noexcept;

} // namespace qvl
