#pragma once

#include "DriverTable.h"
#include "PageTexts.h"

#include <QLocale>
#include <QStringList>

// The results grid's view of a driver configuration.
namespace ResultsRow {

// "Model", "Gas Group", "Description", "Max Power", "Max Current", "Resistance".
[[nodiscard]] QStringList headers();

// The six cells of a row: power and resistance as integers with their units, the current in
// general form in the user's locale ("74.1 mA", "93 mA"; "74,1 mA" in German).
[[nodiscard]] QStringList cells(const selection::TTableEntry& entry,
                                const QLocale& locale = QLocale());

// The locale's decimal separator, with which selection/ writes figures ("." when the
// locale's is not a single ASCII character).
[[nodiscard]] selection::NumberStyle numberStyle(const QLocale& locale);

} // namespace ResultsRow
