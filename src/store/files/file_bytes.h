#pragma once

// The bytes of a file to be written: one block, or the parts an encoder
// made them in, kept in their order. A large document is written and hashed
// part by part, never copied into one block first, so that it is not held
// twice while it is saved.

#include <QByteArray>

#include <utility>
#include <vector>

namespace qvl {

class FileBytes {
public:
    FileBytes() = default;
    // One block is the one-part case, so every caller holding a block
    // passes it as it is.
    FileBytes(QByteArray bytes) // NOLINT(google-explicit-constructor)
    {
        append(std::move(bytes));
    }
    explicit FileBytes(std::vector<QByteArray> parts)
    {
        m_parts.reserve(parts.size());
        for (QByteArray& part : parts)
            append(std::move(part));
    }

    // Empty parts are left out, so every part holds at least one byte.
    void append(QByteArray part)
    {
        if (part.isEmpty())
            return;
        m_size += part.size();
        m_parts.push_back(std::move(part));
    }

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const std::vector<QByteArray>& parts() const { return m_parts; }

    // The bytes in one block: the one part itself, or a copy of them all.
    QByteArray joined() const
    {
        if (m_parts.size() == 1)
            return m_parts.front();
        QByteArray all;
        all.reserve(m_size);
        for (const QByteArray& part : m_parts)
            all.append(part);
        return all;
    }

private:
    std::vector<QByteArray> m_parts;
    qsizetype m_size = 0;
};

} // namespace qvl
