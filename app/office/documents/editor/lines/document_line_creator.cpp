/*
 * Builds the input row for a new document line and decides when its actions may run. The checks
 * read the line from the shared state's values, not from the widgets. CRIAR LINHA passes through
 * checkLine, which fills m_problems; from then on a change to a refused field goes to recheck, and
 * showProblems puts the sentences under the row. Typing in the product reaches, through a timer,
 * the same picker task that the search button starts. Signals from the state drive followBusy, and
 * resizing drives fitTexts.
 */
#include "office/documents/editor/lines/document_line_creator.h"

#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_form_inputs.h"
#include "office/documents/editor/lines/document_line_actions.h"
#include "office/documents/editor/lines/document_line_rules.h"
#include "platform/ui/field_sentence_line.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString creatorKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// The creator's input of a field of the line it builds.
QString creatorFieldOf(const QString &lineField)
{
    // The line rules report the line's own field names, while the inputs carry creator names such
    // as LinhaPreco; this map joins the two, so a problem finds its input.
    static const Row fields{{creatorKey("Referencia"), creatorKey("LinhaProduto")},
                            {creatorKey("Quantidade"), creatorKey("LinhaQuantidade")},
                            {creatorKey("Preco"), creatorKey("LinhaPreco")},
                            {creatorKey("Desconto"), creatorKey("LinhaDesconto")}};
    return fields.value(lineField);
}
} // namespace

