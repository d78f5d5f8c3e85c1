#pragma once

// The builders of HY3 lines: each takes model records or plain values, places
// every field at its columns, completes the 128-column body and appends the
// line checksum, giving a 130-character line of printable ASCII (names keep
// their letters of the Windows code page) without a line
// end (the writers join lines with CR LF). Texts are folded to ASCII and cut
// to their fields; numbers are right-aligned and keep their last digits when
// too wide. All are pure functions and none fails; the clock is read only
// through the `now` a caller passes.

#include "model/athlete.h"
#include "model/coach.h"
#include "model/enums.h"
#include "model/swim_result.h"
#include "model/team.h"

#include <QDateTime>
#include <QSet>
#include <QUuid>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace qvl {

// "MMddyyyy hh:mm AM" of the moment in local time, 17 characters, English
// AM/PM whatever the locale.
QString hy3TimestampText(const QDateTime& now = QDateTime::currentDateTime());

// Letters of the HY3 code tables.
QString hy3SexLetter(Gender gender);      // "M", "F", "X"
QString hy3EventSexLetter(Gender gender); // "M", "W", "X"
// "B", "G", "X" when the events are boys' and girls', else as above.
QString hy3EventSexLetter(Gender gender, bool boysAndGirls);
QString hy3CourseLetter(Course course);   // "Y", "S", "L"
QString hy3RoundLetter(std::optional<Round> round); // "P", "S", else "F"
// "A" free to "E" medley, "F" diving: the stroke's position.
QString hy3StrokeOrdinalLetter(Stroke stroke);
// The stroke letter of a diving event by board: "F" for 1 m or none, "G" for
// 3 m, "H" for any other board.
QString hy3DivingStrokeLetter(std::optional<qint64> board);

// A text field: transliterated to Latin when in another script, folded to
// printable ASCII, then blank-filled or cut to `width`.
QString hy3TextField(const QString& text, int width);
// The text with the characters of the Windows code page kept ("José",
// "Šimić"'s Š), letters of other scripts transliterated to Latin
// ("Щукин" as "Shchukin"), other Latin letters as their plain letters ("Ł"
// as "L") and every other character folded as hy3TextField folds it. Real
// HY3 and SDIF files keep a name's accented letters in the Windows code page.
QString hy3LatinText(const QString& text);
// A name field: hy3LatinText, then blank-filled or cut to `width`.
QString hy3NameField(const QString& text, int width);
// The bytes of an HY3, SDIF or EV3 text: one byte per character, the
// Windows code page, which holds every character the writers keep.
QByteArray hytekFileBytes(const QString& text);
// A finished line: the body blank-filled or cut to 128 columns, then its
// checksum.
QString hy3FinishedLine(const QString& body);

QString hy3A1Line(const QString& fileType, const QString& description, const QString& databaseName,
                  const QDateTime& now = QDateTime::currentDateTime());
// The age-up column takes the start date when `ageUpDate` is none.
QString hy3B1Line(const QString& meetName, const QString& facility, const std::optional<QDateTime>& startDate,
                  const std::optional<QDateTime>& endDate, const std::optional<QDateTime>& ageUpDate);
QString hy3B2Line(Course course, const QString& courseMode, double surcharge);
// The short name column takes the code when the short name is empty.
QString hy3C1Line(const Team& team);
QString hy3C2Line(const Team& team);
// Without a coach: a blank name and cell, the team's day phone and e-mail.
// A coach's empty phone or e-mail still wins over the team's.
QString hy3C3Line(const Team& team, const Coach* coach);
QString hy3D1Line(const Athlete& athlete, qint64 number, qint64 age);
// The 45 characters of E1 and F1 columns 84-128 (no checksum): "X" for an
// exhibition, "S" in column 96 for a swim-off, "T" for a time trial.
QString hy3E1EntryFlags(bool exhibition, std::optional<Round> round);
// `code` is "E2P" or "F2P"; heat and lane follow 17 blanks.
QString hy3SeedLine(qint64 heat, qint64 lane, const QString& code);

// One leg of an F3 line: the athlete and its number in the file.
using HY3Leg = std::optional<std::pair<Athlete, qint64>>;
// One 13-column slot per known leg, in leg order, each carrying its leg
// number (a missing leg takes no slot; a relay's alternates follow its
// swimmers); legs after the eighth are ignored.
QString hy3F3Line(const std::vector<HY3Leg>& legs, std::optional<Round> round);

// The text behind the record code of an E2 or F2 result line (no checksum):
// 93 characters, or 108 for a relay.
QString hy3ResultFields(const SwimResult& result, bool relay);
QString hy3ResultLine(const SwimResult& result, bool relay, const QString& code);
// G1 lines of eleven splits each; none for fewer than two splits. Each split's
// count is the distance swum at it divided by 25, the splits taken as even
// parts of `distance`; without a distance they divide, one split per length
// (50 in a long-course pool, 25 otherwise).
QStringList hy3G1Lines(const std::vector<double>& splits, Round round, Course course, qint64 distance = 0);
QString hy3H1Line(const QString& code, const QString& description);
// The disqualification line of a disqualified, did-not-finish or
// declared-false-start swim; none for any other status, whatever its code (a
// reader takes an H1 line as a disqualification). A did-not-finish swim
// without a code gets none; a declared false start without one gets "7B" and
// "Declared false start" when `description` is empty.
std::optional<QString> hy3DQLine(const SwimResult& result, const QString& description);

// What writing athletes' names to their fields changed, each athlete counted
// once: names written in Latin letters because the code page cannot hold
// their script, and names longer than their field, which go out cut. A
// writer counts every athlete it writes and hands the notes to the export.
// Teams' and the meet's names and codes are told one by one, with what the
// file holds instead, so that a coach can find the team again: a team that
// comes back under another name is another team.
struct WrittenNameChanges {
    QSet<QUuid> counted;
    qint64 transliterated = 0;
    qint64 cut = 0;

    // `fields`: each text the athlete's lines hold and the width of its field.
    void count(const Athlete& athlete, std::initializer_list<std::pair<QString, int>> fields);
    // A team's or the meet's name, or a team's code (`code`: folded to ASCII
    // as codes are, where a name keeps the code page's letters), written to a
    // field of `width`; `what` names it ("The meet's name", "Team ABC's
    // name"). `tellCut` false when another note already tells the cut;
    // `written`, when given, is what the file holds where it is not simply
    // the field's text.
    void countName(const QString& what, const QString& text, int width, bool code = false, bool tellCut = true,
                   const std::optional<QString>& written = std::nullopt);
    // One line for each team's or the meet's name or code changed, then one
    // for each kind of change of athletes' names; none when nothing
    // changed. `format` names the file ("HY3"), `fieldText` the athletes'
    // fields ("a name has 20 characters").
    QStringList notes(const QString& format, const QString& fieldText) const;

private:
    struct Named {
        QString what;
        QString text;
        int width;
        bool code;
        bool tellCut;
        std::optional<QString> written;
    };
    std::vector<Named> named_;
    QSet<QString> namedKeys_;
};

// The note of a text cut to its field ("The meet's name is cut to its first
// 45 characters: ..."), or none when it fits once written.
std::optional<QString> cutFieldNote(const QString& what, const QString& text, int width, const QString& format);

// The lines joined with CR LF, one more CR LF after the last.
QString hy3FileText(const QStringList& lines);

} // namespace qvl
