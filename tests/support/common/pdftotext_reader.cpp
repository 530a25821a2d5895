/*
 * Pipes the PDF through the pdftotext program and returns its output; a failed start comes back as
 * text.
 */
#include "pdftotext_reader.h"

#include <QProcess>
#include <QStringList>

QString pdfToText(const QByteArray &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-"), QStringLiteral("-")});
    if (!process.waitForStarted()) {
        return QStringLiteral("pdftotext did not start");
    }
    process.write(pdf);
    // Marks the end of pdftotext's input.
    process.closeWriteChannel();
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}
