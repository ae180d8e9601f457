#pragma once

#include "Batch.h"

#include <QString>
#include <QStringList>

#include <variant>

// A batch run in the test's own process, its output as CSV.
struct Batched {
    std::variant<instrumentindex::BatchSummary, instrumentindex::BatchFailure> outcome;
    QStringList rows; // the CSV output, header row first
};

inline Batched runBatch(instrumentindex::ByteSource& source,
                        std::size_t recordLimit = instrumentindex::DefaultRecordLimit)
{
    instrumentindex::StringSink sink;
    const auto output = instrumentindex::BatchOutput::create(
        instrumentindex::BatchOutput::Format::Csv, sink, false);
    instrumentindex::BatchOptions options;
    options.recordLimit = recordLimit;
    auto outcome = instrumentindex::runBatch(source, *output, options);
    return {std::move(outcome),
            QString::fromStdString(sink.text()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)};
}
