#include "IndexWindowPlugin.h"

#include "ErrorNet.h"
#include "IndexWindow.h"

QString IndexWindowPlugin::chooseIndexFile(QWidget* parent)
{
    return IndexWindow::chooseIndexFile(parent);
}

IndexView* IndexWindowPlugin::createWindow(Messages& messages, QWidget* parent)
{
    // The plugin carries its own copy of the error net: errors escaping the window's handlers
    // are shown in the program's boxes too.
    ErrorNet::setMessages(&messages);
    return new IndexWindow(messages, parent);
}
