// The instrument index for the browser page's worker: plain C functions over one index at a
// time, read from the File the user chose (FileReaderSync, a slice at a time: memory stays
// flat however long the index) and, for a workbook, from the parts the worker inflated with
// the browser's DecompressionStream. Answers are JSON, valid until the next call.
#include "FileKind.h"
#include "IndexReading.h"
#include "IndexValves.h"
#include "Json.h"
#include "PlanParts.h"
#include "PlanTexts.h"
#include "ResultsParts.h"
#include "ValveCsv.h"
#include "ValvePlan.h"
#include "ValveTable.h"
#include "XlsxZipSink.h"
#include "ZipDirectory.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace instrumentindex;
using namespace indexview;
using web::jsonArray;
using web::JsonObject;
using web::jsonString;

// The worker keeps the File as Module.indexInput.file and each inflated part as a Blob in
// Module.indexInput.parts; these read them synchronously into the module's memory.
// clang-format off
EM_JS(int, orvane_index_read_file, (double offset, char* buffer, int size), {
    try {
        const file = Module.indexInput.file;
        const bytes = new FileReaderSync().readAsArrayBuffer(file.slice(offset, offset + size));
        HEAPU8.set(new Uint8Array(bytes), buffer);
        return bytes.byteLength;
    } catch (error) {
        return -1;
    }
});
EM_JS(int, orvane_index_has_part, (const char* name), {
    return Module.indexInput.parts.has(UTF8ToString(name)) ? 1 : 0;
});
EM_JS(int, orvane_index_read_part, (const char* name, double offset, char* buffer, int size), {
    try {
        const part = Module.indexInput.parts.get(UTF8ToString(name));
        const bytes = new FileReaderSync().readAsArrayBuffer(part.slice(offset, offset + size));
        HEAPU8.set(new Uint8Array(bytes), buffer);
        return bytes.byteLength;
    } catch (error) {
        return -1;
    }
});
// clang-format on

namespace {

// Read from the File at a time: the first block small, for the first rows to come soon, and
// each next one twice as large up to the last size, as each read costs some milliseconds
// whatever its size.
constexpr std::size_t FirstFileBlock = std::size_t{1} << 20;
constexpr std::size_t LargestFileBlock = std::size_t{16} << 20;

// The chosen File, read in blocks.
class FileInput final : public ByteSource {
public:
    explicit FileInput(std::uint64_t size)
        : m_size(size)
    {
    }

    std::size_t read(char* buffer, std::size_t size) override
    {
        if (m_error != 0)
            return 0;
        if (m_at == m_block.size()) {
            m_block.resize(static_cast<std::size_t>(
                std::min<std::uint64_t>(m_blockSize, m_size - std::min(m_size, m_offset))));
            m_blockSize = std::min(LargestFileBlock, 2 * m_blockSize);
            m_at = 0;
            if (m_block.empty())
                return 0;
            const int got = readAt(m_offset, m_block.data(), m_block.size());
            if (got < 0) {
                m_error = EIO;
                m_block.clear();
                return 0;
            }
            m_block.resize(static_cast<std::size_t>(got));
            m_offset += static_cast<std::uint64_t>(got);
            if (got == 0)
                return 0;
        }
        const std::size_t given = std::min(size, m_block.size() - m_at);
        std::copy_n(m_block.data() + m_at, given, buffer);
        m_at += given;
        return given;
    }
    std::size_t size() const override { return static_cast<std::size_t>(m_size); }

