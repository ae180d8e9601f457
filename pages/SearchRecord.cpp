#include "SearchRecord.h"

#include "PageParts.h"

#include <cmath>

using PageParts::text;
using selection::RowTest;

namespace {

constexpr const char* Ohm = " Ohm"; // the unit as the page writes it

QLocale numbersOf(const QLocale& locale)
{
    QLocale numbers = locale;
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    return numbers;
}

// A computed figure to one decimal, without a trailing zero decimal: "43.2", "571".
QString figure(double value, const QLocale& locale)
{
    const double tenths = std::round(value * 10) / 10;
    if (tenths == 0)
        return QStringLiteral("0"); // not "-0"
    const QLocale numbers = numbersOf(locale);
    if (tenths == std::trunc(tenths))
        return numbers.toString(tenths, 'f', 0);
    return numbers.toString(tenths, 'f', 1);
}

// A value as read, or a constant of the rule: at most 15 significant digits.
QString number(double value, const QLocale& locale)
{
    return numbersOf(locale).toString(value, 'g', 15);
}

QString milliamps(double value, const QLocale& locale)
{
    return figure(value, locale) + QStringLiteral(" mA");
}

bool computedCurrent(RowTest test)
{
    return test == RowTest::Passed || test == RowTest::ExcitingCurrent ||
           test == RowTest::SingleOutput;
}

} // namespace

QString configurationName(std::size_t row)
{
    const selection::TTableEntry& entry = selection::DriverTable[row];
    return text(entry.Model) + QLatin1Char('/') + QString::number(entry.Channels);
}

QString SearchRecord::valueName(std::size_t value)
{
    static const char* const names[] = {
        "Ui", "Ii", "Pi", "Coil Resistance", "Cable Resistance", "Min. Exciting Current"};
    return QString::fromLatin1(names[value]);
}

QString SearchRecord::valueUnit(std::size_t value)
{
    static const char* const units[] = {"V", "mA", "mW", "Ohm", "Ohm", "mA"};
    return QString::fromLatin1(units[value]);
}

QString SearchRecord::headline(const QLocale& locale) const
{
    namespace o = selection::outcome;
    const QString notTested = QStringLiteral(" No configuration was tested.");
    const auto outcomeSentence = [&]() -> QString {
        return std::visit(
            selection::Overloaded{
                [&](const o::ValueMissing&) -> QString {
                    return text(selection::ValueMissingMessage) + QLatin1Char('.') + notTested;
                },
                [&](const o::UiTooLow&) -> QString {
                    return text(selection::UiTooLowMessage) + QLatin1Char('.') + notTested;
                },
                [&](const o::NotANumber& unreadable) -> QString {
                    return QString::fromStdString(selection::NotANumberMessage(unreadable.text)) +
                           QStringLiteral(" (") +
                           valueName(static_cast<std::size_t>(unreadable.field)) +
                           QStringLiteral(").") + notTested;
                },
                [&](const o::DivisionByZero&) -> QString {
                    QString stop;
                    for (std::size_t r = 0; r < explanation.Rows.size(); ++r)
                        if (explanation.Rows[r].Judgement.Result == RowTest::ZeroLoop)
                            stop = configurationName(r);
                    return text(selection::DivisionByZeroMessage) +
                           QStringLiteral(". The search stopped at ") + stop +
                           QStringLiteral(", whose loop resistance is 0") + QLatin1String(Ohm) +
                           QLatin1Char('.');
                },
                [&](const o::NoRowPasses&) -> QString {
                    return text(selection::NoRowPassesMessage) +
                           QStringLiteral(". Each configuration fails the test shown.");
                },
                [&](const o::RowsPass& pass) -> QString {
                    return number(static_cast<double>(pass.rows.size()), locale) +
                           QStringLiteral(" of ") +
                           number(static_cast<double>(selection::DriverTableRowCount), locale) +
                           QStringLiteral(" configurations suit this application.");
                },
            },
            explanation.Outcome);
    };

    switch (request) {
    case Request::None:
        break;
    case Request::Search:
        return outcomeSentence();
    case Request::ListAll:
        return QStringLiteral("All ") +
               number(static_cast<double>(selection::DriverTableRowCount), locale) +
               QStringLiteral(" configurations are listed, whatever the values. "
                              "Against the values typed: ") +
               outcomeSentence();
    }
    return QStringLiteral("No search has been made yet.");
}

