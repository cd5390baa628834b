#include "platform/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::Paths;

namespace {

TEST(Paths, JoinsWithOneSlash)
{
    EXPECT_EQ(Paths::join("/data", "Projekte"), "/data/Projekte");
    EXPECT_EQ(Paths::join("/data/", "/Projekte"), "/data/Projekte");
    EXPECT_EQ(Paths::join("/", "x"), "/x");
    EXPECT_EQ(Paths::join("", "x"), "x");
}

TEST(Paths, DataFolderFollowsTheFirstComponentNamedLikeTheProgram)
{
    EXPECT_EQ(Paths::dataFolderFor("/opt/Sonnwacht/bin", "Sonnwacht"), "/opt/Sonnwacht/Data");
    EXPECT_EQ(Paths::dataFolderFor("/a/Sonnwacht/build/Sonnwacht/bin", "Sonnwacht"), "/a/Sonnwacht/Data");
    EXPECT_EQ(Paths::dataFolderFor("/opt/sonnwacht/bin", "Sonnwacht"), "");
    EXPECT_EQ(Paths::dataFolderFor("/opt/SonnwachtX/bin", "Sonnwacht"), "");
}

TEST(Paths, CreatesFoldersAndAcceptsExistingOnes)
{
    QTemporaryDir dir;
    const std::string nested = dir.path().toStdString() + "/Data/Projekte";
    EXPECT_TRUE(Paths::createFolder(nested));
    EXPECT_TRUE(Paths::createFolder(nested));
    EXPECT_TRUE(Paths::isFolder(nested));
}

TEST(Paths, PrivateTempFolderIsOnlyOurs)
{
    const std::string folder = Paths::privateTempFolder();
    ASSERT_FALSE(folder.empty());
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::getuid());
}

} // namespace
