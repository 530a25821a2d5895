/*
 * Puts a ClassicMultiplication behind a grid of buttons and hands its number back to whoever
 * opened the dialog. A button click goes to press(), the calculator's changed() signal leads to
 * refresh(), and the two labels are then read anew from the calculator, which holds all the state.
 * Both closing buttons end in close(), which pops the route; showMultiplicationDialog() waits for
 * that result and turns it into optional text.
 */
#include "pos/sale/calculator/classic_multiplication_dialog.h"

#include "core/texts/pos_text.h"
#include "platform/ui/navigator.h"
#include "pos/sale/calculator/classic_multiplication.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

#include <utility>

ClassicMultiplicationDialog::ClassicMultiplicationDialog(const QString &seed, QWidget *parent)
    : QDialog(parent)
{
    const PosText texts = PosText::of(parent);
    setObjectName(QStringLiteral("multiplication-dialog"));
    setWindowTitle(texts.ui(QStringLiteral("calculator")));
    m_calculator = new ClassicMultiplication(seed, this);

    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(texts.ui(QStringLiteral("calculator")), this);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    layout->addWidget(heading);
    m_operand = new QLabel(this);
    m_operand->setObjectName(QStringLiteral("multiplication-operand"));
    m_operand->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_operand->setStyleSheet(QStringLiteral("font-size: 14px; color: #5f6b76;"));
    m_operand->setMinimumHeight(20);
    layout->addWidget(m_operand);
    m_display = new QLabel(this);
    m_display->setObjectName(QStringLiteral("multiplication-display"));
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_display->setStyleSheet(QStringLiteral("font-size: 32px; font-weight: bold;"));
    layout->addWidget(m_display);

    auto *grid = new QGridLayout;
    const QStringList keys = ClassicMultiplication::keys();
    for (int i = 0; i < keys.size(); ++i) {
        const QString key = keys.at(i);
        auto *button = new QPushButton(key, this);
        button->setObjectName(QStringLiteral("multiplication-key-") + key);
        button->setMinimumSize(72, 48);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // click one of them.
        button->setAutoDefault(false);
        button->setStyleSheet(QStringLiteral("font-size: 20px;"));
        connect(button, &QPushButton::clicked, m_calculator, [this, key] { m_calculator->press(key); });
        // The key list fills the grid row by row: index 9, "C", lands in row 3, column 0, and
        // index 14, "=", in row 4, column 2.
        grid->addWidget(button, i / 3, i % 3);
    }
    layout->addLayout(grid);

    auto *buttons = new QDialogButtonBox(this);
    auto *cancel = buttons->addButton(texts.ui(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("multiplication-cancel"));
    cancel->setAutoDefault(false);
    auto *use = buttons->addButton(texts.ui(QStringLiteral("use")), QDialogButtonBox::AcceptRole);
    use->setObjectName(QStringLiteral("multiplication-use"));
    use->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { close(false); });
    connect(use, &QPushButton::clicked, this, [this] { close(true); });
    layout->addWidget(buttons);

    connect(m_calculator, &ClassicMultiplication::changed, this, &ClassicMultiplicationDialog::refresh);
    // The seed was typed in before the signal was connected, so the first texts have to be fetched
    // by hand.
    refresh();
}

void ClassicMultiplicationDialog::refresh()
{
    m_operand->setText(m_calculator->operandLine());
    m_display->setText(m_calculator->display());
}

// Hides QWidget::close() within this class. Without a Navigator the dialog ends as a plain
// QDialog, whose accept() carries no text; the number can then be read through calculator().
void ClassicMultiplicationDialog::close(bool use)
{
    auto *navigator = Navigator::of(this);
    if (!navigator) {
        use ? accept() : reject();
        return;
    }
    if (use) {
        // Passes quantity(), not display(), so an empty entry comes back as empty text and not as
        // the "0" on the screen.
        navigator->popRoute(this, QVariant(m_calculator->quantity()));
    } else {
        navigator->popRoute(this);
    }
}

// The seed is taken by value because a coroutine's frame then keeps its own copy while it waits.
QCoro::Task<std::optional<QString>> showMultiplicationDialog(QWidget *owner, QString seedText)
{
    Navigator *navigator = Navigator::of(owner);
    if (!navigator) {
        co_return std::nullopt;
    }
    const RouteResult result = co_await navigator->showDialog(new ClassicMultiplicationDialog(seedText));
    // No result means the dialog was left without a value; an empty string is a result and is
    // returned as such.
    if (!result) {
        co_return std::nullopt;
    }
    co_return result->toString();
}
