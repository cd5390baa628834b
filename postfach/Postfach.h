#pragma once
// Postfach, the mail library: sixteen exports around one parameter record. Every export runs on
// the caller's thread; one caller at a time (Sonnwacht calls from its worker job only).
//
// The mail store: a local Maildir per mail profile (see MailProfile.h for the settings), searched
// and read like a mail client's store. The first mail export logs on with rec->strProfileName and
// keeps the session for the next calls (a session on demand); a failed operation logs off, so the
// next call logs on anew; bLogOffAfterCall 1 logs off after each successful call. Without the
// setting "MAPI" of "Mail" every mail export fails (bool false, counts -1, DownloadMails 0).
//
// Typical use (the daily files job):
//   CPostfach_PARAMETERS rec;  rec.strProfileName = profile;  rec.strPassword = "";
//   if (Postfach_ReadHeaderDataUnread(&rec))          // appends to the four header lists
//     for (i ...) if (rec.astrHeaderSubject[i] == subject) {
//       CPostfach_PARAMETERS mail;  mail.strProfileName = profile;
//       mail.strMessageID = rec.astrHeaderMessageID[i];  mail.bUseMessageID = 1;  mail.bPeek = 0;
//       Postfach_ReadMail(&mail);                     // astrAttachmentNames = the file names
//       mail.astrAttachmentPaths.assign(mail.astrAttachmentNames.size(), folder);
//       Postfach_SaveAttachments(&mail);              // folder/<name> for each attachment
//     }
//   Postfach_DownloadMails(&rec);                     // runs the profile's fetch command
//   Postfach_LogOff(&rec);
//
// The header lists of the mail exports are appended to and never emptied: use a fresh record per
// search. Message ids are the store's unique names; astrHeaderDate and strDateReceived give the
// delivery time as "YYYY/MM/DD hh:mm". Attachment names come back reduced to a plain file name
// ("" when the mail gives none usable), and attachments are written byte for byte.
//
// The POP3 exports (Postfach_WS_...) drive a separate client to strPop3Server:nPop3Port with
// strProfileName and strPassword; nothing in Sonnwacht uses them.

#include "CPostfach_PARAMETERS.h"

extern "C" {

// True at once when a session is held; else logs on (also after an earlier failed logon):
// false when no mail is present or the logon fails.
bool Postfach_LogOn(CPostfach_PARAMETERS* rec);
// Sends strSubject and strNoteText to astrTo, astrCC and astrBCC (each entry that names a
// mailbox is replaced by its normal form), with the files of astrAttachmentPaths titled by
// astrAttachmentNames (empty, or one per path), through the profile's send command.
bool Postfach_SendMail(CPostfach_PARAMETERS* rec);
// Reads the mail strMessageID (bUseMessageID 1) or the nMessageNumber-th mail found (0 and 1
// the first): strFrom, astrTo (every recipient; astrCC and astrBCC emptied), strDateReceived,
// strSubject, strNoteText ("" with bEnvelopeOnly 1), astrAttachmentNames (astrAttachmentPaths
// emptied; names made distinct within the mail: "name.ext", "name (2).ext", ...). Without bPeek
// the mail is marked read.
bool Postfach_ReadMail(CPostfach_PARAMETERS* rec);
// Appends id, delivery time, sender and subject of every unread (Complete: every) mail to the
// header lists; bUnreadOnly is left as it was. False when no mail is found. A mail whose file
// cannot be read is left out of the header lists and appended to astrUnreadablePaths with its
// cause in astrUnreadableCauses (ReadMail does so for the mail it cannot read).
bool Postfach_ReadHeaderDataUnread(CPostfach_PARAMETERS* rec);
bool Postfach_ReadHeaderDataComplete(CPostfach_PARAMETERS* rec);
// Writes the mail's text, bytes as sent, to strBodyFileName (replaced in one step).
bool Postfach_SaveMailBodyAsFile(CPostfach_PARAMETERS* rec);
// Number of mails (Unread: unread ones); 0 none; -1 error.
int Postfach_GetMessageNumberComplete(CPostfach_PARAMETERS* rec);
int Postfach_GetMessageNumberUnread(CPostfach_PARAMETERS* rec);
// Stores attachment j as astrAttachmentPaths[j] + "/" + astrAttachmentNames[j] (text parts sent
// line by line with CR LF line breaks, everything else byte for byte; an attached mail as the
// mail itself). Fewer folders than attachments: the message box "Fehler!\nEs konnten nicht
// alle Attachments kopiert werden." and false. A target name that is no plain file name is not
// stored (false); an attachment without a name of its own is stored under the caller's name.
// A target met twice in one call is stored the second time as "name (2).ext" (and so on), and
// astrAttachmentNames[j] then holds that name.
bool Postfach_SaveAttachments(CPostfach_PARAMETERS* rec);
// A new session that first runs the profile's fetch command (bForceDownload is restored):
//    1  fetched (exit status 0)
//    0  no mail present, no fetch command (or it cannot be started), or the old session
//       failed to close
//   -2  the fetch command failed or ran past its time limit (FetchTimeout)
//   -4  logon failure: the profile is unknown, its Maildir is missing (the store cannot be
//       opened, and there is no shared session to fall back on), or the fetch program
//       reports an authentication failure
//   -6  the log-off after the call (bLogOffAfterCall 1) failed
// On every result but 1, strErrorText says why in German, for the user: the profile or Maildir
// that is missing, or how the fetch command ended (not started, exit code, signal, time limit,
// a refused log-on) with the last lines of its error output (FetchFailureText). The exit status
// and those lines also go to the debug trace; no password is ever written to either.
int Postfach_DownloadMails(CPostfach_PARAMETERS* rec);
// False without a session.
bool Postfach_LogOff(CPostfach_PARAMETERS* rec);

bool Postfach_WS_ConnectToServer(CPostfach_PARAMETERS* rec);
bool Postfach_WS_DisconnectFromServer(CPostfach_PARAMETERS* rec);
// -1 without a connected client or on failure.
int Postfach_WS_GetMessageNumberOnServer(CPostfach_PARAMETERS* rec);
// Empties the six header lists, then per mail: number, size, date, sender, subject, the rest.
bool Postfach_WS_ReadMailDataOnServer(CPostfach_PARAMETERS* rec);
// Deletes the mail whose number is strMessageID; the server commits it at disconnection.
bool Postfach_WS_DeleteMailOnServer(CPostfach_PARAMETERS* rec);

} // extern "C"
