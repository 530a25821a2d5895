/*
 * Asks for a column's colour and returns it as text. A swatch click and typing both end in the
 * same line edit, the one place save() reads from. save() keeps the dialog open on a malformed
 * text and otherwise pops the route with the colour in capitals. ask() shows the dialog through
 * the Navigator, awaits that result and turns a closing without text into none.
 */
#include "repair/board/kanban_column_color_dialog.h"

#include "core/errors/office_failure_text.h"
#include "platform/ui/field_sentence_line.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "repair/records/kanban_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
constexpr int colorSwatchSize = 32;
constexpr int colorSwatchGap = 8;
constexpr int colorContentWidth = 320;
} // namespace

KanbanColumnColorDialog::KanbanColumnColorDialog(const KanbanBoard &board, QWidget *parent)
    : QDialog(parent)
    , m_text(new QLineEdit(this))
    , m_error(new FieldSentenceLine(this)) // keeps its room: "Gravar" stays where it was clicked
{
    setObjectName(QStringLiteral("kanbanColorDialog"));
    const QString title = QStringLiteral("Cor da coluna · ") + board.title();
    setWindowTitle(title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceL);
    column->setSpacing(KivoStyle::spaceM);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("kanbanColorTitle"));
    heading->setWordWrap(true);
    KivoStyle::setKind(heading, KivoStyle::Kind::heading);
    column->addWidget(heading);

    auto *content = new QWidget(this);
    content->setFixedWidth(colorContentWidth);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(16);
    auto *grid = new QGridLayout;
    grid->setSpacing(colorSwatchGap);
    // The last swatch of a row needs no gap after it, so one gap is added to the width first: (320
    // + 8) / (32 + 8) = 8 per row. The 13 swatches then fill one row of 8 and one of 5.
    const int perRow = (colorContentWidth + colorSwatchGap) / (colorSwatchSize + colorSwatchGap);
    int index = 0;
    for (const QString &code : swatches()) {
        auto *swatch = new QPushButton(content);
        swatch->setObjectName(QStringLiteral("kanbanColorSwatch"));
        swatch->setToolTip(code);
        swatch->setAccessibleName(code);
        swatch->setFixedSize(colorSwatchSize, colorSwatchSize);
        swatch->setCursor(Qt::PointingHandCursor);
        swatch->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid #9E9E9E; "
                                             "border-radius: 6px; min-width: 0; padding: 0; }")
                                  .arg(code));
        // Just fills in the field; nothing is chosen until "Gravar". The code is captured by value
        // for the later click.
        connect(swatch, &QPushButton::clicked, this, [this, code] { m_text->setText(code); });
        // Index 9, for example, lands in row 1, column 1.
        grid->addWidget(swatch, index / perRow, index % perRow);
        ++index;
    }
    // Column 8 lies past the last swatch column and holds nothing; it absorbs the spare width, so
    // the swatches stay together on the left.
    grid->setColumnStretch(perRow, 1);
    contentLayout->addLayout(grid);

    auto *fieldBox = new QVBoxLayout;
    fieldBox->setSpacing(KivoStyle::spaceXs);
    auto *label = new QLabel(QStringLiteral("Cor (#RRGGBB)"), content);
    label->setBuddy(m_text);
    m_text->setObjectName(QStringLiteral("kanbanColorText"));
    m_text->setAccessibleName(label->text());
    // A board without a colour reads as navy, "#000080".
    m_text->setText(kanbanColor(board.color()).name(QColor::HexRgb).toUpper());
    m_error->setObjectName(QStringLiteral("kanbanColorError"));
    m_error->hide();
    // A swatch click changes the text too, so it also clears an old error. Setting the text
    // already present emits no signal and leaves the error standing.
    connect(m_text, &QLineEdit::textChanged, m_error, &QWidget::hide);
    fieldBox->addWidget(label);
    fieldBox->addWidget(m_text);
    fieldBox->addWidget(m_error);
    // The field and its error line were made as children of the dialog; adding their layout here
    // moves them under `content`.
    contentLayout->addLayout(fieldBox);
    column->addWidget(content);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("kanbanColorCancel"));
    KivoStyle::setKind(cancel, KivoStyle::Kind::textButton);
    auto *save = new QPushButton(QStringLiteral("Gravar"), this);
    save->setObjectName(QStringLiteral("kanbanColorSave"));
    // Enter in the text field therefore presses "Gravar".
    save->setDefault(true);
    KivoStyle::setKind(save, KivoStyle::Kind::filledButton);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &KanbanColumnColorDialog::save);
    KivoStyle::apply(this);
}

// Built on the first call and shared afterwards. The codes go straight into the text field, so
// each must pass isColorText().
const QStringList &KanbanColumnColorDialog::swatches()
{
    static const QStringList codes = {
        QStringLiteral("#000080"), QStringLiteral("#1B7485"), QStringLiteral("#008000"), QStringLiteral("#0000FF"),
        QStringLiteral("#800080"), QStringLiteral("#FF0000"), QStringLiteral("#FFA500"), QStringLiteral("#FFFF00"),
        QStringLiteral("#F0E68C"), QStringLiteral("#FFC0CB"), QStringLiteral("#808080"), QStringLiteral("#000000"),
        QStringLiteral("#FFFFFF")};
    return codes;
}

// The short form "#F00", names such as "red" and a text with a leading space all fail: nothing is
// trimmed or expanded.
bool KanbanColumnColorDialog::isColorText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return pattern.match(text).hasMatch();
}

QString KanbanColumnColorDialog::colorText() const
{
    return m_text->text();
}

void KanbanColumnColorDialog::save()
{
    const QString text = m_text->text();
    // Checked before anything closes, so a bad text stays in the field to be corrected.
    if (!isColorText(text)) {
        m_error->setText(OfficeFailureText::localize(QStringLiteral("Indique uma cor válida."),
                                                     QStringLiteral("INVALID_REQUEST")));
        m_error->show();
        return;
    }
    m_error->hide();
    // Popping the route is what carries the colour to ask(). Without a Navigator the dialog closes
    // as an ordinary accepted QDialog, and the colour is then read from colorText(), in the case
    // it was typed.
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->popRoute(this, QVariant(text.toUpper()));
    } else {
        accept();
    }
}

// The board is taken by value: a coroutine keeps its own copy, whereas a reference could dangle
// across the wait. Without a host or a Navigator the answer is none and no dialog is made.
QCoro::Task<std::optional<QString>> KanbanColumnColorDialog::ask(QWidget *host, KanbanBoard board)
{
    Navigator *navigator = host ? Navigator::of(host) : nullptr;
    if (!navigator) {
        co_return std::nullopt;
    }
    auto *dialog = new KanbanColumnColorDialog(board);
    const DialogOptions options{.closeOnOutsideClick = true};
    const RouteResult result = co_await navigator->showDialog(dialog, options);
    // Both a route closed without a value and a value that can't be read as text count as no
    // choice.
    if (!result || !result->canConvert<QString>()) {
        co_return std::nullopt;
    }
    co_return result->toString();
}
