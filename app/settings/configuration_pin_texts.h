#pragma once

#include "core/texts/pos_text.h"

#include <QString>

#include <functional>

// The texts of the settings PIN dialogs, in the language of the screen that opens them.
struct ConfigurationPinTexts
{
    // Text of a key of the settings section.
    std::function<QString(const QString &key)> config;
    // The screen's language, in which the failure describer words what went wrong.
    PosText language = PosText::fromCode(QStringLiteral("pt"));
    // The shared "cancel" of the interface language.
    QString cancel;

    QString text(const QString &key) const { return config ? config(key) : key; }
};
