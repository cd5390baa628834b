#pragma once
// A project of the generator's 23 inverters at 900 s, first daily-file date 1 December 2005,
// Today 11 December 2005 at noon, mail subject "Tagesfiles" and mail profile "Anlage" on a
// fresh Maildir. Daily mails are built from the generator's day files: "int_", "anom" and
// "tag_" attachments, Windows-1252 with CR LF inside.

#include "CMailAccess.h"
#include "DataTestProject.h"
#include "MaildirProfile.h"
#include "RecordingJobUi.h"

#include "Postfach.h"
#include "platform/ScriptedMessageService.h"
#include "platform/Settings.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CTestDataGenerator.h"
#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

using Attachment = std::pair<std::string, std::string>; // name, bytes

class MailAccessFixture : public ::testing::Test {
protected:
    static constexpr const char* kProfile = "Anlage";
    static inline const platform::DateTime kFirst{2005, 12, 1};
    static inline const platform::DateTime kToday{2005, 12, 11, 12, 0, 0};

    MailAccessFixture()
        : m_project(23, 900, kToday)
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        // Each test its own private folders: tests running beside it make theirs elsewhere, so
        // a check that the job removed its folder sees only this test's.
        m_savedTmpdir = qgetenv("TMPDIR");
        std::filesystem::create_directories(path("tmp"));
        // Like /tmp: the fetcher's delivery, run as another user, keeps its scratch files there too.
        std::filesystem::permissions(path("tmp"), std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
        qputenv("TMPDIR", QByteArray::fromStdString(path("tmp")));
        CProjectParameters& project = SonnwachtContext::project();
        project.DateFirstTagesfiles = kFirst;
        project.DateFirstErtragfiles = kFirst;
        project.MailSubject = "Tagesfiles";
        project.MailUserProfileName = kProfile;
        project.PermanentInternet = true;
        m_maildir = path("Maildir");
        setUpMaildirProfile(kProfile, m_maildir);
    }

    void TearDown() override
    {
        CPostfach_PARAMETERS rec;
        Postfach_LogOff(&rec);
        if (m_savedTmpdir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_savedTmpdir);
    }

    std::string path(const std::string& name) const { return m_temp.filePath(QString::fromStdString(name)).toStdString(); }

    // The generator's day file of date.
    std::string dayFile(const platform::DateTime& date)
    {
        CTestDataGenerator(path("generated")).WriteDayFile(date);
        std::string name;
        CWrDataFile::MakeInverterFileName(name, date);
        return DataTestProject::readFile(path("generated") + "/" + name);
    }
    static std::string anomalyFile(const platform::DateTime& date)
    {
        return "Anomalien vom " + std::to_string(date.day()) + "." + std::to_string(date.month()) + ".\r\nkeine\r\n";
    }
    static std::string inputFile(const platform::DateTime& date)
    {
        return "Eingabe " + std::to_string(date.day()) + "\r\nZ\xe4hler=1\r\n";
    }
    // The logger's usual three attachments of a day.
    std::vector<Attachment> dailyAttachments(const platform::DateTime& date)
    {
        std::string name;
        CWrDataFile::MakeInverterFileName(name, date);
        const std::string stem = name.substr(8, 6);
        return {{"int_" + stem + ".txt", dayFile(date)},
                {"anom_" + stem + ".txt", anomalyFile(date)},
                {"tag_" + stem + ".txt", inputFile(date)}};
    }

    enum class Encoding { Base64, QuotedPrintable };

