#pragma once

#include <QPdfDocument>
#include <QPdfView>
#include <QWidget>

// The document a PDF preview shows, read through its page view (the view comes from the PDF
// pages module); null while nothing is shown.
inline QPdfDocument *shownPdfDocument(const QWidget *preview)
{
    const auto *view = preview ? preview->findChild<QPdfView *>() : nullptr;
    return view ? view->document() : nullptr;
}
