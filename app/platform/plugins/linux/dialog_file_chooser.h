#pragma once

#include "platform/plugins/file_chooser.h"

class APP_EXPORT DialogFileChooser : public FileChooser
{
public:
    QCoro::Task<std::optional<PickedFile>> openFile(QString title, QStringList filters) override;
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName, QByteArray bytes) override;
};
