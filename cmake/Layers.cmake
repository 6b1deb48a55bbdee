# The layers of src/: for each folder, the folders below it that its files may include. A file may
# always include files of its own folder; a folder inside it is a layer of its own. Qt is kept to the class
# library by linking, SQLite to the provider the same way; this table keeps the program's own
# folders in order, so that nothing reaches up a layer.
set(PLAIN_PLATFORM platform/com platform/oledb platform/kernel platform/controls)
set(WINDOW_PLATFORM ${PLAIN_PLATFORM} platform/classlib platform/pocketpc)

set(LAYER_platform/com "")
set(LAYER_platform/oledb platform/com)
set(LAYER_platform/kernel platform/com)
set(LAYER_platform/controls platform/com)
set(LAYER_platform/classlib ${PLAIN_PLATFORM} platform/classlib/qt)
set(LAYER_platform/classlib/qt ${PLAIN_PLATFORM} platform/classlib)
set(LAYER_platform/pocketpc ${PLAIN_PLATFORM} platform/classlib platform/classlib/qt)

set(LAYER_provider ${PLAIN_PLATFORM})
set(LAYER_format ${PLAIN_PLATFORM})
set(LAYER_schema ${PLAIN_PLATFORM})
set(LAYER_db ${PLAIN_PLATFORM} schema)
set(LAYER_tableview ${PLAIN_PLATFORM} format db schema)

set(LAYER_res ${WINDOW_PLATFORM} res/pictures)
set(LAYER_presentation ${WINDOW_PLATFORM} res)
set(LAYER_schema/windows ${WINDOW_PLATFORM} res presentation db schema)
set(LAYER_tableview/windows ${WINDOW_PLATFORM} res presentation format db schema tableview)
set(LAYER_dialogs ${WINDOW_PLATFORM} res presentation format)
# The shell puts the program together: every window, and the provider it registers at start-up.
set(LAYER_shell ${WINDOW_PLATFORM} res presentation format db schema tableview schema/windows
    tableview/windows dialogs provider)
