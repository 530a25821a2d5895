#pragma once

#include "core/client/quenzor_session.h"
#include "platform/app_export.h"

#include <QString>
#include <QUrl>

// The point-of-sale session record: built once when the point of sale opens and lent by
// reference to its screens and services. Immutable.
struct APP_EXPORT GlobalData
{
    QString empresa;
    QString sessao;
    QString lingua;
    QString pais;
    QString utilizador;
    QString nivel;
    QString descricao;
    QString caminho;
    QString cabecalho;
    QString pos;
    QString vendedor;
    QString apiUrl; // endpoint the point of sale uses instead of the configured one; blank: configured

    bool operator==(const GlobalData &other) const = default;
};

// The record for an office session and the server address the point of sale must use.
APP_EXPORT GlobalData posDataFromSession(const QuenzorSession &session, const QUrl &server);
