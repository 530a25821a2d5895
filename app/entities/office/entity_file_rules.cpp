/*
 * Decides, without any widget, what an upload request carries and which link may be opened.
 * uploadFields takes the media type from the file's name alone and the size from its raw bytes.
 * The functions share no state, so they can be called in any order.
 */
#include "entities/office/entity_file_rules.h"

namespace EntityFileRules {

bool acceptableSize(qint64 bytes)
{
    return OfficeFileRules::acceptableSize(bytes);
}

QString mediaType(const QString &fileName)
{
    // Without a dot lastIndexOf gives -1, so mid(0) takes the whole name; "Fatura.2.PDF" gives
    // "pdf".
    const QString extension = fileName.mid(fileName.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    if (extension == u"pdf") {
        return QStringLiteral("application/pdf");
    }
    if (extension == u"txt") {
        return QStringLiteral("text/plain");
    }
    if (extension == u"png") {
        return QStringLiteral("image/png");
    }
    if (extension == u"jpg" || extension == u"jpeg") {
        return QStringLiteral("image/jpeg");
    }
    if (extension == u"csv") {
        return QStringLiteral("text/csv");
    }
    return QStringLiteral("application/octet-stream");
}

Row uploadFields(const QString &entity, const UploadFile &file, const QString &description)
{
    return {{QStringLiteral("Entidade"), entity},
            {QStringLiteral("Nome_Ficheiro"), file.name},
            {QStringLiteral("Descricao"), description},
            {QStringLiteral("Tipo_Ficheiro"), mediaType(file.name)},
            {QStringLiteral("Tamanho_Ficheiro"), QString::number(file.bytes.size())},
            {QStringLiteral("Conteudo"), QString::fromLatin1(file.bytes.toBase64())}};
}

std::optional<QUrl> fileLink(const QString &link)
{
    QString text = link.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    if (!text.contains(QStringLiteral("://"))) {
        text.prepend(QStringLiteral("https://"));
    }
    const QUrl address(text, QUrl::StrictMode);
    // An empty user ("https://@host") is user information too.
    if (!address.isValid() || address.scheme() != u"https" || address.host().isEmpty()
        || address.authority(QUrl::FullyEncoded).contains(QLatin1Char('@'))) {
        return std::nullopt;
    }
    return address;
}

} // namespace EntityFileRules
