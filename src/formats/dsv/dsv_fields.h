#pragma once

// The fields of each record line of a DSV-Standard list, declared once: the
// field's place in the line, what it holds and how its text is read and
// written. The reader and the writer walk the same table for a line, so a
// field is read from the place it is written to. What a reader or a writer
// does beyond a field's own text (a default for an empty code, a value taken
// from the line's owner) stays with them.

#include "formats/dsv/dsv_document.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qvl::dsv {

// The trimmed fields of one line, as views into it.
using LineFields = std::vector<QStringView>;

// What reading fields needs besides their text. Texts met again and again
// (codes, clubs, names, classes) share one copy, so reading a long list does
// not allocate for each of its fields; most lines name the nations of the
// line before, which then share its list.
class FieldReader {
public:
    // Field `position`; the empty text past the end of the line.
    static QStringView at(const LineFields& fields, qsizetype position);
    QString text(const LineFields& fields, qsizetype position);
    // The field upper-cased.
    QString code(const LineFields& fields, qsizetype position);
    // The codes of the three fields from `first` on, empty ones left out.
    QStringList nations(const LineFields& fields, qsizetype first);

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(QStringView v) const noexcept { return qHash(v); }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
    };
    QString pooled(QStringView v);
    QString pooledCode(QStringView v);

    std::unordered_set<QString, Hash, Equal> m_texts;
    std::unordered_map<QString, QString, Hash, Equal> m_codes;
    QStringList m_lastNations;
    QStringView m_lastNationFields[3];
};

template <typename Record>
struct Field {
    // The place of the field's (first) text in the line, from 0.
    qsizetype position;
    // What the field holds.
    std::string_view name;
    // Sets the member from the line's text at `position`.
    void (*read)(FieldReader& in, const LineFields& fields, qsizetype position, Record& record);
    // Appends the member's text (nations: three texts).
    void (*write)(const Record& record, QStringList& texts);
};

template <typename Record>
using FieldTable = std::span<const Field<Record>>;

// The members of a record from a line, its first field at `offset`.
template <typename Record>
void readFields(FieldTable<Record> table, FieldReader& in, const LineFields& fields, Record& record,
                qsizetype offset = 0)
{
    for (const Field<Record>& field : table)
        field.read(in, fields, offset + field.position, record);
}

// The texts of a record's line, in their places.
template <typename Record>
QStringList writtenFields(FieldTable<Record> table, const Record& record)
{
    QStringList texts;
    for (const Field<Record>& field : table)
        field.write(record, texts);
    return texts;
}

// The table of each line kind, by element.
FieldTable<Address> addressFields();          // VERANSTALTUNGSORT, MELDEADRESSE, ANSPRECHPARTNER
FieldTable<Session> sessionFields();          // ABSCHNITT of a meet definition
FieldTable<Session> shortSessionFields();     // ABSCHNITT of the other lists
FieldTable<Event> eventFields();              // WETTKAMPF with its ranking list
FieldTable<Event> shortEventFields();         // WETTKAMPF without it
FieldTable<Ranking> rankingFields();          // WERTUNG
FieldTable<QualifyingTime> qualifyingFields(); // PFLICHTZEIT
FieldTable<Fee> feeFields();                  // MELDEGELD
FieldTable<Club> clubFields();                // VEREIN (the direct debit last)
FieldTable<Official> officialFields();        // KARIMELDUNG (the gender last)
FieldTable<PanelMember> panelFields();        // KAMPFGERICHT
FieldTable<Coach> coachFields();              // TRAINER (the gender last)
FieldTable<Person> entryPersonFields();       // PNMELDUNG
FieldTable<Start> startFields();              // STARTPN
FieldTable<RelayTeam> relayTeamFields();      // STMELDUNG; STAFFEL without the name
FieldTable<RelayStart> relayStartFields();    // STARTST
FieldTable<RelayMember> entryMemberFields();  // STAFFELPERSON of a club entries list
FieldTable<RelayMember> memberFields();       // STAFFELPERSON of the results lists
FieldTable<Result> resultFields();            // PNERGEBNIS
FieldTable<RelayResult> relayResultFields();  // STERGEBNIS
FieldTable<Split> splitFields();              // PNZWISCHENZEIT
FieldTable<Split> relaySplitFields();         // STZWISCHENZEIT
FieldTable<Reaction> reactionFields();        // PNREAKTION
FieldTable<Reaction> relayReactionFields();   // STABLOESE
FieldTable<Person> personFields();            // PERSON
FieldTable<Result> personResultFields();      // PERSONENERGEBNIS
FieldTable<RelayResult> teamResultFields();   // STAFFELERGEBNIS

} // namespace qvl::dsv
