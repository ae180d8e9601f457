/*
 * Converts selection's result headers and cell texts to Qt strings, with numberStyle() carrying
 * the locale's decimal separator into the cells.
 */
#include "ResultsRow.h"

#include "PageParts.h"
#include "PageTexts.h"

using PageParts::text;

selection::NumberStyle ResultsRow::numberStyle(const QLocale& locale)
{
    const QString point = locale.decimalPoint();
    selection::NumberStyle style;
    // DecimalSeparator takes a single char, so any other separator leaves the style's default; the
    // German "," (0x2C) passes.
    if (point.size() == 1 && point.at(0).unicode() < 0x80)
        style.DecimalSeparator = static_cast<char>(point.at(0).unicode());
    return style;
}

QStringList ResultsRow::headers()
{
    QStringList headers;
    for (std::string_view header : selection::ResultHeaders)
        headers << text(header);
    return headers;
}

QStringList ResultsRow::cells(const selection::TTableEntry& entry, const QLocale& locale)
{
    QStringList cells;
    for (const std::string& cell : selection::ResultCells(entry, numberStyle(locale)))
        cells << QString::fromStdString(cell);
    return cells;
}
