/*
 * Fills a plain-text field at once and a line field by key presses, up to 40 characters.
 */
#include "typed_value.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

void typeValue(QWidget *field, const QString &value)
{
    if (auto *text = qobject_cast<QPlainTextEdit *>(field)) {
        text->setPlainText(value);
        return;
    }
    auto *line = qobject_cast<QLineEdit *>(field);
    // On failure QVERIFY2 leaves this function only.
    QVERIFY2(line, qPrintable(field->objectName()));
    line->clear();
    if (value.size() > 40) {
        line->setText(value);
    } else {
        QTest::keyClicks(line, value);
    }
}
