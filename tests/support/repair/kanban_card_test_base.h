#pragma once

// What the card dialog's tests share: the sample back end in-process, signed in, a shown window
// with a navigator, and the steps that open the laptop's card on a tab, read what was sent and
// answer the dialog's questions.

#include "fake_backend.h"
#include "fake_plugins.h"

#include "core/client/quenzor_service.h"
#include "platform/data/row.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class KanbanCardDialog;
class KanbanCardTable;
class KanbanService;
class Navigator;
class QToolButton;
class SampleBackend;

class KanbanCardTestBase : public QObject
{
protected:
    // The laptop waiting in "Entrada": two notes, a file, an address and a link.
    static QString laptopId();
    static Rows tabLookups();

    // For init() and cleanup(); the tabs that show files, maps and addresses want the fake plugins.
    void setUpBackEnd(bool fakePlugins = false);
    void tearDownBackEnd();

    // Opens the laptop's dialog on `tab` and waits for that tab's read.
    KanbanCardDialog *openOn(int tab);
    // The fields named in `names` as the last request of `action` sent them, in order.
    QStringList sentFields(const QString &action, const QStringList &names) const;
    int sent(const QString &action) const;
    // Answers the confirmation dialog that the last click raised.
    void answer(bool yes);
    static KanbanCardTable *tableOf(KanbanCardDialog *dialog, int tab);
    static QToolButton *rowButton(KanbanCardDialog *dialog, int tab, int row, const QString &name);
    static QString message(KanbanCardDialog *dialog);

    FakePlugins m_fakes;
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<QNetworkAccessManager> m_client;
    std::unique_ptr<QuenzorService> m_service;
    std::shared_ptr<KanbanService> m_api;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
    SampleBackend *m_sample = nullptr;
};
