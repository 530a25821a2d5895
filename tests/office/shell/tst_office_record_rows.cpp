/*
 * Pins down how loosely named back-end rows become what the office lists and editors show: table
 * cells, a document's merged header, an editor's key and the category choices. In each case a
 * value may come under one of several field names, and the tables fix which name goes first and
 * what a blank one does. The list tests go through a row model built on a listed module, the
 * others call the row helpers or a registered record editor directly. No test needs a back end.
 */
#include "office/shell/module_row_model.h"
#include "office/shell/office_record_editor.h"
#include "office/shell/office_record_rows.h"
#include "office_registration.h"

#include "listed_office_module.h"

#include <QAbstractItemModelTester>
#include <QTest>


class TestOfficeRecordRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // For each column the first field present wins, even when it is blank, and its text is
    // trimmed. So " 501 " shows as "501", while an empty Descricao hides the Nome beside it. A
    // Codigo of two spaces shows an empty code, and the E4 in Entidade is not used.
    void entityListCells_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QStringList>("cells"); // Código, Nome, Contribuinte, Tipo, País
        QTest::newRow("empty Descricao beside Nome shows no name")
            << Row{{"Entidade", "C1"}, {"Descricao", ""}, {"Nome", "Ana Martins"}, {"Pais", "PT"}}
            << QStringList{"C1", "", "", "", "PT"};
        QTest::newRow("Nome when there is no Descricao")
            << Row{{"Entidade", "C2"}, {"Nome", "Bruno Silva"}, {"Contribuinte", " 501 "}, {"Tipo_Entidade", "F"}}
            << QStringList{"C2", "Bruno Silva", "501", "F", ""};
        QTest::newRow("Codigo and Tipo before their others")
            << Row{{"Entidade", "E9"}, {"Codigo", "C3"}, {"Tipo_Entidade", "F"}, {"Tipo", "C"}}
            << QStringList{"C3", "", "", "C", ""};
        QTest::newRow("blank Codigo is not replaced") << Row{{"Codigo", "  "}, {"Entidade", "E4"}}
                                                      << QStringList{"", "", "", "", ""};
    }

    void entityListCells()
    {
        QFETCH(Row, row);
        QFETCH(QStringList, cells);
        const ListedOfficeModule entities(4);
        ModuleRowModel model(*entities);
        // Watches the model from before the rows arrive, so that a wrong signal or index during
        // replaceAll() fails the test too.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.replaceAll({row});
        // Checked before the loop, which runs over the model's own count.
        QCOMPARE(model.columnCount(), 5);
        QStringList shown;
        for (int c = 0; c < model.columnCount(); ++c) {
            shown << model.index(0, c).data().toString();
        }
        QCOMPARE(shown, cells);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    }

    // The delete column comes after the table's own columns, so its index equals their number and
    // the full count is one more. A list without one answers -1, as module 5 does here.
    void theDocumentListEndsWithItsDeleteColumn()
    {
        const ListedOfficeModule documents(2);
        ModuleRowModel model(*documents);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.replaceAll({Row{{"Documento", "15"}}});
        QCOMPARE(model.deleteColumn(), int(model.tableColumns().size()));
        QCOMPARE(model.columnCount(), model.deleteColumn() + 1);
        // Set when the row is already in the model: the cell has to show the text given last.
        model.setDeleteText(QStringLiteral("Delete"));
        QCOMPARE(model.index(0, model.deleteColumn()).data().toString(), QStringLiteral("Delete"));
        QCOMPARE(ModuleRowModel(*ListedOfficeModule(5)).deleteColumn(), -1);
    }

    // The header's fields replace the list's, and the list's others stay: Total "1" becomes "2".
    // If the header names nobody, Nome is filled from the list, trimmed, so " Ana " gives "Ana"
    // while Nome_Cliente keeps its spaces.
    void mergeDocumentHeader_data()
    {
        QTest::addColumn<Row>("listRow");
        QTest::addColumn<Row>("header");
        QTest::addColumn<Row>("merged");
        QTest::newRow("header without a name keeps the list's")
            << Row{{"Documento", "7"}, {"Nome_Cliente", " Ana "}, {"Total", "1"}}
            << Row{{"Documento", "7"}, {"Nome", ""}, {"Total", "2"}}
            << Row{{"Documento", "7"}, {"Nome_Cliente", " Ana "}, {"Total", "2"}, {"Nome", "Ana"}};
        // With no name on either side the list's Entidade stands in, so Nome becomes "C9".
        QTest::newRow("the list's Entidade as a last resort")
            << Row{{"Entidade", "C9"}} << Row{{"Serie", "A"}} << Row{{"Entidade", "C9"}, {"Serie", "A"}, {"Nome", "C9"}};
        // Nome_Entidade in the header counts as a name, so Nome is not filled in again and keeps
        // the list's "Ana".
        QTest::newRow("a named header wins") << Row{{"Nome", "Ana"}} << Row{{"Nome_Entidade", "Bruno"}}
                                             << Row{{"Nome", "Ana"}, {"Nome_Entidade", "Bruno"}};
        // Cliente does not count as a name, so no Nome is added at all.
        QTest::newRow("nobody named anywhere") << Row{{"Documento", "1"}} << Row{{"Cliente", "Carla"}}
                                               << Row{{"Documento", "1"}, {"Cliente", "Carla"}};
    }

    void mergeDocumentHeader()
    {
        QFETCH(Row, listRow);
        QFETCH(Row, header);
        QFETCH(Row, merged);
        QCOMPARE(OfficeRecordRows::mergeDocumentHeader(listRow, header), merged);
    }

    // A key is the editor's prefix followed by the row's code, or by "new" for a new record, whose
    // code is then ignored: Documento "5" still gives "document-form-new". As with the cells, a
    // field that is present but blank ends the search, so the key stops at the prefix.
    void editorKeys_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<Row>("row");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("key");
        QTest::newRow("new document") << "Document" << Row{{"Documento", "5"}} << true << "document-form-new";
        QTest::newRow("document by Numero") << "Document" << Row{{"Numero", "8"}, {"Codigo", "9"}} << false
                                            << "document-form-8";
        QTest::newRow("blank Documento is not passed over") << "Document" << Row{{"Documento", ""}, {"Numero", "8"}}
                                                            << false << "document-form-";
        QTest::newRow("entity by Entidade") << "Entity" << Row{{"Codigo", "X"}, {"Entidade", "C1"}} << false
                                            << "entity-form-C1";
        QTest::newRow("catalogue by Codigo") << "Catalog" << Row{{"Codigo", "R1"}} << false << "catalog-form-R1";
        QTest::newRow("category without a code") << "Category" << Row{{"Descricao", "Bebidas"}} << false
                                                 << "category-form-";
    }

    void editorKeys()
    {
        QFETCH(QString, editor);
        QFETCH(Row, row);
        QFETCH(bool, isNew);
        QFETCH(QString, key);
        // The lookup below finds only editors that are registered, and this row may be the first
        // or the only one run.
        registerOfficeModules(); // each module registers the editor it brings
        const OfficeRecordEditor *described = officeRecordEditor(editor);
        QVERIFY(described);
        QCOMPARE(described->key(row, isNew), key);
    }

    // Four of the eight rows remain, in their order. NAT, OLD and ENG are switched off by "0", by
    // " FALSE " despite its spaces and capitals, and by Active in place of Activo; the row with a
    // blank code is dropped. V1 has no flag and counts as active, with its value as its label. The
    // second BEB is kept as a duplicate, labelled "Sem descrição" for want of a description.
    void categoryItems()
    {
        const Rows rows{Row{{"Categoria", "BEB"}, {"Descricao", "Bebidas"}, {"Activo", "1"}},
                        Row{{"Categoria", "NAT"}, {"Descricao", "Natal"}, {"Activo", "0"}},
                        Row{{"Categoria", "OLD"}, {"Activo", " FALSE "}},
                        Row{{"Codigo", "SOB"}, {"Nome", "Sobremesas"}, {"Activo", "Sim"}},
                        Row{{"Valor", "V1"}},
                        Row{{"Categoria", "ENG"}, {"Active", "0"}},
                        Row{{"Categoria", " "}, {"Descricao", "Sem código"}},
                        Row{{"Categoria", "BEB"}, {"Activo", "true"}}};
        const QList<LookupValue> expected{{"BEB", "Bebidas"}, {"SOB", "Sobremesas"}, {"V1", "V1"}, {"BEB", "Sem descrição"}};
        QCOMPARE(OfficeRecordRows::categoryItems(rows), expected);
    }
};

QTEST_MAIN(TestOfficeRecordRows)
#include "tst_office_record_rows.moc"