DocumentLineCreator::DocumentLineCreator(DocumentFormDialogState *state, DocumentFormInputs *inputs,
                                         DocumentLineActions *actions, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_actions(actions)
{
    setObjectName(QStringLiteral("lineCreator"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceXs);
    auto *inputsRow = new QWidget(this);
    auto *flow = new FlowLayout(gap, gap, FlowLayout::Placement::left, inputsRow);
    flow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(inputsRow);
    // What keeps the line from being sent, under the row across its width: its room is kept, so
    // the table below never moves, and every amount refused fits on its own line.
    m_sentence = new FieldSentenceLine(this, 3);
    m_sentence->setObjectName(QStringLiteral("lineCreatorSentence"));
    m_sentence->setTextFormat(Qt::PlainText);
    KivoStyle::setKind(m_sentence, KivoStyle::Kind::errorText);
    column->addWidget(m_sentence);
    using Keyboard = DocumentInputSpec::Keyboard;
    // m_fixed collects the widgets whose widths fitTexts subtracts from the row; product and
    // description stay out of it because they receive the rest.
    const auto fixed = [this, flow](QWidget *widget) {
        m_fixed.append(widget);
        flow->addWidget(widget);
    };
    fixed(inputs->input({creatorKey("LinhaEAN"), creatorKey("EAN"), 110}, this));
    // These two share what the row leaves, so the creator sizes them rather than the screen fit.
    m_product = new DocumentTextInput(state, {creatorKey("LinhaProduto"), QStringLiteral("Produto/Serviço"), narrowTextWidth}, this);
    QToolButton *search = m_product->addButton(QStringLiteral("pickInlineProduct"), QStringLiteral("system-search"),
                                               QStringLiteral("Pesquisar produto/serviço"));
    flow->addWidget(m_product);
    m_description = new DocumentTextInput(state, {creatorKey("LinhaDescricao"), QStringLiteral("Descrição"), narrowTextWidth}, this);
    flow->addWidget(m_description);
    // The checked inputs keep a line for their sentence and stand taller: these two hang from the
    // run's top with them, so every caption sits on one line.
    flow->setAlignment(m_product, Qt::AlignTop);
    flow->setAlignment(m_description, Qt::AlignTop);
    fixed(inputs->input({creatorKey("LinhaQuantidade"), creatorKey("Qtd."), 70, Keyboard::number}, this));
    fixed(inputs->input({creatorKey("LinhaPreco"), QStringLiteral("Preço"), 90, Keyboard::number}, this));
    fixed(inputs->input({creatorKey("LinhaDesconto"), creatorKey("Desconto"), 90, Keyboard::number}, this));
    QPointer<DocumentFormDialogState> guard(state);
    DocumentLookupSpec vat;
    vat.field = creatorKey("LinhaIVA");
    vat.label = creatorKey("IVA");
    // The list is fetched when it is asked for, and the guard covers a call after the state has
    // been destroyed, which then yields an empty list.
    vat.values = [guard] { return guard ? guard->lookups().lists().vatCodes : QList<LookupValue>{}; };
    vat.width = 120;
    fixed(inputs->lookup(std::move(vat), this));

    m_create = new QPushButton(QStringLiteral("CRIAR LINHA"), this);
    m_create->setObjectName(QStringLiteral("createLine"));
    KivoStyle::setKind(m_create, KivoStyle::Kind::filledButton);
    fixed(m_create);
    m_clear = new QPushButton(QStringLiteral("LIMPAR"), this);
    m_clear->setObjectName(QStringLiteral("clearLine"));
    KivoStyle::setKind(m_clear, KivoStyle::Kind::outlinedButton);
    fixed(m_clear);

    m_searchTimer = new QTimer(this);
    m_searchTimer->setObjectName(QStringLiteral("inlineSearchTimer"));
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(searchDelayMs);
    connect(m_searchTimer, &QTimer::timeout, this, &DocumentLineCreator::searchNow);
    // Typing only: a product filled in by the picker does not search again.
    connect(m_product->lineEdit(), &QLineEdit::textEdited, this, &DocumentLineCreator::scheduleSearch);
    connect(search, &QToolButton::clicked, this, [this] {
        if (m_actions) {
            TaskRunner::run(m_actions, m_actions->pickInlineProduct());
        }
    });
    connect(m_create, &QPushButton::clicked, this, [this] {
        if (m_actions && checkLine()) {
            TaskRunner::run(m_actions, m_actions->createFromCreator());
        }
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        if (m_actions) {
            // Emptied before the inputs are, so a fieldChanged from the clearing finds no refused
            // field and starts no recheck.
            m_problems = Row();
            showProblems();
            m_actions->clearLineInputs();
        }
    });
    connect(state, &DocumentFormDialogState::busyChanged, this, &DocumentLineCreator::followBusy);
    connect(state, &DocumentFormDialogState::fieldChanged, this, [this](const QString &name) {
        if (name == u"Estado") {
            followBusy();
        }
        if (m_problems.contains(name)) {
            recheck();
        }
    });
    // The signals only report later changes, so the present state and width are applied once here.
    followBusy();
    fitTexts();
}

QToolButton *DocumentLineCreator::searchButton() const
{
    return m_product->button();
}

QString DocumentLineCreator::sentence() const
{
    return m_sentence->text();
}

bool DocumentLineCreator::checkLine()
{
    m_problems = Row();
    if (!m_state) {
        return false;
    }
    for (const auto &[field, text] : DocumentLineRules::lineFieldErrors(DocumentLineRules::creatorLine(m_state->values()))) {
        m_problems.insert(creatorFieldOf(field), text);
    }
    showProblems();
    if (m_problems.isEmpty()) {
        return true;
    }
    // Inputs are found by object name, edit_ followed by the creator field, for example
    // edit_LinhaPreco. Only the first refused one takes the focus.
    if (auto *first = findChild<QLineEdit *>(QStringLiteral("edit_") + m_problems.begin()->first)) {
        first->setFocus();
    }
    return false;
}

void DocumentLineCreator::recheck()
{
    if (!m_state) {
        return;
    }
    // Only the sentences shown follow the typing: a field not yet refused is not judged mid-way.
    Row still;
    // The whole line is judged again, but a refusal counts only if its field is already in
    // m_problems. With quantity and price refused, correcting the quantity leaves the price
    // sentence in place, and a bad discount typed since then waits for the next CRIAR LINHA.
    for (const auto &[field, text] : DocumentLineRules::lineFieldErrors(DocumentLineRules::creatorLine(m_state->values()))) {
        const QString input = creatorFieldOf(field);
        if (m_problems.contains(input)) {
            still.insert(input, text);
        }
    }
    m_problems = still;
    showProblems();
}

void DocumentLineCreator::showProblems()
{
    QStringList lines;
    for (const auto &entry : m_problems) {
        lines.append(entry.second);
    }
    m_sentence->setText(lines.join(QLatin1Char('\n')));
}

void DocumentLineCreator::scheduleSearch(const QString &text)
{
    // Each edit restarts the wait, and falling below three characters cancels a pending search.
    // Spaces at either end do not count, so two letters between spaces start nothing.
    m_searchTimer->stop();
    if (text.trimmed().size() >= 3) {
        m_searchTimer->start();
    }
}

void DocumentLineCreator::searchNow()
{
    // A search that comes due while the editor is busy or the picker is open is dropped, not put
    // off; the next edit schedules another.
    if (!m_state || !m_actions || m_state->busy() || m_actions->productPickerOpen()) {
        return;
    }
    TaskRunner::run(m_actions, m_actions->pickInlineProduct());
}

void DocumentLineCreator::followBusy()
{
    // A closed or cancelled document takes no new line.
    const bool locked = m_state && m_state->linesLocked();
    // isHidden reports the creator's own flag, whereas isVisible would also be false while a
    // parent is not on screen yet.
    if (isHidden() != locked) {
        setVisible(!locked);
    }
    // Once the state is gone this is false, so the buttons end up disabled.
    const bool idle = m_state && !m_state->busy();
    searchButton()->setEnabled(idle);
    m_create->setEnabled(idle);
    m_clear->setEnabled(idle);
}

void DocumentLineCreator::fitTexts()
{
    const int available = width();
    int share = qMin(narrowTextWidth, available);
    if (available >= oneRowWidth) {
        // Nine widgets stand in the row, seven fixed and two sharing, which makes eight gaps of 8
        // pixels, 64 in all.
        int taken = gap * (int(m_fixed.size()) + 1);
        for (const QWidget *widget : std::as_const(m_fixed)) {
            // A fixed width sets minimum and maximum alike, so this bound lets it win over the
            // size hint.
            taken += qBound(widget->minimumWidth(), widget->sizeHint().width(), widget->maximumWidth());
        }
        // What is left is halved: with 700 of 1200 pixels taken, each text gets 250. When less
        // than 240 is left, each still gets 120, so the inputs stay usable.
        share = qMax(120, (available - taken) / 2);
    }
    m_product->setFixedWidth(share);
    m_description->setFixedWidth(share);
}

void DocumentLineCreator::resizeEvent(QResizeEvent *event)
{
    // width() already holds the new size when this event arrives, so fitTexts can read it
    // directly.
    QWidget::resizeEvent(event);
    fitTexts();
}
