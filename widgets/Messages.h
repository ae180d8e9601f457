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

// The text of the error box: the message, with a full stop appended when its last character
// sorts after "." (a letter, a digit, anything above 127, or "/", ":", "?", "]", "_" …).
// A message that ends in a blank, a quote, ")", ",", "-", "!" or "." is shown as it is.
[[nodiscard]] QString errorBoxText(const QString& message);
