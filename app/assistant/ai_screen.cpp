/*
 * Runs the assistant's page: a title bar, the selectors, a scrolling column of bubbles and the
 * question row. A question travels from the row through _send() to the service and comes back as a
 * new bubble, while m_awaiting keeps sending and clearing from overlapping. Bubbles hold the
 * messages; the page finds them again by entry id, since a conversation can be cleared while a
 * request runs. Slow work is done in coroutines, and those that go on with the page after a wait
 * first check through a QPointer that it still exists. Ratings are also kept in an outbox until
 * their outcome is known, and the next page sends what is left.
 */
#include "assistant/ai_screen.h"

#include "assistant/ai_message_bubble.h"
#include "assistant/ai_screen_dialogs.h"
#include "assistant/ai_screen_question_row.h"
#include "assistant/ai_screen_selectors.h"
#include "assistant/client/jq_ai_exception.h"
#include "assistant/client/jq_ai_service.h"
#include "core/errors/user_readable_failure.h"
#include "core/texts/pos_text.h"
#include "platform/errors/format_error.h"
#include "platform/plugins/file_chooser.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Stored with each kept rating and used again to find it and to restore its action id. With
// another value here, ratings already kept under the old one would no longer be found.
const QString ratingAction = QStringLiteral("IA.PUT_QUESTION");

// A rating as it is kept: every field it is sent with.
Row ratingFields(const JqAiRating &rating)
{
    return Row{{QStringLiteral("Pergunta"), rating.question}, {QStringLiteral("Resposta"), rating.answer},
               {QStringLiteral("Ideal"), rating.comment},
               {QStringLiteral("Like"), rating.liked ? QStringLiteral("1") : QStringLiteral("0")},
               {QStringLiteral("Modulo"), rating.module},   {QStringLiteral("Programa"), rating.program}};
}
} // namespace

// The outbox owner is built from m_session, not from the parameter, which has been moved from by
// then; m_session must therefore be declared before m_keptRatings. The widgets come first in the
// body because the greeting, refreshControls() and both background tasks use them.
AiScreen::AiScreen(QuenzorSession session, QUrl backendUri, QWidget *parent)
    : QWidget(parent)
    , m_session(std::move(session))
    , m_keptRatings(WriteOutbox::Owner{QStringLiteral("assistant"), JqAiService::feedbackEndpoint().toString(),
                                       m_session.company, m_session.user})
    , m_backendUri(std::move(backendUri))
{
    setObjectName(QStringLiteral("aiScreen"));
    // A desktop window has no orientation to lock: the page simply fits its window.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTitleBar());
    m_selectors = new AiScreenSelectors(JqAiService::accessLevel(m_session), this);
    connect(m_selectors, &AiScreenSelectors::questionChosen, this,
            [this](const QString &question) { m_questionRow->setText(question); });
    layout->addWidget(m_selectors);
    layout->addWidget(buildConversation(), 1);
    m_questionRow = new AiScreenQuestionRow(this);
    connect(m_questionRow, &AiScreenQuestionRow::submitted, this, [this] { TaskRunner::run(this, _send()); });
    layout->addWidget(m_questionRow);
    KivoStyle::apply(this);

    appendMessage(AiMessage::greeting(PosText::of(this).ui(QStringLiteral("aiGreeting"))));
    refreshControls();
    TaskRunner::run(this, _loadTopQuestions());
    TaskRunner::run(this, _resendKeptRatings());
}

AiScreen::~AiScreen() = default;

