#pragma once

#include <QString>
#include <QStringList>

// The switches the engine reads from QTWEBENGINE_CHROMIUM_FLAGS, split as the engine splits
// them: at blanks, with double quotes around blanks that belong to a switch.
QStringList splitEngineSwitches(const QString& text);

// The user's switches (the variable's text) with the view's own switches after them, so that
// they hold whatever the user set: the engine takes the last of a switch given twice, and
// reads nothing after a bare "--" as a switch, so the view's come before one. A user's switch
// of the same name as one of the view's is dropped.
QString withViewSwitches(const QString& userSwitches);
