#pragma once

#include "BatchOutput.h"
#include "PartSink.h"

#include <functional>
#include <optional>
#include <string>

namespace instrumentindex {

// Goes through the valves to export in order, calling `visit` for each until it returns
// false; it must give the same valves each time it is called.
using EachValve = std::function<void(const std::function<bool(const ValveRow&)>& visit)>;

// The results workbook's parts (ResultsSheet laid out by SheetPartsWriter) for the valves
// `each` gives: once to measure the columns, once to write the rows. Nothing, or why the
// workbook could not be written (the sink's parts are then incomplete, to be thrown away).
[[nodiscard]] std::optional<std::string> writeResultsParts(PartSink& sink, bool explain,
                                                           const EachValve& each);

} // namespace instrumentindex
