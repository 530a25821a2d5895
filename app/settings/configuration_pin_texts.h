#pragma once

#include <QString>

#include <functional>

// The texts of the settings PIN dialogs, in the language of the screen that opens them.
struct ConfigurationPinTexts
{
    // Text of a key of the settings section.
    std::function<QString(const QString &key)> config;
    // The sign-in section's "serverError".
    QString serverError;
    // The shared "cancel" of the interface language.
    QString cancel;

    QString text(const QString &key) const { return config ? config(key) : key; }
};
