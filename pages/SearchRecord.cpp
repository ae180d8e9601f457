/*
 * Renders a stored search as Qt strings by handing its request and explanation to selection's
 * formatters and converting what they return. Where figures appear, ResultsRow::numberStyle()
 * supplies the separator, so they are written as in the results grid.
 */
#include "SearchRecord.h"

#include "PageParts.h"
#include "ResultsRow.h"

using PageParts::text;

QString SearchRecord::typedValue(std::size_t value, const QString& separator) const
{
    // One position picks the field's name, its typed text and its unit, so `value` must be below
    // 6, the size of `typed`. With the separator ": ", a typed 30 reads "Ui: 30 V".
    const selection::ValueFieldText& field = selection::ValueFieldTexts[value];
    return text(field.Name) + separator +
           (typed[value].isEmpty() ? QStringLiteral("(empty)") : typed[value]) + QLatin1Char(' ') +
           text(selection::ValueUnit(value));
}

QString SearchRecord::headline(const QLocale& locale) const
{
    return QString::fromStdString(
        selection::ExplanationHeadline(request, explanation, ResultsRow::numberStyle(locale)));
}

QString SearchRecord::suitableList() const
{
    return QString::fromStdString(selection::SuitableList(explanation));
}

QStringList SearchRecord::headers()
{
    QStringList headers;
    for (std::string_view header : selection::ExplanationHeaders)
        headers << text(header);
    return headers;
}

QStringList SearchRecord::cells(std::size_t row, const QLocale& locale) const
{
    QStringList cells;
    for (const std::string& cell :
         selection::ExplanationCells(explanation, row, ResultsRow::numberStyle(locale)))
        cells << QString::fromStdString(cell);
    return cells;
}

QString SearchRecord::oneLine(std::size_t row, const QLocale& locale) const
{
    return QString::fromStdString(
        selection::ExplanationOneLine(explanation, row, ResultsRow::numberStyle(locale)));
}
