/*
 * Holds the fixed tables behind the selector bar and decides which topics an access level lists.
 * An entry pairs a code, which ends up in the JqAiChoice, with the label to show for it. The
 * tables are built on first use and handed out by reference, so callers share one copy.
 * topicsFor() picks entries from the topic table by code, while mayChooseProgramAndTopic()
 * separately decides whether the boxes can be changed.
 */
#include "assistant/ai_screen_choices.h"

#include <QStringList>

namespace AiScreenChoices {

const QList<Choice> &models()
{
    // The first entry matters: the selector falls back to it when the code it wants is not listed.
    static const QList<Choice> list{{QStringLiteral("rapido"), QStringLiteral("aiModelFast")},
                                    {QStringLiteral("medio"), QStringLiteral("aiModelMedium")},
                                    {QStringLiteral("lento"), QStringLiteral("aiModelSlow")}};
    return list;
}

const QList<Choice> &programs()
{
    static const QList<Choice> list{{QStringLiteral("Geral"), QStringLiteral("aiTopicGeneral")},
                                    {QStringLiteral("velmo"), QStringLiteral("Velmo")}};
    return list;
}

const QList<Choice> &topics()
{
    // topicsFor() finds entries by exact code, so a code changed here must change in its lists
    // too, or that topic silently drops out.
    static const QList<Choice> list{
        {QStringLiteral("Administrador"), QStringLiteral("aiTopicAdmin")},
        {QStringLiteral("Administrativo"), QStringLiteral("aiTopicOffice")},
        {QStringLiteral("Geral"), QStringLiteral("aiTopicGeneral")},
        {QStringLiteral("Clientes"), QStringLiteral("aiTopicCustomers")},
        {QStringLiteral("ERP"), QStringLiteral("ERP")},
        {QStringLiteral("BMP"), QStringLiteral("BMP")},
        {QStringLiteral("T"), QStringLiteral("aiTopicTransport")},
        {QStringLiteral("CRM"), QStringLiteral("CRM")},
        {QStringLiteral("BI"), QStringLiteral("BI")},
        {QStringLiteral("Kanban"), QStringLiteral("Kanban")},
        {QStringLiteral("Projectos"), QStringLiteral("aiTopicProjects")},
        {QStringLiteral("Reparacoes"), QStringLiteral("aiTopicRepairs")},
        {QStringLiteral("EDI"), QStringLiteral("EDI")},
        {QStringLiteral("LM"), QStringLiteral("Leroy Merlin")},
        {QStringLiteral("MM"), QStringLiteral("Madeira e Madeira")},
        {QStringLiteral("WC"), QStringLiteral("WooCommerce")},
        {QStringLiteral("C"), QStringLiteral("aiTopicControl")},
        {QStringLiteral("K"), QStringLiteral("aiTopicCompanyControl")},
        {QStringLiteral("D"), QStringLiteral("aiTopicSport")},
        {QStringLiteral("R"), QStringLiteral("aiTopicRecycling")},
        {QStringLiteral("O"), QStringLiteral("aiTopicIncidents")},
    };
    return list;
}

QList<Choice> topicsFor(const QString &accessLevel)
{
    QStringList codes;
    // Levels are compared as text, so "0" matches and "00" does not.
    if (accessLevel == u"0") {
        return topics();
    }
    if (accessLevel == u"1") {
        codes = {QStringLiteral("Administrador"), QStringLiteral("Administrativo"), QStringLiteral("Geral"),
                 QStringLiteral("Clientes")};
    } else if (accessLevel == u"2") {
        // This level's own order, not the table's.
        codes = {QStringLiteral("Administrativo"), QStringLiteral("Clientes"), QStringLiteral("Geral")};
    } else {
        // An empty or unknown level also ends here, with the smallest list.
        codes = {QStringLiteral("Geral")};
    }
    QList<Choice> out;
    // The outer loop runs over the codes, so their order wins: level "2" gets Clientes before
    // Geral, though the table has them the other way round.
    for (const QString &code : codes) {
        for (const Choice &topic : topics()) {
            if (topic.code == code) {
                out.append(topic);
            }
        }
    }
    return out;
}

bool mayChooseProgramAndTopic(const QString &accessLevel)
{
    return accessLevel == u"0";
}

} // namespace AiScreenChoices
