// The built program itself, started headless in a run tree of its own with a private settings
// folder: it opens the project named on its command line and ends cleanly on SIGTERM and SIGINT.
#include "DemoProject.h"
#include "EndsWithStarter.h"
#include "LockStandIns.h"

#include "sonnwacht/data/CProjectParameters.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct ProgramEnd {
    QString output;
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
};

class ProgramRun {
public:
    ProgramRun(const QString& runTree, const QString& configFolder, const QStringList& arguments,
               const QStringList& extraEnvironment = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", configFolder);
        env.insert("SONNWACHT_TRACE", "1");
        if (!env.contains("LSAN_OPTIONS"))
            env.insert("LSAN_OPTIONS", QString("suppressions=%1/tests/support/lsan.supp").arg(SW_SOURCE_DIR));
        // "NAME=value" sets a variable, a bare "NAME" removes it.
        for (const QString& entry : extraEnvironment) {
            if (entry.contains('='))
                env.insert(entry.section('=', 0, 0), entry.section('=', 1));
            else
                env.remove(entry);
        }
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setWorkingDirectory(runTree + "/Sonnwacht/bin");
        endWithStarter(m_process);
        m_process.start(SW_PROGRAM, arguments);
    }

    bool started() { return m_process.waitForStarted(30000); }

    // Reads the program's output until it holds the text (the sanitizer build starts slowly).
    bool waitForOutput(const QString& text)
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_output.contains(text) && timer.elapsed() < 90000 && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(500);
            m_output += QString::fromUtf8(m_process.readAll());
        }
        return m_output.contains(text);
    }

    ProgramEnd stop(int signal, int waitMs = 90000)
    {
        ::kill(static_cast<pid_t>(m_process.processId()), signal);
        ProgramEnd run;
        if (!m_process.waitForFinished(waitMs)) {
            m_process.kill();
            m_process.waitForFinished();
        }
        m_output += QString::fromUtf8(m_process.readAll());
        run.output = m_output;
        run.exitCode = m_process.exitCode();
        run.exitStatus = m_process.exitStatus();
        return run;
    }

    const QString& output() const { return m_output; }

private:
    QProcess m_process;
    QString m_output;
};

void expectCleanEnd(const ProgramEnd& run)
{
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0);
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:"})
        EXPECT_FALSE(run.output.contains(report)) << report << "\n" << run.output.toStdString();
}

// Starts a program on the project that must refuse it with a message holding text: it opens
// nothing and ends cleanly on SIGTERM, which closes the message box waiting for its OK.
ProgramEnd expectRefusal(const QString& root, const QString& config, const std::string& project, const QString& text)
{
    ProgramRun program(root, config, {QString::fromStdString(project)});
    EXPECT_TRUE(program.started());
    EXPECT_TRUE(program.waitForOutput(text)) << program.output().toStdString();
    const ProgramEnd end = program.stop(SIGTERM);
    expectCleanEnd(end);
    EXPECT_TRUE(end.output.contains("Titel: Unbenannt - Sonnwacht")) << end.output.toStdString();
    EXPECT_FALSE(end.output.contains("Titel: Demo.xmk - Sonnwacht")) << end.output.toStdString();
    return end;
}

QString recentFileOne(const QString& configFolder)
{
    QDirIterator files(configFolder, {"*.ini"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QSettings settings(files.next(), QSettings::IniFormat);
        const QString first = settings.value("Recent File List/File1").toString();
        if (!first.isEmpty())
            return first;
    }
    return {};
}

} // namespace

class SonnwachtProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path();
        const std::string bin = m_root.toStdString() + "/Sonnwacht/bin";
        fs::create_directories(bin);
        fs::copy(DemoProject::ProgramPagesFolder(), bin, fs::copy_options::recursive);
        m_config = m_root + "/config";
    }

    QTemporaryDir m_dir;
    QString m_root;
    QString m_config;
};

TEST_F(SonnwachtProgram, OpensTheProjectOnItsCommandLineAndEndsOnSigterm)
{
    const std::string project = DemoProject::Create(m_root.toStdString() + "/Sonnwacht/Data", DemoProject::Record());
    ASSERT_FALSE(project.empty());

    ProgramRun program(m_root, m_config, {QString::fromStdString(project)});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForOutput("Titel: Demo.xmk - Sonnwacht")) << program.output().toStdString();
    EXPECT_EQ(recentFileOne(m_config).toStdString(), project);

    const ProgramEnd end = program.stop(SIGTERM);
    if (getenv("SW_SHOW_OUTPUT"))
        std::printf("%s\n", end.output.toUtf8().constData());
    expectCleanEnd(end);
}

// The start benchmark's mark: asked to, the program says when the project of its command line
// is shown and then ends by itself as "Datei › Beenden" ends it; without a project it says so
// once it has started.
TEST_F(SonnwachtProgram, AskedToItSaysWhenTheProjectIsShownAndEnds)
{
    const std::string project = DemoProject::Create(m_root.toStdString() + "/Sonnwacht/Data", DemoProject::Record());
    ASSERT_FALSE(project.empty());
    for (const QStringList& arguments : {QStringList{QString::fromStdString(project)}, QStringList{}}) {
        ProgramRun program(m_root, m_config, arguments, {"SONNWACHT_END_WHEN_SHOWN=1"});
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program.waitForOutput("Sonnwacht: angezeigt")) << program.output().toStdString();
        const ProgramEnd end = program.stop(0); // no signal: it ends by itself
        expectCleanEnd(end);
        if (!arguments.isEmpty()) {
            const auto opened = end.output.indexOf("Titel: Demo.xmk - Sonnwacht");
            EXPECT_GE(opened, 0) << end.output.toStdString();
            EXPECT_GT(end.output.indexOf("Sonnwacht: angezeigt"), opened) << end.output.toStdString();
        }
    }
}

