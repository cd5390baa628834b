#pragma once
// Files for the Simgate tests: fixtures copied into a temporary project folder.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace simgate_test {

inline std::string FixturePath(const std::string& name)
{
    std::string path = SW_TEST_DATA_DIR;
    return path.append("/simgate/").append(name);
}

inline std::string ReadAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    return file.readAll().toStdString();
}

inline bool WriteAll(const std::string& path, const std::string& bytes)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

// A fixture's text with one text replaced (the stand-in address 127.0.16.250, for example).
inline std::string FixtureWith(const std::string& name, const std::string& from, const std::string& to)
{
    std::string text = ReadAll(FixturePath(name));
    for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

} // namespace simgate_test
