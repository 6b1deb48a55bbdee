// Quillory: the program's entry point and its one application object.

#include "platform/classlib/ResourceTable.h"
#include "platform/classlib/WinApp.h"
#include "provider/Provider.h"
#include "res/Resources.h"
#include "shell/BrowserApp.h"

CBrowserApp theApp;

int main(int argc, char** argv)
{
    AfxSetResourceTable(&ProgramResources());
    RegisterProvider();
    return AfxWinMain(argc, argv);
}