// Also sets m_lastQuestionButton and m_clearButton, which refreshControls() uses without a check.
// The click handlers look up m_questionRow only when they run, so the bar may be built before that
// row exists.
QWidget *AiScreen::buildTitleBar()
{
    const PosText texts = PosText::of(this);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("aiTitleBar"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(KivoStyle::spaceS, KivoStyle::spaceS, KivoStyle::spaceM, KivoStyle::spaceXs);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("aiBackButton"));
    back->setIcon(KivoIcons::back(KivoStyle::onSurface()));
    back->setToolTip(texts.ui(QStringLiteral("aiBack")));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this)) {
            navigator->popRoute(this);
        }
    });
    layout->addWidget(back);
    auto *title = new QLabel(texts.ui(QStringLiteral("aiTitle")), bar);
    KivoStyle::setKind(title, KivoStyle::Kind::title);
    layout->addWidget(title);
    layout->addStretch();
    const auto barButton = [bar, layout](const QString &name, const QString &text) {
        auto *button = new QToolButton(bar);
        button->setObjectName(name);
        button->setText(text);
        button->setToolTip(text);
        button->setAutoRaise(true);
        layout->addWidget(button);
        return button;
    };
    m_lastQuestionButton = barButton(QStringLiteral("aiLastQuestionButton"), texts.ui(QStringLiteral("aiLastQuestion")));
    connect(m_lastQuestionButton, &QToolButton::clicked, this, [this] { m_questionRow->setText(m_lastQuestion); });
    QToolButton *bottom = barButton(QStringLiteral("aiToBottomButton"), texts.ui(QStringLiteral("aiToBottom")));
    connect(bottom, &QToolButton::clicked, this, &AiScreen::_toBottom);
    m_clearButton = barButton(QStringLiteral("aiClearButton"), texts.ui(QStringLiteral("aiClear")));
    connect(m_clearButton, &QToolButton::clicked, this, [this] { TaskRunner::run(this, _clear()); });
    return bar;
}

// Builds the column as bubbles, then the waiting row, then a stretch that pushes everything up.
// appendMessage() counts on those two closing items, so another item at the end would put new
// bubbles in the wrong place.
QWidget *AiScreen::buildConversation()
{
    m_conversation = new QScrollArea(this);
    m_conversation->setObjectName(QStringLiteral("aiConversation"));
    m_conversation->setWidgetResizable(true);
    m_conversation->setFrameShape(QFrame::NoFrame);
    m_conversation->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(m_conversation);
    content->setObjectName(QStringLiteral("aiConversationContent"));
    m_messagesLayout = new QVBoxLayout(content);
    m_messagesLayout->setContentsMargins(KivoStyle::spaceL, KivoStyle::spaceM, KivoStyle::spaceL, KivoStyle::spaceM);
    m_messagesLayout->setSpacing(KivoStyle::spaceM);

    m_waitingRow = new QWidget(content);
    m_waitingRow->setObjectName(QStringLiteral("aiWaitingRow"));
    auto *waiting = new QHBoxLayout(m_waitingRow);
    waiting->setContentsMargins(0, 0, 0, 0);
    waiting->addWidget(new BusySpinner(18, KivoStyle::primary(), m_waitingRow));
    m_waitingText = new QLabel(m_waitingRow);
    m_waitingText->setObjectName(QStringLiteral("aiWaitingText"));
    m_waitingText->setTextFormat(Qt::PlainText);
    waiting->addWidget(m_waitingText, 1);
    m_waitingRow->hide();
    m_messagesLayout->addWidget(m_waitingRow);
    m_messagesLayout->addStretch(1);
    m_conversation->setWidget(content);

    QScrollBar *bar = m_conversation->verticalScrollBar();
    m_scroll = new QPropertyAnimation(bar, "value", this);
    m_scroll->setDuration(230);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    // A new bubble keeps growing while its text and chart are laid out: the scroll follows it.
    connect(bar, &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        // If the scroll is heading for 500 and the bubble grows the range to 620, the target moves
        // to 620. When no scroll is running the position is left alone, so a reader further up is
        // not pulled down.
        if (m_scroll->state() == QAbstractAnimation::Running) {
            m_scroll->setEndValue(maximum);
        }
    });
    // Lands on the very end even if the last target was out of date. Stopping the animation
    // part-way does not emit finished(), so a restart in _toBottom() causes no jump.
    connect(m_scroll, &QPropertyAnimation::finished, this, [bar] { bar->setValue(bar->maximum()); });
    return m_conversation;
}

// Makes the service at the first request and returns the same object from then on.
JqAiService &AiScreen::service()
{
    if (!m_ai) {
        m_ai = std::make_unique<JqAiService>(m_backendUri);
    }
    return *m_ai;
}

// The messages are read from the bubbles because those hold the current state, including a rating
// set later. The result is a list of copies in the order of the conversation.
QList<AiMessage> AiScreen::messages() const
{
    QList<AiMessage> out;
    for (const Entry &entry : m_entries) {
        if (entry.bubble) {
            out.append(entry.bubble->message());
        }
    }
    return out;
}

