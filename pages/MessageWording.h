#pragma once

#include "Messages.h"

// The program's words for its boxes, from selection/'s texts: "Warning", "Information", and
// errors titled `errorTitle` (the application title) with their text ended as
// errorBoxText() ends it.
[[nodiscard]] BoxWording messageWording(const QString& errorTitle);

// The text of the error box: the message as selection::ErrorBoxText ends it.
[[nodiscard]] QString errorBoxText(const QString& message);
