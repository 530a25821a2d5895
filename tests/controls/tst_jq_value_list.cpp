/*
 * Tests a form field whose value is picked from a list in a dialog, and that dialog on its own.
 * Dialog tests type into the filter box and compare the rows left. Field tests place the field in
 * a small host window, open the dialog with a mouse click, choose a row or close it, and check
 * that value, shown text, callback and change signal agree. The result can reach the field after
 * the click has returned, so tests poll for it, and wait a little longer where nothing must
 * happen.
 */
#include "controls/jq_value_list.h"
#include "platform/ui/navigator.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {
// The filter tests rely on both the letters and the order of these items: ç, accented vowels, ñ, a
// plain n and a plain c each occur, and matches are expected in this order.
QList<JqValueListItem> sampleItems()
{
    return {
        {QStringLiteral("A1"), QStringLiteral("Ação social")},
        {QStringLiteral("S1"), QStringLiteral("Serviço técnico")},
        {QStringLiteral("E1"), QStringLiteral("España")},
        {QStringLiteral("P1"), QStringLiteral("Pan")},
        {QStringLiteral("C1"), QStringLiteral("Cama")},
    };
}

QListWidget *rowsOf(ValueListDialog *dialog)
{
    return dialog->findChild<QListWidget *>(QStringLiteral("valueListItems"));
}

// The row counts the rows now shown, so after filtering, row 0 is the first match. Item rectangles
// are in viewport coordinates, which is why the click goes to the viewport and not to the list. A
// failing QVERIFY leaves only this helper.
void clickRow(ValueListDialog *dialog, int row)
{
    QListWidget *list = rowsOf(dialog);
    QVERIFY(list);
    QVERIFY(row < list->count());
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// Types text one character at a time, also outside ASCII (keyClicks only knows ASCII).
void typeText(QWidget *input, const QString &text)
{
    // Empty text sends no key at all, which is how the empty filter row leaves the box untouched.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, input, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Finds a row by its exact label, accents and case included; -1 if no row has it.
int findRow(ValueListDialog *dialog, const QString &label)
{
    QListWidget *list = rowsOf(dialog);
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == label) {
            return i;
        }
    }
    return -1;
}

// A decoration with only its label.
JqFieldDecoration labelled(const QString &label)
{
    JqFieldDecoration decoration;
    decoration.labelText = label;
    return decoration;
}
} // namespace

class TestJqValueList : public QObject
{
    Q_OBJECT

private:
    // A window holding one field, with or without a page navigator around it.
    struct Host
    {
        QWidget window;
        // Declared after the window, so it is destroyed before the window it was built on.
        std::unique_ptr<Navigator> navigator;
        // Parent for the field: the navigator's first page, or the window itself when there is no
        // navigator.
        QWidget *page = nullptr;

        explicit Host(bool withNavigator)
        {
            window.resize(640, 480);
            if (withNavigator) {
                navigator = std::make_unique<Navigator>(&window);
                page = new QWidget;
                navigator->resetTo(page);
            } else {
                page = &window;
            }
        }
        // Hands the field to the page, which then owns it. The window is shown last because
        // showing a parent shows its children, while a child added to a visible window would stay
        // hidden.
        JqValueList *add(JqValueList *field)
        {
            field->setParent(page);
            field->setGeometry(10, 10, 300, 60);
            window.show();
            return field;
        }
    };

    // Reads the dialog back right after the click, without waiting, so the field has to open it
    // while handling the click. Returns null if nothing opened, which callers check. The point
    // 20,20 lies inside the 300 by 60 field.
    static ValueListDialog *tapAndWaitForDialog(JqValueList *field)
    {
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(20, 20));
        return field->openDialog();
    }

