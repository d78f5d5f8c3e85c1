#pragma once
// The rounds as the round pickers of the results, diving and stopwatch
// pages offer them: final, prelim, semi, swim-off, time trial, each under
// its plural title ("Finals", "Prelims", "Semis", "Swim-Off", "Time Trial").

#include "model/round_titles.h"

#include <QString>

#include <array>

class QComboBox;

namespace qvl {

inline constexpr std::array<Round, 5> kPickerRounds{Round::final, Round::prelim, Round::semi, Round::swimOff,
                                                    Round::timeTrial};

// Appends one row for the round: its plural title (translated), the round
// as item data.
void addRoundPickerRow(QComboBox* picker, Round round);

// The round of a picker filled with `addRoundPickerRow`; final when none is
// current.
Round pickedRound(const QComboBox* picker);
void pickRound(QComboBox* picker, Round round);

} // namespace qvl
