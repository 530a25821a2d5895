#include "model_tester.h"

#include <QAbstractItemModelTester>

QAbstractItemModelTester *attachModelTester(QAbstractItemModel *model)
{
    // A child of the model: it goes with the model, whoever owns that.
    return new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
}
