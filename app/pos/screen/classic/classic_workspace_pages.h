#pragma once

#include "pos/controls/classic/classic_brand.h"
#include "pos/models/app_config_enums.h"
#include "pos/models/global_data.h"
#include "pos/screen/classic/classic_ticket_line.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// What the position selector is opened with.
struct ClassicPositionRequest
{
    GlobalData data;
    PosTerminal terminal = PosTerminal::restaurante;
    QString current;
    QString documentType;
    int tableCount = 10;
};

// What the review of a registered waiter entry is opened with.
struct ClassicEntryReviewRequest
{
    QString position;
    QString user;
    bool orderCard = false;
    QList<ClassicTicketLine> lines;
    ClassicBrand brand = ClassicBrand::tolvane;
};

// The pages and dialogs the sale workspace opens, each an awaitable entry that the owner
// fills. The entry's caller is the workspace, which checks after the wait that it is still
// shown. An empty entry means the page is not there yet: the workspace says so in a notice
// and goes on as if the page had answered nothing.
struct ClassicWorkspacePages
{
    // The position selector; the chosen position, or nothing.
    std::function<QCoro::Task<std::optional<QString>>(QWidget *owner, ClassicPositionRequest)> choosePosition;
    // The review of a registered waiter entry; returns when it is closed.
    std::function<QCoro::Task<void>(QWidget *owner, ClassicEntryReviewRequest)> reviewEntry;
    // A message dialog with one "OK" button; returns when it is closed.
    std::function<QCoro::Task<void>(QWidget *owner, QString title, QString text)> notice;
};