QList<AiMessageBubble *> AiScreen::bubbles() const
{
    QList<AiMessageBubble *> out;
    for (const Entry &entry : m_entries) {
        if (entry.bubble) {
            out.append(entry.bubble);
        }
    }
    return out;
}

// Puts the message in a new row above the waiting row and connects its bubble to the page. The
// place is the item count less two: with only the waiting row and the stretch there, 2 - 2 = 0;
// with the greeting added, 3 - 2 = 1, just below it. This does not scroll; a caller that wants the
// new bubble in view calls _toBottom() as well.
void AiScreen::appendMessage(const AiMessage &message)
{
    Entry entry;
    entry.id = m_nextId++;
    QWidget *content = m_conversation->widget();
    auto *row = new QWidget(content);
    row->setObjectName(QStringLiteral("aiBubbleRow"));
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto *bubble = new AiMessageBubble(message, m_session.user, row);
    bubble->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Questions on the right, answers and the greeting on the left.
    if (message.fromUser) {
        // Stretches of 1 and 4 give the bubble about four fifths of the row, roughly 400 of 500
        // pixels.
        rowLayout->addStretch(1);
        rowLayout->addWidget(bubble, 4);
    } else {
        rowLayout->addWidget(bubble, 4);
        rowLayout->addStretch(1);
    }
    // The handlers carry the id, not the index or the bubble: indexes shift when entries go, and
    // ids come from a counter that only rises, so a late handler cannot hit a newer message.
    const quint64 id = entry.id;
    connect(bubble, &AiMessageBubble::putInField, this, [this](const QString &text) { m_questionRow->setText(text); });
    connect(bubble, &AiMessageBubble::detailsRequested, this,
            [this](const QString &title, const QString &text) { TaskRunner::run(this, _details(title, text)); });
    connect(bubble, &AiMessageBubble::saveFileRequested, this, [this, id] { TaskRunner::run(this, _saveFile(id)); });
    connect(bubble, &AiMessageBubble::rateRequested, this,
            [this, id](bool liked) { TaskRunner::run(this, _feedback(id, liked)); });
    // Before the waiting row and the closing stretch.
    m_messagesLayout->insertWidget(m_messagesLayout->count() - 2, row);
    entry.row = row;
    entry.bubble = bubble;
    m_entries.append(entry);
}

// The index must be valid. The row vanishes at once but is deleted later from the event loop,
// taking its bubble along. Until then it still counts in the layout, ahead of the waiting row, so
// the position worked out in appendMessage() stays right.
void AiScreen::removeEntry(qsizetype index)
{
    const Entry entry = m_entries.takeAt(index);
    if (entry.row) {
        entry.row->hide();
        entry.row->deleteLater();
    }
}

// Gives -1 when the entry has been removed, which callers must expect after any wait.
qsizetype AiScreen::indexOf(quint64 id) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).id == id) {
            return i;
        }
    }
    return -1;
}

// The status text is dropped at both the start and the end of a wait, so the last status of one
// request never shows up under the next.
void AiScreen::setAwaiting(bool awaiting)
{
    m_awaiting = awaiting;
    m_statusText.clear();
    refreshControls();
}

void AiScreen::showStatus(const QString &status)
{
    m_statusText = status;
    refreshControls();
}

// Brings the controls in line with m_lastQuestion, m_awaiting and m_statusText. It has to run
// after a change to any of them; setAwaiting() and showStatus() do that themselves, while a change
// to m_lastQuestion relies on a setAwaiting() that follows it.
void AiScreen::refreshControls()
{
    m_lastQuestionButton->setEnabled(!m_lastQuestion.isEmpty());
    m_clearButton->setEnabled(!m_awaiting);
    m_questionRow->setWaiting(m_awaiting);
    m_waitingText->setText(m_statusText.isEmpty() ? PosText::of(this).ui(QStringLiteral("aiAnswering")) : m_statusText);
    m_waitingRow->setVisible(m_awaiting);
}

