#pragma once

// A block of an athlete's details that most athletes never fill (a second
// contact, recruiting details), held out of line and shared: every athlete
// whose block is blank points at one blank value, and a copy of an athlete
// shares the block until one of them writes it. Read it as a pointer
// (`a.recruiting->gpa`, `*a.secondary`); write it through `edit()`, which
// gives the athlete a block of its own first when it shares one, or by
// assigning a whole value. Two blocks are equal when their values are.

#include <memory>
#include <utility>

namespace qvl {

template <typename T>
class DetailBlock {
public:
    DetailBlock() : m_value(blank()) {}
    // A blank value shares the one blank block.
    DetailBlock(T value) : m_value(value == *blank() ? blank() : std::make_shared<T>(std::move(value))) {}

    const T& operator*() const { return *m_value; }
    const T* operator->() const { return m_value.get(); }

    // The value to write, the athlete's own.
    T& edit()
    {
        if (m_value.use_count() != 1)
            m_value = std::make_shared<T>(*m_value);
        return *m_value;
    }

    // True when no athlete's value is held here but the blank one.
    bool isBlank() const { return m_value == blank() || *m_value == *blank(); }

    friend bool operator==(const DetailBlock& a, const DetailBlock& b)
    {
        return a.m_value == b.m_value || *a.m_value == *b.m_value;
    }
    friend bool operator==(const DetailBlock& a, const T& b) { return *a.m_value == b; }

private:
    static const std::shared_ptr<T>& blank()
    {
        static const std::shared_ptr<T> value = std::make_shared<T>();
        return value;
    }

    std::shared_ptr<T> m_value;
};

} // namespace qvl
