// Quillory: the program's entry point and its one application object.

#include <chrono>
#include <cstdlib>

#include "platform/classlib/ResourceTable.h"
#include "platform/classlib/WinApp.h"
#include "provider/Provider.h"
#include "res/Resources.h"
#include "shell/BrowserApp.h"
#include "tableview/PageReader.h"

CBrowserApp theApp;

int main(int argc, char** argv)
{
    AfxSetResourceTable(&ProgramResources());
    RegisterProvider();
    const int code = AfxWinMain(argc, argv);
    // A table page's reader left in an engine step nobody can cut short still uses the engine: the
    // program ends without waiting for it, and without tearing down what it uses under it.
    if (!CPageReader::WaitForAbandonedReaders(std::chrono::milliseconds(200)))
        std::_Exit(code);
    return code;
}