    // Quoted-printable as mail programs write it: the text's CR LF become the mail's line
    // breaks, lines longer than 76 characters end in a soft break.
    static std::string quotedPrintable(const std::string& bytes)
    {
        static const char* hex = "0123456789ABCDEF";
        std::string out;
        std::size_t lineLength = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                out += "\r\n";
                lineLength = 0;
                ++i;
                continue;
            }
            const bool lineEndFollows = i + 1 == bytes.size() || bytes[i + 1] == '\r';
            const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEndFollows);
            const std::string piece = literal ? std::string(1, char(c)) : std::string{'=', hex[c >> 4], hex[c & 15]};
            if (lineLength + piece.size() > 75) {
                out += "=\r\n";
                lineLength = 0;
            }
            out += piece;
            lineLength += piece.size();
        }
        return out;
    }

    static std::string makeMail(const std::string& subject, const std::vector<Attachment>& attachments,
                                Encoding encoding = Encoding::Base64)
    {
        std::string mail = "From: Sonnlog Anlage <sonnlog@anlage.example>\r\nTo: anna@example.org\r\n"
                           "Subject: " + subject + "\r\nDate: Mon, 12 Dec 2005 00:10:00 +0100\r\n"
                           "Message-ID: <" + std::to_string(++s_mails) + "@anlage.example>\r\nMIME-Version: 1.0\r\n"
                           "Content-Type: multipart/mixed; boundary=\"grenze\"\r\n\r\n"
                           "--grenze\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nTagesfiles\r\n";
        const bool base64 = encoding == Encoding::Base64;
        for (const auto& [name, bytes] : attachments) {
            mail += "--grenze\r\nContent-Type: text/plain; charset=windows-1252; name=\"" + name
                    + "\"\r\nContent-Transfer-Encoding: " + (base64 ? "base64" : "quoted-printable")
                    + "\r\nContent-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
            if (!base64) {
                // The line break before the next boundary belongs to the boundary.
                mail += quotedPrintable(bytes) + "\r\n";
                continue;
            }
            const QByteArray encoded = QByteArray::fromStdString(bytes).toBase64();
            for (qsizetype at = 0; at < encoded.size(); at += 76)
                mail += encoded.mid(at, 76).toStdString() + "\r\n";
        }
        return mail + "--grenze--\r\n";
    }

    // Delivers an unread mail into the Maildir; returns its id.
    std::string deliver(const std::string& mail)
    {
        ++m_delivered;
        const std::string id = std::to_string(1134000000 + m_delivered) + ".M" + std::to_string(m_delivered) + "P1Q1.test";
        DataTestProject::writeFile(m_maildir + "/new/" + id, mail);
        return id;
    }
    std::string deliverDay(const platform::DateTime& date) { return deliver(makeMail("Tagesfiles", dailyAttachments(date))); }
    // The file of an unread mail delivered so.
    std::string maildirFile(const std::string& id) const { return m_maildir + "/new/" + id; }
    void emptyMaildir()
    {
        for (const char* sub : {"/new", "/cur"}) {
            for (const auto& entry : std::filesystem::directory_iterator(m_maildir + sub))
                std::filesystem::remove(entry.path());
        }
    }
    // The day file without its lines of inverter 23: a file of 22 inverters.
    static std::string withoutInverter23(const std::string& dayFile)
    {
        std::string twentyTwo;
        for (std::size_t at = 0; at < dayFile.size();) {
            const std::size_t end = dayFile.find("\r\n", at) + 2;
            const std::string line = dayFile.substr(at, end - at);
            if (line.find(";900;23;") == std::string::npos)
                twentyTwo += line;
            at = end;
        }
        return twentyTwo;
    }

    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const auto& shown : m_boxes.service().shown())
            texts.push_back(shown.text);
        return texts;
    }

    void runJob()
    {
        CMailAccess access(m_ui);
        access.UpdateDailyFiles();
    }

    // The data folder holds byte for byte the files of the snapshot, and no other file.
    void expectDataFolderHolds(const std::map<std::string, std::string>& expected) const
    {
        const auto now = m_project.snapshot();
        for (const auto& [file, bytes] : expected) {
            const auto found = now.find(file);
            ASSERT_NE(found, now.end()) << file;
            EXPECT_TRUE(found->second == bytes) << file;
        }
        for (const auto& [file, bytes] : now)
            EXPECT_EQ(expected.count(file), 1u) << "left over: " << file;
    }

    std::string projectFile(const std::string& relative) const { return m_project.projectPath() + relative; }
    static bool exists(const std::string& file) { return std::filesystem::exists(file); }
    std::size_t unreadCount() const
    {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_maildir + "/new"))
            ++n;
        return n;
    }

    DataTestProject m_project;
    QTemporaryDir m_temp;
    QByteArray m_savedTmpdir;
    std::string m_maildir;
    mutable platform::ScriptedMessageService::Guard m_boxes;
    RecordingJobUi m_ui;
    int m_delivered = 0;
    static inline int s_mails = 0;
};