// Sends the text of the question row, trimmed; blank text or a request already under way ends it
// without a trace. The question bubble appears before the service is asked. On failure the bubble
// is taken back and the text returns to the row, so the user can send it again without typing.
QCoro::Task<void> AiScreen::_send()
{
    const QString text = m_questionRow->text().trimmed();
    if (m_awaiting || text.isEmpty()) {
        co_return;
    }
    QPointer<AiScreen> self(this);
    m_lastQuestion = text;
    setAwaiting(true);
    m_questionRow->setText(QString());
    appendMessage(AiMessage::question(text));
    _toBottom();
    // Choice and fallback text are fetched before the wait, so a selector changed meanwhile does
    // not affect this question, and the text is at hand when the reply comes.
    const JqAiChoice choice = m_selectors->choice();
    const QString noAnswer = PosText::of(this).ui(QStringLiteral("aiNoAnswer"));
    // A named callback: g++ 12 destroys one built inside a co_await expression twice.
    JqAiService::StatusCallback onStatus = [self](QString status) {
        if (self) {
            self->showStatus(status);
        }
    };
    std::exception_ptr failure;
    try {
        const JqAiResponse reply = co_await service().ask(m_session, text, choice, std::move(onStatus));
        if (!self) {
            co_return;
        }
        appendMessage(AiMessage::answer(text, reply, noAnswer));
        _toBottom();
    } catch (...) {
        failure = std::current_exception();
    }
    // The success path has checked this already; a failure arrives here unchecked, and the page
    // may have closed during the wait.
    if (!self) {
        co_return;
    }
    if (failure) {
        // The question is taken back only if it is still the last bubble and carries the same
        // text, so no other message can be removed by mistake.
        if (!m_entries.isEmpty() && m_entries.constLast().bubble && m_entries.constLast().bubble->message().fromUser
            && m_entries.constLast().bubble->message().bubbleText == text) {
            removeEntry(m_entries.size() - 1);
        }
        m_questionRow->setText(text);
        _error(failure);
    }
    // Reached after success and failure alike; without it the page would stay locked for sending
    // and clearing.
    setAwaiting(false);
}

// Clears the history at the service first and the page only after that succeeded, so a failure
// leaves the conversation on screen. It uses the same m_awaiting lock as _send(), which keeps an
// answer from arriving in the middle of the clearing.
QCoro::Task<void> AiScreen::_clear()
{
    if (m_awaiting) {
        co_return;
    }
    QPointer<AiScreen> self(this);
    setAwaiting(true);
    std::exception_ptr failure;
    try {
        co_await service().clearHistory(m_session, m_selectors->choice());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        _error(failure);
    } else {
        while (!m_entries.isEmpty()) {
            removeEntry(m_entries.size() - 1);
        }
        appendMessage(AiMessage::greeting(PosText::of(this).ui(QStringLiteral("aiGreeting"))));
        // Has to come before setAwaiting(false), whose refresh then turns off the last-question
        // button.
        m_lastQuestion.clear();
        m_questionRow->setText(QString());
    }
    setAwaiting(false);
}