    static int readAt(std::uint64_t offset, char* buffer, std::size_t size)
    {
        return orvane_index_read_file(static_cast<double>(offset), buffer, static_cast<int>(size));
    }

private:
    std::uint64_t m_size;
    std::uint64_t m_offset = 0;
    std::string m_block;
    std::size_t m_at = 0;
    std::size_t m_blockSize = FirstFileBlock;
};

// An inflated part, as the worker holds it.
class PartStream final : public EntryStream {
public:
    explicit PartStream(std::string name)
        : m_name(std::move(name))
    {
    }
    std::ptrdiff_t read(char* buffer, std::size_t size) override
    {
        const int got = orvane_index_read_part(m_name.c_str(), static_cast<double>(m_offset),
                                               buffer, static_cast<int>(size));
        if (got < 0) {
            m_error = m_name + ": the inflated part cannot be read";
            return -1;
        }
        m_offset += static_cast<std::uint64_t>(got);
        return got;
    }
    const std::string& error() const override { return m_error; }

private:
    std::string m_name;
    std::uint64_t m_offset = 0;
    std::string m_error;
};

// The workbook's parts: those the worker has inflated are read; asking for one it has not
// names it as wanted (the worker inflates it, then the workbook is opened again).
class WorkerContainer final : public Container {
public:
    WorkerContainer(std::vector<ZipPart> parts, std::shared_ptr<std::optional<ZipPart>> wanted)
        : m_parts(std::move(parts))
        , m_wanted(std::move(wanted))
    {
    }
    bool has(std::string_view name) const override { return find(name) != nullptr; }
    std::variant<std::unique_ptr<EntryStream>, std::string> open(std::string_view name) override
    {
        const ZipPart* part = find(name);
        if (!part)
            return "the workbook has no part " + std::string(name);
        if (std::string refusal = inflateRefusal(*part, InflateLimits{}); !refusal.empty())
            return refusal;
        if (part->method != 0 && part->method != 8)
            return part->name + ": Compression method not supported";
        if (orvane_index_has_part(part->name.c_str()) == 0) {
            *m_wanted = *part;
            return part->name + ": not inflated yet";
        }
        return std::unique_ptr<EntryStream>(std::make_unique<PartStream>(part->name));
    }

private:
    const ZipPart* find(std::string_view name) const
    {
        const auto found = std::find_if(m_parts.begin(), m_parts.end(),
                                        [&](const ZipPart& p) { return p.name == name; });
        return found == m_parts.end() ? nullptr : &*found;
    }
    std::vector<ZipPart> m_parts;
    std::shared_ptr<std::optional<ZipPart>> m_wanted;
};

// What a CSV export writes, taken by the worker a part at a time.
class ChunkSink final : public ByteSink {
public:
    std::string bytes;

private:
    int writeAll(std::string_view more) override
    {
        bytes.append(more);
        return 0;
    }
};

// The index being read, and what the page last asked to be shown of it.
struct Session {
    std::unique_ptr<IndexReading> reading;
    IndexValves valves;

    // The valves shown under `filter` and `key`, of the first `scanned` valves, in `order`.
    ValveTable::Filter filter = ValveTable::Filter::All;
    std::string key;
    ValveTable::SortOrder order;
    std::vector<std::uint32_t> shown;
    std::size_t scanned = 0;

    // An export under way.
    ChunkSink sink;
    std::unique_ptr<ValveCsv> csv;
    std::vector<std::uint32_t> exported;
    std::size_t exportAt = 0;
    // A workbook export under way: its parts go to the worker's XlsxZip.
    XlsxZipSink zip;
    std::unique_ptr<ResultsPartsWriter> workbook;
    std::string workbookProblem;

