/*
 * Joins the lines into one text and either saves it or compares it with the stored file, warning
 * about the first differing line and returning false so that the caller's QVERIFY fails.
 */
#pragma once

// Compares produced lines with a reviewed text file under tests/pos/fixtures/receipts.
// KIVO_WRITE_GOLDEN=1 writes the file instead, for a person to review before committing.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTest>

inline bool matchesGolden(const QString &name, const QStringList &lines)
{
    const QString relative = QStringLiteral("pos/fixtures/receipts/") + name;
    // The last line also ends in a newline, so a stored file without one counts as different.
    const QString text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    if (qEnvironmentVariableIntValue("KIVO_WRITE_GOLDEN") == 1) {
        // Writes beside this header in the source tree, not into the build directory.
        const QString path = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/fixtures/receipts/") + name;
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly)) {
            qWarning("cannot write %s", qPrintable(path));
            return false;
        }
        out.write(text.toUtf8());
        return true;
    }
    QFile file(QFINDTESTDATA(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("missing golden file %s", qPrintable(relative));
        return false;
    }
    const QStringList expected = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QStringList actual = text.split(QLatin1Char('\n'));
    if (expected == actual) {
        return true;
    }
    for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        const QString want = expected.value(i, QStringLiteral("<none>"));
        const QString got = actual.value(i, QStringLiteral("<none>"));
        if (want != got) {
            qWarning("%s line %d:\n  expected [%s]\n  actual   [%s]", qPrintable(name), int(i + 1), qPrintable(want),
                     qPrintable(got));
            break;
        }
    }
    return false;
}
