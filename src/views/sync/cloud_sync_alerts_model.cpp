/*
 * Boils the source's state down to one prompt value and carries the user's answer back to the
 * source. The model keeps the last prompt it computed and compares it with a fresh one whenever
 * the source changes, so promptChanged goes out only when the value differs. An answer names the
 * prompt it was given for and counts only while that prompt is still the current one.
 */
#include "views/sync/cloud_sync_alerts_model.h"

#include "views/sync/cloud_sync_texts.h"

#include <utility>

namespace qvl {

std::optional<CloudSyncPrompt> currentSyncPrompt(const CloudSyncSource& source)
{
    // With both waiting, the notice stays in the source and becomes the prompt once heldDeletion()
    // is empty.
    if (const OptionalHeldDeletion held = source.heldDeletion())
        return CloudSyncPrompt{held, std::nullopt};
    if (const OptionalSyncNotice notice = source.notice())
        return CloudSyncPrompt{std::nullopt, notice};
    return std::nullopt;
}

QString syncPromptTitle(const CloudSyncPrompt& prompt)
{
    if (prompt.held) {
        const qint64 n = qint64(prompt.held->keys.size());
        return QStringLiteral("Remove ") + QString::number(n) + QLatin1Char(' ') + noun(prompt.held->dataset, n)
            + QStringLiteral(" Everywhere?");
    }
    return prompt.notice ? prompt.notice->title : QString();
}

QString syncPromptMessage(const CloudSyncPrompt& prompt, const CloudSyncTexts& texts)
{
    if (prompt.held)
        return heldDeletionMessage(*prompt.held, texts);
    return prompt.notice ? prompt.notice->message : QString();
}

QList<CloudSyncButton> syncPromptButtons(const CloudSyncPrompt& prompt)
{
    if (prompt.held) {
        CloudSyncButton keep = syncButton(QStringLiteral("Put Them Back Here"), CloudSyncButtonRole::cancel);
        // syncButton() leaves isDefault false, so it is set here. Return and Escape then both
        // choose this button, never the removal.
        keep.isDefault = true;
        return {syncButton(QStringLiteral("Remove Everywhere"), CloudSyncButtonRole::destructive), keep};
    }
    CloudSyncButton ok = syncButton(QStringLiteral("OK"), CloudSyncButtonRole::cancel);
    ok.isDefault = true;
    return {ok};
}

void dismissSyncNotice(CloudSyncSource& source)
{
    // Read before the clearing, since noticeDidChange() needs the old value and notice() no longer
    // holds it afterwards.
    const OptionalSyncNotice previous = source.notice();
    source.setNotice(std::nullopt);
    source.noticeDidChange(previous);
}

// A prompt that waits already is taken over without a signal, so the owner must read prompt() once
// by itself.
CloudSyncAlertsModel::CloudSyncAlertsModel(CloudSyncSource& source, QObject* parent)
    : QObject(parent), m_source(source), m_prompt(currentSyncPrompt(source))
{
    connect(&m_source, &CloudSyncSource::changed, this, &CloudSyncAlertsModel::sourceChanged);
}

void CloudSyncAlertsModel::sourceChanged()
{
    std::optional<CloudSyncPrompt> prompt = currentSyncPrompt(m_source);
    if (prompt == m_prompt)
        return;
    // Stored before the signal, because slots read prompt(), title() and buttons() from inside it.
    m_prompt = std::move(prompt);
    Q_EMIT promptChanged();
}

QString CloudSyncAlertsModel::title() const { return m_prompt ? syncPromptTitle(*m_prompt) : QString(); }

QString CloudSyncAlertsModel::message() const
{
    return m_prompt ? syncPromptMessage(*m_prompt, cloudSyncTexts(m_source.backendSettings())) : QString();
}

AlertTone CloudSyncAlertsModel::tone() const
{
    // A held deletion carries no notice, so it gets the warning tone.
    return m_prompt && m_prompt->notice && m_prompt->notice->isGoodNews ? AlertTone::information : AlertTone::warning;
}

QList<CloudSyncButton> CloudSyncAlertsModel::buttons() const
{
    return m_prompt ? syncPromptButtons(*m_prompt) : QList<CloudSyncButton>{};
}

// Rebuilds the buttons from the prompt, so the index means the same place as in the alert: for a
// held deletion 0 removes everywhere and 1 puts the items back.
void CloudSyncAlertsModel::answer(const CloudSyncPrompt& prompt, int buttonIndex)
{
    // Settled elsewhere (the page's card, or the engine) while it was up:
    // the answer belongs to nothing any more.
    if (currentSyncPrompt(m_source) != prompt)
        return;
    const QList<CloudSyncButton> buttons = syncPromptButtons(prompt);
    if (buttonIndex < 0 || buttonIndex >= buttons.size())
        return;
    if (prompt.held) {
        if (buttons.at(buttonIndex).role == CloudSyncButtonRole::destructive)
            m_source.allowHeldDeletion();
        else
            m_source.putHeldDeletionBack();
    } else {
        dismissSyncNotice(m_source);
    }
    // The source tells of the change on its next turn; the prompt shown is
    // settled now.
    sourceChanged();
}

// Finds the button by its role, index 1 for a held deletion and 0 for a notice, then goes through
// answer() so that a settled prompt is ignored here too.
void CloudSyncAlertsModel::cancel(const CloudSyncPrompt& prompt)
{
    const QList<CloudSyncButton> buttons = syncPromptButtons(prompt);
    for (int index = 0; index < buttons.size(); ++index) {
        if (buttons.at(index).role == CloudSyncButtonRole::cancel) {
            answer(prompt, index);
            return;
        }
    }
}

} // namespace qvl
