/*
 * Drives a small floating busy card from one signal of the store. Each change of the store's
 * document work either starts a one-shot delay or cancels it and hides the card. When the delay
 * ends, appear() asks the store again, takes the text and shows the card, which an event filter on
 * the parent keeps centred.
 */
#include "app/document_progress.h"

#include "store/store_face.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace qvl {

DocumentProgress::DocumentProgress(StoreFace& store, TaskScheduler& scheduler, QWidget* parent)
    : QFrame(parent), m_store(store), m_delay([this] { appear(); })
{
    m_delay.setScheduler(&scheduler);
    setObjectName(QStringLiteral("documentProgress"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(10);
    m_label = new QLabel(this);
    // The subject is a file or database name.
    m_label->setTextFormat(Qt::PlainText);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 0); // how long the work takes is not known
    m_bar->setTextVisible(false);
    m_bar->setFixedWidth(120);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    hide();

    if (parent)
        parent->installEventFilter(this);
    connect(&store, &StoreFace::documentWorkChanged, this, &DocumentProgress::workChanged);
    // Work may already be in flight when the card is made, and no signal would announce it.
    workChanged();
}

void DocumentProgress::workChanged()
{
    if (m_store.isDocumentWorkInFlight()) {
        // Further signals during the same work do not restart the delay or disturb a visible card.
        if (!m_delay.isActive() && isHidden())
            m_delay.start(kShowDelay);
        return;
    }
    m_delay.stop();
    hide();
}

void DocumentProgress::appear()
{
    if (!m_store.isDocumentWorkInFlight())
        return;
    m_label->setText(m_store.documentWorkDescription());
    // Sized to the new text first, because place() centres by width.
    adjustSize();
    place();
    raise();
    show();
}

void DocumentProgress::place()
{
    if (const QWidget* over = parentWidget())
        move((over->width() - width()) / 2, 12);
}

bool DocumentProgress::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QFrame::eventFilter(watched, event);
}

} // namespace qvl
