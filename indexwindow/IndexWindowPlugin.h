#pragma once

#include "IndexPlugin.h"

#include <QObject>

// The index window plugin: the window, built on the index library.
class IndexWindowPlugin : public QObject, public IndexWindowFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IndexWindowFactory_iid)
    Q_INTERFACES(IndexWindowFactory)

public:
    QString chooseIndexFile(QWidget* parent) override;
    IndexView* createWindow(Messages& messages, QWidget* parent) override;
};
