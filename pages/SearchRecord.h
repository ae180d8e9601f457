#pragma once

#include "ExplanationText.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <array>
#include <cstddef>

// What the engineer last asked of the Digital Output page and what the rule said of every
// configuration: the explanation window shows it, the results grid's tooltips quote it, and
// the PDF record files it. The words are selection/'s; figures take the locale's separator.
struct SearchRecord {
    selection::Request request = selection::Request::None; // until the first search
    std::array<QString, 6> typed; // the six field texts at that moment, in query order
    selection::SearchExplanation explanation;
    QDateTime madeAt;

    // "Ui 30 V", "Coil Resistance (empty) Ohm": a value as typed, named, with its unit.
    [[nodiscard]] QString typedValue(std::size_t value, const QString& separator) const;
    [[nodiscard]] QString headline(const QLocale& locale = QLocale()) const;
    [[nodiscard]] QString suitableList() const;
    [[nodiscard]] static QStringList headers();
    [[nodiscard]] QStringList cells(std::size_t row, const QLocale& locale = QLocale()) const;
    [[nodiscard]] QString oneLine(std::size_t row, const QLocale& locale = QLocale()) const;
};
