/*
 * Keeps a caller's parameter record usable after the caller frees its texts. Each text the record
 * points to is copied into a string the command owns, and the record's text pointers are set to
 * those copies. Copying or assigning a command copies the strings first and then points the record
 * at them again, so no copy points into another command's storage.
 */
#include "QueuedCommand.h"

namespace {

std::string copyOf(const char* text)
{
    // A null text becomes an empty string, so after repoint every text pointer of the record is
    // non-null.
    return text ? std::string(text) : std::string();
}

} // namespace

QueuedCommand::QueuedCommand(const CWebpane_PARAMETERS& record, const char* command)
    : m_record(record),
      m_command(command),
      m_title(copyOf(record.pszTitle)),
      m_searchText(copyOf(record.pszSearchText)),
      m_boxText1(copyOf(record.pszBoxText1)),
      m_boxText2(copyOf(record.pszBoxText2)),
      m_connectionName(copyOf(record.pszConnectionName))
{
    // The arrays belong to the text exports; a queued command never reads them.
    m_record.pTexts = nullptr;
    m_record.pElementNumbers = nullptr;
    m_record.pConnectionNames = nullptr;
    // Writing the last byte ends both fixed buffers with a terminator even when the caller filled
    // them to the end.
    m_record.chURL[sizeof(m_record.chURL) - 1] = '\0';
    m_record.chFileName[sizeof(m_record.chFileName) - 1] = '\0';
    repoint();
}

QueuedCommand::QueuedCommand(const QueuedCommand& other)
    : m_record(other.m_record),
      m_command(other.m_command),
      m_title(other.m_title),
      m_searchText(other.m_searchText),
      m_boxText1(other.m_boxText1),
      m_boxText2(other.m_boxText2),
      m_connectionName(other.m_connectionName)
{
    // The copied record still points into other's strings; repoint makes it point at this
    // command's own.
    repoint();
}

QueuedCommand& QueuedCommand::operator=(const QueuedCommand& other)
{
    if (this != &other) {
        m_record = other.m_record;
        m_command = other.m_command;
        m_title = other.m_title;
        m_searchText = other.m_searchText;
        m_boxText1 = other.m_boxText1;
        m_boxText2 = other.m_boxText2;
        m_connectionName = other.m_connectionName;
        repoint();
    }
    return *this;
}

void QueuedCommand::repoint()
{
    m_record.pszCommand = m_command.c_str();
    m_record.pszTitle = m_title.c_str();
    m_record.pszSearchText = m_searchText.c_str();
    m_record.pszBoxText1 = m_boxText1.c_str();
    m_record.pszBoxText2 = m_boxText2.c_str();
    m_record.pszConnectionName = m_connectionName.c_str();
}
