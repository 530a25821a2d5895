/*
 * Declares the chooser that asks the user through file dialogs.
 */
#pragma once

#include "platform/plugins/file_chooser.h"

class APP_EXPORT DialogFileChooser : public FileChooser
{
public:
    /* The default of -1 reads a file of whatever size. */
    QCoro::Task<std::optional<PickedFile>> openFile(QString title, QStringList filters, qint64 maxBytes = -1) override;
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName, QByteArray bytes) override;
};
