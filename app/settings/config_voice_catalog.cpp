/*
 * Filters the engine's voices for a speech code and picks the sentence spoken as a sample. Locales
 * are compared in a normalized form, while the options keep the engine's spelling apart from outer
 * spaces.
 */
#include "settings/config_voice_catalog.h"

#include <algorithm>

namespace {
// Makes differently written codes comparable: " pt_BR " becomes "pt-br".
QString configVoiceNormalized(QString code)
{
    return code.trimmed().replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
}

struct ConfigVoiceSample
{
    // Rows with fewer codes leave the remaining slots null, which sample() tests before comparing.
    const char *codes[3];
    const char *sentence;
};
} // namespace

QList<ConfigVoiceCatalog::Option> ConfigVoiceCatalog::matching(const QList<SpeechVoice> &voices,
                                                               const QString &speechCode)
{
    const QString code = configVoiceNormalized(speechCode);
    const QString language = code.section(QLatin1Char('-'), 0, 0);
    QList<Option> exact;
    QList<Option> sameLanguage;
    for (const SpeechVoice &voice : voices) {
        const Option option{voice.name.trimmed(), voice.locale.trimmed()};
        // Both parts are needed to form an option's id.
        if (option.name.isEmpty() || option.locale.isEmpty()) {
            continue;
        }
        const QString locale = configVoiceNormalized(option.locale);
        if (locale.section(QLatin1Char('-'), 0, 0) != language) {
            continue;
        }
        // For ca-ES, "ca-ES-valencia" counts as exact through the prefix test. A bare "pt" takes
        // pt-PT and pt-BR as exact, while for pt-PT a pt-BR voice is only a fallback.
        if (locale == code || locale.startsWith(code + QLatin1Char('-'))) {
            exact.append(option);
        } else {
            sameLanguage.append(option);
        }
    }
    // The two lists are never mixed: a single exact match hides the voices of other regions.
    QList<Option> options = exact.isEmpty() ? sameLanguage : exact;
    // Plain character-code order, as the engine spelled the names.
    std::stable_sort(options.begin(), options.end(),
                     [](const Option &a, const Option &b) { return a.name < b.name; });
    return options;
}

QString ConfigVoiceCatalog::sample(const QString &speechCode)
{
    static const ConfigVoiceSample samples[] = {
        {{"pt-PT", "pt-BR"}, "Olá. Esta é a voz escolhida para o assistente."},
        {{"es-ES", "es-419"}, "Hola. Esta es la voz elegida para el asistente."},
        {{"ca-ES"}, "Hola. Aquesta és la veu escollida per a l’assistent."},
        {{"gl-ES"}, "Ola. Esta é a voz escollida para o asistente."},
        {{"eu-ES"}, "Kaixo. Hau da laguntzailearentzat aukeratutako ahotsa."},
        {{"fr-FR", "fr-CH", "fr-BE"}, "Bonjour. Voici la voix choisie pour l’assistant."},
        {{"it-IT", "it-CH"}, "Ciao. Questa è la voce scelta per l’assistente."},
        {{"en-GB", "en-US"}, "Hello. This is the selected assistant voice."},
        {{"de-DE", "de-CH", "de-AT"}, "Hallo. Dies ist die ausgewählte Stimme für den Assistenten."},
        {{"ga-IE"}, "Dia duit. Seo é an guth roghnaithe don chúntóir."},
        {{"nl-NL", "nl-BE"}, "Hallo. Dit is de gekozen stem voor de assistent."},
    };
    for (const ConfigVoiceSample &entry : samples) {
        for (const char *code : entry.codes) {
            // Compared as written, without normalizing: "pt-BR" finds its row, "pt_BR" does not.
            if (code && speechCode == QLatin1String(code)) {
                return QString::fromUtf8(entry.sentence);
            }
        }
    }
    // The first row doubles as the fallback, so it has to stay first.
    return QString::fromUtf8(samples[0].sentence);
}
