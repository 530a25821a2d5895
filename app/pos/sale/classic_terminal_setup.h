#pragma once

#include "core/settings/app_config_enums.h"
#include "core/texts/pos_text.h"
#include "platform/app_export.h"
#include "pos/models/global_data.h"
#include "pos/sale/classic_terminal.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class ClassicPosRepository;
class ClassicTicket;

// Makes the terminal of a sale page, once: the language configured in the settings, the
// company's configuration and the article layout, then the ticket of the position the sale
// starts on. Says changed() whenever what the page shows of them changed.
class APP_EXPORT ClassicTerminalSetup : public QObject
{
    Q_OBJECT
public:
    ClassicTerminalSetup(GlobalData data, PosTerminal kind, QObject *parent = nullptr);
    ~ClassicTerminalSetup() override;

    const ClassicTerminal &terminal() const { return m_terminal; }
    // The language of the sale: the one configured in the settings, else Portuguese.
    PosText text() const;

    // Takes the language configured in the settings, when there is one.
    QCoro::Task<void> syncConfiguredLocale();
    // Reads the company's configuration and the article layout, then the ticket of the
    // position the sale starts on. Throws when the company has no document type.
    QCoro::Task<void> start(QPointer<ClassicTicket> ticket);
    // The articles of the category `code` become the ones shown.
    void showCategory(const QString &code);

Q_SIGNALS:
    void changed();

private:
    GlobalData m_data;
    ClassicTerminal m_terminal;
    std::optional<QString> m_localeCode;
    // Shared with the layout load that runs on it, which may outlive the page.
    std::shared_ptr<ClassicPosRepository> m_repository;
};
