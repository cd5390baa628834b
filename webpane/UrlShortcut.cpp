/*
 * Reads and writes ".url" link files with Qt's file classes, and turns page titles into file
 * names. Reading scans line by line, tracks whether the current section is InternetShortcut, and
 * returns the first URL key found there. Writing goes through QSaveFile, so the target is replaced
 * only when commit succeeds.
 */
#include "UrlShortcut.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

std::string UrlShortcut::readAddress(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Each section header switches this flag, so a later section ends the search area, and keys
    // before any header are ignored.
    bool inSection = false;
    while (!file.atEnd()) {
        // Lines longer than 64 KiB are read in pieces, and each piece is handled as its own line.
        const QString line = QString::fromUtf8(file.readLine(64 * 1024)).trimmed();
        // The section name is trimmed and compared without case, so "[ internetshortcut ]"
        // matches.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection = line.mid(1, line.size() - 2).trimmed().compare(QLatin1String("InternetShortcut"),
                                                                      Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without '=' are skipped; "url = x" matches with the address "x".
        if (eq < 0 || line.left(eq).trimmed().compare(QLatin1String("URL"), Qt::CaseInsensitive) != 0)
            continue;
        std::string address = line.mid(eq + 1).trimmed().toStdString();
        // The limit is applied to the bytes of the UTF-8 string.
        if (address.size() > kMaxAddress)
            address.resize(kMaxAddress);
        return address;
    }
    return {};
}

bool UrlShortcut::write(const std::string& path, const std::string& address)
{
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // CRLF line endings; the address is written as given.
    const std::string text = "[InternetShortcut]\r\nURL=" + address + "\r\n";
    file.write(text.data(), qint64(text.size()));
    return file.commit();
}

std::string UrlShortcut::safeFileName(const std::string& title)
{
    // simplified() turns tabs and newlines into single spaces and trims, so only other control
    // characters reach the test below.
    QString name = QString::fromStdString(title).simplified();
    QString out;
    for (QChar c : name) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            out += QLatin1Char('_');
        else
            out += c;
    }
    // "..hidden" becomes "hidden".
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    // The cut counts UTF-16 units; trimming again drops a space left at the cut.
    out = out.left(100).trimmed();
    return out.isEmpty() ? std::string("Favorit") : out.toStdString();
}
