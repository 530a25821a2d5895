#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the repair screen reads and writes: one read per chip, the write behind each chip's
// button, and the commands of the repair.
namespace KivoRepairSections {

enum Chip { general = 0, order = 1, credentials = 2, actions = 3, products = 4, services = 5, variables = 6, files = 7 };
inline constexpr int chipCount = 8;

// One write of the screen: the operation sent and the title of its form.
struct Write
{
    QString operation;
    QString title;
};

struct Section
{
    QString chip;
    QString readOperation;
    Write button; // empty operation when the chip has no button
    QString buttonLabel;
};

APP_EXPORT const Section &section(int chip);
// "Criar documento", "Mover reparação", "Passar reparação", "Enviar email", in menu order.
APP_EXPORT const QList<Write> &commands();
// The write a tapped row of the "Ações" chip opens.
APP_EXPORT Write actionEdit();

// The identifiers sent with every read and written over every form's values.
APP_EXPORT Row ids(const QString &repairId);
// Keys the workshop keeps but never shows (sessions, users, passwords).
APP_EXPORT bool visible(const QString &key);
// A key as the workshop names it; an unknown key with "_" and "." read as spaces.
APP_EXPORT QString caption(const QString &key);
// A value as shown: "true"/"false" read "Sim"/"Não".
APP_EXPORT QString valueText(const QString &value);
// The value of `key` as a cell shows it: amounts and quantities the office's way ("14,50",
// "1 234,50"), the rest as valueText().
APP_EXPORT QString valueText(const QString &key, const QString &value);
// The general data's fields whose value is a code of the value list of the same name: the page
// shows the list's description in its place.
APP_EXPORT const QStringList &codedFields();
// The values a form opens with: the header row, the row over it, the identifiers last.
APP_EXPORT Row formValues(const Row &header, const Row *row, const QString &repairId);

} // namespace KivoRepairSections
