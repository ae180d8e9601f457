#pragma once

#include <QApplication>

// The application object, with the last-resort net for errors: an exception that escapes an
// event handler ends that handler, is shown in the error box, and the program goes on.
// Handlers of our own catch at their own boundary (ErrorNet::guarded); this catches the rest.
class SelectorApplication : public QApplication {
public:
    SelectorApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
