/*
 * Defines the table interface's virtual destructor outside the header.
 */
#include "office/shell/office_list_table.h"

OfficeListTable::~OfficeListTable() = default;
