/*
 * Builds the point-of-sale session record from an office session: some values come from the
 * session's own members, the others from its row, trimmed.
 */
#include "pos/models/global_data.h"

GlobalData posDataFromSession(const QuenzorSession &session, const QUrl &server)
{
    const Row &row = session.row;
    // Several names are alternative spellings of one column, tried through a single lookup.
    const auto field = [&row](const QStringList &names) { return row.firstNonBlank(names).trimmed(); };
    GlobalData data;
    data.empresa = session.company;
    data.sessao = session.sessionId;
    data.lingua = session.language;
    data.pais = field({QStringLiteral("Pais")});
    data.utilizador = session.user;
    data.nivel = field({QStringLiteral("Nivel")});
    data.descricao = session.description;
    data.caminho = field({QStringLiteral("Caminho")});
    data.cabecalho =
        field({QStringLiteral("Cabecalho"), QStringLiteral("Cabeçalho"), QStringLiteral("Empresa_Cabecalho")});
    data.pos = field({QStringLiteral("POS"), QStringLiteral("Pos"), QStringLiteral("TPV"), QStringLiteral("Tpv")});
    data.vendedor = field({QStringLiteral("Vendedor"), QStringLiteral("Vendeddor")});
    // Percent-encoded, so the text parses back to the same address. An empty URL gives empty text,
    // which the record reads as "use the configured one".
    data.apiUrl = server.toString(QUrl::FullyEncoded);
    return data;
}
