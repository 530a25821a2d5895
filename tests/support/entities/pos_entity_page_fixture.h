#pragma once

// A point-of-sale customer search page on a Navigator, talking HTTPS to the fake back end that
// answers with the sample back end's handlers, for the customer search and editor tests.

#include "fake_backend.h"
#include "fake_plugins.h"

#include "platform/data/row.h"
#include "pos/models/global_data.h"
#include "pos/models/pos_entity_search_result.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class Navigator;
class PosEntitySearchScreen;
class PosEntityFormDialog;

struct PosEntityPageFixture
{
    // What the page was popped with, once it was.
    struct Outcome
    {
        bool popped = false;
        std::optional<PosEntitySearchResult> result;
    };

    explicit PosEntityPageFixture(const QString &country = QStringLiteral("PT"));
    ~PosEntityPageFixture();

    // Pushes a fresh page.
    void open();
    // Requests of JQ `action` or of Mob "ReadEntity" `version` seen so far.
    int sent(const QString &action) const;
    int sentMob(const QString &version) const;
    // The text between "<EntidadeFicha>" and "</EntidadeFicha>" of the last request of `action`.
    QString lastRecordBlock(const QString &action) const;

    FakePlugins fakes;
    FakeBackend backend;
    GlobalData data;
    std::unique_ptr<QWidget> host;
    Navigator *navigator = nullptr;
    QPointer<PosEntitySearchScreen> page;
    std::shared_ptr<Outcome> outcome;
};
