#pragma once
// The mail library's parameter record: every Postfach export takes a pointer to one. The caller
// builds it on its own stack (its constructor sets the defaults below), fills what the export
// reads, passes it and reads the results back out of it. Postfach never keeps the record.
//
// Flags are one byte: 1 on, 0 off. Strings are UTF-8; paths are built with "/".
//
//   CPostfach_PARAMETERS rec;
//   rec.strProfileName = "Anlage";             // a mail profile of the "Postfach" settings
//   Postfach_ReadHeaderDataUnread(&rec);       // appends to the astrHeader... lists
//   rec.strMessageID = rec.astrHeaderMessageID[0];
//   rec.bPeek = 0;                             // reading marks the mail as read
//   Postfach_ReadMail(&rec);                   // strFrom, astrTo, strSubject, strNoteText, ...

#include "platform/WindowHandle.h"

#include <cstdint>
#include <string>
#include <vector>

class CPostfach_PARAMETERS {
public:
    CPostfach_PARAMETERS();

    std::string strProfileName = "ProfileName";  // mail profile; POP3 user name
    std::string strPassword;                     // POP3 password (the local store needs none)
    platform::WindowHandle pParentWnd;           // owner of any dialog (none is shown)
    std::uint8_t bLogOffAfterCall = 0;           // log off / disconnect after each successful call
    std::uint8_t bForceDownload = 0;             // the logon runs the profile's fetch command first
    std::string strFrom = "From";                // out of ReadMail: the sender
    std::vector<std::string> astrTo;             // in: To recipients; out of ReadMail: all recipients
    std::vector<std::string> astrCC;             // in: CC recipients; emptied by ReadMail
    std::vector<std::string> astrBCC;            // in: BCC recipients; emptied by ReadMail
    std::string strDateReceived;                 // out of ReadMail: "YYYY/MM/DD hh:mm", local time
    std::string strSubject = "Betreff";          // in: subject to send; out: subject read
    std::string strNoteText = "TextNachricht";   // in: text to send; out: text read
    std::string strBodyFileName;                 // target of SaveMailBodyAsFile (default in the constructor)
    std::vector<std::string> astrAttachmentPaths; // SendMail: files to attach; SaveAttachments: target folders
    std::vector<std::string> astrAttachmentNames; // SendMail: titles; out of ReadMail: names; SaveAttachments: target names
    std::uint8_t bPeek = 1;                      // read without marking the mail as read
    std::uint8_t bEnvelopeOnly = 0;              // ReadMail leaves the text out
    std::string strMessageID;                    // the mail to act on; POP3: the number to delete
    std::uint32_t nMessageNumber = 0;            // 1-based when bUseMessageID is 0 (0 means the first too)
    std::uint8_t bUseMessageID = 1;              // act on strMessageID instead of the nMessageNumber-th mail
    std::uint8_t bUnreadOnly = 1;                // searches see unread mails only
    std::string strPop3Server = "pop3.invalid";  // POP3 host
    std::uint16_t nPop3Port = 110;               // POP3 port
    std::vector<std::string> astrHeaderFrom;     // header lists, entry k of each for the same mail
    std::vector<std::string> astrHeaderSubject;
    std::vector<std::string> astrHeaderDate;
    std::vector<std::string> astrHeaderMessageID;
    std::vector<std::string> astrHeaderSize;     // POP3 only
    std::vector<std::string> astrHeaderRest;     // POP3 only
    std::string strErrorText;                    // out of DownloadMails: why it failed, in German ("" on success)
    std::vector<std::string> astrUnreadablePaths;  // out of the searches and ReadMail: mail files that could not be read
    std::vector<std::string> astrUnreadableCauses; // why, in German (entry k for path k)
};
