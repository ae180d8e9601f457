#pragma once

#include <QFileIconProvider>

// Icons and type names for a file dialog from what a directory listing already says (folder
// or file, the name's suffix), never from a file's contents. Guessing a type by reading a
// file can block for good on special files (under /proc, say), and the file dialog would wait
// on that read when it closes.
class NameOnlyIconProvider final : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};
