#pragma once

#include <QString>

#include <functional>

// The modal boxes the program shows, each with one OK button: warnings and information about
// what the user typed, and the error box for anything that went wrong. Pages talk to this
// interface so that tests can record the boxes instead of opening them.
class Messages {
public:
    virtual ~Messages() = default;

    virtual void warning(const QString& text) = 0;     // titled as a warning
    virtual void information(const QString& text) = 0; // titled as information
    // Titled with the application title, stop icon; the text as the program ends it.
    virtual void error(const QString& message) = 0;
};

// What the boxes say that is the program's, not theirs: the titles, and how an error's
// message becomes the error box's text.
struct BoxWording {
    QString warningTitle;
    QString informationTitle;
    QString errorTitle;
    std::function<QString(const QString&)> errorText;
};
