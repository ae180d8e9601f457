/*
 * Catches what escapes Qt's event delivery, passes its message to ErrorNet and returns false, as
 * for an unhandled event.
 */
#include "SelectorApplication.h"

#include "ErrorNet.h"

SelectorApplication::SelectorApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool SelectorApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ErrorNet::reportLater(ErrorNet::currentExceptionMessage());
        return false;
    }
}
