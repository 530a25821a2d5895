/*
 * Declares a settings section that edits a single value: load() puts a draft in, a choice by the
 * user changes it, and draft() hands back a copy. Drafts compare by value, so two with the same
 * terminal are equal.
 */
#pragma once

#include "core/settings/app_config_enums.h"
#include "platform/app_export.h"
#include "settings/config_screen_section.h"

class QComboBox;
class QLabel;

struct APP_EXPORT TerminalDraft
{
    PosTerminal terminal = PosTerminal::restaurante;
    bool operator==(const TerminalDraft &) const = default;
};

// The kind of point-of-sale terminal this device is.
class APP_EXPORT ConfigScreenTerminal : public ConfigScreenSection
{
    Q_OBJECT
public:
    explicit ConfigScreenTerminal(QWidget *parent = nullptr);

    void load(const TerminalDraft &draft); // fills the widgets, emits nothing
    TerminalDraft draft() const { return m_draft; }

    void retranslate(const ConfigScreenTexts &texts) override;

private:
    TerminalDraft m_draft;
    QLabel *m_label = nullptr;
    QComboBox *m_box = nullptr;
};
