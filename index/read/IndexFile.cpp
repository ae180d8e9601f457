#include "IndexFile.h"

#include "Container.h"
#include "FileKind.h"
#include "SheetRows.h"
#include "TextRows.h"
#include "WorkbookReader.h"
#include "ZipContainer.h"

namespace instrumentindex {

namespace {

BatchFailure readFailure(const ByteSource& input)
{
    return {BatchFailure::Kind::Read, errorText(input.error()), input.error()};
}

} // namespace

std::variant<OpenedIndex, BatchFailure> openIndex(ByteSource& input, const std::string& path,
                                                  const std::string& sheet,
                                                  const BatchOptions& options)
{
    // Enough to tell a zip file and a compound file from text.
    std::string start(CompoundSignatureSize, '\0');
    std::size_t filled = 0;
    while (filled < start.size()) {
        const std::size_t got = input.read(start.data() + filled, start.size() - filled);
        if (got == 0)
            break;
        filled += got;
    }
    if (input.error() != 0)
        return readFailure(input);
    start.resize(filled);

    if (looksLikeCompoundFile(start)) {
        // Named by its directory, which may stand anywhere in the file.
        std::string bytes = std::move(start);
        std::string block(1 << 16, '\0');
        while (bytes.size() < CompoundFileReadLimit)
            if (const std::size_t got = input.read(block.data(), block.size()))
                bytes.append(block.data(), got);
            else
                break;
        if (input.error() != 0)
            return readFailure(input);
        return BatchFailure{BatchFailure::Kind::Index, compoundFileRefusal(bytes)};
    }

    OpenedIndex opened;
    if (!looksLikeZip(start)) {
        opened.start = std::make_unique<PrefixedSource>(std::move(start), input);
        opened.rows =
            std::make_unique<TextRows>(*opened.start, options.encoding, options.recordLimit);
        return opened;
    }
    auto container = [&]() -> std::variant<std::unique_ptr<Container>, std::string> {
        if (!path.empty())
            return openZipFile(path);
        std::string bytes = std::move(start);
        std::string block(1 << 16, '\0');
        while (const std::size_t got = input.read(block.data(), block.size()))
            bytes.append(block.data(), got);
        return openZipBytes(std::move(bytes));
    }();
    if (input.error() != 0)
        return readFailure(input);
    if (auto* problem = std::get_if<std::string>(&container))
        return BatchFailure{BatchFailure::Kind::Index, *problem};
    auto reader =
        WorkbookReader::open(std::move(std::get<std::unique_ptr<Container>>(container)), sheet);
    if (auto* problem = std::get_if<std::string>(&reader))
        return BatchFailure{BatchFailure::Kind::Index, *problem};
    opened.rows =
        std::make_unique<SheetRows>(std::move(std::get<std::unique_ptr<WorkbookReader>>(reader)));
    return opened;
}

} // namespace instrumentindex
