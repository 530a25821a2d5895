/*
 * Runs the dialog that creates or changes one price and hands back the fields to send. The draft
 * is the state behind the widgets: showDraft() writes it into them and enables what the type
 * allows, readFields() takes the typed texts back, and the weekday toggles update it at once.
 * save() reads the fields, checks the draft against the loaded rows and closes only when no
 * message comes back. editCatalogPrice() wraps this in a coroutine that shares a result slot with
 * the dialog; the slot stays empty unless save() fills it.
 */
#include "office/catalogue/panels/catalog_price_editor.h"

#include "platform/ui/dialog_waiter.h"
#include "platform/ui/field_sentence_line.h"
#include "platform/ui/kivo_style.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
struct CatalogPriceFieldSpec
{
    const char *name;
    const char *label;
};

// Form order, with the row's field names as keys. readFields() and showDraft() look the inputs up
// by these names and use the pointer without a null test, so a name changed or removed here must
// change there too.
const CatalogPriceFieldSpec kCatalogPriceFields[] = {
    {"Inicio", "Início"},
    {"Fim", "Fim"},
    {"Preco_Venda", "Preço"},
    {"Desconto", "Desconto (%)"},
    {"Data_Inicio", "Data início (AAAA-MM-DD)"},
    {"Data_Fim", "Data fim (AAAA-MM-DD)"},
};
} // namespace

CatalogPriceEditor::CatalogPriceEditor(std::optional<Row> row, Rows loaded, QWidget *parent)
    : QDialog(parent)
    , m_draft(CatalogPriceRules::open(row))
    , m_loaded(std::move(loaded))
{
    setObjectName(QStringLiteral("catalogPriceEditor"));
    const QString title = m_draft.isNew ? QStringLiteral("Novo preço") : QStringLiteral("Alterar preço");
    setWindowTitle(title);
    KivoStyle::apply(this);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    // A 1024 wide screen leaves 944, capped to 780; an 800 wide one gives 720; below 360 the width
    // stays at 280.
    setFixedWidth(qBound(280, screenWidth - 80, 780));

    auto *column = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    KivoStyle::setKind(heading, KivoStyle::Kind::heading);
    column->addWidget(heading);
    auto *form = new QFormLayout;
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("priceType"));
    for (const CatalogPriceType &type : CatalogPriceRules::types()) {
        // The code travels as item data: findData() selects by it and chooseType() receives it, so
        // labels can change freely.
        m_type->addItem(type.label, type.code);
    }
    form->addRow(QStringLiteral("Tipo"), m_type);
    for (const CatalogPriceFieldSpec &spec : kCatalogPriceFields) {
        auto *edit = new QLineEdit(this);
        const QString name = QString::fromUtf8(spec.name);
        edit->setObjectName(QStringLiteral("price_") + name);
        if (name.startsWith(QStringLiteral("Data_"))) {
            edit->setPlaceholderText(QStringLiteral("AAAA-MM-DD"));
        }
        m_fields.insert(name, edit);
        form->addRow(QString::fromUtf8(spec.label), edit);
    }
    column->addLayout(form);
    column->addWidget(new QLabel(QStringLiteral("Dias semana"), this));
    auto *days = new QHBoxLayout;
    for (int code = 1; code <= 7; ++code) {
        auto *toggle = new QToolButton(this);
        toggle->setObjectName(QStringLiteral("priceDay%1").arg(code));
        toggle->setText(CatalogPriceRules::dayName(QString::number(code)));
        toggle->setCheckable(true);
        // Days go straight into the draft, which is why readFields() has no part for them.
        connect(toggle, &QToolButton::toggled, this, [this, code](bool on) {
            const QString text = QString::number(code);
            if (on) {
                m_draft.days.insert(text);
            } else {
                m_draft.days.remove(text);
            }
        });
        m_days.insert(code, toggle);
        days->addWidget(toggle);
    }
    days->addStretch(1);
    column->addLayout(days);
    // The sentence's room is kept while none shows, so "Gravar" stays where it was clicked.
    m_errorLabel = new FieldSentenceLine(this, 2);
    m_errorLabel->setObjectName(QStringLiteral("priceError"));
    column->addWidget(m_errorLabel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("priceCancel"));
    KivoStyle::setKind(cancel, KivoStyle::Kind::textButton);
    auto *save = new QPushButton(QStringLiteral("Gravar"), this);
    save->setObjectName(QStringLiteral("priceSave"));
    KivoStyle::setKind(save, KivoStyle::Kind::filledButton);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &CatalogPriceEditor::save);
    // activated fires on the user's choice only, so setCurrentIndex() in showDraft() does not come
    // back into chooseType().
    connect(m_type, &QComboBox::activated, this, [this](int position) { chooseType(m_type->itemData(position).toString()); });
    showDraft();
}

