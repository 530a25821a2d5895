/*
 * Builds the page's two dialogs and returns them without showing them; the given parent owns them
 * and also supplies the texts. Both stack a heading, a text box and a button row, and their reject
 * button runs QDialog::reject. The details dialog only displays. The comment dialog hands its text
 * back through the navigator that shows it, so the opener reads the result from the popped route.
 */
#include "assistant/ai_screen_dialogs.h"

#include "assistant/client/jq_ai_service.h"
#include "core/texts/pos_text.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace AiScreenDialogs {

QDialog *details(const QString &title, const QString &text, QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("aiDetailsDialog"));
    dialog->setWindowTitle(title);
    dialog->resize(640, 420);
    const PosText texts = PosText::of(parent);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    KivoStyle::setKind(heading, KivoStyle::Kind::heading);
    layout->addWidget(heading);
    auto *view = new QPlainTextEdit(dialog);
    view->setObjectName(QStringLiteral("aiDetailsText"));
    view->setReadOnly(true);
    // The text goes through JqAiService::plainText() first and is then set as plain text, so the
    // view interprets no markup in it.
    view->setPlainText(JqAiService::plainText(text));
    // The stretch of 1 gives the view the height left over when the dialog grows.
    layout->addWidget(view, 1);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *close = buttons->addButton(texts.ui(QStringLiteral("aiClose")), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("aiDetailsClose"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    KivoStyle::apply(dialog);
    return dialog;
}

QDialog *comment(QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("aiCommentDialog"));
    const PosText texts = PosText::of(parent);
    const QString title = texts.ui(QStringLiteral("aiWhatIsWrong"));
    dialog->setWindowTitle(title);
    dialog->resize(480, 200);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    KivoStyle::setKind(heading, KivoStyle::Kind::heading);
    layout->addWidget(heading);
    auto *field = new QPlainTextEdit(dialog);
    field->setObjectName(QStringLiteral("aiCommentField"));
    // Tab moves on to the buttons instead of typing a tab character into the comment.
    field->setTabChangesFocus(true);
    // Up to three lines.
    const QFontMetrics metrics(field->font());
    // Three text lines plus the document margin and the frame, each counted top and bottom, and 2
    // spare pixels. With a line spacing of 16, a margin of 4 and a frame of 1 this is 48 + 8 + 2 +
    // 2 = 60.
    field->setFixedHeight(3 * metrics.lineSpacing() + int(2 * field->document()->documentMargin())
                          + 2 * field->frameWidth() + 2);
    layout->addWidget(field);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *cancel = buttons->addButton(texts.ui(QStringLiteral("aiCancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("aiCommentCancel"));
    QPushButton *send = buttons->addButton(texts.ui(QStringLiteral("aiSend")), QDialogButtonBox::AcceptRole);
    send->setObjectName(QStringLiteral("aiCommentSend"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, field] {
        const QString text = field->toPlainText().trimmed();
        if (Navigator *navigator = Navigator::of(dialog)) {
            // The route is popped with a value even when the comment is empty: a QVariant holding
            // an empty string is still valid, which sets it apart from a cancelled dialog.
            navigator->popRoute(dialog, QVariant(text));
        }
    });
    layout->addWidget(buttons);
    KivoStyle::apply(dialog);
    return dialog;
}

} // namespace AiScreenDialogs
