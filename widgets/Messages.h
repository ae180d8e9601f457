#pragma once

#include <QString>

// The modal boxes the program shows, each with one OK button: warnings and information about
// what the user typed, and the error box for anything that went wrong. Pages talk to this
// interface so that tests can record the boxes instead of opening them.
class Messages {
public:
    virtual ~Messages() = default;

    virtual void warning(const QString& text) = 0;     // titled "Warning"
    virtual void information(const QString& text) = 0; // titled "Information"
    // Titled with the application title, stop icon; the text as errorBoxText() makes it.
    virtual void error(const QString& message) = 0;
};

// The text of the error box: the message as selection::ErrorBoxText ends it.
[[nodiscard]] QString errorBoxText(const QString& message);
