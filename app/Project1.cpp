// The program: sets the application title, builds the main window and runs the event loop.

#include "ApplicationSetup.h"
#include "CommandLine.h"
#include "ErrorNet.h"
#include "SelectorApplication.h"
#include "Unit1.h"

int main(int argc, char* argv[])
{
    // --version and --help are answered before any window system is asked for, so that they
    // work without a display, as a desktop program's do.
    if (const auto status = answerCommandLine(argc, argv))
        return *status;

    SelectorApplication application(argc, argv);
    prepareApplication();

    TForm1 Form1;
    ErrorNet::setMessages(&Form1.messages());
    Form1.show();
    const int status = QApplication::exec();
    ErrorNet::setMessages(nullptr);
    return status;
}
