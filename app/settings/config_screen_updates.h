#pragma once

#include "platform/app_export.h"
#include "settings/config_screen_section.h"

class QCheckBox;
class QLabel;

struct APP_EXPORT UpdatesDraft
{
    bool showUpdates = true;
    bool operator==(const UpdatesDraft &) const = default;
};

// Whether the point of sale looks for and shows new versions.
class APP_EXPORT ConfigScreenUpdates : public ConfigScreenSection
{
    Q_OBJECT
public:
    explicit ConfigScreenUpdates(QWidget *parent = nullptr);

    void load(const UpdatesDraft &draft); // fills the widgets, emits nothing
    UpdatesDraft draft() const { return m_draft; }

    void retranslate(const ConfigScreenTexts &texts) override;

private:
    UpdatesDraft m_draft;
    QCheckBox *m_switch = nullptr;
    QLabel *m_help = nullptr;
};
