#include "ResultsRow.h"

#include "PageParts.h"

using PageParts::text;

QStringList ResultsRow::headers()
{
    return {QStringLiteral("Model"),       QStringLiteral("Gas Group"),
            QStringLiteral("Description"), QStringLiteral("Max Power"),
            QStringLiteral("Max Current"), QStringLiteral("Resistance")};
}

QStringList ResultsRow::cells(const selection::TTableEntry& entry, const QLocale& locale)
{
    // General form: at most 15 significant digits, no trailing zeros, no group separator.
    QLocale numbers = locale;
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    return {text(entry.Model),
            text(entry.GasGroup),
            text(entry.Description),
            QString::number(entry.MaxPower) + QStringLiteral(" mW"),
            numbers.toString(entry.MaxCurrent, 'g', 15) + QStringLiteral(" mA"),
            QString::number(entry.Resistance) + QStringLiteral(" Ohm")};
}
