#include "repair/board/kanban_screen_banner.h"

#include "core/errors/office_failure_text.h"
#include "platform/ui/field_sentence_line.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"
#include "repair/board/kanban_screen_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

KanbanScreenBanner::KanbanScreenBanner(KanbanScreenState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_text(new FieldSentenceLine(this, 2))
    , m_retry(new QPushButton(QStringLiteral("Tentar novamente"), this))
{
    setObjectName(QStringLiteral("kanbanBanner"));
    setAttribute(Qt::WA_StyledBackground);
    m_text->setObjectName(QStringLiteral("kanbanBannerText"));
    m_retry->setObjectName(QStringLiteral("kanbanRetryButton"));
    KivoStyle::setKind(m_retry, KivoStyle::Kind::textButton);
    connect(m_retry, &QPushButton::clicked, this, [this] { TaskRunner::run(this, m_state->retry()); });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(KivoStyle::spaceM, KivoStyle::spaceS, KivoStyle::spaceM, KivoStyle::spaceS);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_retry);
    // The strip keeps its room while empty, and so does its button: the board below never moves
    // when a sentence comes or goes, nor does a click land elsewhere than aimed.
    for (QWidget *part : {static_cast<QWidget *>(this), static_cast<QWidget *>(m_retry)}) {
        QSizePolicy policy = part->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        part->setSizePolicy(policy);
    }
    sync();
}

void KanbanScreenBanner::sync()
{
    const std::optional<QString> &error = m_state->error();
    const std::optional<QString> &notice = m_state->notice();
    setVisible(error.has_value() || notice.has_value());
    // Good news in the colour of good news, never in the error red.
    m_text->setStyleSheet(!error && notice ? QStringLiteral("color: #1e7b34;") : QString());
    m_text->setText(error ? OfficeFailureText::localize(*error) : notice ? OfficeFailureText::localize(*notice) : QString());
    m_retry->setVisible(m_state->errorMayPassOnRetry());
}

QString KanbanScreenBanner::text() const
{
    return m_text->text();
}
