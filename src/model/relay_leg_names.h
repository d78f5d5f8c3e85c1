#pragma once

// Names of relay legs swum by someone who is not an athlete of the database.
// They live in the relay entry's notes, one line "Leg <n>: <name>" per leg
// (n counted from 1), among the free-text lines of the notes. These three
// functions are the only readers and writers of those lines.
//
// Lines are split at line feeds only: a carriage return stays part of its
// line. Names are trimmed of spaces and tabs (every Unicode space separator,
// and tab; line breaks are not spaces here).

#include "model/meet_entry.h"

#include <QString>
#include <QtGlobal>

namespace qvl {

// The name typed for leg `index` (counted from 0): the rest of the first line
// that begins exactly "Leg <index + 1>: ", trimmed; "" when no line begins so
// or the index is negative. Never fails.
QString legName(const MeetEntry& entry, qsizetype index);

// Replaces the line of leg `index` (counted from 0): every line that begins
// with its prefix is removed, and the trimmed name, when not empty, is
// appended as a new last line. Lines that are empty or hold only spaces and
// tabs are removed from the whole notes. Only `notes` changes; a negative
// index changes nothing.
void setLegName(MeetEntry& entry, const QString& name, qsizetype index);

// The notes without any line that looks like a leg name: a line that begins
// "Leg ", holds ": " somewhere, and whose run of numeric characters right
// after "Leg " is a decimal number that fits 64 bits. Every other line stays,
// blank lines included.
QString notesWithoutLegNames(const MeetEntry& entry);

} // namespace qvl
