#pragma once

#include "platform/app_export.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// The top of the files tab: the description, "Escolher ficheiro", the chosen file's name and
// "Adicionar", flowing left to right and wrapping. It shows what the editor tells it.
class APP_EXPORT EntityFileHeader : public QWidget
{
    Q_OBJECT
public:
    explicit EntityFileHeader(QWidget *parent = nullptr);

    // `fileName` empty: no file chosen.
    void showState(const QString &fileName, bool uploading);
    QString description() const;
    void clearDescription();

    QLineEdit *descriptionField() const { return m_description; }
    QPushButton *chooseButton() const { return m_choose; }
    QLabel *fileLabel() const { return m_file; }
    QPushButton *addButton() const { return m_add; }

Q_SIGNALS:
    void chooseRequested();
    void addRequested();

private:
    QLineEdit *m_description = nullptr;
    QPushButton *m_choose = nullptr;
    QLabel *m_file = nullptr;
    QPushButton *m_add = nullptr;
};