    // The plan of the index read, once asked for, and its export under way (CSV into `sink`,
    // or a workbook into `zip`), a valve at a time from `planAt`.
    std::unique_ptr<ValvePlan> plan;
    std::unique_ptr<PlanOutput> planCsv;
    std::unique_ptr<PlanPartsWriter> planWorkbook;
    std::size_t planAt = 0;
    bool planBilled = false; // the CSV's bill is written
};

Session& session()
{
    static Session s;
    return s;
}

const char* answer(std::string text)
{
    static std::string last;
    last = std::move(text);
    return last.c_str();
}

std::string number(std::uint64_t value)
{
    return std::to_string(value);
}

std::string failed(std::string_view message)
{
    return JsonObject().string("failed", message).text();
}

// The page's names for the filters, in the order of ValveTable::Filter.
constexpr std::array<std::string_view, ValveTable::FilterCount> FilterNames = {"all", "suitable",
                                                                               "none", "errors"};

ValveTable::Filter filterNamed(std::string_view name)
{
    const auto found = std::find(FilterNames.begin(), FilterNames.end(), name);
    return found == FilterNames.end()
               ? ValveTable::Filter::All
               : static_cast<ValveTable::Filter>(found - FilterNames.begin());
}

// Which valves the page asks about: those shown under a filter and a tag search, sorted by a
// column (ValveTable::Column) up or down.
struct Shown {
    const char* filter;
    const char* search;
    int searchLength;
    int column;
    int descending;
};

// The valves shown, kept up to date as valves are read: those read since the last call come
// in at the end and move to their places.
const std::vector<std::uint32_t>& shownValves(const Shown& asked)
{
    Session& s = session();
    const ValveTable::Filter wanted = filterNamed(asked.filter);
    std::string key = ValveTable::searchKey(
        std::string_view(asked.search, static_cast<std::size_t>(asked.searchLength)));
    const bool known = asked.column >= 0 && asked.column < int(ValveTable::ColumnCount);
    const ValveTable::SortOrder order{known ? static_cast<ValveTable::Column>(asked.column)
                                            : ValveTable::LineColumn,
                                      known && asked.descending != 0};
    if (wanted != s.filter || key != s.key) {
        s.filter = wanted;
        s.key = std::move(key);
        s.shown.clear();
        s.scanned = 0;
    }
    const bool reordered = s.order != order;
    const std::size_t sorted = reordered ? 0 : s.shown.size();
    s.order = order;
    for (; s.scanned < s.valves.size(); ++s.scanned)
        if (ValveTable::shows(s.valves, s.scanned, s.filter, s.key))
            s.shown.push_back(static_cast<std::uint32_t>(s.scanned));
    // In the index's own order the valves read come in order already.
    if (reordered || (sorted < s.shown.size() && order != ValveTable::SortOrder{}))
        ValveTable::sortValves(s.valves, s.shown, order, sorted);
    return s.shown;
}

// The valves shown become those an export writes, in their order, from the first.
void startExport(const Shown& asked)
{
    Session& s = session();
    s.exported = shownValves(asked);
    s.exportAt = 0;
}

// Where the export's next slice of up to `count` valves ends.
std::size_t exportSliceEnd(int count)
{
    const Session& s = session();
    return std::min(s.exported.size(), s.exportAt + static_cast<std::size_t>(std::max(count, 1)));
}

void newIndex(std::unique_ptr<IndexReading> reading)
{
    Session& s = session();
    s.planCsv.reset();
    s.planWorkbook.reset();
    s.plan.reset();
    s.csv.reset();
    s.workbook.reset();
    s.exported.clear();
    s.filter = ValveTable::Filter::All;
    s.key.clear();
    s.order = {};
    s.sink.bytes.clear();
    s.reading.reset();
    s.valves.clear();
    s.shown.clear();
    s.scanned = 0;
    s.reading = std::move(reading);
}

} // namespace

