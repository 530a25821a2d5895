/*
 * Loads the sale layout from the back end and serves its articles by category. loadLayout reads
 * the layout, then the catalogue for missing images, and only then lets applyLayout replace
 * m_categories and m_articles, which articles() reads. Requests go through read, which builds the
 * envelope, posts it and turns a missing reply into an exception. A failed layout read therefore
 * leaves the earlier lists as they were, whereas a failed catalogue read costs images only.
 */
#include "pos/protocol/classic_pos_repository.h"

#include "pos/protocol/pos_temporary_service.h"

#include "platform/async/off_thread.h"
#include "platform/errors/state_error.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/pos_session_expired_exception.h"
#include "pos/protocol/shared_functions.h"

#include <QHash>

ClassicPosRepository::ClassicPosRepository(GlobalData data, ComIdSource newComId)
    : m_data(std::move(data))
    , m_newComId(std::move(newComId))
{
}

// Scans the loaded articles and keeps their layout order. An unknown category, or a call before
// loadLayout has finished, gives an empty list.
QList<ClassicArticle> ClassicPosRepository::articles(const QString &categoryCode) const
{
    QList<ClassicArticle> out;
    for (const ClassicArticle &article : m_articles) {
        if (article.categoryCode == categoryCode) {
            out.append(article);
        }
    }
    return out;
}

QCoro::Task<void> ClassicPosRepository::loadLayout()
{
    // Awaited before the catalogue is requested, so a layout that cannot be read ends the load
    // without a second request.
    const QString layoutReply = co_await read(QString::fromLatin1("POS.XML"), Fields());
    // A long layout is read on a worker, into plain values.
    auto parse = [layoutReply] { return parseLayout(layoutReply); };
    // The lambda holds its own copy of the reply, so the worker does not depend on this
    // coroutine's local variable.
    QCoro::Task<QList<ClassicLayoutFamily>> parsing = Async::offThread(layoutReply.size(), std::move(parse));
    const QList<ClassicLayoutFamily> families = co_await parsing;
    const QHash<QString, Row> catalogue = co_await readCatalogue();
    applyLayout(families, catalogue);
}

QCoro::Task<QHash<QString, Row>> ClassicPosRepository::readCatalogue() const
{
    // The catalogue only lends images; without it the layout still loads.
    QHash<QString, Row> catalogue;
    // The await on the rows is inside the try as well, so a reply that arrives but cannot be
    // parsed is treated like one that never came.
    try {
        Fields fields;
        fields.append({QString::fromLatin1("Category"), QString()});
        const QString reply = co_await read(QString::fromLatin1("POS.Catalog"), std::move(fields));
        QCoro::Task<Rows> reading = readRows(reply);
        const Rows catalogueRows = co_await reading;
        for (const Row &row : catalogueRows) {
            // Keyed by reference for the lookup by article code in applyLayout. When two rows
            // share a reference, the later one replaces the earlier.
            catalogue.insert(row.value(QString::fromLatin1("Referencia")), row);
        }
    } catch (const PosSessionExpiredException &) {
        // An expired session is passed on and not counted as a missing catalogue, so the caller
        // learns of it. This handler has to stay ahead of the general one below.
        throw;
    } catch (const std::exception &) {
        catalogue.clear();
    }
    co_return catalogue;
}

void ClassicPosRepository::applyLayout(const QList<ClassicLayoutFamily> &families, const QHash<QString, Row> &catalogue)
{
    // Built in local lists and moved into the members at the end, so an exception on the way
    // leaves the current layout whole.
    QList<ClassicCategory> categories;
    QList<ClassicArticle> articles;
    qsizetype products = 0;
    for (const ClassicLayoutFamily &family : families) {
        // Counted beforehand so that one reserve covers the articles of all families.
        products += family.products.size();
    }
    categories.reserve(families.size());
    articles.reserve(products);
    const QString imageField = QStringLiteral("Imagem");
    for (const ClassicLayoutFamily &family : families) {
        ClassicCategory category;
        // A family without a code takes its position, counted from 0: the third one gets "2". Its
        // articles receive the same code below, which is what articles() matches on. A code that
        // is present but empty is kept.
        category.code = family.code.value_or(QString::number(categories.size()));
        category.description = family.description.value_or(QString());
        for (const ClassicLayoutProduct &product : family.products) {
            ClassicArticle article;
            article.code = product.code.value_or(QString());
            article.description = product.description.value_or(QString());
            article.categoryCode = category.code;
            QString image = product.image.value_or(QString());
            // The layout's own image wins; the catalogue is asked only when that is absent or
            // blank. An article found in neither passes an empty text to imageUri.
            if (image.trimmed().isEmpty()) {
                const auto entry = catalogue.constFind(article.code);
                image = entry == catalogue.cend() ? QString() : entry->value(imageField);
            }
            article.imageUri = imageUri(image);
            articles.append(std::move(article));
        }
        categories.append(std::move(category));
    }
    m_categories = std::move(categories);
    m_articles = std::move(articles);
}

QCoro::Task<QString> ClassicPosRepository::read(QString action, Fields extraFields) const
{
    // Action and Version come first and the caller's fields follow in their given order.
    Fields fields{{QString::fromLatin1("Action"), std::move(action)}, {QString::fromLatin1("Version"), QString::fromLatin1("1.0")}};
    fields += std::move(extraFields);
    // The id source is called on each read, so two requests do not reuse one id taken earlier.
    const QString envelope = readEnvelope(m_data.sessao, m_newComId(m_data), fields);
    const std::optional<QUrl> endpoint = PosService::apiOverride(m_data);
    const std::optional<QString> reply = co_await SharedFunctions::soapPost(PosService::soapAction(), envelope, endpoint);
    // No reply and a blank one are the same failure. The exception ends loadLayout when it comes
    // from the layout request, while readCatalogue catches it and goes on with no images.
    if (!reply || reply->trimmed().isEmpty()) {
        throw StateError(QString::fromLatin1("Sem resposta do servidor SOAP."));
    }
    co_return *reply;
}

QString ClassicPosRepository::readEnvelope(const QString &sessionId, const QString &comId, const Fields &fields)
{
    // The short envelope of the waiter entry, its escaping included (the namespace too).
    return PosTemporaryService::contractEnvelope(sessionId, comId, fields);
}
