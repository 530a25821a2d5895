#pragma once

#include "platform/app_export.h"

#include <QFrame>
#include <QMap>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QToolButton;
class QPushButton;
struct ServiceOrderDraft;
class ServiceOrderHtml;
class ServiceOrderPattern;

// The printable part of the service-order sheet: its widgets, laid out; the screen fills
// them and reacts to them.
class APP_EXPORT ServiceOrderSheet : public QFrame
{
    Q_OBJECT
public:
    explicit ServiceOrderSheet(QWidget *parent = nullptr);

    // One single-line field per back-end name; DescricaoCliente is `description`.
    QMap<QString, QLineEdit *> edits;
    QPlainTextEdit *description = nullptr;
    QMap<QString, QToolButton *> calendars;
    // "Mostrar" beside each secret (Senha, PinSIM): shown masked, as on paper, until asked.
    QMap<QString, QToolButton *> reveals;
    // The line under the diagnosis date; it keeps its room, and goes when the date is mended.
    QLabel *diagnosisError = nullptr;
    QPushButton *search = nullptr;
    QListWidget *found = nullptr;
    QCheckBox *counter = nullptr;
    QCheckBox *carrier = nullptr;
    ServiceOrderPattern *pattern = nullptr;
    QPushButton *clearPattern = nullptr;
    QLabel *conditions = nullptr;
    ServiceOrderHtml *header = nullptr;
    ServiceOrderHtml *footer = nullptr;

    // A field refused by showRefusals, with its sentence; no field when none is.
    struct Refusal
    {
        QWidget *field = nullptr;
        QString sentence;
    };
    // Shows under each field why its text is refused (a diagnosis date that is none, a text past
    // what a save keeps) and clears the others; the first one refused, in sheet order.
    Refusal showRefusals(const ServiceOrderDraft &draft);
    // The first field refused, in sheet order, without showing anything.
    Refusal firstRefusal(const ServiceOrderDraft &draft) const;

private:
    // The input of a field of the sheet.
    QWidget *fieldOf(const QString &name) const;
    void checkAsTyped(const QString &name, QWidget *field, const QString &text);
    QWidget *box(const QString &title, QWidget *content);
    QWidget *field(const QString &name, bool labelAbove);
    QWidget *headerPart();
    QWidget *customerBox();
    QWidget *equipmentBox();
    QWidget *accessBox();
    QWidget *signatures();
};
