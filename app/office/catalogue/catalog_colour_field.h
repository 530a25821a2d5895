#pragma once

#include "platform/app_export.h"

#include <QWidget>

class QLineEdit;
class QToolButton;

// The "Cor" field: a swatch of the colour its text names beside the text itself, which takes
// any text. The swatch opens the palette; a chosen colour replaces the text with its rgb form.
class APP_EXPORT CatalogColourField : public QWidget
{
    Q_OBJECT
public:
    explicit CatalogColourField(const QString &text, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    // The swatch follows the editor's busy state; the text stays editable.
    void setSwatchEnabled(bool enabled);
    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *swatch() const { return m_swatch; }

Q_SIGNALS:
    // Whatever changed it: typing, the palette, or assistive technology.
    void textChanged(const QString &text);

private:
    void paintSwatch();

    QToolButton *m_swatch = nullptr;
    QLineEdit *m_edit = nullptr;
};
