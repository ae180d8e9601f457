#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// A program run as a user runs it from a shell: its arguments and standard input, what it
// writes and how it ends. One that crashes or is still running after a minute has status -1,
// so that a test never takes a crash for an exit status.
struct ProgramRun {
    int status = -1;
    QByteArray out;
    QString err;

    [[nodiscard]] QString outText() const { return QString::fromUtf8(out); }
};

inline ProgramRun runProgram(const QString& program, const QStringList& arguments,
                             const QByteArray& input = {})
{
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    const bool ended = process.waitForFinished(60000);
    if (!ended)
        process.kill();
    process.waitForFinished();
    ProgramRun run;
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    if (ended && process.exitStatus() == QProcess::NormalExit)
        run.status = process.exitCode();
    return run;
}