// Rates the answer with this entry id. A like goes out directly; a dislike first asks for a
// comment, and a dialog without a result ends the rating before anything is kept or sent. Each
// rating is written to the outbox, sent, and taken out again once its outcome is known. The bubble
// shows the rating only at the very end.
QCoro::Task<void> AiScreen::_feedback(quint64 id, bool liked)
{
    const qsizetype at = indexOf(id);
    if (at < 0 || !m_entries.at(at).bubble || !m_entries.at(at).bubble->message().reply) {
        co_return;
    }
    QPointer<AiScreen> self(this);
    // A copy, because the bubble can be deleted while the comment dialog or the request is open.
    const AiMessage message = m_entries.at(at).bubble->message();
    QString comment;
    if (!liked) {
        Navigator *navigator = Navigator::of(this);
        if (!navigator) {
            co_return;
        }
        const RouteResult result = co_await navigator->showDialog(AiScreenDialogs::comment(this));
        if (!self || !result) {
            co_return;
        }
        comment = result->toString();
    }
    // The choices at the time of rating.
    const JqAiChoice choice = m_selectors->choice();
    JqAiRating rating;
    // For an answer that came from a query, the SQL is what gets rated, not the text in the
    // bubble.
    rating.answer = message.reply->sqlUsed.isEmpty() ? message.bubbleText : message.reply->sqlUsed;
    rating.comment = comment;
    rating.liked = liked;
    rating.module = choice.module;
    rating.program = choice.program;
    rating.question = message.askedQuestion;
    const PosText texts = PosText::of(this);
    const QString note = texts.ui(liked ? QStringLiteral("aiThanksLike") : QStringLiteral("aiThanksComment"));
    // An unanswered rating of this answer goes again as it went; another choice follows it.
    QList<JqAiRating> sending;
    if (const auto held = m_heldRatings.constFind(id); held != m_heldRatings.cend()) {
        sending.append(*held);
        // Suppose a like with id A got no answer. Another like sends A alone; a dislike sends A
        // first and then the dislike under a new id. Only the thumb and the comment are compared,
        // so a changed module or program alone does not make a new rating.
        if (held->liked != rating.liked || held->comment != rating.comment) {
            rating.comId = QuenzorActionId::make();
            sending.append(rating);
        }
    } else {
        rating.comId = QuenzorActionId::make();
        sending.append(rating);
    }
    // This copy lives in the coroutine, so the outbox can still be updated after the page is gone.
    const WriteOutbox kept = m_keptRatings;
    for (const JqAiRating &one : sending) {
        // Kept before it goes: a page closed or a program ended while it runs still finds it.
        kept.keep({QStringLiteral("Rating/new/") + one.comId, ratingAction, one.comId,
                   OutboxWrite::officeRequest(QString(), ratingFields(one)), QStringLiteral(""), 0});
        std::exception_ptr failure;
        try {
            co_await service().feedback(m_session, one);
        } catch (...) {
            failure = std::current_exception();
        }
        // The id is rebuilt from the rating's comId and then told of the failure; held()
        // afterwards says whether the outcome is still open.
        QuenzorActionId sent;
        sent.restore(one.comId, ratingAction, QString());
        if (failure) {
            sent.settle(failure, one.comId);
        }
        // settle() on the id runs for a failure only, so success needs its own test here. The kept
        // write is removed before the check for the page, otherwise a rating answered after
        // closing would be sent again by the next page.
        if (!sent.held() || !failure) {
            kept.settle(one.comId);
        }
        if (!self) {
            co_return;
        }
        if (failure) {
            // A rating still open is remembered for this bubble, so the next click repeats it
            // under the same id. With a definite refusal it is forgotten, and the next click gets
            // a fresh id.
            if (sent.held()) {
                m_heldRatings.insert(id, one);
            } else {
                m_heldRatings.remove(id);
            }
            _error(failure);
            // The first failure ends the loop: a newer choice waiting behind an older rating is
            // then neither kept nor sent.
            co_return;
        }
        m_heldRatings.remove(id);
    }
    // The conversation may have been cleared meanwhile: the bubble is found by its id.
    const qsizetype now = indexOf(id);
    if (now >= 0 && m_entries.at(now).bubble) {
        m_entries.at(now).bubble->setRating(liked, note);
    }
}

// Sends the ratings left in the outbox by earlier pages, one after the other, with the ids they
// first went out under. It works in the background: a failure brings no message, and the rating
// simply stays kept if its outcome is still open.
QCoro::Task<void> AiScreen::_resendKeptRatings()
{
    QPointer<AiScreen> self(this);
    // Only the assistant's own ratings: no other area's kept write is ever read here.
    const WriteOutbox kept = m_keptRatings;
    for (const OutboxWrite &write : kept.all(ratingAction)) {
        const std::optional<OutboxWrite::OfficeRequest> request = OutboxWrite::readOfficeRequest(write.request);
        // A write that cannot be read back would fail the same way each time, so it is dropped and
        // the loop goes on.
        if (!request) {
            kept.settle(write.comId);
            continue;
        }
        JqAiRating rating;
        rating.question = request->fields.value(QStringLiteral("Pergunta"));
        rating.answer = request->fields.value(QStringLiteral("Resposta"));
        rating.comment = request->fields.value(QStringLiteral("Ideal"));
        rating.liked = request->fields.value(QStringLiteral("Like")) == u"1";
        rating.module = request->fields.value(QStringLiteral("Modulo"));
        rating.program = request->fields.value(QStringLiteral("Programa"));
        rating.comId = write.comId;
        std::exception_ptr failure;
        try {
            co_await service().feedback(m_session, rating);
        } catch (...) {
            failure = std::current_exception();
        }
        // Kept while still unanswered; answered or refused, it is over.
        QuenzorActionId id;
        id.restore(write.comId, write.action, QString());
        if (failure) {
            id.settle(failure, write.comId);
        }
        if (!failure || !id.held()) {
            kept.settle(write.comId);
        }
        // Closing the page stops the loop only after the current write has been dealt with; the
        // remaining ones stay in the outbox.
        if (!self) {
            co_return;
        }
    }
}