// Qt's own options on the command line still reach Qt: without any display in the environment,
// "-platform offscreen" lets the program start, show itself and end.
TEST_F(SonnwachtProgram, QtsOwnOptionsStillReachQt)
{
    const std::string project = DemoProject::Create(m_root.toStdString() + "/Sonnwacht/Data", DemoProject::Record());
    ASSERT_FALSE(project.empty());
    ProgramRun program(m_root, m_config,
                       {"-platform", "offscreen", "-style", "Fusion", QString::fromStdString(project)},
                       {"SONNWACHT_END_WHEN_SHOWN=1", "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForOutput("Sonnwacht: angezeigt")) << program.output().toStdString();
    const ProgramEnd end = program.stop(0);
    expectCleanEnd(end);
    EXPECT_GE(end.output.indexOf("Titel: Demo.xmk - Sonnwacht"), 0) << end.output.toStdString();
}

TEST_F(SonnwachtProgram, WithoutAProjectEndsOnSigint)
{
    ProgramRun program(m_root, m_config, {});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForOutput("Titel: Unbenannt - Sonnwacht")) << program.output().toStdString();
    const ProgramEnd run = program.stop(SIGINT);
    expectCleanEnd(run);
    EXPECT_TRUE(fs::is_directory(m_root.toStdString() + "/Sonnwacht/Data/Projekte"));
}

// Two programs on one project: the second says that the first has it open and opens nothing;
// once the first is gone, however it ended, the project opens again.
TEST_F(SonnwachtProgram, ASecondProgramOpensNothingOfAProjectTheFirstHasOpen)
{
    const std::string project = DemoProject::Create(m_root.toStdString() + "/Sonnwacht/Data", DemoProject::Record());
    ASSERT_FALSE(project.empty());

    ProgramRun first(m_root, m_config, {QString::fromStdString(project)});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.waitForOutput("Titel: Demo.xmk - Sonnwacht")) << first.output().toStdString();

    expectRefusal(m_root, m_config, project, "ist bereits in einem anderen Sonnwacht-Programm geöffnet");

    // The first program is killed: the kernel lets go of its lock.
    first.stop(SIGKILL);
    ProgramRun third(m_root, m_config, {QString::fromStdString(project)});
    ASSERT_TRUE(third.started());
    ASSERT_TRUE(third.waitForOutput("Titel: Demo.xmk - Sonnwacht")) << third.output().toStdString();
    expectCleanEnd(third.stop(SIGTERM));
}

// Only a regular file of this user locks a project. A link (to a file outside, or dangling), a
// folder, a FIFO, a second name of another file or a file of another user in the lock file's
// place: the program names it and opens nothing, so a second program could not open the project
// unseen. A lock file of ours that
// others could open is made 0600, and a second program is then told the project is open.
TEST_F(SonnwachtProgram, OnlyALockFileOfOursLocksTheProject)
{
    const std::string project = DemoProject::Create(m_root.toStdString() + "/Sonnwacht/Data", DemoProject::Record());
    ASSERT_FALSE(project.empty());
    const std::string lockFile = m_root.toStdString() + "/Sonnwacht/Data/Projekte/Demo/Sonnwacht.lock";
    const std::string outside = m_root.toStdString() + "/draussen.txt";
    const std::string missing = m_root.toStdString() + "/fehlt.txt";
    {
        std::ofstream(outside) << "fremd";
    }
    for (const LockStandIn& c : lockStandIns(lockFile, outside, missing)) {
        fs::remove_all(lockFile);
        ASSERT_TRUE(c.make()) << c.name;
        const ProgramEnd end = expectRefusal(m_root, m_config, project, "wird nicht geöffnet: Die Sperrdatei");
        EXPECT_TRUE(end.output.contains(QString::fromStdString(lockFile))) << c.name << "\n" << end.output.toStdString();
        std::ifstream in(outside);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "fremd") << c.name;
        EXPECT_FALSE(fs::exists(missing)) << c.name;
    }

    fs::remove_all(lockFile);
    {
        std::ofstream(lockFile) << "";
    }
    ASSERT_EQ(::chmod(lockFile.c_str(), 0644), 0);
    ProgramRun first(m_root, m_config, {QString::fromStdString(project)});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.waitForOutput("Titel: Demo.xmk - Sonnwacht")) << first.output().toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(lockFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    expectRefusal(m_root, m_config, project, "ist bereits in einem anderen Sonnwacht-Programm geöffnet");
    expectCleanEnd(first.stop(SIGTERM));
}

// A FIFO named as the project file is not opened (that would wait for a writer for ever): the
// program shows its message and still ends on SIGTERM.
TEST_F(SonnwachtProgram, AFifoAsProjectFileIsNotReadAndSigtermStillEndsTheProgram)
{
    const std::string projekte = m_root.toStdString() + "/Sonnwacht/Data/Projekte";
    fs::create_directories(projekte);
    const std::string fifo = projekte + "/Rohr.xmk";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    ProgramRun program(m_root, m_config, {QString::fromStdString(fifo)});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForOutput("Titel: Unbenannt - Sonnwacht")) << program.output().toStdString();
    // The bound only keeps a program that hangs from holding the test up for long.
    const ProgramEnd end = program.stop(SIGTERM, 20000);
    expectCleanEnd(end);
    EXPECT_TRUE(recentFileOne(m_config).isEmpty());
}