extern "C" {

// The table's words, as the window shows them.
EMSCRIPTEN_KEEPALIVE const char* index_texts()
{
    const auto strings = [](const auto& texts) {
        return jsonArray(texts, [](std::string_view text) { return jsonString(text); });
    };
    return answer(JsonObject()
                      .raw("headers", strings(ValveTable::ColumnCaptions))
                      .raw("filters", strings(ValveTable::FilterCaptions))
                      .raw("filterNames", strings(FilterNames))
                      .text());
}

// Whether the File of `size` bytes is a workbook, by its first bytes: 1, 0, or -1 when it
// cannot be read.
EMSCRIPTEN_KEEPALIVE int index_is_workbook(double size)
{
    char start[4] = {};
    const int got = FileInput::readAt(0, start, std::min<double>(size, sizeof start));
    if (got < 0)
        return -1;
    return looksLikeZip(std::string_view(start, static_cast<std::size_t>(got))) ? 1 : 0;
}

// Starts reading the File as text in `encoding` ("detect" or a name the command line takes):
// {"ok": true} or {"failed": why}.
EMSCRIPTEN_KEEPALIVE const char* index_open_text(double size, const char* encoding)
{
    const std::string name = encoding;
    const std::optional<Encoding> chosen =
        name == "detect" ? std::optional<Encoding>(Encoding::Detect) : encodingFromName(name);
    if (!chosen)
        return answer(failed("no such encoding: " + name));
    // A compound file (a legacy .xls, a workbook with a password) is named, not read as text.
    const auto bytes = static_cast<std::uint64_t>(size);
    std::string start(CompoundSignatureSize, '\0');
    const int got =
        FileInput::readAt(0, start.data(), std::min<std::uint64_t>(bytes, start.size()));
    if (got > 0 && looksLikeCompoundFile(start.substr(0, static_cast<std::size_t>(got)))) {
        std::string file(std::min<std::uint64_t>(bytes, CompoundFileReadLimit), '\0');
        const int read = FileInput::readAt(0, file.data(), file.size());
        newIndex(nullptr);
        if (read < 0)
            return answer(failed("the file cannot be read"));
        file.resize(static_cast<std::size_t>(read));
        return answer(failed(compoundFileRefusal(file)));
    }
    newIndex(std::make_unique<IndexReading>(
        std::make_unique<FileInput>(static_cast<std::uint64_t>(size)), *chosen));
    return answer(JsonObject().boolean("ok", true).text());
}

// Opens the File as a workbook, its sheet `sheet` (or its first). {"ok": true},
// {"failed": why}, or {"need": part}: the part (where its stored bytes are, their sizes, CRC-32
// and method, and what to say when it inflates beyond its size) must be inflated first, then
// this asked again.
EMSCRIPTEN_KEEPALIVE const char* index_open_workbook(double size, const char* sheet)
{
    const ReadAt read = [](std::uint64_t offset, char* buffer, std::size_t size) -> std::ptrdiff_t {
        return FileInput::readAt(offset, buffer, size);
    };
    auto directory = readZipDirectory(read, static_cast<std::uint64_t>(size));
    if (auto* problem = std::get_if<std::string>(&directory)) {
        newIndex(nullptr);
        return answer(failed(*problem));
    }
    const auto wantedPart = std::make_shared<std::optional<ZipPart>>();
    auto reading = std::make_unique<IndexReading>(
        std::make_unique<WorkerContainer>(std::move(std::get<std::vector<ZipPart>>(directory)),
                                          wantedPart),
        sheet);
    if (const std::optional<ZipPart>& wanted = *wantedPart) {
        const auto data = zipPartData(read, *wanted);
        if (auto* problem = std::get_if<std::string>(&data)) {
            newIndex(nullptr);
            return answer(failed(*problem));
        }
        return answer(
            JsonObject()
                .raw("need",
                     JsonObject()
                         .string("name", wanted->name)
                         .raw("data", number(std::get<std::uint64_t>(data)))
                         .raw("stored", number(wanted->storedSize))
                         .raw("size", number(wanted->size))
                         .raw("crc", number(wanted->crc))
                         .raw("method", number(wanted->method))
                         .string("overgrown", overgrownText(wanted->name, wanted->size))
                         .string("broken", wanted->name + ": not a valid deflated part")
                         .string("short", wanted->name + ": inflates to less than its stated size")
                         .string("badCrc", wanted->name + ": CRC error")
                         .text())
                .text());
    }
    if (!reading->usable()) {
        newIndex(nullptr);
        return answer(failed(reading->failure()));
    }
    newIndex(std::move(reading));
    return answer(JsonObject().boolean("ok", true).text());
}

// Reads and judges up to `count` more valves (none: only says how the reading stands); the
// counts and how the reading stands.
EMSCRIPTEN_KEEPALIVE const char* index_read(int count)
{
    Session& s = session();
    if (!s.reading)
        return answer(failed("no index is open"));
    IndexReading& r = *s.reading;
    if (!r.finished() && count > 0)
        r.readSlice(s.valves, static_cast<std::size_t>(count));
    if (!r.usable())
        return answer(failed(r.failure()));
    using Verdict = IndexValves::Verdict;
    return answer(JsonObject()
                      .raw("valves", number(s.valves.size()))
                      .raw("suitable", number(s.valves.count(Verdict::Suitable)))
                      .raw("none", number(s.valves.count(Verdict::None)))
                      .raw("errors", number(s.valves.count(Verdict::Error)))
                      .raw("bytesRead", number(r.bytesRead()))
                      .raw("size", number(r.size()))
                      .string("reading", r.readingNotes())
                      .string("rowWord", r.rowWord())
                      .raw("headerLine", number(r.headerLine()))
                      .boolean("finished", r.finished())
                      .string("readError", r.readError())
                      .raw("lastLine", number(r.lastLine()))
                      .text());
}

// The shown rows first..first+count-1 (under a filter and a tag search, in an order), cells as
// the table shows them.
EMSCRIPTEN_KEEPALIVE const char* index_view(const char* filter, const char* search,
                                            int searchLength, int column, int descending,
                                            double first, int count)
{
    const auto& shown = shownValves({filter, search, searchLength, column, descending});
    const std::size_t from = std::min(static_cast<std::size_t>(first), shown.size());
    const std::size_t to = std::min(shown.size(), from + static_cast<std::size_t>(count));
    const IndexValves& valves = session().valves;
    std::string rows = "[";
    for (std::size_t r = from; r < to; ++r) {
        rows += r == from ? "[" : ",[";
        for (std::size_t c = 0; c < ValveTable::ColumnCount; ++c)
            rows += (c ? "," : "") + jsonString(ValveTable::cellText(
                                         valves, shown[r], static_cast<ValveTable::Column>(c)));
        rows += ']';
    }
    rows += ']';
    return answer(JsonObject()
                      .raw("total", number(shown.size()))
                      .raw("first", number(from))
                      .raw("rows", rows)
                      .text());
}

// Shown row `row`'s line and six values as the index holds them, or null.
EMSCRIPTEN_KEEPALIVE const char* index_valve(const char* filter, const char* search,
                                             int searchLength, int column, int descending,
                                             double row)
{
    const auto& shown = shownValves({filter, search, searchLength, column, descending});
    if (row < 0 || static_cast<std::size_t>(row) >= shown.size())
        return answer("null");
    const IndexValves& valves = session().valves;
    const std::uint32_t valve = shown[static_cast<std::size_t>(row)];
    std::array<std::string_view, 6> values;
    for (std::size_t v = 0; v < values.size(); ++v)
        values[v] = valves.value(valve, v);
    return answer(
        JsonObject()
            .raw("line", number(valves.line(valve)))
            .raw("values",
                 jsonArray(values, [](std::string_view value) { return jsonString(value); }))
            .text());
}

// Starts a CSV export of the shown valves, in their order; their count.
EMSCRIPTEN_KEEPALIVE double index_export_begin(const char* filter, const char* search,
                                               int searchLength, int column, int descending)
{
    startExport({filter, search, searchLength, column, descending});
    Session& s = session();
    s.sink.bytes.clear();
    s.csv = std::make_unique<ValveCsv>(s.sink);
    if (!s.csv->begin())
        return -1;
    return static_cast<double>(s.exported.size());
}

// The next part of the export, up to `count` valves (the rest once all are in): its bytes,
// index_export_size() of them (maybe none while the writer buffers).
EMSCRIPTEN_KEEPALIVE const char* index_export_next(int count)
{
    Session& s = session();
    s.sink.bytes.clear();
    if (!s.csv)
        return s.sink.bytes.c_str();
    bool written = true;
    const std::size_t end = exportSliceEnd(count);
    for (; written && s.exportAt < end; ++s.exportAt)
        written = s.csv->add(s.valves, s.exported[s.exportAt]);
    if (written && s.exportAt == s.exported.size()) {
        written = s.csv->finish();
        s.csv.reset();
        s.exported.clear();
    }
    return s.sink.bytes.c_str();
}

// 1 while the export has more to give.
EMSCRIPTEN_KEEPALIVE int index_export_pending()
{
    return session().csv || session().planCsv ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE double index_export_size()
{
    return static_cast<double>(session().sink.bytes.size());
}

// Starts a workbook export of the shown valves into Module.xlsxZip: their count, or -1 when
// the workbook cannot be begun (index_workbook_problem() says why). Every valve is measured
// first, as the columns' widths come before the rows.
EMSCRIPTEN_KEEPALIVE double index_workbook_begin(const char* filter, const char* search,
                                                 int searchLength, int column, int descending)
{
    startExport({filter, search, searchLength, column, descending});
    Session& s = session();
    s.workbookProblem.clear();
    s.workbook = std::make_unique<ResultsPartsWriter>(s.zip, false);
    for (const std::uint32_t valve : s.exported) {
        const ValveResult result = s.valves.result(valve);
        s.workbook->measure({s.valves.line(valve), s.valves.tag(valve), &result});
    }
    if (auto problem = s.workbook->start()) {
        s.workbookProblem = *problem;
        s.workbook.reset();
        return -1;
    }
    return static_cast<double>(s.exported.size());
}

// Writes up to `count` more valves, and completes the workbook after the last: 1 while more
// are to come, 0 once complete, -1 on a failure (index_workbook_problem()).
EMSCRIPTEN_KEEPALIVE int index_workbook_next(int count)
{
    Session& s = session();
    if (!s.workbook)
        return -1;
    const std::size_t end = exportSliceEnd(count);
    bool written = true;
    for (; written && s.exportAt < end; ++s.exportAt) {
        const std::uint32_t valve = s.exported[s.exportAt];
        const ValveResult result = s.valves.result(valve);
        written = s.workbook->add({s.valves.line(valve), s.valves.tag(valve), &result});
    }
    if (written && s.exportAt < s.exported.size())
        return 1;
    const std::optional<std::string> problem = s.workbook->finish();
    s.workbook.reset();
    s.exported.clear();
    s.workbookProblem = problem.value_or("");
    return problem ? -1 : 0;
}

// Plans the index read: {"summary": the plan's summary, each count as {N} for the page to
// write as it writes counts, the two tables' headers, "bill": the bill of materials' rows with its
// total, "valves": how many rows the plan's valves table has}, or {"failed": why}.
EMSCRIPTEN_KEEPALIVE const char* index_plan()
{
    Session& s = session();
    if (!s.reading || !s.reading->usable())
        return answer(failed("no index is open"));
    if (!s.reading->finished())
        return answer(failed("the index is still being read"));
    s.planCsv.reset();
    s.planWorkbook.reset();
    s.plan = std::make_unique<ValvePlan>(s.valves, s.reading->gasGroupsChecked());
    const ValvePlan& p = *s.plan;
    const Plan& plan = p.plan();
    const std::string summary = indexwindow::planSummary(
        plan.modules, plan.models, plan.plannedValves, p.valveCount(), plan.spareChannels,
        p.gasGroupsChecked(), [](std::uint64_t n) { return "{" + std::to_string(n) + "}"; });
    std::string bill = "[";
    for (std::size_t r = 0; r < p.billRowCount(); ++r)
        bill += (r ? "," : "") +
                jsonArray(p.billRow(r), [](const std::string& cell) { return jsonString(cell); });
    bill += ']';
    const auto strings = [](std::span<const std::string_view> texts) {
        return jsonArray(texts, [](std::string_view text) { return jsonString(text); });
    };
    return answer(JsonObject()
                      .string("summary", summary)
                      .raw("billHeader", strings(ValvePlan::billHeader()))
                      .raw("valvesHeader", strings(ValvePlan::valvesHeader()))
                      .raw("bill", bill)
                      .raw("valves", number(p.valveCount()))
                      .text());
}

// The plan's valves first..first+count-1, in index order, cells as the command line writes
// them; {"failed": why} before a plan.
EMSCRIPTEN_KEEPALIVE const char* index_plan_view(double first, int count)
{
    const Session& s = session();
    if (!s.plan)
        return answer(failed("the index has not been planned"));
    const std::size_t total = s.plan->valveCount();
    const std::size_t from = std::min(static_cast<std::size_t>(std::max(first, 0.0)), total);
    const std::size_t to = std::min(total, from + static_cast<std::size_t>(std::max(count, 0)));
    std::string rows = "[";
    for (std::size_t v = from; v < to; ++v)
        rows += (v == from ? "" : ",") +
                jsonArray(s.plan->valveRow(v), [](const std::string& c) { return jsonString(c); });
    rows += ']';
    return answer(JsonObject()
                      .raw("total", number(total))
                      .raw("first", number(from))
                      .raw("rows", rows)
                      .text());
}

// The plan's valve `row` (the index's valve of that place): its line and six values, or null.
EMSCRIPTEN_KEEPALIVE const char* index_plan_valve(double row)
{
    const Session& s = session();
    if (!s.plan || row < 0 || static_cast<std::size_t>(row) >= s.plan->valveCount())
        return answer("null");
    const std::size_t valve = static_cast<std::size_t>(row);
    std::array<std::string_view, 6> values;
    for (std::size_t v = 0; v < values.size(); ++v)
        values[v] = s.valves.value(valve, v);
    return answer(
        JsonObject()
            .raw("line", number(s.valves.line(valve)))
            .raw("values",
                 jsonArray(values, [](std::string_view value) { return jsonString(value); }))
            .text());
}

// Starts the plan's CSV, the command line's byte for byte: the valves' count, or -1 before a
// plan. Its parts come from index_plan_export_next, index_export_size and index_export_pending.
EMSCRIPTEN_KEEPALIVE double index_plan_export_begin()
{
    Session& s = session();
    if (!s.plan)
        return -1;
    s.sink.bytes.clear();
    s.planCsv = PlanOutput::create(PlanOutput::Format::Csv, s.sink);
    s.planAt = 0;
    s.planBilled = false;
    return static_cast<double>(s.plan->valveCount());
}

// The next part of the plan's CSV, up to `count` valves (and its end after the last).
EMSCRIPTEN_KEEPALIVE const char* index_plan_export_next(int count)
{
    Session& s = session();
    s.sink.bytes.clear();
    if (!s.planCsv || !s.plan)
        return s.sink.bytes.c_str();
    const std::size_t total = s.plan->valveCount();
    const std::size_t end =
        std::min(total, s.planAt + static_cast<std::size_t>(std::max(count, 1)));
    bool written = s.planBilled || s.plan->writeBill(*s.planCsv); // the bill heads the first part
    s.planBilled = true;
    for (; written && s.planAt < end; ++s.planAt)
        written = s.plan->writeValve(*s.planCsv, s.planAt);
    if (!written || s.planAt == total) {
        (void)s.planCsv->finish();
        s.planCsv.reset();
    }
    return s.sink.bytes.c_str();
}

// Starts the plan's workbook into Module.xlsxZip (its two sheets, the command line's cells):
// the valves' count, or -1 (index_workbook_problem() says why). The plan is measured whole
// first, as the columns' widths come before the rows.
EMSCRIPTEN_KEEPALIVE double index_plan_workbook_begin()
{
    Session& s = session();
    s.workbookProblem.clear();
    if (!s.plan) {
        s.workbookProblem = "the index has not been planned";
        return -1;
    }
    s.planWorkbook = std::make_unique<PlanPartsWriter>(s.zip);
    s.planAt = 0;
    if (!s.plan->write(*s.planWorkbook) || !s.plan->writeBill(*s.planWorkbook)) {
        s.workbookProblem = s.planWorkbook->errorText();
        s.planWorkbook.reset();
        return -1;
    }
    return static_cast<double>(s.plan->valveCount());
}

// Writes up to `count` more of the plan's valves, and completes the workbook after the last:
// 1 while more are to come, 0 once complete, -1 on a failure (index_workbook_problem()).
EMSCRIPTEN_KEEPALIVE int index_plan_workbook_next(int count)
{
    Session& s = session();
    if (!s.planWorkbook || !s.plan)
        return -1;
    const std::size_t total = s.plan->valveCount();
    const std::size_t end =
        std::min(total, s.planAt + static_cast<std::size_t>(std::max(count, 1)));
    bool written = true;
    for (; written && s.planAt < end; ++s.planAt)
        written = s.plan->writeValve(*s.planWorkbook, s.planAt);
    if (written && s.planAt < total)
        return 1;
    written = written && s.planWorkbook->finish();
    s.workbookProblem = written ? "" : s.planWorkbook->errorText();
    s.planWorkbook.reset();
    return written ? 0 : -1;
}

EMSCRIPTEN_KEEPALIVE const char* index_workbook_problem()
{
    return session().workbookProblem.c_str();
}

} // extern "C"
