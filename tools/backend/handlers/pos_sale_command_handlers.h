#pragma once

// The sale screen's commands on the back end side (copy of an issued document into a
// ticket), and the large article seed the benchmarks use.

#include <QSqlDatabase>
#include <QString>

// Adds `count` articles to `company` in a category of their own ("BENCH"), each with a
// reference "BN00001"..., a 13-digit barcode "2990000000001"... and a description; not part
// of the sample data: only the benchmarks call it.
void seedBenchArticles(QSqlDatabase &db, const QString &company, int count);
