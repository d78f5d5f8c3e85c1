#pragma once

namespace qvl {

// What became of the file of a stamp.
enum class FileState {
    // It holds the bytes the stamp recorded (or cannot be read: writing it
    // loses nothing of anyone's).
    asKnown,
    // Someone else wrote other bytes into it.
    changed,
    // Nothing is at its path any more: moved, renamed, deleted, or its folder
    // or disk gone. Writing there would make a second file nobody looks at.
    gone,
};

} // namespace qvl
