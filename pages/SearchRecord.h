#pragma once

#include "SearchExplanation.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <array>
#include <cstddef>

// What the engineer last asked of the Digital Output page and what the rule said of every
// configuration: the explanation window shows it, the results grid's tooltips quote it, and
// the PDF record files it. The texts are the window's; figures are in the user's locale.
struct SearchRecord {
    enum class Request { None, Search, ListAll };

    Request request = Request::None; // None until the first search or "list all"
    std::array<QString, 6> typed;    // the six field texts at that moment, in query order
    selection::SearchExplanation explanation;
    QDateTime madeAt;

    // "Ui", "Ii", "Pi", "Coil Resistance", "Cable Resistance", "Min. Exciting Current".
    [[nodiscard]] static QString valueName(std::size_t value);
    // "V", "mA", "mW", "Ohm", "Ohm", "mA".
    [[nodiscard]] static QString valueUnit(std::size_t value);

    // One or two sentences: what the search said, or what "list all" shows.
    [[nodiscard]] QString headline(const QLocale& locale = QLocale()) const;
    // The rows the search listed ("KV506C/1, KV506C/2"), or "none".
    [[nodiscard]] QString suitableList() const;

    // The explanation table: "Configuration", "Verdict", "Why", "Delivered", "Margin",
    // "Largest cable".
    [[nodiscard]] static QStringList headers();
    // A row of it; every cell but the name is empty when no row could be judged.
    [[nodiscard]] QStringList cells(std::size_t row, const QLocale& locale = QLocale()) const;
    // The row in one line, for a tooltip: delivered current and margin, or why it fails.
    [[nodiscard]] QString oneLine(std::size_t row, const QLocale& locale = QLocale()) const;
};

// A configuration as the model code and its outputs joined: "KV506C/2".
[[nodiscard]] QString configurationName(std::size_t row);
