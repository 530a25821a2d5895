#pragma once

#include <QObject>

class QAbstractItemModel;
class QAbstractItemModelTester;

// Runs Qt's model tester on `model` for as long as the model lives: it checks the model's
// indexes and every change it signals, and a fault fails the running test. Attach it before
// the test fills the model, so that each fill, refill, sort and clear passes through it.
QAbstractItemModelTester *attachModelTester(QAbstractItemModel *model);

// The same for every model of type `Model` that `root` holds now, for screens that build
// their models as their parts are first shown.
template <typename Model>
void attachModelTesters(const QObject *root)
{
    for (Model *model : root->findChildren<Model *>()) {
        attachModelTester(model);
    }
}
