#pragma once

// The closed value sets the database document stores, with their stored raw
// values, and the small routines around them: names, codes, labels and the
// lenient parsers that turn other programs' file codes into these values.

#include "model/json_coding.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace qvl {

enum class Stroke { free, back, breast, fly, im, diving };
enum class Course { scy, scm, lcm };
enum class Gender { male, female, mixed };
enum class Round { final, prelim, semi, swimOff, timeTrial };
enum class ResultStatus { ok, dq, ns, scratch, dnf, dfs };
enum class EventKind { entry, result };
enum class LegType { actual, leadOff, nonLeadOff };
// `new_`: "new" is a C++ keyword.
enum class RegistrationStatus { none, new_, renewal, seasonal, noReg };
enum class RegistrationType { uss, other, australia, bcssa, nzsf, ssa, uk };
enum class TeamType { ageGroup, college, highSchool, masters, recreation };
enum class CodeType { group, subgroup, schoolYear, teamDivision, wmGroup, wmSubgroup, meetType, meetDivision };
enum class GenderDesignation { menWomen, maleFemale, boysGirls };
enum class OpenDesignation { open, senior, none };
enum class NameCase { asKeyed, allCaps, upperLower };
enum class AgeUpMode { meetStart, meetEnd, specificDate };
enum class ConversionSet { standard, ageGroup, ncaa, nfhs };
enum class PowerPointsTable { ambrel, fina, nisca };
enum class FeeMode { host, custom, noCharge };

template <>
struct EnumTraits<Stroke> {
    static constexpr const char* typeName = "Stroke";
    static constexpr std::array<EnumCase<Stroke>, 6> cases{{
        {Stroke::free, "A"}, {Stroke::back, "B"}, {Stroke::breast, "C"},
        {Stroke::fly, "D"}, {Stroke::im, "E"}, {Stroke::diving, "F"},
    }};
};

template <>
struct EnumTraits<Course> {
    static constexpr const char* typeName = "Course";
    static constexpr std::array<EnumCase<Course>, 3> cases{{{Course::scy, "Y"}, {Course::scm, "S"}, {Course::lcm, "L"}}};
};

template <>
struct EnumTraits<Gender> {
    static constexpr const char* typeName = "Gender";
    static constexpr std::array<EnumCase<Gender>, 3> cases{{{Gender::male, "M"}, {Gender::female, "F"}, {Gender::mixed, "X"}}};
};

template <>
struct EnumTraits<Round> {
    static constexpr const char* typeName = "Round";
    static constexpr std::array<EnumCase<Round>, 5> cases{{
        {Round::final, "F"}, {Round::prelim, "P"}, {Round::semi, "S"}, {Round::swimOff, "O"}, {Round::timeTrial, "T"},
    }};
};

template <>
struct EnumTraits<ResultStatus> {
    static constexpr const char* typeName = "ResultStatus";
    static constexpr std::array<EnumCase<ResultStatus>, 6> cases{{
        {ResultStatus::ok, ""}, {ResultStatus::dq, "DQ"}, {ResultStatus::ns, "NS"},
        {ResultStatus::scratch, "SCR"}, {ResultStatus::dnf, "DNF"}, {ResultStatus::dfs, "DFS"},
    }};
};

template <>
struct EnumTraits<EventKind> {
    static constexpr const char* typeName = "EventKind";
    static constexpr std::array<EnumCase<EventKind>, 2> cases{{{EventKind::entry, "E"}, {EventKind::result, "R"}}};
};

template <>
struct EnumTraits<LegType> {
    static constexpr const char* typeName = "LegType";
    static constexpr std::array<EnumCase<LegType>, 3> cases{{{LegType::actual, ""}, {LegType::leadOff, "L"}, {LegType::nonLeadOff, "N"}}};
};

template <>
struct EnumTraits<RegistrationStatus> {
    static constexpr const char* typeName = "RegistrationStatus";
    static constexpr std::array<EnumCase<RegistrationStatus>, 5> cases{{
        {RegistrationStatus::none, ""}, {RegistrationStatus::new_, "N"}, {RegistrationStatus::renewal, "R"},
        {RegistrationStatus::seasonal, "S"}, {RegistrationStatus::noReg, "X"},
    }};
};

template <>
struct EnumTraits<RegistrationType> {
    static constexpr const char* typeName = "RegistrationType";
    static constexpr std::array<EnumCase<RegistrationType>, 7> cases{{
        {RegistrationType::uss, "USS"}, {RegistrationType::other, "OTH"}, {RegistrationType::australia, "AUST"},
        {RegistrationType::bcssa, "BCSSA"}, {RegistrationType::nzsf, "NZSF"}, {RegistrationType::ssa, "SSA"},
        {RegistrationType::uk, "UK"},
    }};
};

template <>
struct EnumTraits<TeamType> {
    static constexpr const char* typeName = "TeamType";
    static constexpr std::array<EnumCase<TeamType>, 5> cases{{
        {TeamType::ageGroup, "AGE"}, {TeamType::college, "COL"}, {TeamType::highSchool, "HS"},
        {TeamType::masters, "MAS"}, {TeamType::recreation, "REC"},
    }};
};

template <>
struct EnumTraits<CodeType> {
    static constexpr const char* typeName = "CodeType";
    static constexpr std::array<EnumCase<CodeType>, 8> cases{{
        {CodeType::group, "GRP"}, {CodeType::subgroup, "SUB"}, {CodeType::schoolYear, "YR"},
        {CodeType::teamDivision, "TDV"}, {CodeType::wmGroup, "WMG"}, {CodeType::wmSubgroup, "WMS"},
        {CodeType::meetType, "MTY"}, {CodeType::meetDivision, "MDV"},
    }};
};