void CatalogPriceEditor::chooseType(const QString &code)
{
    // showDraft() below overwrites every input from the draft, so typed text must be in it first.
    // For a new price applyType() then replaces that text with the type's starting values; for an
    // existing one it changes only the type.
    readFields();
    CatalogPriceRules::applyType(m_draft, code);
    m_error.clear();
    showDraft();
}

void CatalogPriceEditor::readFields()
{
    m_draft.start = m_fields.value(QStringLiteral("Inicio"))->text();
    m_draft.end = m_fields.value(QStringLiteral("Fim"))->text();
    m_draft.price = m_fields.value(QStringLiteral("Preco_Venda"))->text();
    m_draft.discount = m_fields.value(QStringLiteral("Desconto"))->text();
    m_draft.dateStart = m_fields.value(QStringLiteral("Data_Inicio"))->text();
    m_draft.dateEnd = m_fields.value(QStringLiteral("Data_Fim"))->text();
}

void CatalogPriceEditor::showDraft()
{
    const QString type = m_draft.type;
    const int position = m_type->findData(type);
    // A type outside the table has no entry: the list then shows none.
    m_type->setCurrentIndex(position);
    m_type->setEnabled(m_draft.isNew);
    m_fields.value(QStringLiteral("Inicio"))->setText(m_draft.start);
    m_fields.value(QStringLiteral("Fim"))->setText(m_draft.end);
    m_fields.value(QStringLiteral("Preco_Venda"))->setText(m_draft.price);
    m_fields.value(QStringLiteral("Desconto"))->setText(m_draft.discount);
    m_fields.value(QStringLiteral("Data_Inicio"))->setText(m_draft.dateStart);
    m_fields.value(QStringLiteral("Data_Fim"))->setText(m_draft.dateEnd);
    // Type and start identify a stored price when the panel looks for it after a write, so an
    // existing price keeps its type and range locked. C and S take a fixed range even when new.
    const bool range = m_draft.isNew && type != u"C" && type != u"S";
    m_fields.value(QStringLiteral("Inicio"))->setEnabled(range);
    m_fields.value(QStringLiteral("Fim"))->setEnabled(range);
    // These conditions repeat the editable flags of CatalogPriceRules::types(); a new type has to
    // be added in both places.
    m_fields.value(QStringLiteral("Preco_Venda"))->setEnabled(type != u"P" && type != u"S");
    m_fields.value(QStringLiteral("Desconto"))->setEnabled(type != u"H" && type != u"P");
    const bool dates = type == u"C" || type == u"H" || type == u"P" || type == u"S";
    m_fields.value(QStringLiteral("Data_Inicio"))->setEnabled(dates);
    m_fields.value(QStringLiteral("Data_Fim"))->setEnabled(dates);
    for (auto it = m_days.cbegin(); it != m_days.cend(); ++it) {
        // Without the blocker, setChecked() would fire toggled and write back into the draft being
        // shown.
        const QSignalBlocker blocker(it.value());
        it.value()->setChecked(m_draft.days.contains(QString::number(it.key())));
        it.value()->setEnabled(type == u"H");
    }
    m_errorLabel->setText(m_error);
}

void CatalogPriceEditor::save()
{
    readFields();
    m_error = CatalogPriceRules::check(m_draft, m_loaded);
    m_errorLabel->setText(m_error);
    if (!m_error.isEmpty()) {
        return;
    }
    *m_result = CatalogPriceRules::result(m_draft);
    accept();
}

QCoro::Task<std::optional<Row>> editCatalogPrice(QWidget *context, std::optional<Row> row, Rows loaded)
{
    // The slot is held here as well as in the dialog, so it can still be read once the dialog is
    // gone. Cancelling leaves it without a value.
    auto result = std::make_shared<std::optional<Row>>();
    auto *dialog = new CatalogPriceEditor(std::move(row), std::move(loaded), context ? context->window() : nullptr);
    dialog->shareResult(result);
    co_await showAndAwait(context, dialog);
    co_return *result;
}
