#pragma once

// The mail server the sample back end gives the point of sale for e-mailing documents:
// the program's own SMTP sink, set when it starts (no password is ever stored in a seed).

#include <QSqlDatabase>
#include <QString>

struct SampleMailAccount
{
    QString host = QStringLiteral("127.0.0.1");
    int port = 0;
    QString user;
    QString password;
    QString fromEmail;
    bool implicitTls = false;
};

// Makes `account` the mail server of every company, replacing any earlier one.
void setSampleMailAccount(const QSqlDatabase &database, const SampleMailAccount &account);
