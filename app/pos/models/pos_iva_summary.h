#pragma once

#include "platform/app_export.h"

#include <QString>

// One line of a document's tax summary; texts empty when absent.
struct APP_EXPORT PosIvaSummary
{
    QString imposto;
    QString incidencia;
    QString taxa;
    QString lei;
    QString valor;

    bool hasAnyValue() const;
    QString toString() const;

    bool operator==(const PosIvaSummary &other) const = default;
};
