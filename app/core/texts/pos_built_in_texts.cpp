/*
 * Loads the built-in text tables from compiled-in JSON files, each once on first use, and fills in
 * the deployment values before a table is handed out. A table that cannot be loaded is replaced by
 * an empty base map, so callers receive a usable reference in either case.
 */
#include "core/texts/pos_built_in_texts.h"

#include "deployment.h"

#include <QFile>
#include <QUrl>

#include <exception>

namespace {

PosTextTable posBuiltInTextsLoad(const QString &name, const QStringList &baseCodes)
{
    try {
        PosTextTable table = PosBuiltInTexts::rawTable(name);
        // Texts may name the demonstration user and the default server; the password is
        // never part of any text.
        table.substitute(QStringLiteral("demoUser"), QString::fromUtf8(Deployment::demoUser));
        // Only the host part of the endpoint goes into the texts, without scheme or path.
        table.substitute(QStringLiteral("defaultServer"), QUrl(QString::fromUtf8(Deployment::defaultEndpoint)).host());
        return table;
    } catch (const std::exception &e) {
        qWarning("Built-in texts %s unusable (%s); showing keys instead", qPrintable(name), e.what());
    }
    // The lookup's last steps rely on the base map existing.
    QByteArray codes;
    // Builds the quoted list by hand: "pt" and "pt_PT" become "pt","pt_PT" inside the codes array.
    // The codes are not escaped, so they must stay plain.
    for (const QString &code : baseCodes) {
        codes += (codes.isEmpty() ? "\"" : ",\"") + code.toUtf8() + '"';
    }
    return PosTextTable::fromJson("{\"maps\":[{\"id\":\"base\",\"codes\":[" + codes + "]}]}");
}

} // namespace

PosTextTable PosBuiltInTexts::rawTable(const QString &name)
{
    QFile file(QStringLiteral(":/assets/texts/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly)) {
        // Caught by posBuiltInTextsLoad, which falls back to the empty base map; direct callers of
        // rawTable receive the exception.
        throw std::runtime_error("missing data file");
    }
    return PosTextTable::fromJson(file.readAll());
}

const PosTextTable &PosBuiltInTexts::login()
{
    // A function-local static is initialised once, so a fallback table also stays for the rest of
    // the run.
    static const PosTextTable table =
        posBuiltInTextsLoad(QStringLiteral("login"), {QStringLiteral("pt"), QStringLiteral("pt_PT")});
    return table;
}

const PosTextTable &PosBuiltInTexts::config()
{
    static const PosTextTable table =
        posBuiltInTextsLoad(QStringLiteral("config"), {QStringLiteral("pt"), QStringLiteral("pt_PT")});
    return table;
}

const PosTextTable &PosBuiltInTexts::ui()
{
    static const PosTextTable table =
        posBuiltInTextsLoad(QStringLiteral("ui"), {QStringLiteral("pt"), QStringLiteral("pt_PT")});
    return table;
}

const PosTextTable &PosBuiltInTexts::localeLabels()
{
    static const PosTextTable table = posBuiltInTextsLoad(QStringLiteral("locale_labels"), {QStringLiteral("pt")});
    return table;
}
