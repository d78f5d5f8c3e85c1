#pragma once

#include "platform/async/task.h"

#include <QString>

#include <optional>

namespace qvl {

// Where the web sign-in token of the iCloud service is kept: never in the
// settings, never in a file in the clear, never in a log.
class CloudTokenStore {
public:
    virtual ~CloudTokenStore() = default;

    virtual Task<std::optional<QString>> readToken() = 0;
    virtual Task<void> writeToken(QString token) = 0;
    virtual Task<void> removeToken() = 0;
    // False while tokens live only in this process's memory (until Quorvel
    // quits), because this computer has no keyring.
    virtual bool keepsTokensAcrossLaunches() const = 0;
};

// A token in memory only. `keepsTokens` true stands for a keyring in tests.
class MemoryTokenStore : public CloudTokenStore {
public:
    explicit MemoryTokenStore(bool keepsTokens = false, std::optional<QString> token = std::nullopt)
        : m_token(std::move(token)), m_keeps(keepsTokens)
    {
    }

    Task<std::optional<QString>> readToken() override;
    Task<void> writeToken(QString token) override;
    Task<void> removeToken() override;
    bool keepsTokensAcrossLaunches() const override { return m_keeps; }

private:
    std::optional<QString> m_token;
    bool m_keeps;
};

// The desktop keyring (the Secret Service, through QtKeychain) under
// `key`. Without a usable keyring the token is kept in memory only, and the
// store says so; it is never written anywhere in the clear.
class KeychainTokenStore : public CloudTokenStore {
public:
    explicit KeychainTokenStore(QString key);

    Task<std::optional<QString>> readToken() override;
    Task<void> writeToken(QString token) override;
    Task<void> removeToken() override;
    bool keepsTokensAcrossLaunches() const override { return !m_noKeyring; }

private:
    QString m_key;
    bool m_noKeyring = false;
    MemoryTokenStore m_memory;
};

} // namespace qvl
