/*
 * Holds the data model that code dealing with DSV lists can share: a Document owns vectors of
 * small records, and the records are open structs whose fields start from defined defaults. An
 * absent value is an empty text, a 0 or an empty optional, depending on the field, so a new record
 * can be filled step by step. Records compare through operators defined in dsv_document.cpp, and
 * Document's own comparison builds on them. A ReadError carries a kind for code to branch on and a
 * text for the user.
 */
#pragma once

// One DSV-Standard list in memory: the document, its record types, the list
// kinds and the two ways a text fails to be a list. All plain values; records
// refer to each other by numbers, never by pointers.

#include "platform/error.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace qvl::dsv {

// A new enumerator also needs its text in rawValue and a place in allListTypes, or
// listTypeFromRawValue will not find it.
enum class ListType { meetDefinition, clubEntries, clubResults, meetResults };

// The exact raw text of a list type, and back (same letters, same case).
QString rawValue(ListType type);
std::optional<ListType> listTypeFromRawValue(const QString& text);
// The size is fixed at 4 and must grow with the enum.
inline constexpr std::array<ListType, 4> allListTypes{ListType::meetDefinition, ListType::clubEntries,
                                                      ListType::clubResults, ListType::meetResults};

// The reader's refusals. The detail is the text shown to the user.
class ReadError : public Error {
public:
    // Lets a caller tell the two refusals apart without comparing message texts.
    enum class Kind { unsupportedVersion, notDSV };

    // The version is text, so one that isn't a number can be reported as well.
    static ReadError unsupportedVersion(const QString& version);
    static ReadError notDSV();

    Kind kind() const noexcept { return m_kind; }
    // Empty for notDSV, where no version is known.
    const QString& version() const noexcept { return m_version; }
    QString errorDescription() const { return detail(); }

private:
    // Private, so a new error comes from one of the two factories and its kind, version and
    // message agree.
    ReadError(Kind kind, QString version, QString description);
    Kind m_kind;
    QString m_version;
};

// Texts are equal when canonically equivalent (compared after NFC).
bool sameText(const QString& a, const QString& b);

struct Address {
    QString name, street, zip, city, country, phone, fax, email;
    // Here and in the records below, the definition lists the fields by hand in dsv_document.cpp.
    // A field added to a struct but not to that list still compiles, yet == doesn't see it.
    friend bool operator==(const Address&, const Address&);
};

struct Session {
    qint64 number = 0;
    // Without a date the session is left out of firstSessionDate and lastSessionDate.
    std::optional<QDate> date;
    QString admission;
    QString officialsMeeting;
    QString start;
    bool relative = false;
    friend bool operator==(const Session&, const Session&);
};

struct Event {
    qint64 number = 0;
    // Together with the number this is what Document::event looks up. The text must match exactly,
    // so "E" and "e" are different rounds.
    QString round = QStringLiteral("E");
    qint64 session = 0;
    qint64 swimmers = 1;
    qint64 distance = 0;
    QString stroke;
    QString exercise;
    QString gender;
    QString rankingList = QStringLiteral("SW");
    qint64 qualifyingNumber = 0;
    QString qualifyingRound;
    friend bool operator==(const Event&, const Event&);
};

struct Ranking {
    qint64 event = 0;
    QString round;
    qint64 id = 0;
    QString classType;
    // Both bounds are text and compare as text: "08" and "8" are different.
    QString minimum;
    QString maximum;
    QString gender;
    QString name;
    friend bool operator==(const Ranking&, const Ranking&);
};

struct QualifyingTime {
    qint64 event = 0;
    QString round;
    QString classType;
    QString minimum;
    QString maximum;
    // Empty means that there is no time, which stays distinct from a time of 0; two empty ones are
    // equal.
    std::optional<double> time;
    QString gender;
    friend bool operator==(const QualifyingTime&, const QualifyingTime&);
};

struct Fee {
    QString type;
    double amount = 0;
    qint64 event = 0;
    friend bool operator==(const Fee&, const Fee&);
};

struct Club {
    QString name;
    // 0 stands for a club without a number; Document::addClub then goes by the name.
    qint64 number = 0;
    qint64 federation = 0;
    // addClub sets just name and number, so clubs it adds keep this nation and federation 0.
    QString nation = QStringLiteral("GER");
    QString directDebit;
    friend bool operator==(const Club&, const Club&);
};

struct Official {
    qint64 number = 0;
    QString name;
    QString group;
    QString gender;
    // Keyed by number, so each number holds one text and the order of filling doesn't affect
    // equality.
    std::map<qint64, QString> sessions;
    friend bool operator==(const Official&, const Official&);
};

struct PanelMember {
    qint64 session = 0;
    QString position;
    QString name;
    QString club;
    friend bool operator==(const PanelMember&, const PanelMember&);
};

struct Coach {
    qint64 number = 0;
    QString name;
    QString gender;
    friend bool operator==(const Coach&, const Coach&);
};

struct Person {
    qint64 id = 0;
    QString name;
    qint64 dsvID = 0;
    QString gender;
    qint64 birthYear = 0;
    QString ageClass;
    qint64 coach = 0;
    // A list, so order counts when persons are compared: "GER", "AUT" differs from "AUT", "GER".
    QStringList nations;
    QString club;
    qint64 clubNumber = 0;
    friend bool operator==(const Person&, const Person&);
};

struct Start {
    qint64 person = 0;
    qint64 event = 0;
    std::optional<double> time;
    friend bool operator==(const Start&, const Start&);
};

