// The program: sets the application title, builds the main window and runs the event loop.

#include "ApplicationSetup.h"
#include "ErrorNet.h"
#include "SelectorApplication.h"
#include "Unit1.h"

int main(int argc, char* argv[])
{
    SelectorApplication application(argc, argv);
    prepareApplication();

    TForm1 Form1;
    ErrorNet::setMessages(&Form1.messages());
    Form1.show();
    const int status = QApplication::exec();
    ErrorNet::setMessages(nullptr);
    return status;
}
