/*
 * Turns the stored records into typed ticket lines, one for each record and in the same order,
 * looking values up by XML element name and passing them on as text without any conversion.
 */
#include "pos/protocol/pos_temporary_result.h"

QList<LinhaPos> PosTemporaryResult::lines() const
{
    QList<LinhaPos> out;
    for (const Row &record : records) {
        LinhaPos line;
        line.numeroLinha = record.value(QStringLiteral("Numero_Linha"));
        line.numeroLinhaDocumento = record.value(QStringLiteral("Numero_Linha_Documento"));
        line.referencia = record.value(QStringLiteral("Referencia"));
        line.descricao = record.value(QStringLiteral("Descricao"));
        // "0" applies only when the name is absent; a stored empty text stays empty.
        line.quantidade = record.value(QStringLiteral("Quantidade"), QStringLiteral("0"));
        line.valor = record.value(QStringLiteral("Valor"), QStringLiteral("0"));
        line.valorLinhaTotal = record.value(QStringLiteral("Valor_Linha_Total"), QStringLiteral("0"));
        line.percentagemImposto = record.value(QStringLiteral("Percentagem_Imposto"));
        line.flavours = record.value(QStringLiteral("Flavours"));
        line.lei = record.value(QStringLiteral("Lei"));
        out.append(line);
    }
    return out;
}