// Decodes the answer's file and offers it for saving. A text that does not decode is reported
// before any dialog opens. If the chooser returns no path, nothing is said.
QCoro::Task<void> AiScreen::_saveFile(quint64 id)
{
    const qsizetype at = indexOf(id);
    if (at < 0 || !m_entries.at(at).bubble || !m_entries.at(at).bubble->message().hasFile()) {
        co_return;
    }
    QPointer<AiScreen> self(this);
    // Copied so that name and content outlast the bubble while the dialog is open. The dereference
    // relies on the hasFile() check above, as does the one of attachmentBase64 below.
    const JqAiResponse reply = *m_entries.at(at).bubble->message().reply;
    const PosText texts = PosText::of(this);
    const std::optional<QByteArray> bytes = AiMessage::decodeFile(*reply.attachmentBase64);
    if (!bytes) {
        SnackBar::show(this, texts.ui(QStringLiteral("aiFileUnreadable")));
        co_return;
    }
    std::optional<QString> path;
    try {
        path = co_await plugin<FileChooser>().saveFile(texts.ui(QStringLiteral("aiSaveDialogTitle")),
                                                       AiMessage::safeFileName(reply.attachmentName), *bytes);
    } catch (...) {
        if (self) {
            // The file was not written: a reason about the assistant would mislead.
            SnackBar::show(this, texts.ui(QStringLiteral("aiFileNotSaved")));
        }
        co_return;
    }
    if (self && path) {
        SnackBar::show(this, texts.ui(QStringLiteral("aiFileSaved"), {{QStringLiteral("path"), *path}}));
    }
}

// Fetches the suggested questions for the model selected when the page opens. A failure goes to
// the selectors as a fixed text, not to a snack bar, so it does not disturb a user who only wants
// to type a question.
QCoro::Task<void> AiScreen::_loadTopQuestions()
{
    QPointer<AiScreen> self(this);
    const QString failedText = PosText::of(this).ui(QStringLiteral("aiTopQuestionsFailed"));
    try {
        const QStringList questions = co_await service().topQuestions(m_session, m_selectors->choice().model);
        if (!self) {
            co_return;
        }
        m_topQuestions = questions;
        m_topQuestionError.reset();
        m_selectors->setTopQuestions(questions);
    } catch (...) {
        if (self) {
            m_topQuestionError = failedText;
            m_selectors->setTopQuestionError(failedText);
        }
    }
}

// Both texts are taken by value: a coroutine keeps its own copy of such parameters, while
// references to the signal's arguments could dangle once it is suspended.
QCoro::Task<void> AiScreen::_details(QString title, QString text)
{
    if (Navigator *navigator = Navigator::of(this)) {
        co_await navigator->showDialog(AiScreenDialogs::details(title, text, this));
    }
}

void AiScreen::_toBottom()
{
    // After the next frame, once the new bubble is laid out.
    QTimer::singleShot(0, this, [this] {
        if (!m_conversation->isVisible()) {
            return;
        }
        QScrollBar *bar = m_conversation->verticalScrollBar();
        // A running scroll is stopped and begun anew from where the bar stands now, which keeps
        // two quick calls from making it jump back.
        m_scroll->stop();
        m_scroll->setStartValue(bar->value());
        m_scroll->setEndValue(bar->maximum());
        m_scroll->start();
    });
}

// Rethrows the failure to choose its wording by type, so the pointer must not be null. The types
// not named here leave the text empty and end with the general wording below.
void AiScreen::_error(std::exception_ptr error)
{
    const PosText texts = PosText::of(this);
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const UserReadableFailure &e) {
        text = e.userText(texts); // the service's own failures, in the screen's language
    } catch (const JqAiException &e) {
        text = e.message(); // a message of the service's server is shown as it came
    } catch (const FormatError &e) {
        text = e.message();
    } catch (...) {
    }
    // An empty message would show an empty bar: word it as a service that did not answer.
    if (text.trimmed().isEmpty()) {
        text = texts.ui(QStringLiteral("aiNoReply"));
    }
    SnackBar::show(this, text);
}
