/*
 * Gathers the registration entry points of the benchmark areas, so the main program needs no
 * header per area. A new area needs a declaration here, a definition such as the one at the end of
 * bench_sale_commands.cpp, and a call in main; registering only queues the benchmarks and runs
 * none.
 */
#pragma once

// Each area registers its benchmarks and table rows; main calls them in table order.
void registerNetworkBenchmarks();
void registerReaderBenchmarks();
void registerEnvelopeBenchmarks();
void registerStartupBenchmarks();
void registerOfficeListBenchmarks();
void registerCatalogMovementBenchmarks();
void registerReceiptBenchmarks();
void registerSaleScreenBenchmarks();
void registerWorkspaceBenchmarks();
void registerEntitySearchBenchmarks();
void registerInvoicePdfBenchmarks();
void registerScannerBenchmarks();
void registerSaleCommandBenchmarks();
void registerOfficeDocumentBenchmarks();
void registerAssistantBenchmarks();
void registerDocumentEditorBenchmarks();
void registerDocumentLinesBenchmarks();
void registerKanbanBenchmarks();
void registerAccountGridBenchmarks();
void registerEntityTabBenchmarks();
void registerDebtGridBenchmarks();
void registerCatalogEditorBenchmarks();
void registerServiceOrderPrintBenchmarks();
void registerDayBenchmarks();
