#pragma once

#include "WorkbookReader.h"
#include "ZipContainer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

// A workbook read back through the index library's own reader: how a test sees what a writer
// put in it, cell by cell, as the reader hands it to a batch.

// The workbook's first sheet, or the one named; or why it cannot be opened.
inline std::variant<std::unique_ptr<instrumentindex::WorkbookReader>, std::string>
openWorkbook(const QString& path, std::string_view sheet = {})
{
    auto container = instrumentindex::openZipFile(path.toStdString());
    if (auto* problem = std::get_if<std::string>(&container))
        return *problem;
    return instrumentindex::WorkbookReader::open(
        std::move(std::get<std::unique_ptr<instrumentindex::Container>>(container)), sheet);
}

struct SheetReadBack {
    std::string failure;      // why the workbook could not be opened, or empty
    std::string error;        // why reading stopped before the end of the sheet, or empty
    QList<QStringList> texts; // each row's cells from column A
    QList<QList<instrumentindex::Cell::Type>> types; // and their types, as stored
};

// Every row of the sheet that holds a value, read to its end.
inline SheetReadBack readBackSheet(const QString& path, std::string_view sheet = {})
{
    SheetReadBack book;
    auto opened = openWorkbook(path, sheet);
    if (auto* problem = std::get_if<std::string>(&opened)) {
        book.failure = *problem;
        return book;
    }
    instrumentindex::WorkbookReader& reader =
        *std::get<std::unique_ptr<instrumentindex::WorkbookReader>>(opened);
    for (instrumentindex::SheetRow row; reader.read(row);) {
        QStringList texts;
        QList<instrumentindex::Cell::Type> types;
        for (const instrumentindex::Cell& cell : row.cells) {
            texts << QString::fromStdString(cell.text);
            types << cell.type;
        }
        book.texts << texts;
        book.types << types;
    }
    book.error = reader.error();
    return book;
}
