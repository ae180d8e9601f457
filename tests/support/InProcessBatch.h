#pragma once

#include "Batch.h"

#include <QString>
#include <QStringList>

#include <variant>

// A batch run in the test's own process, its output as CSV.
struct Batched {
    std::variant<cli::BatchSummary, cli::BatchFailure> outcome;
    QStringList rows; // the CSV output, header row first
};

inline Batched runBatch(cli::ByteSource& source, std::size_t recordLimit = cli::DefaultRecordLimit)
{
    cli::StringSink sink;
    const auto output = cli::BatchOutput::create(cli::BatchOutput::Format::Csv, sink, false);
    cli::BatchOptions options;
    options.recordLimit = recordLimit;
    auto outcome = cli::runBatch(source, *output, options);
    return {std::move(outcome),
            QString::fromStdString(sink.text()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)};
}
