#pragma once

#include "platform/app_export.h"

#include <QList>
#include <QString>

class DocumentFormDialogState;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The pieces the write tabs of the complementary view are made of: a heading, a flowing row
// of inputs and buttons, a divider, and buttons that are off while a write of the editor runs.
namespace DocumentWritePanel {

APP_EXPORT QLabel *heading(const QString &text, QWidget *parent);
// A row whose widgets wrap onto the next line when the panel is narrow.
APP_EXPORT QWidget *flowRow(const QList<QWidget *> &widgets, QWidget *parent);
APP_EXPORT QWidget *divider(QWidget *parent);
// A button named `objectName`, `width` wide when above 0, off while `state` is busy.
APP_EXPORT QPushButton *writeButton(DocumentFormDialogState *state, const QString &text, const QString &objectName,
                                    int width, QWidget *parent, bool filled = true);

} // namespace DocumentWritePanel
