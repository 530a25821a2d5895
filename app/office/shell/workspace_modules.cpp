#include "office/shell/workspace_modules.h"

namespace WorkspaceModules {

const QList<WorkspaceModule> &all()
{
    static const QList<WorkspaceModule> modules{
        {QStringLiteral("Início"), QStringLiteral("Home.Read"), QStringLiteral("go-home"), true},
        {QStringLiteral("TPV"), QStringLiteral("POS.Open"), QStringLiteral("point-of-sale"), false},
        {QStringLiteral("Documento"), QStringLiteral("Document.Query"), QStringLiteral("x-office-document"), true},
        {QStringLiteral("Entregas"), QStringLiteral("Delivery.Query"), QStringLiteral("mail-send"), true},
        {QStringLiteral("Clientes/Fornecedores"), QStringLiteral("Entity.Query"), QStringLiteral("system-users"), true},
        {QStringLiteral("Catálogo"), QStringLiteral("Catalog.Query"), QStringLiteral("package-x-generic"), true},
        {QStringLiteral("Categorias"), QStringLiteral("Category.Query"), QStringLiteral("folder"), true},
        {QStringLiteral("Conta Corrente"), QStringLiteral("CurrentAccount.Query"), QStringLiteral("wallet-open"), true},
        {QStringLiteral("Dívida / Recibo"), QStringLiteral("DebtReceipt.Query"), QStringLiteral("document-print"), true},
        {QStringLiteral("Pesquisa Documento"), QStringLiteral("Document.Search"), QStringLiteral("edit-find"), true},
        {QStringLiteral("Tipos / Séries"), QStringLiteral("Admin"), QStringLiteral("x-office-document"), true},
        {QStringLiteral("Utilizador"), QStringLiteral("Admin"), QStringLiteral("user-identity"), true},
        {QStringLiteral("e Fatura"), QStringLiteral("Fiscal.Query"), QStringLiteral("bank"), true},
        {QStringLiteral("Documento de Fornecedor"), QStringLiteral("Supplier.Document.Query"),
         QStringLiteral("x-office-document"), true},
        {QStringLiteral("KIVO"), QStringLiteral("KIVO"), QStringLiteral("view-grid"), true},
        {QStringLiteral("Reparações"), QStringLiteral("KIVO"), QStringLiteral("applications-engineering"), true},
        {QStringLiteral("Ordem Serviço"), QStringLiteral("KIVO"), QStringLiteral("view-list-details"), true},
    };
    return modules;
}

const WorkspaceModule &at(int index)
{
    return all().at(index);
}

const QList<MenuSection> &menuSections()
{
    static const QList<MenuSection> sections{
        {QStringLiteral("KIVO"), {14, 15, 16}},
        {QStringLiteral("PRINCIPAL"), {0, 1, 2, 13}},
        {QStringLiteral("BASE"), {4, 5, 6}},
        {QStringLiteral("FINANCEIRO"), {7, 8, 9, fiscalModuleIndex()}},
        {QStringLiteral("GESTÃO"), {10, 11}},
    };
    return sections;
}

const QList<TopShortcut> &topShortcuts()
{
    static const QList<TopShortcut> shortcuts{
        {QStringLiteral("Início"), QStringLiteral("go-home"), home},
    };
    return shortcuts;
}

} // namespace WorkspaceModules

int fiscalModuleIndex()
{
    static const int index = [] {
        const QList<WorkspaceModule> &modules = WorkspaceModules::all();
        for (int i = 0; i < modules.size(); ++i) {
            if (modules[i].action == QLatin1String("Fiscal.Query")) {
                return i;
            }
        }
        return -1;
    }();
    return index;
}
