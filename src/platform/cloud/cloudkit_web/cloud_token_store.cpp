/*
 * Stores the sign-in token in the desktop keyring and keeps a copy in memory to fall back on. Each
 * keyring operation builds a job with makeJob and awaits it through JobFinished, which starts it.
 * Errors that show the keyring to be unusable set m_noKeyring, after which the store works from
 * memory alone.
 */
#include "platform/cloud/cloudkit_web/cloud_token_store.h"

#include <qt6keychain/keychain.h>

#include <memory>

namespace qvl {

namespace cloud_token_store {

// Types kept in coroutine frames have names outside an anonymous namespace.

struct JobResult {
    QKeychain::Error error = QKeychain::OtherError;
    QString text;
};

// Starts a keyring job and resumes the task when it has finished. The job
// deletes itself; a task that is gone by then is not resumed.
class JobFinished {
public:
    explicit JobFinished(QKeychain::Job* job) : m_job(job) {}
    ~JobFinished() { *m_alive = false; }
    JobFinished(const JobFinished&) = delete;
    JobFinished& operator=(const JobFinished&) = delete;

    // Always suspends, because the job is started in await_suspend.
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h)
    {
        auto state = async_detail::stateOf(h);
        // The callback holds shared copies and not `this`, since it may run after the awaiting
        // task and this object are gone.
        auto alive = m_alive;
        auto result = m_result;
        QObject::connect(m_job, &QKeychain::Job::finished, m_job, [state, h, alive, result](QKeychain::Job* job) {
            // The job deletes itself after finishing, so its outcome is copied out now.
            result->error = job->error();
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job))
                result->text = read->textData();
            async_detail::resumeLater(state, h, alive);
        });
        // Started after connecting, so the finished signal cannot be missed.
        m_job->start();
    }
    JobResult await_resume() const { return *m_result; }

private:
    QKeychain::Job* m_job;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::shared_ptr<JobResult> m_result = std::make_shared<JobResult>();
};

namespace {

constexpr char service[] = "Quorvel";

// The errors that mean there is no keyring to use (rather than no entry).
bool meansNoKeyring(QKeychain::Error error)
{
    // EntryNotFound is not listed: a computer with no token saved yet goes on using its keyring.
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented
           || error == QKeychain::AccessDenied || error == QKeychain::AccessDeniedByUser
           || error == QKeychain::OtherError;
}

template <typename J>
J* makeJob(const QString& key)
{
    auto* job = new J(QString::fromLatin1(service));
    job->setAutoDelete(true);
    // Never the plain-text settings file QtKeychain could fall back to.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

} // namespace
} // namespace cloud_token_store

Task<std::optional<QString>> MemoryTokenStore::readToken()
{
    co_return m_token;
}

Task<void> MemoryTokenStore::writeToken(QString token)
{
    m_token = std::move(token);
    co_return;
}

Task<void> MemoryTokenStore::removeToken()
{
    m_token.reset();
    co_return;
}

KeychainTokenStore::KeychainTokenStore(QString key) : m_key(std::move(key)) {}

Task<std::optional<QString>> KeychainTokenStore::readToken()
{
    using namespace cloud_token_store;
    if (m_noKeyring)
        co_return co_await m_memory.readToken();
    JobFinished finished(makeJob<QKeychain::ReadPasswordJob>(m_key));
    const JobResult result = co_await finished;
    // An empty text counts as no token and falls through to the memory copy.
    if (result.error == QKeychain::NoError && !result.text.isEmpty())
        co_return result.text;
    if (meansNoKeyring(result.error))
        m_noKeyring = true;
    co_return co_await m_memory.readToken();
}

Task<void> KeychainTokenStore::writeToken(QString token)
{
    using namespace cloud_token_store;
    // Memory comes first, so the token can still be read in this process when the keyring write
    // fails.
    co_await m_memory.writeToken(token);
    if (m_noKeyring)
        co_return;
    auto* job = makeJob<QKeychain::WritePasswordJob>(m_key);
    job->setTextData(token);
    JobFinished finished(job);
    const JobResult result = co_await finished;
    // Any error counts here, not just those of meansNoKeyring: the token did not reach the
    // keyring, and keepsTokensAcrossLaunches() must say so.
    if (result.error != QKeychain::NoError)
        m_noKeyring = true;
}

Task<void> KeychainTokenStore::removeToken()
{
    using namespace cloud_token_store;
    // Without this, readToken() would find the keyring empty and hand back the removed token from
    // memory.
    co_await m_memory.removeToken();
    if (m_noKeyring)
        co_return;
    JobFinished finished(makeJob<QKeychain::DeletePasswordJob>(m_key));
    (void)co_await finished;
}

} // namespace qvl
