/*
 * Turns a compiled-in list of dives and their degrees of difficulty (DD) into lookups by code,
 * filtered lists per group and board, and group names. The raw rows become DiveInfo objects once,
 * on first use; all() keeps them in table order and byCode() builds its hash from all(), so the
 * list is complete before the hash exists. lookup() reads the hash, while dives() scans the list
 * and sorts what it kept with tableOrder(). The shared tables are handed out by const reference
 * and stay as built; lookup() and dives() return copies.
 */
#include "analysis/diving/dive_info.h"

#include "model/dive_code.h"
#include "model/text_fields.h"

#include <QHashFunctions>

#include <algorithm>

namespace qvl {

namespace {

// One line of the compiled-in table; a negative DD means the dive is not
// listed for that board. Column order: 1 m, 3 m, 5 m, 7.5 m, 10 m, high
// school.
struct DiveRow {
    // Digits plus one position letter, in upper case. The letters in the table are A to D, which
    // is what lets lookup() cut a trailing V without damaging a real code.
    const char* code;
    // Besides being displayable, this is text that dives() searches literally, so its spelling
    // matters: "somersault" finds 105B but not 5132D, whose name says "Som.".
    const char* name;
    // Read by fixed position in buildTable(), where index 0 is 1 m and index 5 is high school.
    // Changing the order here or in a row without changing it there would put values on the wrong
    // board with no error.
    double dds[6];
};

// Marks a board the dive has no DD for. It must stay below zero, because present() tells it from a
// real DD by its sign alone.
constexpr double n = -1;

// clang-format off
constexpr DiveRow diveRows[] = {
    {"001A", "Front Lineup (entry), straight", {n, n, n, n, n, n}},
    {"001B", "Front Lineup (entry), pike", {n, n, n, n, n, n}},
    {"001C", "Front Lineup (entry), tuck", {n, n, n, n, n, n}},
    {"001D", "Front Lineup (entry), free", {n, n, n, n, n, n}},
    {"002A", "Back Lineup (entry), straight", {n, n, n, n, n, n}},
    {"002B", "Back Lineup (entry), pike", {n, n, n, n, n, n}},
    {"002C", "Back Lineup (entry), tuck", {n, n, n, n, n, n}},
    {"002D", "Back Lineup (entry), free", {n, n, n, n, n, n}},
    {"100A", "Front Jump, straight", {n, n, n, n, n, n}},
    {"100B", "Front Jump, pike", {n, n, n, n, n, n}},
    {"100C", "Front Jump, tuck", {n, n, n, n, n, n}},
    {"100D", "Front Jump, free", {n, n, n, n, n, n}},
    {"101A", "Forward Dive, Straight", {1.4, 1.6, 1.4, 1.6, 1.6, 1.4}},
    {"101B", "Forward Dive, Pike", {1.3, 1.5, 1.3, 1.5, 1.5, 1.3}},
    {"101C", "Forward Dive, Tuck", {1.2, 1.4, 1.2, 1.4, 1.4, 1.2}},
    {"102A", "Forward Somersault, Straight", {1.6, 1.7, 1.6, 1.7, 1.8, 1.6}},
    {"102B", "Forward Somersault, Pike", {1.5, 1.6, 1.5, 1.6, 1.7, 1.5}},
    {"102C", "Forward Somersault, Tuck", {1.4, 1.5, 1.4, 1.5, 1.6, 1.4}},
    {"103A", "Forward 1-1/2 Somersault, Straight", {n, 1.9, 2.0, 1.9, 1.9, n}},
    {"103B", "Forward 1-1/2 Somersault, Pike", {1.7, 1.6, 1.5, 1.6, 1.6, 1.7}},
    {"103C", "Forward 1-1/2 Somersault, Tuck", {1.6, 1.5, 1.6, 1.5, 1.5, 1.6}},
    {"104A", "Forward Double Somersault, Straight", {n, n, n, n, 2.5, n}},
    {"104B", "Forward Double Somersault, Pike", {2.3, 2.1, 2.3, 2.1, 2.2, 2.3}},
    {"104C", "Forward Double Somersault, Tuck", {2.2, 2.0, 2.2, 2.0, 2.1, 2.2}},
    {"105B", "Forward 2-1/2 Somersault, Pike", {2.6, 2.4, 2.6, 2.4, 2.3, 2.6}},
    {"105C", "Forward 2-1/2 Somersault, Tuck", {2.4, 2.2, 2.4, 2.2, 2.1, 2.4}},
    {"106C", "Forward Triple Somersault, Tuck", {2.9, 2.5, n, n, n, 2.9}},
    {"107B", "Forward 3-1/2 Somersault, Pike", {n, 3.1, n, n, 3.0, 3.3}},
    {"107C", "Forward 3-1/2 Somersault, Tuck", {3.0, 2.8, 3.0, 2.8, 2.7, 3.0}},
    {"109C", "Forward 4-1/2 Somersault, Tuck", {n, 3.5, n, n, 3.5, n}},
    {"112B", "Forward Flying Somersault, Pike", {1.7, 1.8, 1.7, 1.8, 1.9, 1.7}},
    {"112C", "Forward Flying Somersault, Tuck", {1.6, 1.7, 1.6, 1.7, 1.8, 1.6}},
    {"113B", "Forward Flying 1-1/2 Somersault, Pike", {1.9, 1.8, 1.9, 1.8, 1.8, 1.9}},
    {"113C", "Forward Flying 1-1/2 Somersault, Tuck", {1.8, 1.7, 1.8, 1.7, 1.7, 1.8}},
    {"114C", "Forward Flying Double Som., Tuck", {n, n, n, 2.2, 2.3, n}},
    {"115B", "Forward Flying 2-1/2 Som., Pike", {n, n, n, n, 2.6, n}},
    {"115C", "Forward Flying 2-1/2 Somersault, Tuck", {n, 2.5, n, 2.5, 2.4, n}},
    {"200A", "Back Jump, straight", {n, n, n, n, n, n}},
    {"200B", "Back Jump, pike", {n, n, n, n, n, n}},
    {"200C", "Back Jump, tuck", {n, n, n, n, n, n}},
    {"200D", "Back Jump, free", {n, n, n, n, n, n}},
    {"201A", "Back Dive, Straight", {1.7, 1.9, 1.7, 1.9, 1.9, 1.7}},
    {"201B", "Back Dive, Pike", {1.6, 1.8, 1.6, 1.8, 1.8, 1.6}},
    {"201C", "Back Dive, Tuck", {1.5, 1.7, 1.5, 1.7, 1.7, 1.5}},
    {"202A", "Back Somersault, Straight", {1.7, 1.8, 1.7, 1.8, 1.9, 1.7}},
    {"202B", "Back Somersault, Pike", {1.6, 1.7, 1.6, 1.7, 1.8, 1.6}},
    {"202C", "Back Somersault, Tuck", {1.5, 1.6, 1.5, 1.6, 1.7, 1.5}},
    {"203A", "Back 1-1/2 Somersault, Straight", {2.5, 2.4, 2.5, 2.4, 2.4, 2.5}},
    {"203B", "Back 1-1/2 Somersault, Pike", {2.3, 2.2, 2.3, 2.2, 2.2, 2.3}},
    {"203C", "Back 1-1/2 Somersault, Tuck", {2.0, 1.9, 2.0, 1.9, 1.9, 2.0}},
    {"204A", "Back Double Somersault, Straight", {n, 2.5, n, 2.5, 2.6, n}},
    {"204B", "Back Double Somersault, Pike", {2.5, 2.3, 2.5, 2.3, 2.4, 2.5}},
    {"204C", "Back Double Somersault, Tuck", {2.2, 2.0, 2.2, 2.0, 2.1, 2.2}},
    {"205A", "Back 2-1/2 Somersault, Straight", {n, n, n, n, 3.3, n}},
    {"205B", "Back 2-1/2 Somersault, Pike", {3.2, 3.0, n, 3.0, 2.9, 3.2}},
    {"205C", "Back 2-1/2 Somersault, Tuck", {3.0, 2.8, 3.0, 2.8, 2.7, 3.0}},
    {"207C", "Back 3-1/2 Somersault, Tuck", {n, 3.4, n, 3.4, 3.3, n}},
    {"212B", "Back Flying Somersault, Pike", {1.7, 1.8, 1.7, 1.8, 1.9, 1.7}},
    {"212C", "Back Flying Somersault, Tuck", {1.6, 1.7, 1.6, 1.7, 1.8, 1.6}},
    {"213C", "Back Flying 1-1/2 Somersault, Tuck", {n, 2.1, n, 2.1, 2.1, n}},
    {"301A", "Reverse Dive, Straight", {1.8, 2.0, 1.8, 2.0, 2.0, 1.8}},
    {"301B", "Reverse Dive, Pike", {1.7, 1.9, 1.7, 1.9, 1.9, 1.7}},
    {"301C", "Reverse Dive, Tuck", {1.6, 1.8, 1.6, 1.8, 1.8, 1.6}},
    {"302A", "Reverse Somersault, Straight", {1.8, 1.9, 1.8, 1.9, 2.0, 1.8}},
    {"302B", "Reverse Somersault, Pike", {1.7, 1.8, 1.7, 1.8, 1.9, 1.7}},
    {"302C", "Reverse Somersault, Tuck", {1.6, 1.7, 1.6, 1.7, 1.8, 1.6}},
    {"303A", "Reverse 1-1/2 Somersault, Straight", {2.7, 2.6, 2.7, 2.6, 2.6, 2.7}},
    {"303B", "Reverse 1-1/2 Somersault, Pike", {2.4, 2.3, 2.4, 2.3, 2.3, 2.4}},
    {"303C", "Reverse 1-1/2 Somersault, Tuck", {2.1, 2.0, 2.1, 2.0, 2.0, 2.1}},
    {"304B", "Reverse Double Somersault, Pike", {2.6, 2.4, 2.6, 2.4, 2.5, 2.6}},
    {"304C", "Reverse Double Somersault, Tuck", {2.3, 2.1, 2.3, 2.1, 2.2, 2.3}},
    {"305B", "Reverse 2-1/2 Somersault, Pike", {3.2, 3.0, n, 3.0, 2.9, 3.2}},
    {"305C", "Reverse 2-1/2 Somersault, Tuck", {3.0, 2.8, 3.0, 2.8, 2.7, 3.0}},
    {"307C", "Reverse 3-1/2 Somersault, Tuck", {n, 3.5, n, n, 3.4, n}},
    {"312B", "Reverse Flying Somersault, Pike", {1.8, n, 1.8, n, n, 1.8}},
    {"312C", "Reverse Flying Somersault, Tuck", {1.7, 1.8, 1.7, 1.8, 1.9, 1.7}},
    {"313C", "Reverse Flying 1-1/2 Somersault, Tuck", {n, 2.2, n, 2.2, 2.2, n}},
    {"401A", "Inward Dive, Straight", {1.8, 1.7, 1.8, 1.7, 1.7, 1.8}},
    {"401B", "Inward Dive, Pike", {1.5, 1.4, 1.5, 1.4, 1.4, 1.5}},
    {"401C", "Inward Dive, Tuck", {1.4, 1.3, 1.4, 1.3, 1.3, 1.4}},
    {"402B", "Inward Somersault, Pike", {1.7, 1.5, 1.7, 1.5, 1.6, 1.7}},
    {"402C", "Inward Somersault, Tuck", {1.6, 1.4, 1.6, 1.4, 1.5, 1.6}},
    {"403B", "Inward 1-1/2 Somersault, Pike", {2.4, 2.1, 2.4, 2.1, 2.0, 2.4}},
    {"403C", "Inward 1-1/2 Somersault, Tuck", {2.2, 1.9, 2.2, 1.9, 1.8, 2.2}},
    {"404B", "Inward Double Somersault, Pike", {n, 2.6, n, 2.6, 2.6, n}},
    {"404C", "Inward Double Somersault, Tuck", {2.8, 2.4, 2.8, 2.4, 2.4, 2.8}},
    {"405B", "Inward 2-1/2 Somersault, Pike", {3.4, 3.0, n, 3.0, 2.8, 3.4}},
    {"405C", "Inward 2-1/2 Somersault, Tuck", {3.1, 2.7, 3.1, 2.7, 2.5, 3.1}},
    {"407B", "Inward 3-1/2 Somersault, Pike", {n, n, n, n, 3.5, n}},
    {"407C", "Inward 3-1/2 Somersault, Tuck", {n, 3.4, n, 3.4, 3.2, n}},
    {"412B", "Inward Flying Somersault, Pike", {2.1, 1.9, n, 1.9, 2.0, 2.1}},
    {"412C", "Inward Flying Somersault, Tuck", {2.0, 1.8, 2.0, 1.8, 1.9, 2.0}},
    {"413B", "Inward Flying 1-1/2 Somersault, Pike", {n, n, n, n, 2.5, n}},
    {"413C", "Inward Flying 1-1/2 Somersault, Tuck", {2.7, 2.4, n, 2.4, 2.3, 2.7}},
    {"5111A", "Forward Dive, 1/2 Twist, Straight", {1.8, 2.0, 1.8, 2.0, 2.0, 1.8}},
    {"5111B", "Forward Dive, 1/2 Twist, Pike", {1.7, 1.9, 1.7, 1.9, 1.9, 1.7}},
    {"5112A", "Forward Dive, 1 Twist, Straight", {2.0, 2.2, 2.0, 2.2, 2.2, 2.0}},
    {"5112B", "Forward Dive, 1 Twist, Pike", {1.9, 2.1, 1.9, 2.1, 2.1, 1.9}},
    {"5121A", "Forward Somersault, 1/2 Twist, Straight", {1.9, 2.0, 1.9, 2.0, n, 1.9}},
    {"5121B", "Forward Somersault, 1/2 Twist, Pike", {1.8, 1.9, 1.8, 1.9, n, 1.8}},
    {"5121D", "Forward Somersault, 1/2 Twist, Free", {1.7, n, 1.7, n, n, 1.7}},
    {"5122D", "Forward Somersault, 1 Twist, Free", {1.9, 2.0, 1.9, n, n, 1.9}},
    {"5124D", "Forward Somersault, 2 Twists, Free", {2.3, n, 2.3, n, n, 2.3}},
    {"5126D", "Forward Somersault, 3 Twists, Free", {2.7, n, n, n, n, 2.7}},
    {"5131B", "Forward 1-1/2 Som., 1/2 Twist, Pike", {2.1, 2.0, 2.1, n, n, 2.1}},
    {"5131C", "Forward 1-1/2 Som., 1/2 Twist, Tuck", {2.0, 1.9, 2.0, n, n, 2.0}},
    {"5132D", "Forward 1-1/2 Som., 1 Twist, Free", {2.2, 2.1, 2.2, 2.1, 2.1, 2.2}},
    {"5134D", "Forward 1-1/2 Som., 2 Twists, Free", {2.6, 2.5, 2.6, 2.5, 2.5, 2.6}},
    {"5136D", "Forward 1-1/2 Som., 3 Twists, Free", {3.0, 2.9, n, 2.9, 2.9, 3.0}},
    {"5138D", "Forward 1-1/2 Som., 4 Twists, Free", {n, 3.3, n, 3.3, 3.3, n}},
    {"5152B", "Forward 2-1/2 SS 1 Twist Pike", {n, n, n, n, n, 3.2}},
    {"5152C", "Forward 2-1/2 SS 1 Twist Tuck", {n, n, n, n, n, 3.0}},
    {"5152D", "Forward 2-1/2 Som., 1 Twist, Free", {3.0, 2.8, n, n, 2.7, n}},
    {"5154D", "Forward 2-1/2 Som., 2 Twists, Free", {n, 3.2, n, 3.2, 3.1, n}},
    {"5172D", "Forward 3-1/2 Som., 1 Twist, Free", {n, n, n, n, 3.4, n}},
    {"5211A", "Back Dive, 1/2 Twist, Straight", {1.8, 2.0, 1.8, 2.0, 2.0, 1.8}},
    {"5212A", "Back Dive, 1 Twist, Straight", {2.0, 2.2, 2.0, 2.2, 2.2, 2.0}},
    {"5221D", "Back Somersault, 1/2 Twist, Free", {1.7, n, 1.7, n, n, 1.7}},
    {"5222D", "Back Somersault, 1 Twist, Free", {1.9, n, 1.9, n, n, 1.9}},
    {"5223D", "Back Somersault, 1-1/2 Twists, Free", {2.3, n, 2.3, n, n, 2.3}},
    {"5225D", "Back Somersault, 2-1/2 Twists, Free", {2.7, n, 2.7, n, n, 2.7}},
    {"5231D", "Back 1-1/2 Som., 1/2 Twist, Free", {2.1, 2.0, 2.1, 2.0, 2.0, 2.1}},
    {"5233D", "Back 1-1/2 Som., 1-1/2 Twists, Free", {2.5, 2.4, 2.5, 2.4, 2.4, 2.5}},
    {"5235D", "Back 1-1/2 Som., 2-1/2 Twists, Free", {2.9, 2.8, n, 2.8, 2.8, 2.9}},
    {"5237D", "Back 1-1/2 Som., 3-1/2 Twists, Free", {n, 3.2, n, n, 3.2, n}},
    {"5239D", "Back 1-1/2 Som., 4-1/2 Twists, Free", {n, 3.6, n, n, 3.6, n}},
    {"5251B", "Back 2-1/2 SS 1/2 Twist Pike", {n, n, n, n, n, 2.9}},
    {"5251C", "Back 2-1/2 SS 1/2 Twist Tuck", {n, n, n, n, n, 2.7}},
    {"5251D", "Back 2-1/2 Som., 1/2 Twist, Free", {n, 2.7, n, 2.7, 2.6, n}},
    {"5311A", "Reverse Dive, 1/2 Twist, Straight", {1.9, 2.1, 1.9, 2.1, 2.1, 1.9}},
    {"5312A", "Reverse Dive, 1 Twist, Straight", {2.1, 2.3, 2.1, 2.3, 2.3, 2.1}},
    {"5321D", "Reverse Somersault, 1/2 Twist, Free", {1.8, n, 1.8, n, n, 1.8}},
    {"5322D", "Reverse Somersault, 1 Twist, Free", {2.0, n, 2.0, n, n, 2.0}},
    {"5323D", "Reverse Somersault, 1-1/2 Twists, Free", {2.4, n, 2.4, n, n, 2.4}},
    {"5325D", "Reverse Somersault, 2-1/2 Twists, Free", {2.8, n, 2.8, n, n, 2.8}},
    {"5331D", "Reverse 1-1/2 Som., 1/2 Twist, Free", {2.2, 2.1, 2.2, 2.1, 2.1, 2.2}},
    {"5333D", "Reverse 1-1/2 Som., 1-1/2 Twists, Free", {2.6, 2.5, 2.6, 2.5, 2.5, 2.6}},
    {"5335D", "Reverse 1-1/2 Som., 2-1/2 Twists, Free", {3.0, 2.9, n, 2.9, 2.9, 3.0}},
    {"5337D", "Reverse 1-1/2 Som., 3-1/2 Twists, Free", {n, 3.3, n, n, 3.3, n}},
    {"5351B", "Reverse 2-1/2 SS 1/2 Twist Pike", {n, n, n, n, n, 2.9}},
    {"5351C", "Reverse 2-1/2 SS 1/2 Twist Tuck", {n, n, n, n, n, 2.7}},
    {"5351D", "Reverse 2-1/2 Som., 1/2 Twist, Free", {n, 2.7, n, n, 2.6, n}},
    {"5411A", "Inward Dive, 1/2 Twist, Straight", {2.0, 1.9, 2.0, 1.9, 1.9, 2.0}},
    {"5411B", "Inward Dive, 1/2 Twist, Pike", {1.7, 1.6, 1.7, 1.6, 1.6, 1.7}},
    {"5412A", "Inward Dive, 1 Twist, Straight", {2.2, 2.1, 2.2, 2.1, 2.1, 2.2}},
    {"5412B", "Inward Dive, 1 Twist, Pike", {1.9, 1.8, 1.9, 1.8, 1.8, 1.9}},
    {"5421B", "Inward Somersault, 1/2 Twist, Pike", {1.8, 1.6, 1.8, 1.6, 1.7, 1.8}},
    {"5421C", "Inward Somersault, 1/2 Twist, Tuck", {1.7, 1.5, 1.7, 1.5, 1.6, 1.7}},
    {"5422D", "Inward Somersault, 1 Twist, Free", {2.1, n, n, n, n, 2.1}},
    {"5432D", "Inward 1-1/2 Somersault, 1 Twist, Free", {2.7, 2.4, 2.7, 2.4, 2.3, 2.7}},
    {"5434D", "Inward 1-1/2 Somersault, 2 Twists, Free", {3.1, 2.8, n, n, 2.7, 3.1}},
    {"600A", "Armstand Dive, Straight", {n, n, 1.5, 1.6, 1.6, n}},
    {"611A", "Armstand Forward 1/2 Som., Straight", {n, n, 1.8, 2.0, 2.0, n}},
    {"6122D", "Armstand Fwd. Som., 1 Twist, Free", {n, n, 2.0, 2.1, 2.2, n}},
    {"6124D", "Armstand Fwd. Som., 2 Twist, Free", {n, n, n, n, 2.6, n}},
    {"612A", "Armstand Forward Som., Straight", {n, n, 1.8, 1.9, 2.0, n}},
    {"612B", "Armstand Forward Somersault, Pike", {n, n, 1.7, 1.8, 1.9, n}},
    {"612C", "Armstand Forward Somersault, Tuck", {n, n, 1.5, 1.6, 1.7, n}},
    {"6142D", "Armstand Fwd. 2 Som., 1 Twist, Free", {n, n, n, n, 2.7, n}},
    {"614B", "Armstand Fwd 2 Somersault, Pike", {n, n, n, 2.3, 2.4, n}},
    {"614C", "Armstand Fwd 2 Somersault, Tuck", {n, n, 2.2, 2.0, 2.1, n}},
    {"616B", "Armstand Fwd 3 Somersault, Pike", {n, n, n, n, 3.1, n}},
    {"616C", "Armstand Fwd 3 Somersault, Tuck", {n, n, n, n, 2.8, n}},
    {"621A", "Armstand Back Dive, Straight", {n, n, 1.7, 1.9, 1.9, n}},
    {"621B", "Armstand Back Dive, Pike", {n, n, 1.6, 1.8, 1.8, n}},
    {"6221D", "Armstand Back Som., 1/2 Twist, Free", {n, n, 1.9, 1.9, 2.0, n}},
    {"622A", "Armstand Back Somersault, Straight", {n, n, 2.1, 2.2, 2.3, n}},
    {"622B", "Armstand Back Somersault, Pike", {n, n, 2.0, 2.1, 2.2, n}},
    {"622C", "Armstand Back Somersault, Tuck", {n, n, 1.8, 1.9, 2.0, n}},
    {"623B", "Armstand Back 1-1/2 Somersault, Pike", {n, n, 2.3, 2.2, 2.2, n}},
    {"623C", "Armstand Back 1-1/2 Somersault, Tuck", {n, n, 2.0, 1.9, 1.9, n}},
    {"6241D", "Armstand Back 2 Som,1/2 Twist, Free", {n, n, n, n, 2.8, n}},
    {"6243D", "Armstand Back 2 Som,1-1/2 Twist, Free", {n, n, n, n, 3.1, n}},
    {"624A", "Armstand Back Double Som., Straight", {n, n, n, 2.9, 3.0, n}},
    {"624B", "Armstand Back Double Som., Pike", {n, n, n, 2.7, 2.8, n}},
    {"624C", "Armstand Back Double Som., Tuck", {n, n, n, 2.4, 2.5, n}},
    {"631A", "Armstand Cut Through, Straight", {n, n, n, 1.9, 1.9, n}},
    {"631B", "Armstand Cut Through, Pike", {n, n, 1.6, 1.8, 1.8, n}},
    {"631C", "Armstand Cut Through, Tuck", {n, n, 1.4, 1.6, 1.6, n}},
    {"632B", "Armstand Cut Thru Dive, Pike", {n, n, n, 2.2, 2.3, n}},
    {"632C", "Armstand Cut Thru Dive, Tuck", {n, n, 1.9, 2.0, 2.1, n}},
    {"633C", "Armstand Cut Thru Som., Tuck", {n, n, 2.1, 2.0, 2.0, n}},
    {"634C", "Armstand Cut Thru 1-1/2 Som., Tuck", {n, n, n, 2.5, 2.6, n}},
    {"636C", "Armstand Cut Thru 2-1/2 Som., Tuck", {n, n, n, n, 3.3, n}},
};
// clang-format on

std::optional<double> present(double dd)
{
    // The raw marker ends here: -1 becomes an empty optional and 2.4 stays 2.4. A DD of 0 would
    // count as listed, since only values below zero are dropped.
    return dd < 0 ? std::nullopt : std::optional<double>(dd);
}

// Converts the rows one for one and in their order, without sorting or checking for repeated
// codes. Its one caller is DiveInfo::all(), which keeps the result, so the strings are made a
// single time.
std::vector<DiveInfo> buildTable()
{
    std::vector<DiveInfo> table;
    // The final size is known, so one allocation is enough and the vector never has to move its
    // elements while it grows.
    table.reserve(std::size(diveRows));
    for (const DiveRow& row : diveRows) {
        DiveInfo info;
        // Codes and names are plain ASCII, so reading them as Latin-1 gives the same characters. A
        // letter beyond Latin-1 added to the table would come out garbled.
        info.number = QString::fromLatin1(row.code);
        info.name = QString::fromLatin1(row.name);
        info.dd1M = present(row.dds[0]);
        info.dd3M = present(row.dds[1]);
        info.dd5M = present(row.dds[2]);
        // The 7.5 m column; the field and the sevenMeter enumerator shorten it to 7.
        info.dd7M = present(row.dds[3]);
        info.dd10M = present(row.dds[4]);
        info.ddHS = present(row.dds[5]);
        // Moving hands over the two strings instead of copying them. That is harmless here because
        // a fresh info is made on each pass of the loop.
        table.push_back(std::move(info));
    }
    return table;
}

} // namespace

// Picks the field for a board chosen at run time. An empty result means the dive has no DD there,
// which differs by board: 5152B gives 3.2 for highSchool and nothing for the other five columns,
// while 5152D gives nothing for highSchool.
std::optional<double> DiveInfo::dd(DDColumn column) const
{
    switch (column) {
    case DDColumn::oneMeter:
        return dd1M;
    case DDColumn::threeMeter:
        return dd3M;
    case DDColumn::fiveMeter:
        return dd5M;
    case DDColumn::sevenMeter:
        return dd7M;
    case DDColumn::tenMeter:
        return dd10M;
    case DDColumn::highSchool:
        return ddHS;
    }
    // Reached only if column holds a value outside the six cases. With no default label in the
    // switch, a compiler can warn when a new enumerator is left out.
    return std::nullopt;
}

// Tests whether a value is present, not how large it is. False for rows such as the lineups (001A)
// and plain jumps (100A), which have a code and a name but no DD on any board.
bool DiveInfo::hasAnyDD() const
{
    return dd1M || dd3M || dd5M || dd7M || dd10M || ddHS;
}

// The reference stays valid until the program ends, and so do pointers to the elements, because
// the vector is const once built.
const std::vector<DiveInfo>& DiveInfo::all()
{
    // Function-local statics are built once even when first used from two
    // threads at the same time.
    static const std::vector<DiveInfo> table = buildTable();
    // Rows come in table order, which is not the order of tableOrder(): 6122D stands before 612A
    // here. Callers that show a list by dive number have to sort it.
    return table;
}

// The hash holds its own copies of the dives, not pointers into all(). Keys are upper-cased codes,
// so a caller who searches it directly must upper-case the text first, as lookup() does.
const QHash<QString, DiveInfo>& DiveInfo::byCode()
{
    // The lambda runs on the first call only. Its call to all() builds the list if nobody has
    // asked for it yet, so either function may be used first.
    static const QHash<QString, DiveInfo> index = [] {
        QHash<QString, DiveInfo> built;
        // Qt containers count in signed qsizetype while std::vector counts in unsigned size_t,
        // hence the cast.
        built.reserve(qsizetype(all().size()));
        for (const DiveInfo& info : all())
            built.insert(info.number.toUpper(), info);
        // Inserting under an existing key replaces the value, so if two rows ever shared a code
        // the later one would be found here while all() would still list both.
        return built;
    }();
    return index;
}

// Finds a dive however the code is cased and with or without a final V: "5132dv" becomes "5132DV",
// then "5132D", whose 1 m DD is 2.2. The position letter is required, so "5132" alone finds
// nothing, and neither does an empty text.
std::optional<DiveInfo> DiveInfo::lookup(const QString& code)
{
    // Upper-casing has to come before the test for V, which matches the capital letter only, and
    // before the search, because the keys are upper case.
    QString key = trimmedSpacesAndTabs(code).toUpper();
    if (key.endsWith(u'V'))
        key.chop(1);
    // Both calls to byCode() return the same hash object, so comparing this iterator with
    // constEnd() below is valid. constFind() adds no entry when the code is unknown.
    const auto found = byCode().constFind(key);
    if (found == byCode().constEnd())
        return std::nullopt;
    // A copy goes to the caller, who can change it without touching the shared table.
    return *found;
}

// Lists the dives of one group that have a DD in the given column, optionally narrowed by a text.
// With sevenMeter and the text "407", 407C is kept for its 3.4 while 407B is left out, as it is
// listed for 10 m only. No match gives an empty vector.
std::vector<DiveInfo> DiveInfo::dives(int group, DDColumn column, const QString& matching)
{
    // contains() is case-sensitive by default, so the search text is lowered once here and each
    // number and name is lowered below.
    const QString search = trimmedSpacesAndTabs(matching).toLower();
    std::vector<DiveInfo> kept;
    for (const DiveInfo& info : all()) {
        // The second test asks whether a DD exists, not whether it is above zero. It also keeps
        // lineups and plain jumps out of every result, since they have no DD in any column.
        if (diveGroupNumber(info.number) != group || !info.dd(column))
            continue;
        // An empty search keeps everything. Otherwise the text may stand anywhere in the number or
        // the name, so "12" matches 112B and 5122D as well as a code that starts with it.
        if (!search.isEmpty() && !info.number.toLower().contains(search) && !info.name.toLower().contains(search))
            continue;
        kept.push_back(info);
    }
    // Needed because all() follows the order of the compiled-in rows rather than that of
    // tableOrder().
    std::stable_sort(kept.begin(), kept.end(), tableOrder);
    return kept;
}

// Orders by the numeric value of the dive number and then by the whole code. Comparing codes as
// text alone would put 6122D before 612A, because the character 2 sorts before A; with 612 and
// 6122 compared as numbers, 612A comes first. Two dives with the same code compare as false both
// ways, as std::stable_sort requires.
bool DiveInfo::tableOrder(const DiveInfo& a, const DiveInfo& b)
{
    const qint64 numberA = diveNumberValue(diveNumber(a.number));
    const qint64 numberB = diveNumberValue(diveNumber(b.number));
    if (numberA != numberB)
        return numberA < numberB;
    // Decides between positions of one dive, such as 103B before 103C. The comparison goes by
    // character code and does not depend on the locale.
    return a.number < b.number;
}

// Covers the number, the name and all six DDs. Any field added here must also take part in
// equality, or two equal dives could get different hashes and a QHash or QSet would miss one of
// them.
size_t qHash(const DiveInfo& info, size_t seed)
{
    // An absent DD hashes to 0 and a present one is shifted by 1, so a DD whose own hash is 0
    // still differs from none. The leading :: is needed because the qHash overloads in this
    // namespace hide Qt's global ones, and a double brings in no namespace of its own to search.
    const auto ddHash = [](const std::optional<double>& dd) { return dd ? ::qHash(*dd) + 1 : size_t(0); };
    // The values are mixed in sequence, so the same DD on 1 m and on 3 m leads to different input
    // for the hash. Changing the order changes the hashes.
    return qHashMulti(seed, info.number, info.name, ddHash(info.dd1M), ddHash(info.dd3M), ddHash(info.dd5M),
                      ddHash(info.dd7M), ddHash(info.dd10M), ddHash(info.ddHS));
}

// The six groups in number order, built on the first call and kept until the program ends. The
// lineup codes that start with 0 have no group here.
const std::vector<DiveGroup>& DiveGroup::all()
{
    static const std::vector<DiveGroup> groups{
        {1, QStringLiteral("Forward"), QStringLiteral("Fwd")},
        {2, QStringLiteral("Back"), QStringLiteral("Back")},
        {3, QStringLiteral("Reverse"), QStringLiteral("Rev")},
        {4, QStringLiteral("Inward"), QStringLiteral("Inw")},
        {5, QStringLiteral("Twisting"), QStringLiteral("Twist")},
        {6, QStringLiteral("Armstand"), QStringLiteral("Arm")},
    };
    return groups;
}

// Being in the same namespace as DiveGroup lets QHash and QSet find this overload by
// argument-dependent lookup.
size_t qHash(const DiveGroup& group, size_t seed)
{
    return qHashMulti(seed, group.number, group.name, group.shortName);
}

// Searches by the stored number rather than using it as an index, so zero, negative and large
// numbers are all handled by the fallback below.
QString diveGroupName(int number)
{
    for (const DiveGroup& group : DiveGroup::all())
        if (group.number == number)
            return group.name;
    // An unlisted number still yields readable text: 7 gives "Group 7" and 0 gives "Group 0".
    // Callers therefore cannot detect an unknown group by testing for an empty name.
    return QStringLiteral("Group ") + QString::number(number);
}

} // namespace qvl
