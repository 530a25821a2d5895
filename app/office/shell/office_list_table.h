#pragma once

#include "platform/app_export.h"

class QTableView;

// A list table a module draws itself (pinned columns, buttons in its cells), made for one
// list content and gone with it; the list sets its model and rows.
class APP_EXPORT OfficeListTable
{
public:
    virtual ~OfficeListTable();

    // The view, a child of the frame it was made in.
    virtual QTableView *view() const = 0;
    // True when the table sizes its own columns and follows its own resizes.
    virtual bool ownWidths() const { return false; }
    // Sizes the columns after the model or its rows changed (for ownWidths()).
    virtual void layOutColumns() {}
    // The last columns that keep their set widths (icons) when the list measures the others.
    virtual int fixedColumns() const { return 0; }
    // Follows the state (the spinner of a running print).
    virtual void refresh() {}
};
