// The suite's leak settings report a leak in our own code even when Qt's event loop called it:
// a child program leaks on purpose from a timer callback and from a posted-message handler and
// runs with the suite's ASAN_OPTIONS and LSAN_OPTIONS (those of ./test.sh, or the same built
// here when ctest runs by hand).
#include "EndsWithStarter.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

QProcessEnvironment suiteEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    if (!environment.contains("ASAN_OPTIONS"))
        environment.insert("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0");
    if (!environment.contains("LSAN_OPTIONS"))
        environment.insert("LSAN_OPTIONS",
                           QStringLiteral("suppressions=%1:print_suppressions=0").arg(SW_LSAN_SUPPRESSIONS));
    return environment;
}

} // namespace

TEST(LeakCheck, ALeakFromTheEventLoopIsReported)
{
    const QProcessEnvironment environment = suiteEnvironment();
    // The suite checks with the project's suppression file.
    ASSERT_TRUE(environment.value("LSAN_OPTIONS").contains(QStringLiteral("lsan.supp")))
        << environment.value("LSAN_OPTIONS").toStdString();
    ASSERT_TRUE(environment.value("ASAN_OPTIONS").contains(QStringLiteral("detect_leaks=1")))
        << environment.value("ASAN_OPTIONS").toStdString();

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    endWithStarter(child);
    child.start(SW_LEAK_PROGRAM, {});
    ASSERT_TRUE(child.waitForStarted(30000));
    ASSERT_TRUE(child.waitForFinished(90000));
    const std::string output = child.readAll().toStdString();
    EXPECT_NE(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("Direct leak of 4096 byte(s)"), std::string::npos) << output;
    EXPECT_NE(output.find("Direct leak of 2048 byte(s)"), std::string::npos) << output;
    EXPECT_NE(output.find("leakFromTimer"), std::string::npos) << output;
    EXPECT_NE(output.find("leakFromMessage"), std::string::npos) << output;
}
