/*
 * Ties the provider's class id to the function that creates data sources.
 */
#include "provider/Provider.h"

#include "platform/oledb/OleDb.h"
#include "provider/DataSource.h"

void RegisterProvider()
{
    CoRegisterClass(CLSID_QuilloryProvider, &DataSource::Create);
}
