/*
 * Holds one process-wide language choice and turns every incoming code into a catalogue code
 * before storing it. Session texts go through accessLanguageCode first, and both kinds then reach
 * set, which stores the value and signals. PosText::of copies the stored value, so a PosText made
 * before a change keeps the old language.
 */
#include "core/texts/pos_locale_controller.h"

#include "core/texts/pos_locale_catalog.h"

#include <QHash>

PosLocaleController &PosLocaleController::instance()
{
    // Created on first use and never deleted, so references to it stay valid even while other
    // statics are destroyed at exit.
    static PosLocaleController *controller = new PosLocaleController;
    return *controller;
}

std::optional<QString> PosLocaleController::configuredCode()
{
    return instance().m_configuredCode;
}

void PosLocaleController::useConfiguredCode(const std::optional<QString> &code)
{
    instance().set(PosLocaleCatalog::normalizeConfiguredCode(code));
}

void PosLocaleController::useAccessLanguageCode(const QString &sessionLanguage)
{
    useConfiguredCode(accessLanguageCode(sessionLanguage));
}

QString PosLocaleController::accessLanguageCode(const QString &sessionLanguage)
{
    static const QHash<QString, QString> sessionCodes = {
        {QStringLiteral("PT"), QStringLiteral("pt-PT")},
        {QStringLiteral("BR"), QStringLiteral("pt-BR")},
        {QStringLiteral("GB"), QStringLiteral("en-GB")},
        {QStringLiteral("US"), QStringLiteral("en-US")},
    };
    const QString t = sessionLanguage.trimmed().toUpper();
    // Country-like texts are matched before the catalogue is asked: " br " becomes "BR" and gives
    // "pt-BR".
    QString code = sessionCodes.value(t);
    if (code.isEmpty()) {
        if (const auto option = PosLocaleCatalog::tryResolve(t)) {
            code = option->code;
        } else {
            code = QStringLiteral("en-GB");
        }
    }
    return PosLocaleCatalog::normalizeConfiguredCode(code);
}

void PosLocaleController::followDevice()
{
    instance().set(std::nullopt);
}

void PosLocaleController::set(std::optional<QString> code)
{
    // Setting the same code again emits nothing, so listeners of changed() do not rebuild for no
    // reason.
    if (code == m_configuredCode) {
        return;
    }
    m_configuredCode = std::move(code);
    Q_EMIT changed();
}
