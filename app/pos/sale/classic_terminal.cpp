/*
 * Keeps a terminal's kind and country together with the configuration, categories and articles
 * loaded for it. The kind answers the yes or no questions, while readConfiguration() and the two
 * setters each replace their own part whole. Text from the configuration row is read leniently,
 * with a default or no value where it does not parse.
 */
#include "pos/sale/classic_terminal.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

std::optional<QDateTime> accessTimeOf(const Row &row)
{
    QString text = row.value(QStringLiteral("Data_Acesso")).trimmed();
    const int space = text.indexOf(u' ');
    if (space >= 0) {
        // Qt::ISODate expects a T between date and time.
        text[space] = u'T';
    }
    const QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    if (text.isEmpty() || !date.isValid()) {
        return std::nullopt;
    }
    // Rebuilt from date and time alone, which drops any offset in the text and gives local time.
    return QDateTime(date.date(), date.time());
}

} // namespace

ClassicTerminal::ClassicTerminal(PosTerminal kind, const QString &country)
    : m_kind(kind)
    , m_companyCountry(country.trimmed().toUpper())
{
    if (m_companyCountry.isEmpty()) {
        m_companyCountry = QStringLiteral("PT");
    }
}

bool ClassicTerminal::isOrderCardNumberText(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,6}$"));
    return digits.match(text.trimmed()).hasMatch();
}

int ClassicTerminal::readNumeroMesas(const Row &row)
{
    // The first column with a positive whole number wins; zero, negative or unreadable text moves
    // on to the next name.
    for (const char *key : {"Numero_Mesas", "Número_Mesas", "Mesas", "POS_Mesas", "POS.Numero_Mesas", "POS.Mesas"}) {
        bool ok = false;
        const int value = row.value(QString::fromUtf8(key)).trimmed().toInt(&ok);
        if (ok && value > 0) {
            return std::min(value, maxTables);
        }
    }
    return defaultTables;
}

bool ClassicTerminal::mesaZero() const
{
    return m_kind == PosTerminal::mesaZero;
}

bool ClassicTerminal::orderCard() const
{
    return m_kind == PosTerminal::balcao || m_kind == PosTerminal::varejo;
}

bool ClassicTerminal::entryOnly() const
{
    return m_kind == PosTerminal::restaurante2 || m_kind == PosTerminal::varejo;
}

void ClassicTerminal::readConfiguration(const Row &row)
{
    m_documentType = row.value(QStringLiteral("Tipo_Documento")).trimmed().toUpper();
    m_tableCount = readNumeroMesas(row);
    m_accessTime = accessTimeOf(row);
}

void ClassicTerminal::setCategories(QList<ClassicCategory> categories)
{
    m_categories = std::move(categories);
}

void ClassicTerminal::setArticles(QList<ClassicArticle> articles)
{
    m_articles = std::move(articles);
}