QString SearchRecord::suitableList() const
{
    QStringList names;
    if (explanation.RowsJudged)
        for (std::size_t r = 0; r < explanation.Rows.size(); ++r)
            if (explanation.Rows[r].Tested &&
                explanation.Rows[r].Judgement.Result == RowTest::Passed)
                names << configurationName(r);
    return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
}

QStringList SearchRecord::headers()
{
    return {QStringLiteral("Configuration"), QStringLiteral("Verdict"),
            QStringLiteral("Why"),           QStringLiteral("Delivered"),
            QStringLiteral("Margin"),        QStringLiteral("Largest cable")};
}

QStringList SearchRecord::cells(std::size_t row, const QLocale& locale) const
{
    QStringList cells{configurationName(row), {}, {}, {}, {}, {}};
    if (request == Request::None || !explanation.RowsJudged)
        return cells;
    const selection::RowExplanation& explained = explanation.Rows[row];
    if (!explained.Tested) {
        cells[1] = QStringLiteral("Not tested");
        cells[2] = QStringLiteral("The search stopped before this configuration");
        return cells;
    }

    const selection::TTableEntry& entry = selection::DriverTable[row];
    const selection::ValveValues& v = explanation.Values;
    const selection::RowJudgement& judgement = explained.Judgement;
    cells[1] = judgement.Result == RowTest::Passed ? QStringLiteral("Suitable")
                                                   : QStringLiteral("Not suitable");
    switch (judgement.Result) {
    case RowTest::Passed:
        cells[2] = QStringLiteral("Passes every test");
        break;
    case RowTest::UiTooLow:
        cells[2] = QStringLiteral("Ui ") + number(v.Ui, locale) +
                   QStringLiteral(" V is not above ") + number(selection::VoltageBound, locale) +
                   QStringLiteral(" V");
        break;
    case RowTest::Current:
        cells[2] = QStringLiteral("Max current ") + number(entry.MaxCurrent, locale) +
                   QStringLiteral(" mA is above Ii ") + number(v.Ii, locale) +
                   QStringLiteral(" mA");
        break;
    case RowTest::Power:
        cells[2] = QStringLiteral("Max power ") + number(entry.MaxPower, locale) +
                   QStringLiteral(" mW is not below Pi ") + number(v.Pi, locale) +
                   QStringLiteral(" mW");
        break;
    case RowTest::ZeroLoop:
        cells[2] = QStringLiteral("Loop resistance 0") + QLatin1String(Ohm) +
                   QStringLiteral(": division by zero");
        break;
    case RowTest::ExcitingCurrent:
        cells[2] = QStringLiteral("Delivers less than the ") + number(v.MinimumCurrent, locale) +
                   QStringLiteral(" mA needed (loop ") + figure(judgement.LoopResistance, locale) +
                   QLatin1String(Ohm) + QLatin1Char(')');
        break;
    case RowTest::SingleOutput:
        cells[2] = QStringLiteral("A single output is not offered above ") +
                   number(selection::HighCurrentThreshold, locale) + QStringLiteral(" mA");
        break;
    }
    if (computedCurrent(judgement.Result))
        cells[3] = milliamps(judgement.DeliveredCurrent, locale);
    if (judgement.Result == RowTest::Passed) {
        cells[4] = milliamps(explained.Margin, locale);
        if (!std::isnan(explained.MarginPercent))
            cells[4] += QStringLiteral(" (") + figure(explained.MarginPercent, locale) +
                        QStringLiteral(" %)");
        cells[5] = std::isinf(explained.LargestCable)
                       ? QStringLiteral("any")
                       : figure(explained.LargestCable, locale) + QLatin1String(Ohm);
    }
    return cells;
}

QString SearchRecord::oneLine(std::size_t row, const QLocale& locale) const
{
    const QStringList c = cells(row, locale);
    if (c[1].isEmpty())
        return {};
    if (explanation.Rows[row].Tested && explanation.Rows[row].Judgement.Result == RowTest::Passed)
        return QStringLiteral("Delivers ") + c[3] + QStringLiteral(", margin ") + c[4] +
               QStringLiteral(", cable up to ") + c[5];
    return c[1] + QStringLiteral(": ") + c[2];
}