struct RelayTeam {
    // Starts at 1, unlike the other numbers here, and RelayResult::teamNumber has the same
    // default, so a team and a result that both leave it unset agree.
    qint64 teamNumber = 1;
    qint64 id = 0;
    QString classType;
    QString minimum;
    QString maximum;
    QString name;
    QString club;
    qint64 clubNumber = 0;
    friend bool operator==(const RelayTeam&, const RelayTeam&);
};

struct RelayStart {
    qint64 relay = 0;
    qint64 event = 0;
    std::optional<double> time;
    friend bool operator==(const RelayStart&, const RelayStart&);
};

struct RelayMember {
    qint64 relay = 0;
    qint64 event = 0;
    QString round;
    // The member carries name, birth year and nations of its own beside this number, so a change
    // to a Person doesn't reach it.
    qint64 person = 0;
    QString name;
    qint64 dsvID = 0;
    qint64 position = 0;
    QString gender;
    qint64 birthYear = 0;
    QString ageClass;
    QStringList nations;
    friend bool operator==(const RelayMember&, const RelayMember&);
};

struct Result {
    qint64 event = 0;
    QString round;
    qint64 ranking = 0;
    qint64 place = 0;
    QString reason;
    qint64 person = 0;
    QString name;
    qint64 dsvID = 0;
    QString gender;
    qint64 birthYear = 0;
    QString ageClass;
    QString club;
    qint64 clubNumber = 0;
    std::optional<double> time;
    QString note;
    QString lateFee;
    QStringList nations;
    friend bool operator==(const Result&, const Result&);
};

struct RelayResult {
    qint64 event = 0;
    QString round;
    qint64 ranking = 0;
    qint64 place = 0;
    QString reason;
    qint64 teamNumber = 1;
    qint64 relay = 0;
    QString club;
    qint64 clubNumber = 0;
    std::optional<double> time;
    qint64 faultPosition = 0;
    QString note;
    QString lateFee;
    friend bool operator==(const RelayResult&, const RelayResult&);
};

// Document uses this type for both splits and relaySplits. Nothing in the record tells which, so
// the vector that holds it is the sole sign, and mixing the two loses it.
struct Split {
    qint64 owner = 0;
    qint64 event = 0;
    QString round;
    qint64 position = 0;
    qint64 distance = 0;
    // Not optional, unlike Result::time: an unset value can't be told from 0.
    double time = 0;
    friend bool operator==(const Split&, const Split&);
};

// Also held in two vectors, reactions and relayReactions, with the same rule as for Split.
struct Reaction {
    qint64 owner = 0;
    qint64 event = 0;
    QString round;
    qint64 position = 0;
    // Kept apart from the time and compared with it, so two reactions of equal time differ if one
    // is early.
    bool early = false;
    double time = 0;
    friend bool operator==(const Reaction&, const Reaction&);
};

struct Document {
    ListType listType = ListType::meetDefinition;
    // A number here, while ReadError::version is text.
    qint64 version = 8;
    QString software;
    QString softwareVersion;
    QString softwareContact;
    QString meetName;
    QString meetCity;
    // Text rather than a number, so a length has to be converted before any arithmetic.
    QString poolLength = QStringLiteral("25");
    QString timing = QStringLiteral("AUTOMATISCH");
    Address venue;
    QString announcementURL;
    QString organizer;
    QString hostName;
    Address host;
    Address entryAddress;
    std::optional<QDate> deadline;
    QString deadlineTime;
    QString bankName;
    QString iban;
    QString bic;
    QString accountHolder;
    // Three states: unset, yes and no. Testing the optional itself asks whether it is set, not
    // whether the answer is yes, and unset doesn't equal no.
    std::optional<bool> directDebitOnly;
    QString notes;
    std::optional<QDate> proofFrom;
    std::optional<QDate> proofTo;
    QString proofCourse;
    // No order by date is assumed; the two date functions below scan all of it.
    std::vector<Session> sessions;
    std::vector<Event> events;
    std::vector<Ranking> rankings;
    std::vector<QualifyingTime> qualifyingTimes;
    std::vector<Fee> fees;
    std::vector<Club> clubs;
    Address contact;
    std::vector<Official> officials;
    std::vector<PanelMember> panel;
    std::vector<Coach> coaches;
    std::vector<Person> persons;
    std::vector<Start> starts;
    std::vector<RelayTeam> relayTeams;
    std::vector<RelayStart> relayStarts;
    std::vector<RelayMember> relayMembers;
    std::vector<Result> results;
    std::vector<RelayResult> relayResults;
    std::vector<Split> splits;
    std::vector<Split> relaySplits;
    std::vector<Reaction> reactions;
    std::vector<Reaction> relayReactions;
    // Takes part in ==, so two documents with the same records but different warnings are not
    // equal.
    QStringList warnings;

    // Both are worked out anew on each call, so they follow changes to sessions; empty when no
    // session has a date.
    std::optional<QDate> firstSessionDate() const;
    std::optional<QDate> lastSessionDate() const;
    // The first event with this number and exactly this round text.
    std::optional<Event> event(qint64 number, const QString& round) const;
    // Adds a club met in results unless one with that number (or, for number
    // 0, that name) is there already; nothing for an empty name and number < 1.
    void addClub(const QString& name, qint64 number);

    // Compares member by member and, in the vectors, element by element in order, using the
    // operators of the records. A new member is included without further work.
    friend bool operator==(const Document&, const Document&) = default;
};

} // namespace qvl::dsv