template <>
struct EnumTraits<GenderDesignation> {
    static constexpr const char* typeName = "GenderDesignation";
    static constexpr std::array<EnumCase<GenderDesignation>, 3> cases{{
        {GenderDesignation::menWomen, "Men/Women"}, {GenderDesignation::maleFemale, "Male/Female"},
        {GenderDesignation::boysGirls, "Boys/Girls"},
    }};
};

template <>
struct EnumTraits<OpenDesignation> {
    static constexpr const char* typeName = "OpenDesignation";
    static constexpr std::array<EnumCase<OpenDesignation>, 3> cases{{
        {OpenDesignation::open, "Open"}, {OpenDesignation::senior, "Senior"}, {OpenDesignation::none, ""},
    }};
};

template <>
struct EnumTraits<NameCase> {
    static constexpr const char* typeName = "NameCase";
    static constexpr std::array<EnumCase<NameCase>, 3> cases{{
        {NameCase::asKeyed, "keyed"}, {NameCase::allCaps, "caps"}, {NameCase::upperLower, "ul"},
    }};
};

template <>
struct EnumTraits<AgeUpMode> {
    static constexpr const char* typeName = "AgeUpMode";
    static constexpr std::array<EnumCase<AgeUpMode>, 3> cases{{
        {AgeUpMode::meetStart, "start"}, {AgeUpMode::meetEnd, "end"}, {AgeUpMode::specificDate, "date"},
    }};
};

template <>
struct EnumTraits<ConversionSet> {
    static constexpr const char* typeName = "ConversionSet";
    static constexpr std::array<EnumCase<ConversionSet>, 4> cases{{
        {ConversionSet::standard, "Standard"}, {ConversionSet::ageGroup, "AgeGroup"},
        {ConversionSet::ncaa, "NCAA"}, {ConversionSet::nfhs, "NFHS"},
    }};
};

template <>
struct EnumTraits<PowerPointsTable> {
    static constexpr const char* typeName = "PowerPointsTable";
    static constexpr std::array<EnumCase<PowerPointsTable>, 3> cases{{
        {PowerPointsTable::ambrel, "HyTek1"}, {PowerPointsTable::fina, "FINA"}, {PowerPointsTable::nisca, "NISCA"},
    }};
};

template <>
struct EnumTraits<FeeMode> {
    static constexpr const char* typeName = "FeeMode";
    static constexpr std::array<EnumCase<FeeMode>, 3> cases{{
        {FeeMode::host, "host"}, {FeeMode::custom, "custom"}, {FeeMode::noCharge, "none"},
    }};
};

// The power-points table forgives unknown names: "FINA" and "NISCA" are read
// as such and every other text as the default table. Only a value that is not
// a string fails. A name other than the three raw values and the empty text
// is noted as a value this version does not know (JsonUnknownContent).
template <>
struct JsonCoder<PowerPointsTable> {
    static PowerPointsTable read(const QJsonValue& v);
    static QJsonValue write(PowerPointsTable t) { return QJsonValue(rawValue(t)); }
};

// ---------------------------------------------------------------------------
// Names, codes and labels. Pure; they never fail.

// "Freestyle" ... "Individual Medley" ("Medley" for a relay), "Diving".
QString strokeDisplayName(Stroke stroke, bool isRelay);
// The strokes of a medley relay's legs in leg order.
const std::vector<Stroke>& medleyRelayOrder();
// "OK", "DQ", "NS", "SCR", "DNF", "DFS". The stored raw value of `ok` stays "".
QString resultStatusCode(ResultStatus status);
// True for college and high-school teams.
bool isSchool(TeamType type);

// The long and short event names of a stroke, a distance and a relay flag
// ("100 Freestyle", "200 Medley Relay"; "100 Free", "200 Med Relay").
QString eventDisplayName(Stroke stroke, qint64 distance, bool isRelay);
QString eventShortName(Stroke stroke, qint64 distance, bool isRelay);

// The label of a meet's course-mode code.
QString courseOptionLabel(const QString& code);
// The courses a course-mode code names, in its order.
std::vector<Course> courseListFromCodes(const QString& code);

// "" for no board, "5 m platform", "7.5 m", "3 m".
QString divingBoardLabel(std::optional<qint64> board);

// ---------------------------------------------------------------------------
// Lenient parsers of other programs' codes. Pure; they never fail.

Gender genderFromCode(const QString& text);
Round roundFromCode(const QString& text);
Course courseFromCode(const QString& text);
// One-letter stroke code, compared whole and case-sensitively.
Stroke strokeFromCode(const QString& text);
Stroke strokeFromNumber(qint64 number);
std::optional<qint64> divingBoardFromEventDistance(qint64 distance);
std::optional<qint64> divingBoardFromStrokeCode(const QString& text);

// ---------------------------------------------------------------------------

// A meet's course-mode code, stored as {"raw": code}. Codes in use: a course
// letter ("Y", "S", "L": convert every time to it), a letter and "O" (only
// swims in that course count), or three letters giving an order of courses.
struct MeetCourseMode {
    QString raw;

    bool operator==(const MeetCourseMode&) const = default;

    // The twelve codes in the order the pickers offer them.
    static const QStringList& allCodes();

    static MeetCourseMode fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

} // namespace qvl
