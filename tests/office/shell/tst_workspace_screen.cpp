#include "controls/unavailable_page.h"
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_error_text.h"
#include "core/numbers/office_number.h"
#include "core/texts/office_language.h"
#include "core/texts/pos_locale_controller.h"
#include "office/catalogue/catalog_module.h"
#include "office/shell/company_workspace.h"
#include "office/shell/workspace_drawer.h"
#include "office/shell/workspace_embedded_view.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/seams.h"
#include "platform/ui/navigator.h"

#include "fake_backend.h"
#include "office_backend_fixture.h"
#include "workspace_fixture.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <optional>

namespace {
const QString screenGuidA = QStringLiteral("11111111-2222-3333-4444-555555555555");

// A finance view that only counts as one.
class KeptEmbeddedView : public WorkspaceEmbeddedView
{
public:
    // The co_return makes this a coroutine that finishes at once, so nothing that awaits the
    // reload is held up.
    QCoro::Task<void> reload() override { co_return; }
};
} // namespace

// What a stand-in page factory was called with.
struct PageCall
{
    // The factories fill this struct by position, as in {session, {}, service, documentsMode}, so
    // the order of the fields matters. A shorter list leaves the remaining fields at their
    // defaults.
    QuenzorSession session;
    QUrl endpoint;
    // Stays null for the point of sale, whose factory is handed an endpoint instead of a service.
    QuenzorService *service = nullptr;
    bool documentsMode = false;
};

class TestWorkspaceScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WorkspaceFixture> m_fx;
    // The extensions as they were before init() changed them. cleanup() writes them back so that
    // one test's factories do not reach the next.
    WorkspaceExtensions m_saved;
    QList<PageCall> m_calls;
    // Becomes null by itself when the page is destroyed, which is why the waits test it before
    // comparing it with the current page.
    QPointer<QWidget> m_lastPage;

    // Asked for anew at each use, because several tests replace the fixture and with it the
    // workspace. It can be null while the frame is still opening, so init() waits for it.
    WorkspaceScreen *ws() const { return m_fx->workspace(); }
    template <typename T>
    T *find(QWidget *root, const QString &name) const
    {
        // Searches the whole tree below root and gives null when no child has both this name and
        // this type. The drawer tests rely on that null to show that an entry or a mark is absent.
        return root->findChild<T *>(name);
    }
    QWidget *recordPage(PageCall call, const QString &name)
    {
        m_calls.append(call);
        auto *page = new QWidget;
        page->setObjectName(name);
        m_lastPage = page;
        return page;
    }
    // Goes the way a user does: opens the drawer, presses the tile and checks that the choice
    // closed the drawer. A failing check returns from this helper, not from the test that called
    // it.
    void clickDrawer(WorkspaceScreen *screen, int module)
    {
        QTest::mouseClick(find<QToolButton>(screen, QStringLiteral("menuButton")), Qt::LeftButton);
        QVERIFY(screen->drawer()->isOpen());
        // Tiles are named after their module index, so module 8 is looked up as "drawerModule8".
        auto *tile = find<QPushButton>(screen->drawer(), QStringLiteral("drawerModule%1").arg(module));
        QVERIFY(tile);
        QTest::mouseClick(tile, Qt::LeftButton);
        QVERIFY(!screen->drawer()->isOpen());
    }
    QDialog *sessionDialog() const
    {
        return m_fx->window->findChild<QDialog *>(QStringLiteral("sessionEndedDialog"));
    }
    // Waits for the dialog, since it appears some turns of the event loop after the session ended,
    // checks its text and confirms it. Callers then wait for the routes to shrink to the sign-in
    // page.
    void answerSessionEnded()
    {
        QTRY_VERIFY(sessionDialog() && sessionDialog()->isVisible());
        QCOMPARE(sessionDialog()->findChild<QLabel *>(QStringLiteral("sessionEndedText"))->text(),
                 QuenzorErrorText::localize(QStringLiteral("A sessão terminou. Volte a entrar."),
                                            QStringLiteral("SESSION_INVALID")));
        QTest::mouseClick(sessionDialog()->findChild<QPushButton *>(QStringLiteral("sessionEndedOk")), Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        // The labels the tests compare are Portuguese, so the language is set before the fixture
        // builds any widget.
        DeviceLocale::setForTesting(QStringLiteral("pt-PT"));
        PosLocaleController::followDevice();
        m_saved = workspaceExtensions();
        m_calls.clear();
        WorkspaceExtensions &ext = workspaceExtensions();
        ext.posPage = [this](QuenzorSession session, QUrl endpoint) {
            PosLocaleController::useConfiguredCode(QStringLiteral("de-DE")); // the point of sale may change it
            return recordPage({session, endpoint}, QStringLiteral("posStandIn"));
        };
        ext.agendaPage = [this](QuenzorService *service, QuenzorSession session) {
            return recordPage({session, {}, service}, QStringLiteral("agendaStandIn"));
        };
        ext.adminPage = [this](QuenzorService *service, QuenzorSession session, bool documentsMode) {
            return recordPage({session, {}, service, documentsMode}, QStringLiteral("adminStandIn"));
        };
        // Built after the factories are in place, because the drawer is made with the workspace
        // and shows which modules have one.
        m_fx = std::make_unique<WorkspaceFixture>();
        OfficeBackendFixture::installCompanyList(
            m_fx->backend, {Row{{QStringLiteral("Empresa"), QStringLiteral("E1")}, {QStringLiteral("Descricao"), QStringLiteral("Loja")}}});
        m_fx->open({WorkspaceFixture::session(QStringLiteral("E1"), screenGuidA, QStringLiteral("PT"))});
        // open() returns before the company has loaded, and a test that began earlier could find
        // no workspace.
        QTRY_VERIFY(ws() && !m_fx->frame->isLoading());
    }

    void cleanup()
    {
        // The workspace goes first, while the extensions it was built with are still in place.
        m_fx.reset();
        workspaceExtensions() = m_saved;
        // The session's language is kept outside the fixture and would otherwise carry over into
        // the next test.
        OfficeLanguage::reset();
        PosLocaleController::followDevice();
        DeviceLocale::setForTesting(QString());
    }

    // Headings and module labels are compared as one flat list, so a module that moves to another
    // section fails here even if its label is the same.
    void drawerListsTheSectionsInOrder()
    {
        const QStringList expected{
            QStringLiteral("KIVO"), QStringLiteral("KIVO"), QStringLiteral("Reparações"), QStringLiteral("Ordem Serviço"),
            QStringLiteral("PRINCIPAL"), QStringLiteral("Início"), QStringLiteral("TPV"), QStringLiteral("Documento"),
            QStringLiteral("Documento de Fornecedor"), QStringLiteral("BASE"), QStringLiteral("Clientes/Fornecedores"),
            QStringLiteral("Catálogo"), QStringLiteral("Categorias"), QStringLiteral("FINANCEIRO"),
            QStringLiteral("Conta Corrente"), QStringLiteral("Dívida / Recibo"), QStringLiteral("Pesquisa Documento"),
            QStringLiteral("e Fatura"), QStringLiteral("GESTÃO"), QStringLiteral("Tipos / Séries"),
            QStringLiteral("Utilizador"), QStringLiteral("Sair")};
        QCOMPARE(ws()->drawer()->entries(), expected);
        // Index 3 has no tile: the indexes in the drawer have a gap, and a tile's position cannot
        // be computed from its module number.
        QVERIFY(!find<QPushButton>(ws()->drawer(), QStringLiteral("drawerModule3")));
        QCOMPARE(fiscalModuleIndex(), 12);
        // Home is marked.
        QVERIFY(find<QPushButton>(ws()->drawer(), QStringLiteral("drawerModule0"))->isChecked());
    }

    void logoutIsOfferedOutsideHomeOnly_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<bool>("shown");
        QTest::newRow("home") << 0 << false;
        QTest::newRow("categories") << 6 << true;
        QTest::newRow("service module") << 15 << true;
    }

    void logoutIsOfferedOutsideHomeOnly()
    {
        QFETCH(int, module);
        QFETCH(bool, shown);
        // Selects directly, without the drawer, so the row tests nothing but the state after the
        // change.
        ws()->select(module);
        QCOMPARE(ws()->state()->selectedModule, module);
        QCOMPARE(find<QToolButton>(ws(), QStringLiteral("railLogoutButton"))->isVisible(), shown);
        QCOMPARE(find<QToolButton>(ws(), QStringLiteral("topLogoutButton"))->isVisible(), shown);
        // The drawer keeps its entry even at home, where both buttons are hidden.
        QVERIFY(ws()->drawer()->entries().contains(QStringLiteral("Sair")));
        // The word once, in the top bar; the rail beside it an icon with the word as its tooltip,
        // whether or not the desktop's icon theme has one.
        auto *rail = find<QToolButton>(ws(), QStringLiteral("railLogoutButton"));
        QVERIFY(!rail->icon().isNull());
        QCOMPARE(rail->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(rail->toolTip(), QStringLiteral("Sair"));
        QCOMPARE(find<QLabel>(ws(), QStringLiteral("workspaceTitle"))->toolTip(), WorkspaceModules::at(module).label);
        // At home there is no visible button to press. Elsewhere the press must leave the sign-in
        // page as the single route.
        if (shown) {
            QTest::mouseClick(find<QToolButton>(ws(), QStringLiteral("topLogoutButton")), Qt::LeftButton);
            QCOMPARE(m_fx->routes(), QList<QWidget *>{m_fx->signIn.data()});
        }
    }

    void pointOfSaleRestoresTheLanguageAndKeepsTheModule_data()
    {
        QTest::addColumn<QString>("chosen"); // empty: none chosen
        QTest::newRow("chosen language comes back") << QStringLiteral("fr-FR");
        QTest::newRow("none chosen: device again") << QString();
    }

    void pointOfSaleRestoresTheLanguageAndKeepsTheModule()
    {
        QFETCH(QString, chosen);
        // An empty column stands for "no code configured", which the controller reports as an
        // optional without a value and not as an empty string.
        const std::optional<QString> before = chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
        // Starts away from home, so that a return which fell back to home would be noticed.
        ws()->select(6);
        if (before) {
            PosLocaleController::useConfiguredCode(before);
        } else {
            PosLocaleController::followDevice();
        }
        // Read back from the controller, so the later comparison uses the form it stores and not
        // the text of the row.
        const std::optional<QString> after = PosLocaleController::configuredCode();
        QCOMPARE(after.has_value(), before.has_value());
        QTest::mouseClick(find<QToolButton>(ws(), QStringLiteral("posButton")), Qt::LeftButton);
        QTRY_VERIFY(m_lastPage && m_fx->navigator->currentPage() == m_lastPage);
        QCOMPARE(m_calls.size(), 1);
        QCOMPARE(m_calls[0].session, ws()->session());
        QCOMPARE(m_calls[0].endpoint, m_fx->backend.url());
        QCOMPARE(PosLocaleController::configuredCode(), std::optional<QString>(QStringLiteral("de-DE")));

        m_fx->navigator->pop(QVariant(false)); // back arrow: no session end
        // Waited for, because the language is put back after the page has closed and not
        // necessarily within pop().
        QTRY_COMPARE(PosLocaleController::configuredCode(), after);
        QCOMPARE(ws()->state()->selectedModule, 6);
        QVERIFY(find<QPushButton>(ws()->drawer(), QStringLiteral("drawerModule6"))->isChecked());
        // The point of sale opens as a page over the workspace, so its own tile must not become
        // the marked one.
        QVERIFY(!find<QPushButton>(ws()->drawer(), QStringLiteral("drawerModule1"))->isChecked());
        QVERIFY(!sessionDialog());
        QCOMPARE(m_fx->navigator->currentPage(), m_fx->frame.data());
    }

    void theOfficeKeepsTheSessionsWayOfWritingAmountsWhateverTheTillChooses()
    {
        m_fx.reset();
        // Set before the frame opens, so the Portuguese format below can come only from the
        // session just opened, whose country is PT, replacing this one.
        OfficeLanguage::useSessionLanguage(QStringLiteral("GB")); // as another company left it
        m_fx = std::make_unique<WorkspaceFixture>();
        OfficeBackendFixture::installCompanyList(
            m_fx->backend, {Row{{QStringLiteral("Empresa"), QStringLiteral("E1")}, {QStringLiteral("Descricao"), QStringLiteral("Loja")}}});
        m_fx->open({WorkspaceFixture::session(QStringLiteral("E1"), screenGuidA, QStringLiteral("PT"))});
        QTRY_VERIFY(ws() && !m_fx->frame->isLoading());
        // The digits before and after the decimal mark are held apart. With two decimals, 4559 and
        // 86 become 4 559,86, with a no-break space between the thousands and a comma before the
        // decimals.
        const OfficeNumber::Decimal amount{false, QStringLiteral("4559"), QStringLiteral("86")};
        QCOMPARE(OfficeNumber::format(amount, 2), QStringLiteral("4\u00A0559,86"));
        // The point of sale's stand-in chooses German, which groups with a point.
        QTest::mouseClick(find<QToolButton>(ws(), QStringLiteral("posButton")), Qt::LeftButton);
        QTRY_VERIFY(m_lastPage && m_fx->navigator->currentPage() == m_lastPage);
        QCOMPARE(PosLocaleController::configuredCode(), std::optional<QString>(QStringLiteral("de-DE")));
        // Had the office followed the till, this would read 4.559,86.
        QCOMPARE(OfficeNumber::format(amount, 2), QStringLiteral("4\u00A0559,86"));
        // The editable form leaves the grouping out, so 4559,86 has no space to type around.
        QCOMPARE(OfficeNumber::editable(amount, 2), QStringLiteral("4559,86"));
    }

    void anExpiredPointOfSaleEndsTheSession()
    {
        clickDrawer(ws(), WorkspaceModules::pointOfSale);
        QTRY_VERIFY(m_lastPage && m_fx->navigator->currentPage() == m_lastPage);
        // A page result of true reports that the session expired, while false, as from the back
        // arrow, simply returns to the workspace.
        m_fx->navigator->pop(QVariant(true));
        answerSessionEnded();
        QTRY_COMPARE(m_fx->routes(), QList<QWidget *>{m_fx->signIn.data()});
    }

    void aSessionEndWithAPageOpenClosesTheWholeFrame()
    {
        QTest::mouseClick(find<QToolButton>(ws(), QStringLiteral("shortcut1")), Qt::LeftButton); // Agenda
        QTRY_VERIFY(m_lastPage && m_lastPage->objectName() == QLatin1String("agendaStandIn"));
        QCOMPARE(m_calls.constLast().service, m_fx->frame->service());
        // sessionEnded() waits for the dialog that this test must answer itself, so it is started
        // here and not waited for. The screen is passed as an argument because a coroutine keeps
        // copies of its parameters, while captures would be gone with the temporary lambda once it
        // suspends.
        [](WorkspaceScreen *screen) -> QCoro::Task<void> { co_await screen->sessionEnded(); }(ws());
        answerSessionEnded();
        // Both the agenda page and the frame beneath it must be gone.
        QTRY_COMPARE(m_fx->routes(), QList<QWidget *>{m_fx->signIn.data()});
    }

    // Modules 10 and 11 open the same administration page and differ in the flag alone.
    void administrationOpensInTheModeOfItsModule_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<bool>("documentsMode");
        QTest::newRow("types and series") << 10 << true;
        QTest::newRow("users") << 11 << false;
    }

    void administrationOpensInTheModeOfItsModule()
    {
        QFETCH(int, module);
        QFETCH(bool, documentsMode);
        clickDrawer(ws(), module);
        QTRY_VERIFY(m_lastPage && m_fx->navigator->currentPage() == m_lastPage);
        QCOMPARE(m_calls.size(), 1);
        QCOMPARE(m_calls[0].documentsMode, documentsMode);
        QCOMPARE(m_calls[0].service, m_fx->frame->service());
        // The page opens over the workspace, so the selection stays at home.
        QCOMPARE(ws()->state()->selectedModule, 0);
    }

    void aMissingPageSaysItIsNotAvailable()
    {
        // Takes effect although the workspace already exists, because the factory is looked up
        // when the shortcut is pressed.
        workspaceExtensions().kanbanPage = nullptr;
        QTest::mouseClick(find<QToolButton>(ws(), QStringLiteral("shortcut2")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<UnavailablePage *>(m_fx->navigator->currentPage()));
        auto *page = m_fx->navigator->currentPage();
        QCOMPARE(find<QLabel>(page, QStringLiteral("unavailableText"))->text(), UnavailablePage::message());
        QTest::mouseClick(find<QPushButton>(page, QStringLiteral("unavailableBackButton")), Qt::LeftButton);
        QCOMPARE(m_fx->navigator->currentPage(), m_fx->frame.data());
    }

    // Every module name shows whole, and the buttons beside the title stay where they are
    // whichever module is shown, on a wide and on a narrow window.
    void theTitleIsNeverCutAndTheButtonsStay_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 900;
    }

    void theTitleIsNeverCutAndTheButtonsStay()
    {
        QFETCH(int, windowWidth);
        m_fx->window->resize(windowWidth, 800);
        auto *title = find<QLabel>(ws(), QStringLiteral("workspaceTitle"));
        auto *pos = find<QToolButton>(ws(), QStringLiteral("posButton"));
        // Empty for the first module, where value_or(x) compares x with itself. From then on each
        // position must equal the one before it.
        std::optional<int> posX;
        for (int module : {0, 4, 6, 2}) {
            ws()->select(module);
            // Lets the layout settle, since the widths and positions below are measured from it.
            QCoreApplication::processEvents();
            const QString label = WorkspaceModules::at(module).label;
            QCOMPARE(title->text(), label);
            // The text above is the full label, but a label widget can still clip what it paints,
            // so the width is measured too.
            QVERIFY2(QFontMetrics(title->font()).horizontalAdvance(label) <= title->contentsRect().width(),
                     qPrintable(label));
            // Measured relative to the workspace, so the result does not depend on which bar or
            // layout holds the button.
            const int x = pos->mapTo(ws(), QPoint()).x();
            QCOMPARE(x, posX.value_or(x));
            posX = x;
        }
    }

    // A module that is not in this build is marked in the drawer and, chosen, shows the same
    // card as a missing page does.
    void modulesNotInThisBuildLookOneWay()
    {
        workspaceExtensions().debtReceiptView = nullptr;
        workspaceExtensions().kanbanPage = nullptr;
        m_fx.reset(); // the drawer is built with the workspace: open it again
        m_fx = std::make_unique<WorkspaceFixture>();
        OfficeBackendFixture::installCompanyList(
            m_fx->backend, {Row{{QStringLiteral("Empresa"), QStringLiteral("E1")}, {QStringLiteral("Descricao"), QStringLiteral("Loja")}}});
        m_fx->open({WorkspaceFixture::session(QStringLiteral("E1"), screenGuidA, QStringLiteral("PT"))});
        QTRY_VERIFY(ws() && !m_fx->frame->isLoading());
        // Module 8 is the debt receipts view whose factory was removed above. Module 2 needs none
        // of the removed factories and carries no mark.
        QVERIFY(find<QLabel>(ws()->drawer(), QStringLiteral("drawerSoon8")));
        QVERIFY(!find<QLabel>(ws()->drawer(), QStringLiteral("drawerSoon2")));
        QVERIFY(!find<QLabel>(ws()->drawer(), QStringLiteral("drawerSoon1"))); // its page is there

        clickDrawer(ws(), 8);
        QCOMPARE(ws()->state()->selectedModule, 8);
        QWidget *inPlace = find<QWidget>(ws(), QStringLiteral("unavailablePanel"));
        QVERIFY(inPlace);
        QTRY_VERIFY(inPlace->isVisible()); // shown with the content, on the next turn of the loop
        QCOMPARE(find<QLabel>(inPlace, QStringLiteral("unavailableTitle"))->text(), WorkspaceModules::at(8).label);
        QCOMPARE(find<QLabel>(inPlace, QStringLiteral("unavailableText"))->text(), UnavailablePage::message());

        QTest::mouseClick(find<QToolButton>(ws(), QStringLiteral("shortcut2")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<UnavailablePage *>(m_fx->navigator->currentPage()));
        QWidget *onPage = find<QWidget>(m_fx->navigator->currentPage(), QStringLiteral("unavailablePanel"));
        QVERIFY(onPage);
        // A meta-object belongs to a class, so equal pointers mean that both panels are of the
        // same widget class, and the style sheets must match as well.
        QCOMPARE(onPage->metaObject(), inPlace->metaObject());
        QCOMPARE(onPage->styleSheet(), inPlace->styleSheet());
    }

    void theSupplierWorkspaceHandsOtherModulesBack()
    {
        // Leaves home first, so that the later check for module 0 shows a real change in the
        // parent.
        ws()->select(6);
        clickDrawer(ws(), WorkspaceModules::supplierDocuments);
        WorkspaceScreen *nested = nullptr;
        // The inner parentheses hold an assignment: each try asks for the current page again, and
        // nested stays null until that page is a workspace.
        QTRY_VERIFY((nested = qobject_cast<WorkspaceScreen *>(m_fx->navigator->currentPage())));
        QVERIFY(nested->supplierDocumentsMode());
        // The nested workspace has a service of its own, which carries the supplier mode, but
        // shares the client and endpoint, so there is no second sign-in.
        QVERIFY(nested->service() != ws()->service());
        QVERIFY(nested->service()->supplierDocuments());
        QCOMPARE(nested->service()->client(), ws()->service()->client());
        QCOMPARE(nested->service()->endpoint(), ws()->service()->endpoint());
        QCOMPARE(nested->session(), ws()->session());
        // Supplier documents are shown by the ordinary documents module, 2, while the title and
        // the marked tile, 13, belong to the supplier entry.
        QCOMPARE(nested->state()->selectedModule, 2);
        QCOMPARE(find<QLabel>(nested, QStringLiteral("workspaceTitle"))->toolTip(),
                 QStringLiteral("Documento de Fornecedor"));
        QVERIFY(find<QPushButton>(nested->drawer(), QStringLiteral("drawerModule13"))->isChecked());
        // Its own company box, from the same frame.
        QVERIFY(nested->findChild<QWidget *>(QStringLiteral("company-selector")));

        // Its own entry does nothing; "Início" closes it and selects home in the parent.
        clickDrawer(nested, WorkspaceModules::supplierDocuments);
        QCOMPARE(m_fx->navigator->currentPage(), nested);
        clickDrawer(nested, WorkspaceModules::home);
        QTRY_COMPARE(m_fx->navigator->currentPage(), m_fx->frame.data());
        QCOMPARE(ws()->state()->selectedModule, 0);

        // "Sair" there closes only the nested page.
        clickDrawer(ws(), WorkspaceModules::supplierDocuments);
        QTRY_VERIFY((nested = qobject_cast<WorkspaceScreen *>(m_fx->navigator->currentPage())));
        QTest::mouseClick(find<QToolButton>(nested, QStringLiteral("topLogoutButton")), Qt::LeftButton);
        QTRY_COMPARE(m_fx->navigator->currentPage(), m_fx->frame.data());
        // The sign-in page and the frame remain, so the user is still signed in.
        QCOMPARE(m_fx->routes().size(), 2);
    }

    void choosingAFinanceViewAgainKeepsIt_data()
    {
        QTest::addColumn<int>("module");
        // Test rows must have exactly the type of their column, hence the cast to int.
        QTest::newRow("debt receipts") << int(WorkspaceModules::debtReceipts);
        QTest::newRow("fiscal documents") << fiscalModuleIndex();
    }

    void choosingAFinanceViewAgainKeepsIt()
    {
        QFETCH(int, module);
        int made = 0;
        WorkspaceExtensions &ext = workspaceExtensions();
        ext.debtReceiptView = [&made](QuenzorService *, QuenzorSession, WorkspaceExtensions::PrintDocument) {
            ++made;
            return new KeptEmbeddedView;
        };
        ext.fiscalView = [&made](QuenzorService *, QuenzorSession, WorkspaceExtensions::PrintDocument,
                                 WorkspaceExtensions::PrintDocument) {
            ++made;
            return new KeptEmbeddedView;
        };
        ws()->select(module, true);
        // Watched and not just remembered: if the view were destroyed and a new one made at the
        // same address, this would be null and the comparison below would fail.
        QPointer<WorkspaceEmbeddedView> first = ws()->embeddedView();
        QVERIFY(first);
        ws()->select(module, true);
        QCoreApplication::processEvents();
        QCOMPARE(ws()->embeddedView(), first.data());
        QCOMPARE(made, 1);
        // Another module in between: the view is made anew.
        ws()->select(WorkspaceModules::home);
        ws()->select(module);
        // One from the first choice, none from the repeated one, and one after home came in
        // between.
        QCOMPARE(made, 2);
        QVERIFY(ws()->embeddedView() != first.data());
    }

    void selectingAModuleClosesEditorsAndClearsTheSearch()
    {
        ws()->select(5);
        WorkspaceScreenState *state = ws()->state();
        state->searchText = QStringLiteral("abc");
        // The filter lives in the catalogue module and not in the screen state, so it needs a
        // check of its own after the catalogue is entered again.
        dynamic_cast<CatalogModule *>(ws()->module(WorkspaceModules::catalog))->filterValues().category = QStringLiteral("C1");
        state->openRecord = OpenRecord{QStringLiteral("Catalog"), Row{{QStringLiteral("Referencia"), QStringLiteral("R1")}}, false};
        // Stands for a search typed but not yet run, which must not fire once another module is
        // shown.
        state->searchTimer()->start();
        ws()->select(6);
        QVERIFY(!state->hasOpenEditor());
        QVERIFY(state->searchText.isEmpty());
        QVERIFY(!state->searchTimer()->isActive());
        // The catalogue entered again lists every category.
        ws()->select(5);
        QVERIFY(dynamic_cast<CatalogModule *>(ws()->module(WorkspaceModules::catalog))->filterValues().category.isEmpty());
    }
};

// The class is declared in a .cpp file, so its generated moc code has to be included below it.
QTEST_MAIN(TestWorkspaceScreen)
#include "tst_workspace_screen.moc"
