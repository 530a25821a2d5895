#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/data/xml_tree.h"
#include "pos/models/classic_article.h"
#include "pos/models/classic_category.h"
#include "pos/models/classic_layout_family.h"
#include "pos/models/global_data.h"
#include "pos/protocol/pos_service.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

// The article layout of the classic sale workspace, read once per workspace from the
// terminal's layout (POS.XML) and the article catalogue (POS.Catalog), plus the helpers with
// which the workspace and its screens pick tickets out of rows and check write replies.
class APP_EXPORT ClassicPosRepository
{
public:
    using Fields = QList<std::pair<QString, QString>>;
    using ComIdSource = std::function<QString(const GlobalData &)>;

    // Request identifiers come from the point-of-sale catalogue; tests pin them.
    explicit ClassicPosRepository(GlobalData data, ComIdSource newComId = &PosService::newComId);

    // Rebuilds categories and articles. A failed layout read throws (StateError, the XML
    // parser's error, PosSessionExpiredException) and keeps the previous lists; a failed
    // catalogue read only costs the catalogue's images.
    QCoro::Task<void> loadLayout();

    const QList<ClassicCategory> &categories() const { return m_categories; }
    // In layout order; the code must match exactly.
    QList<ClassicArticle> articles(const QString &categoryCode) const;

    // One point-of-sale read ("Action", "Version" 1.0, then `extraFields`); the reply text.
    // Throws StateError when no reply or a blank one came. The repository must outlive the task.
    QCoro::Task<QString> read(QString action, Fields extraFields) const;

    // The "Codigo_Familia" elements of the first "Familias" element found in the reply, with
    // their "Produto" children, wherever the payload stands (plain, escaped, cut over "XML_"
    // leaves, inside a leaf).
    static QList<ClassicLayoutFamily> parseLayout(const QString &text);

    // The https address of an image text of the back end, or nothing. Relative texts are
    // resolved against the host of the session's site.
    std::optional<QUrl> imageUri(const QString &text) const;

    // The classic reply reader: rows of "Table" and "Empresa" elements.
    static Rows rows(const QString &reply);
    // The same, read on a worker when the reply is long; throws what rows() throws.
    static QCoro::Task<Rows> readRows(QString reply);

    // The newest open ticket of `table` and `documentType`, or nothing.
    static std::optional<Row> openTicket(const Rows &rows, const QString &table, const QString &documentType);
    // The open tickets of the other tables, by table number.
    static Rows joinTableCandidates(const Rows &rows, const QString &documentType, const QString &currentTicket);
    // Throws StateError unless the reply to a write is present and neither a fault nor a
    // refusal; a malformed reply throws the XML parser's error.
    static void requireNoFault(const std::optional<QString> &text);

    // The request of `read`: the short one-line Mob envelope.
    static QString readEnvelope(const QString &sessionId, const QString &comId, const Fields &fields);

private:
    QCoro::Task<QHash<QString, Row>> readCatalogue() const;
    void applyLayout(const QList<ClassicLayoutFamily> &families, const QHash<QString, Row> &catalogue);
    static std::optional<QUrl> safeImageUri(const QUrl &address);

    GlobalData m_data;
    ComIdSource m_newComId;
    QList<ClassicCategory> m_categories;
    QList<ClassicArticle> m_articles;
};
