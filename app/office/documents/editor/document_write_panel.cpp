/*
 * Small builders for the write tabs, each returning a widget styled through KivoStyle and owned by
 * its Qt parent. The write button also follows the editor's busy state for as long as it lives.
 */
#include "office/documents/editor/document_write_panel.h"

#include "office/documents/editor/document_form_dialog_state.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/kivo_style.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace DocumentWritePanel {

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    KivoStyle::setKind(label, KivoStyle::Kind::heading);
    return label;
}

QWidget *flowRow(const QList<QWidget *> &widgets, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *flow = new FlowLayout(KivoStyle::spaceS, KivoStyle::spaceS, FlowLayout::Placement::left, row);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : widgets) {
        // The widgets come with whatever parent they had; from here the row owns them and deletes
        // them with itself.
        widget->setParent(row);
        flow->addWidget(widget);
    }
    return row;
}

QWidget *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    KivoStyle::setKind(line, KivoStyle::Kind::divider);
    return line;
}

QPushButton *writeButton(DocumentFormDialogState *state, const QString &text, const QString &objectName, int width,
                         QWidget *parent, bool filled)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // Inside a QDialog a push button is auto-default, so Enter in an input could press it and
    // start a write.
    button->setAutoDefault(false);
    KivoStyle::setKind(button, filled ? KivoStyle::Kind::filledButton : KivoStyle::Kind::textButton);
    if (width > 0) {
        button->setFixedWidth(width);
    }
    QPointer<DocumentFormDialogState> guard(state);
    // The button is the connection's context, so the slot ends with it. A destroyed state also
    // leaves the button off.
    const auto follow = [guard, button] { button->setEnabled(guard && !guard->busy()); };
    QObject::connect(state, &DocumentFormDialogState::busyChanged, button, follow);
    follow();
    return button;
}

} // namespace DocumentWritePanel
