#pragma once

#include <QPluginLoader>
#include <QString>

// One of the program's plugins, loaded where it is first needed. The instance stays loaded
// while the program runs (QPluginLoader's destructor does not unload it). Returns its
// interface, or null with `problem` set in plain words: "The web view could not be loaded:
// <Qt's reason> (<path>)".
template <typename Interface>
Interface* loadPlugin(const QString& path, const QString& what, QString& problem)
{
    QPluginLoader loader(path);
    auto* const instance = qobject_cast<Interface*>(loader.instance());
    if (!instance)
        problem = QStringLiteral("The ") + what + QStringLiteral(" could not be loaded: ") +
                  loader.errorString() + QStringLiteral(" (") + path + QStringLiteral(")");
    return instance;
}