private Q_SLOTS:
    void filterIgnoresCaseAndPortugueseAccentsOnly_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("acao finds Ação") << "acao" << QStringList{"Ação social"};
        QTest::newRow("upper case without accents") << "SERVICO" << QStringList{"Serviço técnico"};
        // Ç is folded to c on both sides, so it matches "Ação", "Serviço" and the plain c of
        // "Cama".
        QTest::newRow("Ç finds ç and c") << "Ç" << QStringList{"Ação social", "Serviço técnico", "Cama"};
        QTest::newRow("accent in the filter") << "TÉCNICO" << QStringList{"Serviço técnico"};
        // ñ counts as a letter of its own: "n" is found in "técnico" and "Pan" but not in
        // "España".
        QTest::newRow("n does not find ñ") << "n" << QStringList{"Serviço técnico", "Pan"};
        QTest::newRow("ñ does not find n") << "ñ" << QStringList{"España"};
        QTest::newRow("empty filter lists everything")
            << "" << QStringList{"Ação social", "Serviço técnico", "España", "Pan", "Cama"};
    }

    // The dialog is never shown here; filtering works on the list's contents and needs no visible
    // window.
    void filterIgnoresCaseAndPortugueseAccentsOnly()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        ValueListDialog dialog(QStringLiteral("Tipo"), sampleItems(), true);
        auto *input = dialog.findChild<QLineEdit *>(QStringLiteral("valueListFilter"));
        QVERIFY(input);
        typeText(input, filter);
        // filterText() returns what was typed, accents and case kept; folding is only for
        // comparing.
        QCOMPARE(dialog.filterText(), filter);
        QStringList shown;
        QListWidget *list = rowsOf(&dialog);
        for (int i = 0; i < list->count(); ++i) {
            shown.append(list->item(i)->text());
        }
        QCOMPARE(shown, expected);
    }

    void searchTextFoldsOnlyTheListedCharacters()
    {
        // Folding lowers the case and drops the accent, one character for one: five forms of a,
        // four of e, four of i, five of o, four of u, and ç.
        QCOMPARE(ValueListDialog::searchText(QStringLiteral("ÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇ")),
                 QStringLiteral("aaaaaeeeeiiiiooooouuuuc"));
        // Characters outside that set are lowered but keep their form, so Ñ becomes ñ and not n.
        QCOMPARE(ValueListDialog::searchText(QStringLiteral("Ñå Œ")), QStringLiteral("ñå œ"));
    }

    void filterMatchingNothingShowsNoResults()
    {
        ValueListDialog dialog(QStringLiteral("Tipo"), sampleItems(), true);
        // Has to be shown, because isVisible() is false for every child of a hidden window.
        dialog.show();
        auto *noResults = dialog.findChild<QLabel *>(QStringLiteral("valueListNoResults"));
        QVERIFY(noResults);
        QVERIFY(!noResults->isVisible());
        typeText(dialog.findChild<QLineEdit *>(QStringLiteral("valueListFilter")), QStringLiteral("xyz"));
        QVERIFY(noResults->isVisible());
        QCOMPARE(noResults->text(), QStringLiteral("Sem resultados."));
        // The list is hidden, not just empty, while the message takes its place.
        QVERIFY(!rowsOf(&dialog)->isVisible());
        // Clearing the filter brings the list back.
        dialog.findChild<QLineEdit *>(QStringLiteral("valueListFilter"))->clear();
        QVERIFY(rowsOf(&dialog)->isVisible());
        QCOMPARE(rowsOf(&dialog)->count(), 5);
    }

    void notSearchableHasNoFilterBoxAndListsAll()
    {
        ValueListDialog dialog(QStringLiteral("Tipo"), sampleItems(), false);
        // Looks for any line edit, not just the one with the filter's name, so no other input can
        // slip in.
        QVERIFY(!dialog.findChild<QLineEdit *>());
        QCOMPARE(rowsOf(&dialog)->count(), 5);
    }

    // The field has to work the same with a navigator around it and in a plain window.
    void choosingAValueCallsOnChangedOnce_data()
    {
        QTest::addColumn<bool>("withNavigator");
        QTest::newRow("inside a navigator page") << true;
        QTest::newRow("plain window") << false;
    }

    void choosingAValueCallsOnChangedOnce()
    {
        QFETCH(bool, withNavigator);
        Host host(withNavigator);
        QVariantList changes;
        int validations = 0;
        JqValueList::Options options;
        // Accepts every value and only counts its calls, to show below that a choice does not
        // start validation.
        options.validator = [&validations](const QVariant &) -> std::optional<QString> {
            ++validations;
            return std::nullopt;
        };
        auto *field = host.add(new JqValueList(labelled(QStringLiteral("Tipo de documento")), QVariant(), sampleItems(),
                                               [&changes](const QVariant &v) { changes.append(v); }, options));
        QSignalSpy formChanges(field, &JqValueList::fieldChanged);
        QCOMPARE(field->displayedText(), QString());

        ValueListDialog *dialog = tapAndWaitForDialog(field);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Tipo de documento"));
        // "servico" leaves just "Serviço técnico", so row 0 is the item with value S1, which is
        // third from the top no longer and second in the full list.
        typeText(dialog->findChild<QLineEdit *>(QStringLiteral("valueListFilter")), QStringLiteral("servico"));
        clickRow(dialog, 0);

        // Polls, because the choice may arrive only after the click has been handled.
        QTRY_COMPARE(changes.size(), 1);
        QCOMPARE(changes.first(), QVariant(QStringLiteral("S1")));
        QCOMPARE(field->value(), QVariant(QStringLiteral("S1")));
        QCOMPARE(field->displayedText(), QStringLiteral("Serviço técnico"));
        QCOMPARE(formChanges.size(), 1);
        // The field forgets its dialog after the choice, so that a later tap can open a new one.
        QTRY_VERIFY(!field->openDialog());
        // Nothing more arrives later, and the form did not validate on the change.
        QTest::qWait(50);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(validations, 0);
    }

    void closingWithoutAValueChangesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Fechar") << "close";
        QTest::newRow("Esc") << "escape";
        QTest::newRow("item without a value") << "none-item";
    }

    void closingWithoutAValueChangesNothing()
    {
        QFETCH(QString, how);
        Host host(true);
        int calls = 0;
        QList<JqValueListItem> items = sampleItems();
        // Carries an invalid QVariant, which reads as no value: choosing this row has to act like
        // closing the dialog, not clear the field.
        items.prepend({QVariant(), QStringLiteral("<Nenhum>")});
        auto *field = host.add(new JqValueList(labelled(QStringLiteral("Tipo")), QStringLiteral("P1"), items,
                                               [&calls](const QVariant &) { ++calls; }));
        QSignalSpy formChanges(field, &JqValueList::fieldChanged);
        ValueListDialog *dialog = tapAndWaitForDialog(field);
        QVERIFY(dialog);
        // Three ways out, one per data row: the close button, the Escape key, and the item without
        // a value.
        if (how == u"close") {
            dialog->findChild<QPushButton *>(QStringLiteral("valueListClose"))->click();
        } else if (how == u"escape") {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            clickRow(dialog, findRow(dialog, QStringLiteral("<Nenhum>")));
        }
        QTRY_VERIFY(!field->openDialog());
        // Leaves time for a late callback, which would otherwise go unnoticed by the checks for
        // zero calls.
        QTest::qWait(20);
        QCOMPARE(calls, 0);
        QCOMPARE(formChanges.size(), 0);
        QCOMPARE(field->value(), QVariant(QStringLiteral("P1")));
        QCOMPARE(field->displayedText(), QStringLiteral("Pan"));
    }

    void withoutOnChangedTheFieldIsDisabledAndOpensNothing()
    {
        Host host(true);
        // The empty braces pass an empty callback, and without a callback the field is read-only;
        // its value is still displayed.
        auto *field = host.add(new JqValueList(labelled(QStringLiteral("Tipo")), QStringLiteral("A1"), sampleItems(), {}));
        QVERIFY(!field->isEnabled());
        QCOMPARE(field->displayedText(), QStringLiteral("Ação social"));
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::qWait(20);
        QVERIFY(!field->openDialog());
        // One route means only the host's page is there, so no dialog was pushed; the next check
        // rules out a dialog made as a child of the window.
        QCOMPARE(host.navigator->routeCount(), 1);
        QVERIFY(!host.window.findChild<QDialog *>());

        // Giving a callback later enables it.
        field->setOnChanged([](const QVariant &) {});
        // The enabled state follows the callback at any time, not only at construction.
        QVERIFY(field->isEnabled());
    }

    // A field laid out on a page that is not shown yet gets its width only when the page shows.
    void aLabelLaidOutWhileHiddenIsWholeOnceShown()
    {
        QStackedWidget stack;
        stack.resize(640, 200);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        const QString label = QStringLiteral("Condição de entrega da mercadoria");
        auto *field = new JqValueList(labelled(label), QVariant(), sampleItems(), [](const QVariant &) {});
        column->addWidget(field);
        // This empty widget comes first and is the current page when the stack is shown, so the
        // field's page stays hidden and without its final width.
        stack.addWidget(new QWidget);
        stack.addWidget(page);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        stack.setCurrentWidget(page);
        auto *content = field->findChild<QLabel *>(QStringLiteral("valueListContent"));
        QVERIFY(content);
        // Polls, since the layout gives the field its width through events. A label still cut to
        // an earlier, narrower width would differ from the full text.
        QTRY_COMPARE(content->text(), label);
    }

    // A new initial value is compared with the previous initial value, not with the current one.
    // Traced here: A1 at first, C1 chosen, A1 given again keeps C1, E1 replaces it, and ZZ
    // replaces that. Only the choice by click calls the callback, so the count stays at 1.
    void newInitialValueReplacesTheValueWithoutOnChanged()
    {
        Host host(true);
        int calls = 0;
        auto *field = host.add(new JqValueList(labelled(QStringLiteral("Tipo")), QStringLiteral("A1"), sampleItems(),
                                               [&calls](const QVariant &) { ++calls; }));
        ValueListDialog *dialog = tapAndWaitForDialog(field);
        QVERIFY(dialog);
        clickRow(dialog, findRow(dialog, QStringLiteral("Cama")));
        QTRY_COMPARE(calls, 1);
        QCOMPARE(field->value(), QVariant(QStringLiteral("C1")));

        // The caller rebuilds with the same initial value: the choice stays.
        field->setInitialValue(QStringLiteral("A1"));
        QCOMPARE(field->value(), QVariant(QStringLiteral("C1")));
        // A different initial value wins, silently.
        field->setInitialValue(QStringLiteral("E1"));
        QCOMPARE(field->value(), QVariant(QStringLiteral("E1")));
        QCOMPARE(field->displayedText(), QStringLiteral("España"));
        // A value that is not among the items shows as an empty field.
        field->setInitialValue(QStringLiteral("ZZ"));
        QCOMPARE(field->value(), QVariant(QStringLiteral("ZZ")));
        QCOMPARE(field->displayedText(), QString());
        QCOMPARE(calls, 1);
    }

    void validatorRunsWhenTheFormValidates()
    {
        Host host(false);
        JqValueList::Options options;
        // An invalid QVariant means nothing is chosen yet; nullopt means the value is accepted.
        options.validator = [](const QVariant &v) -> std::optional<QString> {
            if (!v.isValid()) {
                return QStringLiteral("Escolha um tipo");
            }
            return std::nullopt;
        };
        auto *field = host.add(new JqValueList(labelled(QStringLiteral("Tipo")), QVariant(), sampleItems(),
                                               [](const QVariant &) {}, options));
        auto *error = field->findChild<QLabel *>(QStringLiteral("valueListError"));
        QVERIFY(error);
        // An empty field shows no error until validate() is called, so a fresh form does not greet
        // the user with messages.
        QVERIFY(!error->isVisible());
        QVERIFY(!field->validate());
        QCOMPARE(field->errorText(), std::optional<QString>(QStringLiteral("Escolha um tipo")));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Escolha um tipo"));

        // Makes A1 the value, and the next validate() has to clear the old message as well as
        // succeed.
        field->setInitialValue(QStringLiteral("A1"));
        QVERIFY(field->validate());
        QVERIFY(!error->isVisible());

        // Goes back to the latest initial value, A1, and not to the empty one given to the
        // constructor, and leaves no error.
        field->reset();
        QCOMPARE(field->value(), QVariant(QStringLiteral("A1")));
        QVERIFY(!field->errorText());
    }

    void dialogTitleAndAccessibleLabelFollowTheDecoration_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("title");
        QTest::newRow("with a label") << "Moeda" << "Moeda";
        // An empty label gives the dialog a general title, while the field's accessible name stays
        // empty.
        QTest::newRow("without a label") << "" << "Escolher valor";
    }

    void dialogTitleAndAccessibleLabelFollowTheDecoration()
    {
        QFETCH(QString, label);
        QFETCH(QString, title);
        Host host(true);
        auto *field = host.add(new JqValueList(labelled(label), QVariant(), sampleItems(), [](const QVariant &) {}));
        QCOMPARE(field->accessibleName(), label);
        ValueListDialog *dialog = tapAndWaitForDialog(field);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("valueListTitle"))->text(), title);
        // Inside a navigator the dialog is a route, so popping it closes the dialog, and the field
        // has to notice that too.
        host.navigator->pop();
        QTRY_VERIFY(!field->openDialog());
    }

    void resultIsDroppedWhenTheFieldIsGone()
    {
        Host host(true);
        int calls = 0;
        auto *field = host.add(new JqValueList(labelled(QStringLiteral("Tipo")), QVariant(), sampleItems(),
                                               [&calls](const QVariant &) { ++calls; }));
        ValueListDialog *dialog = tapAndWaitForDialog(field);
        QVERIFY(dialog);
        // The field is about to go and cannot be asked for its dialog any more, so this pointer
        // tells when the dialog is destroyed.
        QPointer<ValueListDialog> open(dialog);
        // The dialog does not belong to the field and stays open. Its result then has no receiver,
        // and choosing a row must neither call the callback nor touch the deleted field.
        delete field;
        clickRow(dialog, 0);
        QTRY_VERIFY(!open);
        QTest::qWait(20);
        QCOMPARE(calls, 0);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestJqValueList)
#include "tst_jq_value_list.moc"
