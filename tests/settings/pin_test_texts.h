/*
 * Supplies a ready ConfigurationPinTexts whose lookup function reads a fixed table, together with
 * the Portuguese language object and the cancel label.
 */
#pragma once

// The Portuguese texts of the settings PIN dialogs, for tests that drive the dialogs
// without the text tables.

#include "settings/configuration_pin_texts.h"

#include <QHash>

inline ConfigurationPinTexts portuguesePinTexts()
{
    // Static because the returned lambda reads the table after this function has ended; a plain
    // local would be gone by then.
    static const QHash<QString, QString> texts{
        {QStringLiteral("enterPinTitle"), QStringLiteral("PIN da configuração")},
        {QStringLiteral("createPinTitle"), QStringLiteral("Criar PIN da configuração")},
        {QStringLiteral("pin"), QStringLiteral("PIN")},
        {QStringLiteral("newPin"), QStringLiteral("Novo PIN")},
        {QStringLiteral("confirmPin"), QStringLiteral("Confirmar PIN")},
        {QStringLiteral("confirm"), QStringLiteral("Confirmar")},
        {QStringLiteral("pinFourDigits"), QStringLiteral("O PIN deve ter exatamente 4 dígitos.")},
        {QStringLiteral("pinMismatch"), QStringLiteral("Os PIN não coincidem.")},
        {QStringLiteral("pinInvalid"), QStringLiteral("PIN incorreto.")},
        {QStringLiteral("pinLocked"), QStringLiteral("Aguarde {seconds} segundos antes de tentar novamente.")},
        {QStringLiteral("pinKeyringUnavailable"),
         QStringLiteral("Não é possível ler o PIN da configuração: o chaveiro do sistema não está disponível.")},
    };
    // A key not in the table comes back as itself, so a forgotten text shows up by its key. The
    // {seconds} mark in pinLocked is returned unfilled.
    return ConfigurationPinTexts{[](const QString &key) { return texts.value(key, key); },
                                 PosText::fromCode(QStringLiteral("pt")), QStringLiteral("Cancelar")};
}
