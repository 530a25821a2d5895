/*
 * Shows a text field with a search button and, when asked, opens a search dialog on the typed text
 * and hands back the row picked. Typing, the end of the pause and the button only emit signals:
 * nothing here connects them to `schedule` or `pick`, so the owner has to make those calls.
 * `m_searching` spans the time a dialog is open and keeps a second one from opening over it.
 */
#include "entities/office/entity_tab_picker.h"

#include "core/errors/office_failure_text.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Used for the pause, for `pick` and for the search dialog itself. The help label and the snack
// bar message spell out the 3 in their texts, so they must change with it.
constexpr int pickerMinimumCharacters = 3;
} // namespace

// The two setups differ in texts, object name, search and columns. What depends on the moment of
// opening, such as the initial text, is filled in by `pick`.
EntityTabPicker::Setup EntityTabPicker::relatedSetup(Search search)
{
    Setup setup;
    setup.objectName = QStringLiteral("jqEntityTabRelated");
    setup.label = QStringLiteral("Relacionado");
    setup.buttonTip = QStringLiteral("Pesquisar entidade relacionada");
    setup.search.title = QStringLiteral("Pesquisar entidade relacionada");
    setup.search.searchLabel = QStringLiteral("Código, nome ou NIF");
    setup.search.search = std::move(search);
    setup.search.columns = {
        JqColumn(QStringLiteral("Código"), {QStringLiteral("Entidade"), QStringLiteral("Codigo"), QStringLiteral("Entity")}),
        JqColumn(QStringLiteral("Nome"), {QStringLiteral("Nome"), QStringLiteral("Descricao"), QStringLiteral("Name")}),
        JqColumn(QStringLiteral("NIF"),
                 {QStringLiteral("Contribuinte"), QStringLiteral("VatNumber"), QStringLiteral("NIF")})};
    return setup;
}

EntityTabPicker::Setup EntityTabPicker::referenceSetup(Search search)
{
    Setup setup;
    setup.objectName = QStringLiteral("jqEntityTabReference");
    setup.label = QStringLiteral("Referencia");
    setup.buttonTip = QStringLiteral("Pesquisar artigo");
    setup.search.title = QStringLiteral("Pesquisar artigo");
    setup.search.searchLabel = QStringLiteral("Referência ou descrição");
    setup.search.search = std::move(search);
    setup.search.columns = {
        JqColumn(QStringLiteral("Referência"), {QStringLiteral("Referencia"), QStringLiteral("Codigo")}),
        JqColumn(QStringLiteral("Descrição"), {QStringLiteral("Descricao"), QStringLiteral("Nome")}),
        JqColumn(QStringLiteral("Preço"), {QStringLiteral("Preco"), QStringLiteral("Preco_Venda"), QStringLiteral("Valor")},
                 std::nullopt, 1, true),
        JqColumn(QStringLiteral("Existência"), {QStringLiteral("Existencia"), QStringLiteral("Existências"),
                                                 QStringLiteral("Stock"), QStringLiteral("Quantidade_Stock")})};
    return setup;
}

EntityTabPicker::EntityTabPicker(Setup setup, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_setup(std::move(setup))
{
    setObjectName(m_setup.objectName);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *caption = new QLabel(m_setup.label, this);
    KivoStyle::setKind(caption, KivoStyle::Kind::help);
    column->addWidget(caption);
    auto *line = new QHBoxLayout;
    line->setSpacing(2);
    m_field = new QLineEdit(text, this);
    // The children's names derive from the setup's: "jqEntityTabRelated" gives
    // "jqEntityTabRelatedText" and "jqEntityTabRelatedSearch".
    m_field->setObjectName(m_setup.objectName + QStringLiteral("Text"));
    m_field->setAccessibleName(m_setup.label);
    m_button = new QToolButton(this);
    m_button->setObjectName(m_setup.objectName + QStringLiteral("Search"));
    m_button->setIcon(KivoIcons::search(KivoStyle::primary()));
    m_button->setToolTip(m_setup.buttonTip);
    m_button->setAutoRaise(true);
    line->addWidget(m_field, 1);
    line->addWidget(m_button);
    column->addLayout(line);
    auto *help = new QLabel(QStringLiteral("Pesquisa após 3 caracteres"), this);
    KivoStyle::setKind(help, KivoStyle::Kind::help);
    column->addWidget(help);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(300);
    connect(m_timer, &QTimer::timeout, this, &EntityTabPicker::pauseElapsed);
    // `textEdited` fires for the operator's typing but not for `setText`, so filling in a picked
    // name does not look like a new search.
    connect(m_field, &QLineEdit::textEdited, this, &EntityTabPicker::edited);
    connect(m_button, &QToolButton::clicked, this, &EntityTabPicker::searchPressed);
}

QString EntityTabPicker::text() const
{
    return m_field->text();
}

void EntityTabPicker::setText(const QString &text)
{
    m_field->setText(text);
}

void EntityTabPicker::setLocked(bool locked)
{
    // Read-only still lets the text be selected and copied, which a disabled field would not.
    m_field->setReadOnly(locked);
    m_button->setEnabled(!locked);
}

void EntityTabPicker::schedule(const QString &text)
{
    // Stopping comes before the length check, so going from "abc" back to "ab" also drops the
    // pause already running. Spaces at the ends don't count: " ab " is too short.
    m_timer->stop();
    if (text.trimmed().size() >= pickerMinimumCharacters) {
        m_timer->start();
    }
}

void EntityTabPicker::cancel()
{
    m_timer->stop();
}

QCoro::Task<std::optional<Row>> EntityTabPicker::pick()
{
    if (m_searching) {
        co_return std::nullopt;
    }
    const QString typed = text().trimmed();
    if (typed.size() < pickerMinimumCharacters) {
        SnackBar::show(this, OfficeFailureText::localize(QStringLiteral("Digite pelo menos 3 caracteres."),
                                                         QStringLiteral("INVALID_REQUEST")));
        co_return std::nullopt;
    }
    // The field may be destroyed while the dialog is open; this pointer then turns null, and no
    // member may be touched after the wait until it is checked.
    QPointer<EntityTabPicker> self(this);
    // Set before the first suspension, so a call arriving during the wait returns at the top.
    m_searching = true;
    // Works on a copy, which leaves the setup unchanged for the next search.
    SearchPickDialogArgs args = m_setup.search;
    args.initialText = typed;
    args.minimumCharacters = pickerMinimumCharacters;
    args.requireConfirmation = false;
    args.selectedCode.clear();
    args.initialRows.clear();
    std::optional<Row> picked;
    // Catching here also lets the code reach the reset of `m_searching` below; an exception
    // passing through would leave it true and block each later search.
    try {
        QCoro::Task<std::optional<Row>> shown = pickSearchRow(this, std::move(args));
        picked = co_await std::move(shown);
    } catch (...) {
        // A search dialog that failed picked nothing; the field stays as typed.
    }
    if (!self) {
        co_return std::nullopt;
    }
    m_searching = false;
    co_return picked;
}
