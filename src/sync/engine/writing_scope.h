#pragma once

// Raises the engine's writing depth while the engine itself writes into the
// store (a safety backup, a taken-back diff, kept data put back, the local
// data kept on switching), so that the store's change signals of that write
// are not taken for the coach's edits. Nested scopes count up and down; the
// depth is back where it was however the scope ends.

namespace qvl {

class WritingScope {
public:
    explicit WritingScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~WritingScope() { --m_depth; }
    WritingScope(const WritingScope&) = delete;
    WritingScope& operator=(const WritingScope&) = delete;

private:
    int& m_depth;
};

} // namespace qvl
